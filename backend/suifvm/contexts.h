#pragma once
// The context of the machine-independent instruction set, and the
// instruction-set-level interface that a real target's context offers.
#include "machine/contexts.h"

class CodeGen;

class MachineContextSuifVm : public virtual Context, public virtual MachineContext {
public:
  Type* type_addr() override;
  Printer* target_printer() override;
  Printer* target_c_printer() override;
  CodeFin* target_code_fin() override;
  bool is_ldc(Instr* instr) override;
  bool is_move(Instr* instr) override;
  bool is_cmove(Instr* instr) override { return false; }
  bool is_line(Instr* instr) override;
  bool is_ubr(Instr* instr) override;
  bool is_cbr(Instr* instr) override;
  bool is_call(Instr* instr) override;
  bool is_return(Instr* instr) override;
  bool is_binary_exp(Instr* instr) override;
  bool is_unary_exp(Instr* instr) override;
  bool is_commutative(Instr* instr) override;
  bool is_two_opnd(Instr* instr) override { return false; }
  bool reads_memory(Instr* instr) override;
  bool writes_memory(Instr* instr) override;
  bool is_builtin(Instr* instr) override;
  int opcode_line() override;
  int opcode_ubr() override;
  int opcode_move(Type* type) override;
  int opcode_load(Type* type) override;
  int opcode_store(Type* type) override;
  int opcode_cbr_inverse(int opcode) override;
  bool target_implements(int opcode) override { return true; }
  const char* opcode_name(int opcode) override;
};

Context* create_suifvm_context();

// What a real target offers at the level of this instruction set: its
// code generator, made once and owned by the context.
class SuifVmContext {
public:
  virtual ~SuifVmContext();
  virtual CodeGen* target_code_gen() = 0;

protected:
  CodeGen* code_gen_ = nullptr;
};

// The current context's code generator.
CodeGen* target_code_gen();
