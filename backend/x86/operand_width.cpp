/*
 * Separates memory operands from the rest before reading a size, because an address has the type
 * of a pointer, not of the data.
 */
#include "x86/operand_width.h"

#include "machine/types.h"

namespace x86 {

int operand_width(Opnd opnd) {
  if (is_addr_sym(opnd)) {
    Type* type = get_deref_type(opnd);
    int bits = type ? get_c_bit_size(type) : -1;
    // A double symbol gives 64, a 64-bit integer symbol 32.
    bool own_width = is_floating_point(type) || (is_scalar(type) && (bits == 8 || bits == 16));
    return own_width ? bits : 32;
  }
  if (is_addr_exp(opnd)) {
    Type* deref = get_deref_type(opnd);
    int bits = deref ? get_c_bit_size(deref) : -1;
    return bits > 0 ? bits : 32;
  }
  Type* type = get_type(opnd);
  int bits = type ? get_c_bit_size(type) : -1;
  return bits > 0 ? bits : 32;
}

}  // namespace x86
