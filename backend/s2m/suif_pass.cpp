// The pass "s2m": its command line and its hooks per file set, file block
// and procedure. The translation itself is in translate.cpp.
#include "s2m/suif_pass.h"

#include "factory.h"
#include "machine/contexts.h"
#include "machine/instr.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "machine/util.h"
#include "suifvm/opcodes.h"

static const char* const assert_source = "s2m/suif_pass";

S2mSuifPass::S2mSuifPass(SuifEnv* env, IdString name) : MachinePass(env, name, false, assert_source) {}

S2mSuifPass::~S2mSuifPass() = default;

void S2mSuifPass::do_file_set_block(FileSetBlock* file_set) {
  attach_generic_types(file_set);
  check_output_singleton(file_set);
}

void S2mSuifPass::do_file_block(FileBlock* file_block) {
  source_file_name_ = file_block->get_source_file_name();
  debug(2, "Processing source file %s", source_file_name_.c_str());
  // A file block that already names a target library was translated before.
  claim(!has_note(file_block, k_target_lib));
  set_note(file_block, k_target_lib, new OneNote<IdString>(IdString("suifvm")));
  set_current_context(find_context(file_block));
}

void S2mSuifPass::do_procedure_definition(ProcedureDefinition* procedure) {
  current_procedure_ = procedure;
  debug(3, "Processing procedure %s", get_proc_name(procedure).c_str());
  focus_procedure(procedure);
  // Translation changes both flags: any call clears is_leaf_, and a va_start sets is_varargs_.
  // Without this reset a procedure would inherit the facts of the one translated before it.
  is_varargs_ = false;
  is_leaf_ = true;
  current_line_ = nullptr;

  ExecutionObject* old_body = procedure->get_body();
  InstrList* list = translate_body(old_body);
  if (old_body) copy_notes(old_body, list);
  // The replaced body is deleted only here, after translate_body() has read its statements and its
  // notes have been copied to the list.
  if (ExecutionObject* replaced = procedure->set_body(list)) delete_ir_object(replaced);

  // The marker is prepended directly, since emit_instr() would append it; it therefore comes
  // first, and is the sole instruction when the procedure has no body.
  Instr* entry = new_instr_alm(suifvm::null_op);
  set_note(entry, k_proc_entry, new Note());
  prepend(list, entry);

  if (!has_note(procedure, k_line)) set_note(procedure, k_line, new LineNote(0, source_file_name_));

  // An existing note is reused, not replaced; the three fields below are overwritten whatever it
  // held.
  auto* frame = static_cast<StackFrameInfoNote*>(take_note(procedure, k_stack_frame_info));
  if (!frame) frame = new StackFrameInfoNote();
  frame->is_varargs = is_varargs_;
  frame->is_leaf = is_leaf_;
  frame->max_arg_area = 0;
  set_note(procedure, k_stack_frame_info, frame);

  defocus_procedure(procedure);
  // The procedure keeps the list; only the pass's own pointer to it is dropped.
  instr_list_ = nullptr;
  current_procedure_ = nullptr;
}

void init_s2m(SuifEnv* env) {
  static bool done = false;
  if (done) return;
  done = true;
  env->get_module_subsystem()->register_module(new S2mSuifPass(env, IdString("s2m")));
}
