#pragma once
// A code generator for tests of the generic driver and of the pass "gen".
#include <string>
#include <vector>

#include "machine/instr.h"
#include "suifvm/code_gen.h"

// A target that records the translation slot of every instruction and
// emits a copy of it (labels pass through the driver unchanged).
class RecordingCodeGen : public CodeGen {
public:
  std::vector<std::string> calls;
  void record(const char* what, Instr* instr) {
    calls.push_back(what);
    emit(new_instr_alm(get_instr_opcode(instr)));
    delete_ir_object(instr);
  }
#define RECORD(op) \
  void translate_##op(Instr* instr) override { record(#op, instr); }
  RECORD(null) RECORD(nop) RECORD(cvt) RECORD(lda) RECORD(ldc) RECORD(add) RECORD(sub) RECORD(neg) RECORD(mul)
  RECORD(div) RECORD(rem) RECORD(mod) RECORD(abs) RECORD(min) RECORD(max) RECORD(not) RECORD(and) RECORD(ior)
  RECORD(xor) RECORD(asr) RECORD(lsl) RECORD(lsr) RECORD(rot) RECORD(mov) RECORD(lod) RECORD(str) RECORD(memcpy)
  RECORD(seq) RECORD(sne) RECORD(sl) RECORD(sle) RECORD(btrue) RECORD(bfalse) RECORD(beq) RECORD(bne) RECORD(bge)
  RECORD(bgt) RECORD(ble) RECORD(blt) RECORD(jmp) RECORD(jmpi) RECORD(mbr) RECORD(cal) RECORD(ret) RECORD(any)
  RECORD(mrk)
#undef RECORD
  void transfer_params(ProcedureDefinition*, bool) override {}
  bool leaf() const { return is_leaf_; }
  void set_leaf(bool leaf) { is_leaf_ = leaf; }
  bool overflow_checks() const { return check_overflow_; }
  bool divide_checks() const { return check_divide_by_zero_; }
};
