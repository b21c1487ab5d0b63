#pragma once
// The two passes that change a procedure body between an instruction list
// and a flow graph, and the base that back-end passes share for their
// output file name and their file-set and file-block steps.
#include "passes.h"

#include "ir_nodes.h"
#include "support/options.h"

class SuifEnv;

// A back-end pass: at most one trailing output file name; an output name
// needs a file set of exactly one file block; the predefined machine types
// are loaded from the file set; each file block must name its target
// library and becomes the focus. Checks report under `source`.
class BackEndPass : public PipelinablePass {
public:
  BackEndPass(SuifEnv* env, const char* name, const char* source);
  bool parse_command_line(TokenStream* tokens) override;
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  IdString output_name() const { return output_name_; }

protected:
  // Ends the grammar with the file-name loop; called last by initialize.
  void add_file_names();
  // Copies the parsed option values; called before the file names are read.
  virtual void take_options() {}

private:
  const char* source_;
  OptionString* file_names_ = nullptr;
  IdString output_name_;
};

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
