// The x86 instruction selection: floating-point moves, arithmetic and
// compares on the x87 register stack, and floating constants. Each
// translation first moves its operands where the x87 instruction wants
// them (the second operand on top, the first below it), then names the
// result in the stack model.
#include <cstdlib>

#include "machine/substrate.h"
#include "machine/util.h"
#include "x86/code_gen_x86.h"
#include "x86/code_gen_x86_util.h"

static const char* const assert_source = "x86/translate";

namespace x86 {

Instr* CodeGenX86::emit_if(Instr* instr) {
  if (instr) emit(instr);
  return instr;
}

Instr* CodeGenX86::place_on_top(Opnd value) {
  return is_var(value) ? emit_if(fp_stack.push(value)) : emit_if(fp_stack.exchange(value));
}

Instr* CodeGenX86::settle_top(Opnd dst, Instr* placed) {
  if (is_var(dst)) return emit_if(fp_stack.pop(dst));
  fp_stack.rename_st(get_reg(dst));
  return placed;
}

int CodeGenX86::fp_depth() const { return fp_stack.end() - fp_stack.top(); }

Instr* CodeGenX86::exchange_depth(int depth, Type* type) {
  fp_stack.swap(depth);
  Instr* instr = new_instr_alm(st_reg(0, type), kFxch, st_reg(depth, type), st_reg(0, generic_types[slot_f32]));
  set_dst(instr, 1, st_reg(depth, type));
  set_dst(instr, 2, fpsr());
  emit(instr);
  return instr;
}

void CodeGenX86::rename_at(int depth, int vr) {
  if (depth == 0) {
    fp_stack.rename_st(vr);
    return;
  }
  fp_stack.swap(depth);
  fp_stack.rename_st(vr);
  fp_stack.swap(depth);
}

namespace {

// For a popping operation st(k) := st(k) op st, the one that gives the same
// result with the operands' places swapped, st(k) := st op st(k); 0 for any
// other opcode.
int reversed_form(int x86_opcode) {
  switch (x86_opcode) {
    case kFaddp: return kFaddp;
    case kFmulp: return kFmulp;
    case kFdivrp: return kFdivp;
    case kFdivp: return kFdivrp;
    case kFsubrp: return kFsubp;
    case kFsubp: return kFsubrp;
    default: return 0;
  }
}

}  // namespace

void CodeGenX86::translate_fp(int x86_opcode, Instr* instr) {
  Opnd s0 = get_src(instr, 0);
  Opnd s1 = src_or_null(instr, 1);
  Instr* placed = nullptr;
  int k = -1;

  // S0 comes on top (a variable loaded, or a value already there) while S1
  // is on the stack below: the reversed operation leaves the result in
  // S1's place, with no exchange.
  int reversed = reversed_form(x86_opcode);
  int s1_depth = reversed && is_reg(s1) ? fp_stack.find(get_reg(s1)) : -1;
  if (s1_depth >= 0 && is_var(s0)) {
    placed = emit_if(fp_stack.push(s0));
    x86_opcode = reversed;
    k = s1_depth + 1;
  } else if (s1_depth > 0 && is_reg(s0) && fp_stack.find(get_reg(s0)) == 0) {
    x86_opcode = reversed;
    k = s1_depth;
  }

  // Otherwise S1 (when there is one) is placed on top, S0 k deep.
  if (k < 0) {
    if (is_var(s0)) {
      placed = emit_if(fp_stack.push(s0));
      k = 0;
    } else if (is_reg(s0) && !is_reg(s1)) {
      if (Instr* x = emit_if(fp_stack.exchange(s0))) placed = x;
      k = 0;
    }
    if (is_var(s1)) {
      placed = emit_if(fp_stack.push(s1));
      k = k + 1;
      claim_at(283, k == 1);
    } else if (is_reg(s1)) {
      if (k == 0) {
        k = fp_stack.find(get_reg(s1));
        claim_at(289, k >= 0, "translate_fp() -- vr%d not on fp_stack", get_reg(s1));
      }
      if (Instr* x = emit_if(fp_stack.exchange(s1))) placed = x;
      if (k < 0) {
        claim_at(298, is_reg(s0));
        k = fp_stack.find(get_reg(s0));
        claim_at(300, k >= 0, "translate_fp() -- vr%d not on fp_stack", get_reg(s0));
      }
    }
  }

  if (x86_opcode == kFcompp) {
    // fcompp compares st with st(1) whatever its operands say: a first
    // operand deeper down is brought to st(1) first.
    if (k > 1) {
      Type* type = get_type(s0);
      exchange_depth(1, type);
      exchange_depth(k, type);
      exchange_depth(1, type);
      k = 1;
    }
    translate_fp_compare(instr, k);
    return;
  }

  if (x86_opcode != 0) {
    Opnd deep = st_reg(k, get_type(s0));
    Instr* operation = new_instr_alm(deep, x86_opcode, deep, st_reg(0, get_type(is_null(s1) ? s0 : s1)));
    set_dst(operation, 1, fpsr());
    copy_notes(instr, operation);
    emit(operation);
  } else if (placed) {
    copy_notes(instr, placed);
  } else if (has_notes(instr)) {
    warn("translate_fp() -- dropping annotations");
  }

  // The two-operand forms pop the top and leave the result where S0 was,
  // one position higher: k - 1 deep.
  int result_depth = 0;
  if (reversed_form(x86_opcode)) {
    fp_stack.pop(Opnd());
    result_depth = k - 1;
  }
  Opnd dst = get_dst(instr, 0);
  if (is_var(dst)) {
    if (result_depth > 0) exchange_depth(result_depth, get_type(dst));
    emit(fp_stack.pop(dst));
  } else {
    rename_at(result_depth, get_reg(dst));
  }
}

Instr* CodeGenX86::create_fld_const(Instr* instr) {
  Opnd dst = get_dst(instr, 0);
  Opnd text = get_src(instr, 0);
  int bits = opnd_bits(dst);
  claim_at(179, bits == 32 || bits == 64, "create_fld_const() -- unrecognized FP ldc size (%d bits)", bits);
  double value = std::atof(get_immed_string(text).c_str());
  delete_ir_object(instr);

  Instr* load;
  if (value == 0.0)
    load = fp_stack.push_constant(kFldz);
  else if (value == 1.0)
    load = fp_stack.push_constant(kFld1);
  else
    load = fp_stack.push(make_var_opnd(new_const_var(text, "_var")));
  if (is_var(dst)) {
    emit(load);
    return fp_stack.pop(dst);
  }
  claim_at(209, is_reg(dst));
  fp_stack.rename_st(get_reg(dst));
  return load;
}

}  // namespace x86
