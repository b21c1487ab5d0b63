// Lengths of IA-32 instructions in 32-bit mode, and the copying of whole
// instructions to another address with their relative targets kept, as the
// resume trampoline of a breakpoint needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The length of the instruction at `code`, or 0 when it is not one this
// decoder knows.
size_t instruction_length(const uint8_t* code);

// Copies whole instructions from `code` (which stands at address `from`)
// until at least `minimum` bytes are taken, into `out` as they must read at
// address `to`: relative jumps and calls keep their targets (short forms
// are widened), and calls push the return address of the original code so
// that nothing ever returns into the copy. *taken gets the bytes taken.
// False when an instruction is unknown or cannot be moved.
bool relocate_instructions(const uint8_t* code, uint32_t from, uint32_t to, size_t minimum,
                           std::vector<uint8_t>* out, size_t* taken);
