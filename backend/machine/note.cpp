// Note access and the shared note keys.
#include "machine/note.h"

// Defines the shared note keys and the functions that attach, find, detach and copy notes on IR
// nodes. Each note sits in an Annote record that pairs it with its key, and lookups go by key
// through the node's records. The keys get their text in intern_note_keys, which must run before a
// lookup by one of them can mean anything.
IdString k_target_lib, k_generic_types, k_stack_frame_info, k_enable_exceptions, k_empty, k_history,
    k_line, k_comment, k_mbr_index_def, k_instr_mbr_tgts, k_instr_opcode, k_instr_opcode_exts,
    k_proc_entry, k_regs_used, k_regs_defd, k_instr_ret, k_incomplete_proc_exit, k_header_trailer,
    k_builtin_args, k_param_reg, k_vr_count, k_stdarg_offset, k_dense, k_dense_inverse, k_sparse,
    k_sparse_inverse, k_const_note, k_overflow_flag;
std::vector<IdString> nonprinting_notes;

void intern_note_keys() {
  k_target_lib = "target_lib";
  k_generic_types = "generic_types";
  k_stack_frame_info = "stack_frame_info";
  k_enable_exceptions = "enable_exceptions";
  k_empty = "";
  k_history = "history";
  k_line = "line";
  k_comment = "comment";
  k_mbr_index_def = "mbr_index_def";
  k_instr_mbr_tgts = "instr_mbr_tgts";
  k_instr_opcode = "instr_opcode";
  k_instr_opcode_exts = "instr_opcode_exts";
  k_proc_entry = "proc_entry";
  k_regs_used = "regs_used";
  k_regs_defd = "regs_defd";
  k_instr_ret = "instr_ret";
  k_incomplete_proc_exit = "incomplete_proc_exit";
  k_header_trailer = "header/trailer";
  k_builtin_args = "builtin args";
  k_param_reg = "param_reg";
  k_vr_count = "vr_count";
  k_stdarg_offset = "stdarg_offset";
  k_dense = "dense";
  k_dense_inverse = "dense_inverse";
  k_sparse = "sparse";
  k_sparse_inverse = "sparse_inverse";
  k_const_note = "const";
  k_overflow_flag = "overflow_flag";
  // Must come after the assignments above, since the vector holds copies of the keys.
  nonprinting_notes = {k_comment, k_instr_opcode_exts, k_line, k_proc_entry};
}

// The cast is unchecked, so callers must know which Note class belongs to the key. A record with a
// null value looks the same as no record.
Note* get_note(const AnnotableObject* object, IdString key) {
  Annote* record = object->peek_annote(key);
  return record ? static_cast<Note*>(record->value) : nullptr;
}

bool has_note(const AnnotableObject* object, IdString key) { return get_note(object, key) != nullptr; }

bool has_notes(const AnnotableObject* object) { return object->num_annotes() > 0; }

bool has_only_a_line_note(const AnnotableObject* object) {
  // True also for an object with no notes at all (0 <= 0). A line note alone gives 1 <= 1; a line
  // note plus a comment gives 2 <= 1, which is false.
  return object->num_annotes() <= (has_note(object, k_line) ? 1 : 0);
}

void set_note(AnnotableObject* object, IdString key, Note* note) { object->append_annote(new Annote(key, note)); }

Note* take_note(AnnotableObject* object, IdString key) {
  Annote* record = object->take_annote(key);
  if (!record) return nullptr;
  auto* note = static_cast<Note*>(record->value);
  // Detaches the note so that deleting the record cannot affect what the caller receives.
  record->value = nullptr;
  delete record;
  return note;
}

void copy_notes(const AnnotableObject* from, AnnotableObject* to) {
  if (from->num_annotes() == 0) return;
  for (Annote* record : from->get_annotes()) to->append_annote(record->clone());
}
