/*
 * Walks the environment's file set block and calls the hooks of one or more passes on the way. A
 * pipelinable pass run alone is wrapped in a dispatcher that holds just that pass, so both uses
 * share one walk. At each stop the hooks run in vector order before the walk goes deeper, and
 * finalize comes after the last file.
 */
#include "passes.h"

#include <cstdio>

IdString dispatch_pass_name() {
  static const IdString name("dispatch-pass");
  return name;
}

namespace {
const bool dispatch_name_made = (dispatch_pass_name(), true);
} // namespace

void Pass::execute() {
  FileSetBlock* file_set_block = suif_env_->get_file_set_block();
  if (!file_set_block) {
    std::printf("%s: Pass execution attempted without a file set block\n", module_name_);
    return;
  }
  do_file_set_block(file_set_block);
}

// A pure virtual destructor still needs a body, because derived destructors call it.
PipelinablePass::~PipelinablePass() = default;

void PipelinablePass::execute() {
  // The vector lives on this stack frame, which is enough because the dispatcher finishes before
  // it returns.
  std::vector<PipelinablePass*> passes{this};
  PipelinerDispatchPass dispatcher(suif_env_, &passes);
  dispatcher.execute();
}

PipelinerDispatchPass::PipelinerDispatchPass(SuifEnv* env, std::vector<PipelinablePass*>* passes)
    : PipelinablePass(env, dispatch_pass_name()), passes_(passes), pass_count_(passes->size()) {}

void PipelinerDispatchPass::do_file_set_block(FileSetBlock* file_set_block) {
  // Passes are fetched by index up to the count saved at construction, so the vector may grow
  // during a run but must not shrink.
  for (size_t i = 0; i < pass_count_; ++i) (*passes_)[i]->do_file_set_block(file_set_block);
  for (FileBlock* file_block : file_set_block->get_file_block_iterator()) do_file_block(file_block);
  for (size_t i = 0; i < pass_count_; ++i) (*passes_)[i]->finalize();
}

void PipelinerDispatchPass::do_file_block(FileBlock* file_block) {
  for (size_t i = 0; i < pass_count_; ++i) (*passes_)[i]->do_file_block(file_block);
  do_definition_block(file_block->get_definition_block());
}

void PipelinerDispatchPass::do_definition_block(DefinitionBlock* block) {
  if (!block) return;
  // Copies of the lists: a pass may add definitions while it runs.
  std::list<VariableDefinition*> variables = block->get_variable_definition_iterator();
  for (VariableDefinition* definition : variables) do_variable_definition(definition);
  // Copied only after the variable hooks have run, so procedures they add to this block are still
  // visited.
  std::list<ProcedureDefinition*> procedures = block->get_procedure_definition_iterator();
  for (ProcedureDefinition* definition : procedures) do_procedure_definition(definition);
}

void PipelinerDispatchPass::do_procedure_definition(ProcedureDefinition* definition) {
  // The hooks run before the nested block is read, so definitions they add there are visited too.
  for (size_t i = 0; i < pass_count_; ++i) (*passes_)[i]->do_procedure_definition(definition);
  do_definition_block(definition->get_definition_block());
}

void PipelinerDispatchPass::do_variable_definition(VariableDefinition* definition) {
  for (size_t i = 0; i < pass_count_; ++i) (*passes_)[i]->do_variable_definition(definition);
}
