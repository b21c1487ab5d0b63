/*
 * Keeps the registry of modules and object factories and runs modules by name. Registering a
 * module initialises it, which builds its option list; executing it later parses the arguments
 * against that list and then runs it. The environment owns the module subsystem, which in turn
 * owns its modules. The syntax module uses its initialisation to install the node factory.
 */
#include "suif_env.h"

#include <cstdio>

#include "factory.h"
#include "ir_fatal.h"

namespace {
SuifEnv* current_env = nullptr;
} // namespace

void set_suif_env(SuifEnv* env) { current_env = env; }
SuifEnv* get_suif_env() { return current_env; }

// ---------------------------------------------------------------- registry
Module* ModuleSubSystem::retrieve_module(const char* name) const {
  // If two modules share a name, the one registered first is found.
  IdString key(name);
  for (const auto& entry : modules_)
    if (entry.first == key) return entry.second;
  return nullptr;
}

bool ModuleSubSystem::is_available(const char* name) const { return retrieve_module(name) != nullptr; }

void ModuleSubSystem::register_module(Module* module) {
  // The module is entered before initialize runs, so it can already be retrieved by name during
  // its own initialisation.
  modules_.emplace_back(IdString(module->get_module_name()), module);
  module->initialize();
}

ModuleSubSystem::~ModuleSubSystem() {
  for (auto& entry : modules_) delete entry.second;
}

// False means either an unknown module or rejected arguments; in both cases the module does not
// run.
bool ModuleSubSystem::execute(IdString name, TokenStream* arguments) {
  Module* module = retrieve_module(name.c_str());
  if (!module) return false;
  if (!module->parse_command_line(arguments)) return false;
  module->execute();
  return true;
}

// ---------------------------------------------------------------- environment
SuifEnv::SuifEnv() : module_subsystem_(new ModuleSubSystem()) {}

SuifEnv::~SuifEnv() { delete module_subsystem_; }

// The environment does not delete factories; the syntax module, for one, frees its own.
void SuifEnv::add_object_factory(RealObjectFactory* factory) {
  object_factories_.emplace_back(*factory->get_name(), factory);
}

RealObjectFactory* SuifEnv::get_object_factory(IdString name) const {
  for (const auto& entry : object_factories_)
    if (entry.first == name) return entry.second;
  return nullptr;
}

// ---------------------------------------------------------------- modules
Module::Module(SuifEnv* env, const char* name) : module_name_(name), suif_env_(env) {}

Module::~Module() { delete command_line_; }

// Must run before parse_command_line, which uses the list and name literal made here. An override
// calls this version first, as SyntaxModule does.
void Module::initialize() {
  command_line_ = new OptionList();
  name_literal_ = new OptionLiteral(module_name_);
  command_line_->add(name_literal_);
  help_literal_ = new OptionLiteral("--help", nullptr, "Print out command usage");
  help_selection_ = new OptionSelection(help_literal_);
  command_line_->add(new OptionLoop(help_selection_, true));
}

bool Module::parse_command_line(TokenStream* tokens) {
  // The option list is reused for every run, so values from an earlier parse are dropped first.
  command_line_->release_values();
  // The first word is always taken as the module's name.
  const TokenStream::Token* first = tokens->peek();
  name_literal_->set_text(first ? first->text : "");
  // A failed match is fatal, whereas words left over after a match are printed to stderr and give
  // false.
  if (command_line_->match(*tokens) != Option::Match::matched)
    ir_fatal_error(nullptr, "Parsing of command line has failed.\n");
  if (tokens->at_end_of_command()) return true;
  std::fputs("Illegal arguments [", stderr);
  std::fputs(tokens->rest_of_command().c_str(), stderr);
  std::fputs("]\n", stderr);
  std::fflush(stderr);
  return false;
}

void SyntaxModule::initialize() {
  Module::initialize();
  set_interface("object_nodes");
  factory_ = new SyntaxObjectFactory();
  suif_env_->set_node_factory(factory_);
  suif_env_->add_object_factory(factory_);
}

SyntaxModule::~SyntaxModule() { delete factory_; }

// Calling this again does nothing once a module named "syntax" is registered.
void init_syntax(SuifEnv* env) {
  if (env->get_module_subsystem()->retrieve_module("syntax")) return;
  env->get_module_subsystem()->register_module(new SyntaxModule(env));
}
