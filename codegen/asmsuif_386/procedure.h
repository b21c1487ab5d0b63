#pragma once
// Assembly of one procedure's finished x86 instruction list into the
// procedure buffer: estimate, choose jump sizes, emit, then the resume
// tail of a process and the padding to 16.
#include "asmsuif_386/asm_state.h"
#include "machine/instr.h"

namespace asm386 {

// Called for each symbol that gets its final image offset (labels); may be
// null.
using AddressListener = void (*)(Symbol* symbol, int offset);
// Called after each instruction of pass 2 with the image offset after it;
// may be null.
using LineListener = void (*)(Instr* instr, int offset);

struct ProcedureListeners {
  AddressListener address = nullptr;
  LineListener line = nullptr;
};

// Encodes `list` for a procedure starting at g_asm.location_counter. On
// return the buffer holds g_asm.position bytes, a multiple of 16 in image
// offsets, filler bytes zero.
void asm_procedure_code(InstrList* list, bool is_process, const ProcedureListeners& listeners);

// Appends the resume tail of a process at the current position.
void asm_resume_tail();

// Copies the resume header at the current position (the inline
// `_resume_instr` sequence).
void emit_resume_header();

}  // namespace asm386
