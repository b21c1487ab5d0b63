// The pass "gen": the target library of each file block and the code
// generator that translates its procedures.
#include "gen/suif_pass.h"

#include <cstdlib>

#include "machine/contexts.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "suifvm/contexts.h"
#include "suifvm/opcodes.h"

// Settles the target library of each file block, records it in the block's k_target_lib note and
// translates the procedures with the generator obtained for it. do_file_block has to run before
// do_procedure_definition, which uses the generator stored there.
static const char* const assert_source = "gen/suif_pass";

GenSuifPass::GenSuifPass(SuifEnv* env, IdString name) : MachinePass(env, name, true, assert_source) {}

GenSuifPass::~GenSuifPass() = default;

bool GenSuifPass::parse_command_line(TokenStream* tokens) {
  if (!MachinePass::parse_command_line(tokens)) return false;
  target_lib_name_ = target_lib_option();
  return true;
}

void GenSuifPass::do_file_block(FileBlock* file_block) {
  debug(2, "Processing file %s", file_block->get_source_file_name().c_str());
  // Only a file that "s2m" translated and "gen" did not yet.
  auto* note = dynamic_cast<OneNote<IdString>*>(get_note(file_block, k_target_lib));
  claim(note != nullptr && note->get_value() == IdString("suifvm"));
  // The same note object is used again: it is taken off here, renamed and put back below.
  take_note(file_block, k_target_lib);
  // The name is empty when the command line gave none. The value from the environment is kept in
  // the member, so later file blocks use it without another lookup.
  if (target_lib_name_.is_empty()) {
    const char* from_environment = std::getenv("TARGET_LIB");
    claim(from_environment != nullptr, "No target_lib for code generation");
    target_lib_name_ = IdString(from_environment);
  }
  note->set_value(target_lib_name_);
  set_note(file_block, k_target_lib, note);
  focus_file_block(file_block);
  debug(1, "Debug level is %d", debug_level);
  code_gen_ = target_code_gen();
}

void GenSuifPass::do_procedure_definition(ProcedureDefinition* procedure) {
  focus_procedure(procedure);
  gen_unit(code_gen_, procedure);
  defocus_procedure(procedure);
}

void init_gen(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  // Set first, so that a repeated call neither registers the pass again nor repeats the set-up
  // below.
  done = true;
  env->get_module_subsystem()->register_module(new GenSuifPass(env, IdString("gen")));
  init_machine(env);
  init_suifvm(env);
}
