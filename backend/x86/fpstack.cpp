/*
 * Keeps a picture of the x87 register stack and makes the matching instruction for each change to
 * it. The stack grows downward through items_: top_ starts at end_, a push lowers it and a pop
 * raises it, so items_[top_ + k] stands for st(k). The returned instructions have to be emitted in
 * the order of the calls, or the picture and the real stack drift apart. A null result means that
 * there is nothing to emit.
 */
#include "x86/fpstack.h"

#include <cstring>

#include "machine/opnd.h"
#include "machine/substrate.h"
#include "machine/types.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

static const char* const assert_source = "x86/fpstack";

namespace x86 {

namespace {

// fistp by its mnemonic: the opcode list names only what other parts use.
int fistp_opcode() {
  // Searched once, on the first call; the result is 235, the index of fistp in kOpcodeNames.
  static int opcode = [] {
    for (int op = 0; op < kOpcodeCount; ++op)
      if (std::strcmp(kOpcodeNames[op], "fistp") == 0) return op;
    return -1;
  }();
  claim(opcode >= 0);
  return opcode;
}

Opnd st(int i, Type* type) { return make_reg_opnd(kSt0 + i, type); }

// Every instruction that pushes or pops changes the stack top in fpsr.
Opnd fpsr() { return make_reg_opnd(kFpsr, generic_types[slot_u16]); }

// fpsr goes last, so that destination 0 stays the value, which is the one the listing printer
// reads.
Instr* with_fpsr(Instr* instr) {
  append_dst(instr, fpsr());
  return instr;
}

}  // namespace

FpStack::FpStack(int end) : top_(end), end_(end), items_(end, kFree) {}

void FpStack::bk_push(int item) {
  --top_;
  claim(top_ >= 0, "FpStack::bk_push() -- stack overflow");
  items_[top_] = item;
}

Instr* FpStack::push(Opnd operand) {
  Type* type = get_type(operand);
  if (is_var(operand)) {
    bk_push(kAnonymous);
    return with_fpsr(new_instr_alm(st(0, type), kFld, make_addr_sym_opnd(get_var(operand))));
  }
  if (is_reg(operand)) {
    int v = get_reg(operand);
    // Looked up before bk_push, because fld st(k) counts k from the top as it is before the push;
    // afterwards the old copy is at k + 1.
    int k = find(v);
    claim(k >= 0, "FpStack::push() -- vr%d not on FpStack", v);
    bk_push(v);
    return with_fpsr(new_instr_alm(st(0, type), kFld, st(k, type)));
  }
  claim(is_addr_exp(operand), "FpStack::push() -- unexpected operand kind %d", get_kind(operand));
  bk_push(kAnonymous);
  return with_fpsr(new_instr_alm(st(0, get_deref_type(operand)), kFld, operand));
}

Instr* FpStack::push_int(Opnd operand) {
  claim(is_var(operand));
  bk_push(kAnonymous);
  return with_fpsr(new_instr_alm(st(0, get_type(operand)), kFild, make_addr_sym_opnd(get_var(operand))));
}

Instr* FpStack::push_constant(int opcode) {
  bk_push(kAnonymous);
  return with_fpsr(new_instr_alm(st(0, generic_types[slot_f32]), opcode));
}

void FpStack::model_pop() {
  items_[top_] = kFree;
  ++top_;
}

Instr* FpStack::pop(Opnd operand) {
  claim(!is_empty(), "FpStack::pop() -- popping an empty stack");
  Instr* instr = nullptr;
  if (is_var(operand)) {
    instr = new_instr_alm(make_addr_sym_opnd(get_var(operand)), kFstp, st(0, get_type(operand)));
  } else if (is_addr_exp(operand)) {
    instr = new_instr_alm(operand, kFstp, st(0, get_deref_type(operand)));
  } else if (is_hard_reg(operand) && get_reg(operand) == kSt0) {
    instr = new_instr_alm(operand, kFstp, operand);
  } else {
    claim(is_null(operand));
  }
  model_pop();
  return instr ? with_fpsr(instr) : nullptr;
}

Instr* FpStack::pop_int(Opnd address) {
  claim(!is_empty(), "FpStack::pop() -- popping an empty stack");
  claim(is_addr(address));
  Instr* instr = new_instr_alm(address, fistp_opcode(), st(0, get_deref_type(address)));
  model_pop();
  return with_fpsr(instr);
}

Instr* FpStack::exchange(Opnd reg) {
  claim(is_reg(reg), "FpStack::exchange() -- unexpected operand kind %d", get_kind(reg));
  int v = get_reg(reg);
  int k = find(v);
  claim(k >= 0, "FpStack::exchange() -- vr%d not on FpStack", v);
  if (k == 0) return nullptr;
  swap(k);
  Type* type = get_type(reg);
  // st(k) is the first source because the listing prints that one: k = 2 gives fxch %st(2).
  Instr* instr = new_instr_alm(st(0, type), kFxch, st(k, type), st(0, generic_types[slot_f32]));
  append_dst(instr, st(k, type));
  append_dst(instr, fpsr());
  return instr;
}

void FpStack::rename_st(int v) {
  claim(!is_empty(), "FpStack::rename_st() -- empty stack");
  items_[top_] = v;
}

void FpStack::push_result(Instr* instr) {
  // Without a floating first destination the model stays as it is.
  if (dsts_size(instr) > 0 && is_floating_point(get_type(get_dst(instr, 0)))) bk_push(kCallResult);
}

int FpStack::find(int v) const {
  // Scans from the top, so the newer of two copies wins: with vr5 at k = 2, pushing vr5 puts a
  // copy on top and find(5) then gives 0, while the older one is at 3.
  for (int k = 0; top_ + k < end_; ++k)
    if (items_[top_ + k] == v) return k;
  return -1;
}

void FpStack::swap(int k) {
  claim(k > 0);
  claim(top_ + k < end_);
  std::swap(items_[top_], items_[top_ + k]);
}

}  // namespace x86
