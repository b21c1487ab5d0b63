// The x86 instruction selection: integer arithmetic, logic, shifts and
// division. x86 arithmetic has two operands and fixed registers for shift
// counts and divisions; integer operands narrower than 32 bits are widened
// for add, sub, mul and neg, and the result narrowed back.
#include "machine/substrate.h"
#include "machine/util.h"
#include "suifvm/opcodes.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/translate";

namespace x86 {

namespace {
bool is_narrow_integer(Type* type) { return is_integral(type) && get_c_bit_size(type) < 32; }
}  // namespace

void CodeGenX86::widen_source(Instr* instr, int n) {
  Opnd source = get_src(instr, n);
  Type* type = get_type(source);
  if (!is_reg(source) && !is_var(source)) {
    Opnd t = make_vr_opnd(type);
    emit(new_instr_alm(t, kMov, source));
    source = t;
  }
  Opnd wide = make_vr_opnd(wide_type(type));
  translate_cvt(new_instr_alm(wide, suifvm::CVT, source));
  set_src(instr, n, wide);
}

void CodeGenX86::widen_pointer_offset(Instr* instr) {
  if (!is_pointer(get_type(get_dst(instr, 0)))) return;
  for (int n = 1; n >= 0; --n) {
    Type* type = get_type(get_src(instr, n));
    if (is_integral(type) && get_c_bit_size(type) != 32) {
      widen_source(instr, n);
      return;
    }
  }
}

Opnd CodeGenX86::widen_small_operands(Instr* instr, int last) {
  for (int n = last; n >= 0; --n)
    if (is_narrow_integer(get_type(get_src(instr, n)))) widen_source(instr, n);
  Opnd dst = get_dst(instr, 0);
  Type* type = get_type(dst);
  if (!is_narrow_integer(type)) return Opnd();
  set_dst(instr, 0, make_vr_opnd(wide_type(type)));
  return dst;
}

void CodeGenX86::translate_widened_arith(Instr* instr, int opcode, int fp_opcode, int last) {
  if (is_floating_opnd(get_dst(instr, 0))) {
    translate_fp(fp_opcode, instr);
    delete_ir_object(instr);
    return;
  }
  if (opcode == kAdd || opcode == kSub) widen_pointer_offset(instr);
  Opnd narrow = widen_small_operands(instr, last);
  set_instr_opcode(instr, opcode);
  set_dst(instr, 1, opnd_reg_eflags());
  Instr* two_address = make_two_address(instr);
  emit(two_address);
  if (!is_null(narrow)) translate_cvt(new_instr_alm(narrow, suifvm::CVT, get_dst(two_address, 0)));
}

// With the overflow-flag note: the result is the flag of a 32-bit signed
// add, sub or imul, as 0 or 1; the sum or product itself is made by an
// instruction of its own.
bool CodeGenX86::translate_overflow_flag(Instr* instr, int opcode) {
  if (!has_note(instr, k_overflow_flag)) return false;
  delete take_note(instr, k_overflow_flag);
  Opnd dst = get_dst(instr, 0);
  set_dst(instr, 0, make_vr_opnd(type_s32()));
  set_instr_opcode(instr, opcode);
  set_dst(instr, 1, opnd_reg_eflags());
  emit(make_two_address(instr));
  Opnd flag = make_vr_opnd(type_u8());
  emit(new_instr_alm(flag, kSeto, opnd_reg_eflags()));
  emit(new_instr_alm(dst, kMovzx, flag));
  return true;
}

void CodeGenX86::translate_add(Instr* instr) {
  if (!translate_overflow_flag(instr, kAdd)) translate_widened_arith(instr, kAdd, kFaddp, 1);
}
void CodeGenX86::translate_sub(Instr* instr) {
  if (!translate_overflow_flag(instr, kSub)) translate_widened_arith(instr, kSub, kFsubrp, 1);
}
void CodeGenX86::translate_mul(Instr* instr) {
  if (!translate_overflow_flag(instr, kImul)) translate_widened_arith(instr, kImul, kFmulp, 1);
}
void CodeGenX86::translate_neg(Instr* instr) { translate_widened_arith(instr, kNeg, kFchs, 0); }

void CodeGenX86::translate_logic(Instr* instr, int opcode) {
  // A source narrower than a 32-bit result is extended first: x86 has no
  // and, or or xor of operands of two widths, and a byte operation on the
  // wide value's register is not encodable for esi and edi.
  if (get_c_bit_size(get_type(get_dst(instr, 0))) == 32)
    for (int n = srcs_size(instr) - 1; n >= 0; --n)
      if (is_narrow_integer(get_type(get_src(instr, n))) && !is_immed_integer(get_src(instr, n))) widen_source(instr, n);
  set_instr_opcode(instr, opcode);
  set_dst(instr, 1, opnd_reg_eflags());
  emit(make_two_address(instr));
}

void CodeGenX86::translate_and(Instr* instr) { translate_logic(instr, kAnd); }
void CodeGenX86::translate_ior(Instr* instr) { translate_logic(instr, kOr); }
void CodeGenX86::translate_xor(Instr* instr) { translate_logic(instr, kXor); }
void CodeGenX86::translate_not(Instr* instr) { translate_logic(instr, kNot); }

void CodeGenX86::translate_abs(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  if (is_floating_opnd(dst)) {
    translate_fp(kFabs, instr);
    delete_ir_object(instr);
    return;
  }
  // A narrow operand is extended by its own signedness first, so that a
  // small negative value is negative in 32 bits too.
  if (is_narrow_integer(get_type(get_src(instr, 0)))) widen_source(instr, 0);
  Opnd t = make_vr_opnd(type_s32());
  CodeLabelSymbol* label = new_named_label("_label");
  set_instr_opcode(instr, kSub);
  set_dst(instr, 0, t);
  set_dst(instr, 1, opnd_reg_eflags());
  set_src(instr, 1, make_immed_int_opnd(0, type_s8()));
  emit(make_two_address(instr));
  emit(new_instr_cti(kJns, label, opnd_reg_eflags()));
  emit(flag_setting(t, kNeg, t));
  emit(new_instr_label(label));
  emit(new_instr_alm(dst, kMov, t));
}

void CodeGenX86::translate_shift(Instr* instr, int opcode, Type* count_type, int count_reg, Type* count_use_type) {
  emit(new_instr_alm(hard_reg(kEcx, count_type), kMov, get_src(instr, 1)));
  set_instr_opcode(instr, opcode);
  set_src(instr, 1, hard_reg(count_reg, count_use_type));
  set_dst(instr, 1, opnd_reg_eflags());
  emit(make_two_address(instr));
}

void CodeGenX86::translate_asr(Instr* instr) { translate_shift(instr, kSar, type_u8(), kEcx, type_u8()); }
void CodeGenX86::translate_lsr(Instr* instr) { translate_shift(instr, kShr, type_u8(), kEcx, type_u8()); }
void CodeGenX86::translate_lsl(Instr* instr) { translate_shift(instr, kShl, type_u32(), kCl, type_u8()); }

void CodeGenX86::translate_div(Instr* instr) {
  if (is_floating_opnd(get_dst(instr, 0))) {
    translate_fp(kFdivrp, instr);
    delete_ir_object(instr);
    return;
  }
  create_div_sequence(instr);
}

void CodeGenX86::translate_rem(Instr* instr) {
  claim_at(617, !is_floating_opnd(get_src(instr, 0)));
  create_div_sequence(instr);
}

void CodeGenX86::create_div_sequence(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  Opnd dividend = get_src(instr, 0);
  Opnd divisor = get_src(instr, 1);
  int suifvm_opcode = get_instr_opcode(instr);
  bool is_signed_division = is_signed(get_type(dst));
  Type* dividend_type = get_type(dividend);
  Opnd eax = hard_reg(kEax, dividend_type);
  emit(new_instr_alm(eax, kMov, dividend));
  Type* wide = is_signed_division ? type_s32() : type_u32();
  Opnd edx = hard_reg(kEdx, wide);
  if (is_signed_division)
    emit(new_instr_alm(edx, kCltd, eax));
  else
    emit(flag_setting(edx, kXor, edx, edx));

  set_instr_opcode(instr, is_signed_division ? kIdiv : kDiv);
  set_dst(instr, 0, eax);
  set_dst(instr, 1, opnd_reg_eflags());
  set_dst(instr, 2, edx);
  set_src(instr, 0, eax);
  set_src(instr, 1, divisor);
  set_src(instr, 2, edx);
  emit(instr);

  if (suifvm_opcode == suifvm::DIV)
    emit(new_instr_alm(dst, kMov, hard_reg(kEax, wide)));
  else if (suifvm_opcode == suifvm::REM)
    emit(new_instr_alm(dst, kMov, hard_reg(kEdx, wide)));
  else
    claim_at(598, false, "create_div_sequence() -- unexpected opcode %d", suifvm_opcode);
}

}  // namespace x86
