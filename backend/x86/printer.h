#pragma once
// The x86 assembly printer of the listing: operands and instructions in
// AT&T syntax, as GNU as reads them. Each instruction is printed in the
// form that the encoder gives it (operand roles, operand size, register
// parts), so that the listing assembles to the same instructions as the
// code bytes.
#include <map>
#include <set>
#include <string>

#include "machine/contexts.h"

namespace x86 {

class PrinterX86 : public Printer {
public:
  void print_opnd(Opnd opnd) override;
  // One line: a label, or a tab, the mnemonic and its operands.
  void print_instr(Instr* instr) override;

  // The text of an operand; registers at their own width.
  std::string opnd_text(Opnd opnd);
  // The text of an instruction, without its line end; empty for the
  // instructions that produce no code.
  std::string instr_text(Instr* instr);
  // The name a symbol goes by in the listing: its own name, or when an
  // earlier symbol took that name, the name with a number; a label without
  // a name gets a local label of the assembler.
  std::string symbol_name(Symbol* symbol);

private:
  std::string operand(Opnd opnd, int width);
  std::string integer_instr(int opcode, Instr* instr);
  std::string jump_or_call(int opcode, Instr* instr);
  std::string stack_instr(int opcode, Instr* instr);
  std::string fpu_instr(int opcode, Instr* instr);

  std::map<Symbol*, std::string> names_;
  std::set<std::string> taken_;
};

}  // namespace x86
