// The pass wrapper of the register allocator: options, file-set and
// file-block steps, one allocation per procedure.
#include "bvd/liveness.h"
#include "cfg/conversion_passes.h"
#include "cfg/graph.h"
#include "lsra/lsra.h"
#include "machine/contexts.h"
#include "machine/substrate.h"
#include "machine/util.h"
#include "suif_env.h"

static const char* const assert_source = "lsra/suif_pass";

IdString k_rpo_inum, k_end_rpo_inum;

LsraSuifPass::LsraSuifPass(SuifEnv* env, const char* name) : PipelinablePass(env, name) {}

void LsraSuifPass::initialize() {
  PipelinablePass::initialize();
  auto* flags = new OptionSelection();
  auto* debug_level = new OptionList();
  debug_level->add(new OptionLiteral("-debug"));
  debug_level->add(new OptionInt("level", &debug_option_, "set verbosity level for debugging messages"));
  flags->add(debug_level);
  flags->add(new OptionLiteral("-reserve_t0", &reserve_t0_option_, "reserve 0th general-purpose temp register"));
  flags->add(new OptionLiteral("-note_spills", &note_spills_option_, "request annotation of added spill code"));
  auto* debug_proc = new OptionList();
  debug_proc->add(new OptionLiteral("-debug_proc"));
  debug_proc->add(debug_procs_ = new OptionString("procedure name", "indicate procedure needing debugging output"));
  flags->add(debug_proc);
  command_line_->add(new OptionLoop(flags));
  file_names_ = add_file_name_option(command_line_);
  debug_option_ = 0;
  reserve_t0_option_ = note_spills_option_ = false;
  output_name_ = emptyIdString;
}

bool LsraSuifPass::parse_command_line(TokenStream* tokens) {
  if (!PipelinablePass::parse_command_line(tokens)) return false;
  allocator_.debug_option = debug_option_;
  allocator_.reserve_t0 = reserve_t0_option_;
  allocator_.note_spills = note_spills_option_;
  for (const std::string& name : debug_procs_->values()) allocator_.debug_procs.insert(IdString(name.c_str()));
  output_name_ = pass_output_name(file_names_->values());
  return true;
}

void LsraSuifPass::do_file_set_block(FileSetBlock* file_set_block) {
  begin_pass_file_set(file_set_block, output_name_, assert_source);
}

void LsraSuifPass::do_file_block(FileBlock* file_block) {
  debug(2, "Processing file %s", file_block->get_source_file_name().c_str());
  begin_pass_file_block(file_block, assert_source);
  allocator_.initialize();
}

void LsraSuifPass::do_procedure_definition(ProcedureDefinition* proc_def) {
  focus_procedure(proc_def);
  allocator_.do_opt_unit(proc_def);
  defocus_procedure(proc_def);
}

void init_lsra(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  k_rpo_inum = "rpo_inum";
  k_end_rpo_inum = "end_rpo_inum";
  env->get_module_subsystem()->register_module(new LsraSuifPass(env));
  init_machine(env);
  init_cfg(env);
  init_bvd(env);
}
