// The pass "il2cfg".
#include "cfg/conversion_passes.h"

#include "bvd/liveness.h"
#include "cfg/graph.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "suif_env.h"

// Turns a procedure's instruction list into a flow graph, or reshapes a graph that is already
// there, under three switches for layout and block splitting. The command line fills the option
// fields, take_options copies them into the fields used for the work, and do_procedure_definition
// hands those to il2cfg_convert with the procedure in focus.
Il2cfgSuifPass::Il2cfgSuifPass(SuifEnv* env, const char* name) : BackEndPass(env, name, "cfg/il2cfg/suif_pass") {}

void Il2cfgSuifPass::initialize() {
  BackEndPass::initialize();
  auto* flags = new OptionSelection();
  flags->add(new OptionLiteral("-keep_layout", &keep_layout_option_, "maintain the program layout"));
  flags->add(new OptionLiteral("-break_at_call", &break_at_call_option_, "treat call as a block-terminating CTI"));
  flags->add(new OptionLiteral("-break_at_instr", &break_at_instr_option_, "give each instruction a CFG node"));
  command_line_->add(new OptionLoop(flags));
  add_file_names();
  // Defaults: a flag that is not given on the command line stays false.
  keep_layout_option_ = break_at_call_option_ = break_at_instr_option_ = false;
}

void Il2cfgSuifPass::take_options() {
  keep_layout_ = keep_layout_option_;
  break_at_call_ = break_at_call_option_;
  break_at_instr_ = break_at_instr_option_;
}

void Il2cfgSuifPass::do_procedure_definition(ProcedureDefinition* proc_def) {
  focus_procedure(proc_def);
  il2cfg_convert(proc_def, keep_layout_, break_at_call_, break_at_instr_);
  defocus_procedure(proc_def);
}

void il2cfg_convert(ProcedureDefinition* proc_def, bool keep_layout, bool break_at_call, bool break_at_instr) {
  const char* assert_source = "cfg/il2cfg/il2cfg";
  AnyBody* body = get_body(proc_def);
  // A body that is already a graph is reformed in place and stays the procedure's body.
  if (auto* cfg = ir_cast<Cfg>(body)) {
    reform_cfg(cfg, keep_layout, break_at_call, break_at_instr);
    return;
  }
  auto* list = ir_cast<InstrList>(body);
  claim(list != nullptr, "expected OptUnit body in InstrList form");
  Cfg* cfg = new_cfg(list, keep_layout, break_at_call, break_at_instr);
  // The list is deleted last, because copy_notes still reads it.
  copy_notes(list, cfg);
  set_body(proc_def, cfg);
  delete_ir_object(list);
}

void init_il2cfg(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a repeated or nested call registers no second pass.
  done = true;
  env->get_module_subsystem()->register_module(new Il2cfgSuifPass(env));
  init_machine(env);
  init_cfg(env);
}
