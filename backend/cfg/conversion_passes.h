#pragma once
// The two passes that change a procedure body between an instruction list
// and a flow graph, and the steps that every back-end pass takes for the
// file set and each file block.
#include "passes.h"

#include "ir_nodes.h"
#include "support/options.h"

class SuifEnv;

// "il2cfg": instruction list -> flow graph.
class Il2cfgSuifPass : public PipelinablePass {
public:
  Il2cfgSuifPass(SuifEnv* env, const char* name = "il2cfg");
  void initialize() override;
  bool parse_command_line(TokenStream* tokens) override;
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;

private:
  bool keep_layout_option_ = false;
  bool break_at_call_option_ = false;
  bool break_at_instr_option_ = false;
  bool keep_layout_ = false;
  bool break_at_call_ = false;
  bool break_at_instr_ = false;
  OptionString* file_names_ = nullptr;
  IdString output_name_;
};

// "cfg2il": flow graph -> instruction list in layout order.
class Cfg2ilSuifPass : public PipelinablePass {
public:
  Cfg2ilSuifPass(SuifEnv* env, const char* name = "cfg2il");
  void initialize() override;
  bool parse_command_line(TokenStream* tokens) override;
  void do_file_set_block(FileSetBlock* file_set_block) override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;

private:
  OptionString* file_names_ = nullptr;
  IdString output_name_;
};

void init_il2cfg(SuifEnv* env);
void init_cfg2il(SuifEnv* env);

// The body conversions themselves, for a procedure in focus.
void il2cfg_convert(ProcedureDefinition* proc_def, bool keep_layout, bool break_at_call, bool break_at_instr);
void cfg2il_convert(ProcedureDefinition* proc_def);

// Steps shared by the back-end passes; checks report under `source`.
// An output file name needs a file set of exactly one file block; then the
// predefined machine types are loaded from the file set.
void begin_pass_file_set(FileSetBlock* file_set_block, IdString output_name, const char* source);
// The file block must name its target library; it becomes the focus.
void begin_pass_file_block(FileBlock* file_block, const char* source);
// Adds the trailing file-name loop to a pass's grammar.
OptionString* add_file_name_option(OptionList* command_line);
