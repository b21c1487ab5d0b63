#pragma once
// The environment through which the code generator reaches the IR's
// services: the registry of modules (passes and service libraries, each
// registered under its name), the named object factories, the node factory
// and the file set block that passes walk.
#include <utility>
#include <vector>

#include "id_string.h"
#include "support/options.h"

class FileSetBlock;
class Module;
class SuifEnv;
class SyntaxObjectFactory;

// Base of the named object factories (the node factory, the type builder).
class RealObjectFactory {
public:
  virtual const IdString* get_name() const = 0;
  virtual ~RealObjectFactory() = default;
};

// Owns the modules registered with it.
class ModuleSubSystem {
public:
  ModuleSubSystem() = default;
  ~ModuleSubSystem();
  ModuleSubSystem(const ModuleSubSystem&) = delete;
  ModuleSubSystem& operator=(const ModuleSubSystem&) = delete;

  // The first module registered under the name, or null.
  Module* retrieve_module(const char* name) const;
  bool is_available(const char* name) const;
  // Appends the module (no duplicate check) and runs its initialize.
  void register_module(Module* module);
  // Parses the command line and runs the module. False when no module has
  // that name or its command line left words over; callers must act on it,
  // since nothing else reports an unknown module.
  [[nodiscard]] bool execute(IdString name, TokenStream* arguments);

private:
  std::vector<std::pair<IdString, Module*>> modules_;
};

// The environment of a run lives until the program ends; destroying one
// (as tests do) destroys its registry and the modules in it. Object
// factories belong to the modules that made them.
class SuifEnv {
public:
  SuifEnv();
  ~SuifEnv();
  SuifEnv(const SuifEnv&) = delete;
  SuifEnv& operator=(const SuifEnv&) = delete;

  ModuleSubSystem* get_module_subsystem() const { return module_subsystem_; }
  FileSetBlock* get_file_set_block() const { return file_set_block_; }
  void set_file_set_block(FileSetBlock* block) { file_set_block_ = block; }
  SyntaxObjectFactory* get_node_factory() const { return node_factory_; }
  void set_node_factory(SyntaxObjectFactory* factory) { node_factory_ = factory; }

  // Appends (name, factory), the name asked of the factory; no duplicate check.
  void add_object_factory(RealObjectFactory* factory);
  RealObjectFactory* get_object_factory(IdString name) const;
  // States a dependency; modules become available only by their own
  // initialisation calls, so this does nothing.
  void require_module(const char*) {}

private:
  ModuleSubSystem* module_subsystem_;
  FileSetBlock* file_set_block_ = nullptr;
  std::vector<std::pair<IdString, RealObjectFactory*>> object_factories_;
  SyntaxObjectFactory* node_factory_ = nullptr;
};

void set_suif_env(SuifEnv* env);
SuifEnv* get_suif_env();

// A named unit with a command-line grammar: its name followed by any
// number of "--help". Passes add their own options after initialize.
class Module {
public:
  Module(SuifEnv* env, const char* name);
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual void initialize();
  virtual bool parse_command_line(TokenStream* tokens);
  virtual void execute() {}

  const char* get_module_name() const { return module_name_; }
  SuifEnv* get_suif_env() const { return suif_env_; }
  OptionList* get_option_list() const { return command_line_; }

protected:
  // Announces an interface this module offers; nothing listens.
  void set_interface(const char*) {}

  const char* module_name_; // not copied: a constant or an interned text
  SuifEnv* suif_env_;
  OptionList* command_line_ = nullptr;
  OptionLiteral* name_literal_ = nullptr;
  OptionSelection* help_selection_ = nullptr;
  OptionLiteral* help_literal_ = nullptr;
};

// The module "syntax": installs the node factory.
class SyntaxModule : public Module {
public:
  explicit SyntaxModule(SuifEnv* env) : Module(env, "syntax") {}
  ~SyntaxModule() override;
  void initialize() override;
  virtual Module* get_module() { return this; }

private:
  SyntaxObjectFactory* factory_ = nullptr;
};

// Registers the "syntax" module once per environment.
void init_syntax(SuifEnv* env);
