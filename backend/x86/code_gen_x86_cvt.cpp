// The x86 instruction selection: conversions between scalar types.
// Integers widen by the source's signedness and narrow by a plain move;
// integers and floating values meet in memory, where fild and fistp read
// and write them.
#include "machine/substrate.h"
#include "machine/util.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/translate_cvt";

namespace x86 {

namespace {
VariableSymbol* memory_temporary(Type* type) {
  VariableSymbol* var = new_named_var(type, "_var");
  set_addr_taken(var, true);
  return var;
}

bool is_word_size(int bits) { return bits == 8 || bits == 16 || bits == 32; }

// x87 rounding control (bits 10 and 11 of the control word) cleared:
// round to nearest, the rule for a floating value converted to an integer.
constexpr long kRoundToNearestMask = 0xF3FF;
}  // namespace

void CodeGenX86::translate_cvt(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  Opnd src = get_src(instr, 0);
  Type* dst_type = get_type(dst);
  Type* src_type = get_type(src);
  claim_at(83, is_scalar(dst_type) && is_scalar(src_type));
  bool from_floating = is_floating_point(src_type);
  bool to_floating = is_floating_point(dst_type);
  Instr* carrier = nullptr;

  if (from_floating && to_floating) {
    carrier = settle_top(dst, place_on_top(src));
  } else if (to_floating) {
    claim_at(114, get_c_bit_size(src_type) == 32);
    VariableSymbol* word = memory_temporary(type_s32());
    emit(new_instr_alm(make_addr_sym_opnd(word), kMov, src));
    carrier = settle_top(dst, emit_if(fp_stack.push_int(make_var_opnd(word))));
  } else if (from_floating) {
    place_on_top(src);
    Opnd saved_cw = make_addr_sym_opnd(memory_temporary(type_u16()));
    Opnd word = make_addr_sym_opnd(memory_temporary(type_s32()));
    emit(new_instr_alm(saved_cw, kFstcw, fpsr()));
    emit(new_instr_alm(word, kFstcw, fpsr()));
    emit(flag_setting(word, kAnd, make_immed_int_opnd(kRoundToNearestMask, type_u16())));
    emit(new_instr_alm(fpsr(), kFldcw, word));
    emit(fp_stack.pop_int(word));
    claim_at(174, get_c_bit_size(dst_type) <= 32);
    carrier = emit_if(new_instr_alm(dst, kMov, word));
    emit(new_instr_alm(fpsr(), kFldcw, saved_cw));
  } else {
    int src_bits = get_c_bit_size(src_type);
    int dst_bits = get_c_bit_size(dst_type);
    claim_at(182, is_word_size(src_bits));
    claim_at(183, is_word_size(dst_bits));
    // The extension is chosen by the source alone.
    int opcode = kMov;
    if (src_bits < dst_bits) opcode = is_signed_integer(src_type) ? kMovsx : kMovzx;
    carrier = emit_if(new_instr_alm(dst, opcode, src));
  }
  if (carrier) copy_notes(instr, carrier);
  delete_ir_object(instr);
}

}  // namespace x86
