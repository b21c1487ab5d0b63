#pragma once
// Frame finalisation for x86: which callee-saved registers a procedure
// uses, the ebp offsets of its locals and parameters, the rewriting of
// frame-variable addresses into ebp-relative ones, and the entry and exit
// sequences (push ebp; mov ebp, esp; sub esp, n; pushes ... pops; leave).
#include <set>

#include "fin/code_fin.h"

namespace x86 {

class CodeFinX86 : public CodeFin {
public:
  void init(ProcedureDefinition* unit) override;
  void note_operand(Opnd operand) override;
  int assign_frame_offsets() override;
  Opnd rewrite_operand(Opnd operand) override;
  void build_entry_exit() override;

  const std::set<int>& saved_registers() const { return saved_registers_; }
  // The offset from ebp given to a symbol; the symbol must have one.
  int frame_offset(Symbol* symbol) const { return frame_map_.at(symbol); }

private:
  std::set<int> saved_registers_;  // 32-bit register numbers
};

// The frame size that frame finalisation recorded on the procedure, or -1
// when it has not run. The assembler takes the size of a process's saved
// frame from here.
int recorded_frame_size(ProcedureDefinition* procedure);

}  // namespace x86
