// String and bit-string literals: anonymous constants holding the
// positions of their characters, typed by an anonymous one-dimensional
// array type whose element type and index range come from the characters
// and from the expected type.
#pragma once
#include "bitset.h"
#include "records.h"

// element_type null: chosen from the characters and the context.
symbol_t* string_literal_constant(const char* text, symbol_t* element_type);
// The B, O or X digits of a bit-string literal as '0' and '1' characters;
// *valid becomes false when a digit is not one of its base.
void expand_bit_string(int32_t base_token, const char* digits, char* out, bool* valid);
