#pragma once
// Passes: modules that run over the environment's file set block.
// A pipelinable pass splits its run into hooks per file set block, file
// block, variable definition and procedure definition; the dispatch pass
// runs several of them together, so that each procedure goes through every
// pass before the next procedure starts.
#include <vector>

#include "ir_nodes.h"
#include "suif_env.h"

class Pass : public Module {
public:
  Pass(SuifEnv* env, IdString name) : Module(env, name.c_str()) {}
  ~Pass() override = default;
  // Runs do_file_set_block over the environment's file set block; without
  // one it says so on standard output and does nothing else.
  void execute() override;
  virtual void do_file_set_block(FileSetBlock* file_set_block) = 0;
};

class PipelinablePass : public Pass {
public:
  PipelinablePass(SuifEnv* env, IdString name) : Pass(env, name) {}
  ~PipelinablePass() override = 0;
  // Runs this pass alone through a one-pass dispatcher.
  void execute() override;
  void do_file_set_block(FileSetBlock*) override {}
  virtual void do_file_block(FileBlock*) {}
  virtual void do_procedure_definition(ProcedureDefinition*) {}
  virtual void do_variable_definition(VariableDefinition*) {}
  virtual void finalize() {}
};

class PipelinerDispatchPass : public PipelinablePass {
public:
  // The vector stays the caller's; only the passes it holds now are run.
  PipelinerDispatchPass(SuifEnv* env, std::vector<PipelinablePass*>* passes);
  ~PipelinerDispatchPass() override = default;
  void execute() override { Pass::execute(); }
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* definition) override;
  void do_variable_definition(VariableDefinition* definition) override;
  virtual void do_definition_block(DefinitionBlock* block);

private:
  std::vector<PipelinablePass*>* passes_;
  size_t pass_count_;
};

// The dispatcher's module name, interned at program start.
IdString dispatch_pass_name();
