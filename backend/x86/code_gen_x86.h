#pragma once
// The x86 instruction selection: turns each instruction of the
// machine-independent set into x86 instructions over virtual registers.
// Floating-point values live on the x87 register stack, whose contents the
// selection tracks in an FpStack while it translates.
#include <list>
#include <map>

#include "suifvm/code_gen.h"
#include "x86/fpstack.h"

namespace x86 {

class CodeGenX86 : public CodeGen {
public:
  CodeGenX86();
  ~CodeGenX86() override;

  void init(ProcedureDefinition* unit) override;
  void prepare_unit(ProcedureDefinition* unit) override;
  void finish(ProcedureDefinition* unit) override;

  void translate_null(Instr* instr) override;
  void translate_nop(Instr* instr) override;
  void translate_cvt(Instr* instr) override;
  void translate_lda(Instr* instr) override;
  void translate_ldc(Instr* instr) override;
  void translate_add(Instr* instr) override;
  void translate_sub(Instr* instr) override;
  void translate_neg(Instr* instr) override;
  void translate_mul(Instr* instr) override;
  bool translate_overflow_flag(Instr* instr, int opcode);
  void translate_div(Instr* instr) override;
  void translate_rem(Instr* instr) override;
  void translate_mod(Instr* instr) override;
  void translate_abs(Instr* instr) override;
  void translate_min(Instr* instr) override;
  void translate_max(Instr* instr) override;
  void translate_not(Instr* instr) override;
  void translate_and(Instr* instr) override;
  void translate_ior(Instr* instr) override;
  void translate_xor(Instr* instr) override;
  void translate_asr(Instr* instr) override;
  void translate_lsl(Instr* instr) override;
  void translate_lsr(Instr* instr) override;
  void translate_rot(Instr* instr) override;
  void translate_mov(Instr* instr) override;
  void translate_lod(Instr* instr) override;
  void translate_str(Instr* instr) override;
  void translate_memcpy(Instr* instr) override;
  void translate_seq(Instr* instr) override;
  void translate_sne(Instr* instr) override;
  void translate_sl(Instr* instr) override;
  void translate_sle(Instr* instr) override;
  void translate_btrue(Instr* instr) override;
  void translate_bfalse(Instr* instr) override;
  void translate_beq(Instr* instr) override;
  void translate_bne(Instr* instr) override;
  void translate_bge(Instr* instr) override;
  void translate_bgt(Instr* instr) override;
  void translate_ble(Instr* instr) override;
  void translate_blt(Instr* instr) override;
  void translate_jmp(Instr* instr) override;
  void translate_jmpi(Instr* instr) override;
  void translate_mbr(Instr* instr) override;
  void translate_cal(Instr* instr) override;
  void translate_ret(Instr* instr) override;
  void translate_any(Instr* instr) override;
  void translate_mrk(Instr* instr) override;
  void transfer_params(ProcedureDefinition* unit, bool is_varargs) override;

  // The x87 translation of a floating move (opcode 0), arithmetic or
  // compare instruction; the caller deletes the instruction afterwards,
  // except after fcompp, which reuses it.
  virtual void translate_fp(int x86_opcode, Instr* instr);
  virtual void translate_cbr(int signed_jump, int unsigned_jump, Instr* instr);
  virtual void translate_set(int compare_opcode, int signed_set, int unsigned_set, Instr* instr);
  virtual void translate_struct_move(Instr* load, Instr* store);
  virtual void Do_small_struct_move(Instr* load, Instr* store, int alignment_bits, int size_bits);
  virtual void Do_big_struct_move(Instr* load, Instr* store, int alignment_bits, int size_bits);
  virtual void Do_struct_move_tail(int remaining_bytes, Opnd source_base, Opnd destination_base, int offset);

protected:
  // The instruction to emit after giving a two-operand form to `instr`:
  // its first source is copied into its destination register first.
  Instr* make_two_address(Instr* instr);
  void widen_pointer_offset(Instr* instr);
  Opnd widen_small_operands(Instr* instr, int last);
  void widen_source(Instr* instr, int n);
  void create_div_sequence(Instr* instr);
  Instr* create_fld_const(Instr* instr);
  // add, sub, mul and neg, with the x87 opcode for floating destinations.
  void translate_widened_arith(Instr* instr, int opcode, int fp_opcode, int last);
  void translate_logic(Instr* instr, int opcode);
  void translate_shift(Instr* instr, int opcode, Type* count_type, int count_reg, Type* count_use_type);
  void translate_compare_set(Instr* instr, int signed_set, int unsigned_set);
  void translate_fp_compare(Instr* instr, int k);

  // Emits the instruction when there is one; returns it.
  Instr* emit_if(Instr* instr);
  // Brings a floating value to the top of the x87 stack: an fld of a
  // variable, an fxch of a register below the top; returns the instruction
  // made, if any.
  Instr* place_on_top(Opnd value);
  // Gives the value on top to `dst`: an fstp into a variable (returned), or
  // a new name for the top when `dst` is a register (`placed` returned).
  Instr* settle_top(Opnd dst, Instr* placed);
  // Takes the first held-back aggregate load whose destination is `value`
  // off the list; null when there is none.
  Instr* take_pending_load(Opnd value);
  // Brings the stack entry at depth `depth` to the top with an fxch.
  Instr* exchange_depth(int depth, Type* type);
  // Names the stack entry at `depth` after `vr` without moving it.
  void rename_at(int depth, int vr);
  int fp_depth() const;

  std::list<Instr*> pending_loads;
  FpStack fp_stack;
  VariableSymbol* fp_stack_safe = nullptr;
  // Virtual registers loaded with the address of an imported runtime
  // routine: the loader binds such routines only as operands of a call, so
  // the calls through them are made direct.
  std::map<int, Symbol*> imported_routines;
};

}  // namespace x86
