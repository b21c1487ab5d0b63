#pragma once
// The model of the x87 register stack that the x86 instruction selection
// keeps while it translates floating-point code: which virtual register
// sits in which slot. Its operations update the model and make the fld,
// fild, fstp, fistp and fxch instructions that keep the real stack in step.
#include <vector>

#include "machine/instr.h"

namespace x86 {

class FpStack {
public:
  // Slot markers: a free slot, a value without a virtual register (loaded
  // from memory or a constant), and the floating result of a call.
  static constexpr int kFree = -1;
  static constexpr int kAnonymous = -2;
  static constexpr int kCallResult = -3;

  explicit FpStack(int end = 8);

  // Model only: one more item on top.
  void bk_push(int item);
  // fld of a variable, of an address expression, or of the stack slot
  // holding a virtual register (which is then on the stack twice).
  Instr* push(Opnd operand);
  // fild of a variable.
  Instr* push_int(Opnd operand);
  // A constant load such as fld1 or fldz.
  Instr* push_constant(int opcode);
  // fstp into a variable or an address expression, fstp st for the
  // register st, nothing for the null operand; the model pops in each case.
  Instr* pop(Opnd operand);
  // fistp into an address.
  Instr* pop_int(Opnd address);
  // fxch that brings the virtual register to the top; null when it is
  // there already.
  Instr* exchange(Opnd reg);
  // The value on top now belongs to virtual register v.
  void rename_st(int v);
  // After an instruction whose result arrives on the stack (a call).
  void push_result(Instr* instr);
  // Position of v below the top, or -1.
  int find(int v) const;
  // Model only: exchanges the top with position k below it.
  void swap(int k);

  int top() const { return top_; }
  int end() const { return end_; }
  // The item at position k below the top.
  int at(int k) const { return items_.at(top_ + k); }
  bool is_empty() const { return top_ == end_; }

private:
  void model_pop();

  int top_;
  int end_;
  std::vector<int> items_;
};

}  // namespace x86
