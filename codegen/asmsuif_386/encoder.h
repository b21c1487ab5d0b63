#pragma once
// The x86 instruction encoder: turns one machine instruction (x86 opcode,
// hard-register and memory operands) into bytes at the current position of
// the procedure buffer, and in pass 3 records its fixups and relocations.
#include "asmsuif_386/asm_state.h"
#include "machine/instr.h"

namespace asm386 {

// Encodes one instruction by opcode class.
void asm_instr(Instr* instr);

void asm_comp1_instr(int opcode, Instr* instr);
void asm_instr_call(int opcode, Instr* instr);
void asm_stack_instr(int opcode, Instr* instr);
void asm_fpu_instr(int opcode, Instr* instr);

// ModR/M (and SIB and displacement) for an r/m operand.
void asm_mod_r_m32(Opnd opnd, int reg_field);
// Emits a displacement; returns the ModR/M mod value for it.
int asm_disp(Opnd disp);

// The current procedure's frame size: the size frame finalisation recorded,
// or for code that did not go through it the size its prologue reserves.
int asm_frame_size();

}  // namespace asm386
