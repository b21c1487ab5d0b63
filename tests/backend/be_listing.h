/*
 * Each operand is rendered by opnd_text, instr_text joins the operands into one instruction, and
 * listing puts one instruction on each line in list order. The opcode naming function is passed
 * down from listing, so the same code prints suifvm instructions with vm_name and x86 instructions
 * with x86_name.
 */
#pragma once
// A plain text form of instructions for golden listings in tests:
// "opcode dsts <- srcs => target", virtual registers as $vrN, hard
// registers by name, variables by name, symbol addresses as &name and
// base-plus-displacement addresses as [base+disp].
#include <string>

#include "machine/instr.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "suifvm/opcodes.h"
#include "x86/opcodes.h"
#include "x86/registers.h"

inline std::string opnd_text(Opnd opnd) {
  if (is_null(opnd)) return "-";
  if (is_virtual_reg(opnd)) return "$vr" + std::to_string(get_reg(opnd));
  if (is_hard_reg(opnd)) return x86::kRegisters[get_reg(opnd)].name;
  if (is_var(opnd)) return get_var(opnd)->get_name().c_str();
  if (is_immed_integer(opnd)) return get_immed_int(opnd).to_string();
  if (is_immed_string(opnd)) return get_immed_string(opnd).c_str();
  if (is_addr_sym(opnd)) return std::string("&") + get_sym(opnd)->get_name().c_str();
  std::string parts;
  // Whatever passed none of the tests above is taken as an address expression. Its parts are
  // rendered recursively, so base $vr3 with displacement 8 gives "[$vr3+8]".
  for (int i = 0; i < srcs_size(opnd); ++i) parts += (i ? "+" : "") + opnd_text(get_src(opnd, i));
  return "[" + parts + "]";
}

// `names` gives the mnemonic of an opcode.
inline std::string instr_text(Instr* instr, const char* (*names)(int)) {
  if (is_label(instr)) return std::string(get_label_sym(instr)->get_name().c_str()) + ":";
  int opcode = get_instr_opcode(instr);
  // The null opcode is handled here and never reaches `names`.
  std::string text = opcode == opcode_null ? (has_note(instr, k_proc_entry) ? "entry" : "null") : names(opcode);
  // The cast yields null when the note is absent or of another type, and then no bracketed name is
  // added.
  if (auto* name = dynamic_cast<OneNote<IdString>*>(get_note(instr, k_instr_opcode)))
    text += std::string("[") + name->get_value().c_str() + "]";
  std::string dsts, srcs;
  for (int i = 0; i < dsts_size(instr); ++i) dsts += (i ? ", " : "") + opnd_text(get_dst(instr, i));
  for (int i = 0; i < srcs_size(instr); ++i) srcs += (i ? ", " : "") + opnd_text(get_src(instr, i));
  if (!dsts.empty()) text += " " + dsts;
  if (!srcs.empty()) text += " <- " + srcs;
  // A return may have a null target, so the target is tested before its name is read.
  if (is_cti(instr) && get_target(instr)) text += std::string(" => ") + get_target(instr)->get_name().c_str();
  return text;
}

inline const char* vm_name(int opcode) { return suifvm_opcode_name(opcode); }
inline const char* x86_name(int opcode) { return x86::kOpcodeNames[opcode]; }

inline std::string listing(InstrList* list, const char* (*names)(int)) {
  std::string text;
  for (auto it = instrs_begin(list); it != instrs_end(list); ++it) text += instr_text(*it, names) + "\n";
  return text;
}
