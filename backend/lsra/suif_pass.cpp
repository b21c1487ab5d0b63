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

// Neither key holds its name until init_lsra has run.
IdString k_rpo_inum, k_end_rpo_inum;

LsraSuifPass::LsraSuifPass(SuifEnv* env, const char* name) : BackEndPass(env, name, "lsra/suif_pass") {}

void LsraSuifPass::initialize() {
  BackEndPass::initialize();
  auto* flags = new OptionSelection();
  auto* debug_level = new OptionList();
  debug_level->add(new OptionLiteral("-debug"));
  debug_level->add(new OptionInt("level", &debug_option_, "set verbosity level for debugging messages"));
  flags->add(debug_level);
  flags->add(new OptionLiteral("-reserve_t0", &reserve_t0_option_, "reserve 0th general-purpose temp register"));
  flags->add(new OptionLiteral("-note_spills", &note_spills_option_, "request annotation of added spill code"));
  auto* debug_proc = new OptionList();
  debug_proc->add(new OptionLiteral("-debug_proc"));
  // The option object is kept because take_options reads the collected names from it after
  // parsing.
  debug_proc->add(debug_procs_ = new OptionString("procedure name", "indicate procedure needing debugging output"));
  flags->add(debug_proc);
  command_line_->add(new OptionLoop(flags));
  add_file_names();
  // Defaults are stored before any parsing, which later writes through the addresses handed to the
  // options above.
  debug_option_ = 0;
  reserve_t0_option_ = note_spills_option_ = false;
}

// BackEndPass::parse_command_line calls this once parsing has succeeded. The three scalar options
// overwrite the allocator's values, while procedure names are added to those already in its set.
void LsraSuifPass::take_options() {
  allocator_.debug_option = debug_option_;
  allocator_.reserve_t0 = reserve_t0_option_;
  allocator_.note_spills = note_spills_option_;
  for (const std::string& name : debug_procs_->values()) allocator_.debug_procs.insert(IdString(name.c_str()));
}

void LsraSuifPass::do_file_block(FileBlock* file_block) {
  debug(2, "Processing file %s", file_block->get_source_file_name().c_str());
  BackEndPass::do_file_block(file_block);
  // The base step has by now checked the target library note and focused the file block, so the
  // allocator is set up with that block in focus.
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
  // The flag is set before the other initialisers run, so a nested call returns at once and the
  // pass is registered only once.
  done = true;
  k_rpo_inum = "rpo_inum";
  k_end_rpo_inum = "end_rpo_inum";
  env->get_module_subsystem()->register_module(new LsraSuifPass(env));
  init_machine(env);
  init_cfg(env);
  init_bvd(env);
}
