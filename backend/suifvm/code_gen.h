/*
 * Translates one procedure at a time, with a subclass supplying a method per opcode and passing
 * each instruction it builds to emit. Calls must run in the order init, translate_list, finish,
 * and the last two claim that they get the unit init was given. In between, the protected fields
 * carry the unit's frame facts and check flags, which the subclass can read and change. The
 * current line is shared state too: translate_instr sets it from the old instruction and emit
 * copies it to the new ones.
 */
#pragma once
// The generic code generator: walks an instruction list of the
// machine-independent set and hands each instruction to the target's
// translation for its opcode. Translated instructions go to the end of the
// same list.
#include <string>

#include "ir_nodes.h"
#include "machine/note.h"

class CodeGen {
public:
  virtual ~CodeGen();

  // An override still has to run this version, since translate_list and finish compare their unit
  // with the one stored here.
  virtual void init(ProcedureDefinition* unit);
  // An optional hook that does nothing by default. CodeGen's own methods do not call it, nor
  // transfer_params, so whoever drives the generator must do so.
  virtual void prepare_unit(ProcedureDefinition* unit) {}
  virtual void finish(ProcedureDefinition* unit);

  virtual void translate_null(Instr* instr) = 0;
  virtual void translate_nop(Instr* instr) = 0;
  virtual void translate_cvt(Instr* instr) = 0;
  virtual void translate_lda(Instr* instr) = 0;
  virtual void translate_ldc(Instr* instr) = 0;
  virtual void translate_add(Instr* instr) = 0;
  virtual void translate_sub(Instr* instr) = 0;
  virtual void translate_neg(Instr* instr) = 0;
  virtual void translate_mul(Instr* instr) = 0;
  virtual void translate_div(Instr* instr) = 0;
  virtual void translate_rem(Instr* instr) = 0;
  virtual void translate_mod(Instr* instr) = 0;
  virtual void translate_abs(Instr* instr) = 0;
  virtual void translate_min(Instr* instr) = 0;
  virtual void translate_max(Instr* instr) = 0;
  virtual void translate_not(Instr* instr) = 0;
  virtual void translate_and(Instr* instr) = 0;
  virtual void translate_ior(Instr* instr) = 0;
  virtual void translate_xor(Instr* instr) = 0;
  virtual void translate_asr(Instr* instr) = 0;
  virtual void translate_lsl(Instr* instr) = 0;
  virtual void translate_lsr(Instr* instr) = 0;
  virtual void translate_rot(Instr* instr) = 0;
  virtual void translate_mov(Instr* instr) = 0;
  virtual void translate_lod(Instr* instr) = 0;
  virtual void translate_str(Instr* instr) = 0;
  virtual void translate_memcpy(Instr* instr) = 0;
  virtual void translate_seq(Instr* instr) = 0;
  virtual void translate_sne(Instr* instr) = 0;
  virtual void translate_sl(Instr* instr) = 0;
  virtual void translate_sle(Instr* instr) = 0;
  virtual void translate_btrue(Instr* instr) = 0;
  virtual void translate_bfalse(Instr* instr) = 0;
  virtual void translate_beq(Instr* instr) = 0;
  virtual void translate_bne(Instr* instr) = 0;
  virtual void translate_bge(Instr* instr) = 0;
  virtual void translate_bgt(Instr* instr) = 0;
  virtual void translate_ble(Instr* instr) = 0;
  virtual void translate_blt(Instr* instr) = 0;
  virtual void translate_jmp(Instr* instr) = 0;
  virtual void translate_jmpi(Instr* instr) = 0;
  virtual void translate_mbr(Instr* instr) = 0;
  virtual void translate_cal(Instr* instr) = 0;
  virtual void translate_ret(Instr* instr) = 0;
  virtual void translate_any(Instr* instr) = 0;
  virtual void translate_mrk(Instr* instr) = 0;
  virtual void transfer_params(ProcedureDefinition* unit, bool is_varargs) = 0;

  void translate_list(ProcedureDefinition* unit, InstrList* list);
  void translate_instr(Instr* instr);
  void emit(Instr* instr);
  // True when the unit's body asks for the named run-time check.
  bool exception_enabled(const char* name) const;

protected:
  // Null until the first translate_list, so emit cannot be used before that.
  InstrList* out_list_ = nullptr;
  // Null when no line is known. Both init and finish clear it, so a line never carries over from
  // one unit to the next.
  LineNote* current_line_ = nullptr; // owned
  ProcedureDefinition* cur_unit_ = nullptr;
  std::string cur_unit_name_;
  Type* cur_proc_type_ = nullptr;
  // Set afresh for each unit by init. CodeGen itself does not act on either flag; that is left to
  // the subclass's translations.
  bool check_overflow_ = false;
  bool check_divide_by_zero_ = false;
  // This and the next two fields are read from the unit's frame note by init and written back by
  // finish.
  bool is_leaf_ = false;
  bool is_varargs_ = false;
  int max_arg_area_ = 0;

private:
  void set_line(LineNote* line);
};
