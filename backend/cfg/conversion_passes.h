#pragma once
// The two passes that change a procedure body between an instruction list
// and a flow graph.
#include "ir_nodes.h"
#include "machine/back_end_pass.h"

// "il2cfg": instruction list -> flow graph.
class Il2cfgSuifPass : public BackEndPass {
public:
  Il2cfgSuifPass(SuifEnv* env, const char* name = "il2cfg");
  void initialize() override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;

private:
  void take_options() override;
  bool keep_layout_option_ = false;
  bool break_at_call_option_ = false;
  bool break_at_instr_option_ = false;
  bool keep_layout_ = false;
  bool break_at_call_ = false;
  bool break_at_instr_ = false;
};

// "cfg2il": flow graph -> instruction list in layout order.
class Cfg2ilSuifPass : public BackEndPass {
public:
  Cfg2ilSuifPass(SuifEnv* env, const char* name = "cfg2il");
  void initialize() override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;
};

void init_il2cfg(SuifEnv* env);
void init_cfg2il(SuifEnv* env);

// The body conversions themselves, for a procedure in focus.
void il2cfg_convert(ProcedureDefinition* proc_def, bool keep_layout, bool break_at_call, bool break_at_instr);
void cfg2il_convert(ProcedureDefinition* proc_def);
