// The pass "fin": the target's code finaliser per file block.
#include "fin/suif_pass.h"

#include "fin/code_fin.h"
#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"

// Gets the target's finaliser for each file block and runs fin_unit with it on each procedure,
// which stays in focus for the duration.
static const char* const assert_source = "fin/suif_pass";

FinSuifPass::FinSuifPass(SuifEnv* env, IdString name) : MachinePass(env, name, false, assert_source) {}

FinSuifPass::~FinSuifPass() = default;

void FinSuifPass::do_file_block(FileBlock* file_block) {
  MachinePass::do_file_block(file_block);
  debug(1, "Debug level is %d", debug_level);
  // Until a file block has been processed this pointer is null, so the block must come before its
  // procedures.
  code_fin_ = target_code_fin();
}

void FinSuifPass::do_procedure_definition(ProcedureDefinition* procedure) {
  focus_procedure(procedure);
  fin_unit(code_fin_, procedure);
  defocus_procedure(procedure);
}

void init_fin(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  // Set first, so that a repeated call does not register the pass twice.
  done = true;
  env->get_module_subsystem()->register_module(new FinSuifPass(env, IdString("fin")));
  init_machine(env);
}
