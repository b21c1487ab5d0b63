#pragma once
// The bit width an operand has in an x86 instruction, which decides the
// instruction's operand size for the encoder and the listing printer alike.
#include "machine/opnd.h"

namespace x86 {

// Memory operands by the type they address (a symbol's address by its own
// type when that is a narrow integer or floating type, else a word);
// registers and immediates by their type; 32 when the type has no size.
int operand_width(Opnd opnd);

}  // namespace x86
