// The pass "cfg2il".
#include "cfg/conversion_passes.h"

#include "cfg/graph.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/util.h"
#include "suif_env.h"

// Turns a procedure body from a flow graph into an instruction list, as a registered pass or
// through a direct call of cfg2il_convert. The pass brackets the conversion with focus and defocus
// of the procedure.
Cfg2ilSuifPass::Cfg2ilSuifPass(SuifEnv* env, const char* name) : BackEndPass(env, name, "cfg/cfg2il/suif_pass") {}

void Cfg2ilSuifPass::initialize() {
  BackEndPass::initialize();
  add_file_names();
}

void Cfg2ilSuifPass::do_procedure_definition(ProcedureDefinition* proc_def) {
  focus_procedure(proc_def);
  cfg2il_convert(proc_def);
  defocus_procedure(proc_def);
}

void cfg2il_convert(ProcedureDefinition* proc_def) {
  const char* assert_source = "cfg/cfg2il/cfg2il";
  AnyBody* body = get_body(proc_def);
  // A body that is already a list is left alone, so a second conversion does nothing.
  if (ir_cast<InstrList>(body)) return;
  auto* cfg = ir_cast<Cfg>(body);
  claim(cfg != nullptr, "expected OptUnit body in Cfg form");
  InstrList* list = to_instr_list(cfg);
  // The notes must be copied and the new body installed before the graph is deleted.
  copy_notes(cfg, list);
  set_body(proc_def, list);
  delete_ir_object(cfg);
}

void init_cfg2il(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  env->get_module_subsystem()->register_module(new Cfg2ilSuifPass(env));
  init_machine(env);
  init_cfg(env);
}
