// The generic code generator driver.
#include "suifvm/code_gen.h"

#include <cstring>

#include "machine/instr.h"
#include "machine/substrate.h"
#include "suifvm/opcodes.h"

static const char* const assert_source = "suifvm/code_gen";

using namespace suifvm;

// Frees the last line note; by then the notes that emit placed are separate clones, so no
// instruction points at this one.
CodeGen::~CodeGen() { delete current_line_; }

// Takes ownership of the note and frees the one held before. Null clears the current line. Passing
// the note already held would leave a dangling pointer, because the delete comes first.
void CodeGen::set_line(LineNote* line) {
  delete current_line_;
  current_line_ = line;
}

// Looks the name up in the list note on the current unit's body. With no unit, no body or no such
// note the answer is false, so checks are off unless a unit asks for them. The match is exact and
// case-sensitive.
bool CodeGen::exception_enabled(const char* name) const {
  if (!cur_unit_ || !cur_unit_->get_body()) return false;
  auto* names = static_cast<ListNote<IdString>*>(get_note(cur_unit_->get_body(), k_enable_exceptions));
  if (!names) return false;
  for (IdString enabled : names->values())
    if (std::strcmp(enabled.c_str(), name) == 0) return true;
  return false;
}

// Loads everything the translations read about a unit. A unit without a procedure symbol is
// accepted: its name becomes empty and its type null.
void CodeGen::init(ProcedureDefinition* unit) {
  cur_unit_ = unit;
  ProcedureSymbol* symbol = unit->get_procedure_symbol();
  cur_unit_name_ = symbol ? symbol->get_name().c_str() : "";
  debug(3, "Processing procedure %s", cur_unit_name_.c_str());
  cur_proc_type_ = symbol ? symbol->get_type() : nullptr;

  // These lookups go through cur_unit_, so they must come after it is set above; earlier they
  // would answer for the previous unit, or false for the first.
  check_overflow_ = exception_enabled("int_overflow");
  check_divide_by_zero_ = exception_enabled("int_divide-by-0");
  set_line(nullptr);

  // The frame facts are copied into fields for the time of the translation. The note goes back on
  // the unit afterwards, since finish takes it again under the same key and claims that it is
  // there.
  auto* frame = static_cast<StackFrameInfoNote*>(take_note(unit, k_stack_frame_info));
  claim(frame != nullptr);
  is_leaf_ = frame->is_leaf;
  is_varargs_ = frame->is_varargs;
  max_arg_area_ = frame->max_arg_area;
  set_note(unit, k_stack_frame_info, frame);

  claim(ir_cast<InstrList>(unit->get_body()) != nullptr, "unit %s contains a non-InstrList body", cur_unit_name_.c_str());
  // A null procedure type skips the record test. A procedure whose result type is a group must
  // have been rewritten before it gets here.
  auto* proc_type = ir_cast<CProcedureType>(cur_proc_type_);
  bool returns_record = proc_type && ir_cast<GroupType>(proc_type->get_result_type());
  claim(!returns_record, "found an un-fixed proc that returns a struct");
}

// Stores the frame facts back into the unit's note, so that changes a translation made to the
// fields outlast this generator's move to the next unit.
void CodeGen::finish(ProcedureDefinition* unit) {
  claim(unit == cur_unit_, "mismatch between unit in this call and cur_unit");
  set_line(nullptr);
  auto* frame = static_cast<StackFrameInfoNote*>(take_note(unit, k_stack_frame_info));
  claim(frame != nullptr);
  frame->is_leaf = is_leaf_;
  frame->is_varargs = is_varargs_;
  frame->max_arg_area = max_arg_area_;
  set_note(unit, k_stack_frame_info, frame);
}

void CodeGen::translate_list(ProcedureDefinition* unit, InstrList* list) {
  claim(unit == cur_unit_, "mismatch between unit in this call and cur_unit");
  out_list_ = list;
  // The count is fixed before the loop because emit appends to this same list. With a, b, c where
  // a becomes a1, a2, the list after one step is b, c, a1, a2; three steps use up the originals
  // and never reach the output.
  int count = instr_count(list);
  for (int i = 0; i < count; ++i) translate_instr(remove(list, instrs_begin(list)));
}

void CodeGen::translate_instr(Instr* instr) {
  int opcode = get_instr_opcode(instr);
  claim(opcode >= 0 && opcode < opcode_count);
  // A line note stays current until an instruction brings another, so one without a note inherits
  // the last line seen. Taking it off also lets a label pass straight to emit, which claims that
  // its argument has none.
  if (Note* line = take_note(instr, k_line)) set_line(static_cast<LineNote*>(line));
  // Each opcode needs its own case: there is no default, and the instruction has already left the
  // list, so one without a case would vanish from the output.
  switch (opcode) {
  case null_op: return translate_null(instr);
  case label_op: return emit(instr);
  case NOP: return translate_nop(instr);
  case CVT: return translate_cvt(instr);
  case LDA: return translate_lda(instr);
  case LDC: return translate_ldc(instr);
  case ADD: return translate_add(instr);
  case SUB: return translate_sub(instr);
  case NEG: return translate_neg(instr);
  case MUL: return translate_mul(instr);
  case DIV: return translate_div(instr);
  case REM: return translate_rem(instr);
  case MOD: return translate_mod(instr);
  case ABS: return translate_abs(instr);
  case MIN: return translate_min(instr);
  case MAX: return translate_max(instr);
  case NOT: return translate_not(instr);
  case AND: return translate_and(instr);
  case IOR: return translate_ior(instr);
  case XOR: return translate_xor(instr);
  case ASR: return translate_asr(instr);
  case LSL: return translate_lsl(instr);
  case LSR: return translate_lsr(instr);
  case ROT: return translate_rot(instr);
  case MOV: return translate_mov(instr);
  case LOD: return translate_lod(instr);
  case STR: return translate_str(instr);
  case MEMCPY: return translate_memcpy(instr);
  case SEQ: return translate_seq(instr);
  case SNE: return translate_sne(instr);
  case SL: return translate_sl(instr);
  case SLE: return translate_sle(instr);
  case BTRUE: return translate_btrue(instr);
  case BFALSE: return translate_bfalse(instr);
  case BEQ: return translate_beq(instr);
  case BNE: return translate_bne(instr);
  case BGE: return translate_bge(instr);
  case BGT: return translate_bgt(instr);
  case BLE: return translate_ble(instr);
  case BLT: return translate_blt(instr);
  case JMP: return translate_jmp(instr);
  case JMPI: return translate_jmpi(instr);
  case MBR: return translate_mbr(instr);
  case CAL: return translate_cal(instr);
  case RET: return translate_ret(instr);
  case ANY: return translate_any(instr);
  case MRK: return translate_mrk(instr);
  }
}

// Puts the current line on a new instruction and appends it to the list given to translate_list,
// which must have run first. The note is cloned because several instructions may come from one
// line and set_line later frees the held note.
void CodeGen::emit(Instr* instr) {
  claim(!has_note(instr, k_line));
  if (current_line_) set_note(instr, k_line, current_line_->clone());
  append(out_list_, instr);
}
