// The generic part of code finalisation.
#include "fin/code_fin.h"

#include "machine/note.h"
#include "machine/substrate.h"
#include "machine/util.h"

// Holds a procedure's frame facts and owns its entry and exit code until the driver takes them,
// while two filters pass operands on to the target's finaliser.
static const char* const assert_source = "machine/code_fin";

CodeFin::~CodeFin() {
  for (Instr* instr : header_) delete_ir_object(instr);
  for (Instr* instr : trailer_) delete_ir_object(instr);
}

void CodeFin::init(ProcedureDefinition* unit) {
  cur_unit_ = unit;
  auto* frame = static_cast<StackFrameInfoNote*>(get_note(unit, k_stack_frame_info));
  claim(frame != nullptr, "No stack_frame_info note on procedure %s", get_proc_name(unit).c_str());
  is_leaf_ = frame->is_leaf;
  is_varargs_ = frame->is_varargs;
  max_arg_area_ = frame->max_arg_area;
  // Offsets belong to one procedure's symbols. The header and trailer are not reset here, because
  // fin_unit leaves both empty.
  frame_map_.clear();
}

Opnd AnalyzeFilter::operator()(Opnd operand, bool) {
  fin_->note_operand(operand);
  return operand;
}

Opnd ModifyFilter::operator()(Opnd operand, bool) { return fin_->rewrite_operand(operand); }
