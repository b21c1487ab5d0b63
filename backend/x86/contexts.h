#pragma once
// The x86 target library "x86": its machine context (register description,
// instruction tests, opcode choices) and its one-time initialisation.
#include <vector>

#include "machine/contexts.h"
#include "suifvm/contexts.h"

class SuifEnv;

namespace x86 {

class MachineContextX86 : public virtual Context, public virtual MachineContext {
 public:
  ~MachineContextX86() override;
  Type* type_addr() override;
  const std::vector<const char*>* reg_name_table() override;
  const std::vector<int>* reg_width_table() override;
  const std::vector<NatSetDense>* reg_part_table() override;
  const NatSetDense* reg_allocables(bool full_only) override;
  const NatSetDense* reg_caller_saves(bool full_only) override;
  const NatSetDense* reg_callee_saves(bool full_only) override;
  int reg_maximal(int reg) override;
  int reg_kind_from_flags(int flags) override;
  // catalog: the allocator's OpndCatalog; class_map: a std::vector<int> of
  // width masks by catalogue slot.
  void reg_classify(Instr* instr, void* catalog, void* class_map) override;
  int reg_choice(const NatSetDense* pool, int class_mask, const NatSetDense* conflicts, int width,
                 bool rotate) override;
  // The AT&T printer of the listing, made on first request.
  Printer* target_printer() override;
  Printer* target_c_printer() override;
  CodeFin* target_code_fin() override;
  bool is_ldc(Instr* instr) override;
  bool is_move(Instr* instr) override;
  bool is_cmove(Instr*) override { return false; }
  bool is_line(Instr* instr) override;
  bool is_ubr(Instr* instr) override;
  bool is_cbr(Instr* instr) override;
  bool is_call(Instr* instr) override;
  bool is_return(Instr* instr) override;
  bool is_binary_exp(Instr* instr) override;
  bool is_unary_exp(Instr* instr) override;
  bool is_commutative(Instr* instr) override;
  bool is_two_opnd(Instr* instr) override;
  bool reads_memory(Instr* instr) override;
  bool writes_memory(Instr* instr) override;
  bool is_builtin(Instr*) override { return false; }
  int opcode_line() override;
  int opcode_ubr() override;
  int opcode_move(Type* type) override;
  int opcode_load(Type* type) override;
  int opcode_store(Type* type) override;
  int opcode_cbr_inverse(int opcode) override;
  bool target_implements(int) override { return true; }
  const char* opcode_name(int opcode) override;
};

// The x86 context as the machine-independent instruction set sees it: it
// also hands out the x86 instruction selection, made on first request.
class SuifVmContextX86 : public MachineContextX86, public SuifVmContext {
 public:
  CodeGen* target_code_gen() override;
};

Context* create_x86_context();

// Builds the tables once and registers the creator under "x86".
void init_x86(SuifEnv* env);

// The fixed register operands made by init_x86: register 0, esp, ebp and
// eflags.
Opnd opnd_reg_const0();
Opnd opnd_reg_esp();
Opnd opnd_reg_ebp();
Opnd opnd_reg_eflags();

// The register choice of the allocator, by class set, flags (bit 1: never
// used at 8 bits), conflicting parts and width; -1 when none fits.
int choose_reg_x86(const NatSetDense* class_set, int flags, const NatSetDense* conflicts, int width, bool rotate);

}  // namespace x86
