#pragma once
// The fixed operator and kind names of expressions, interned at program
// start after the class names. Operators are compared by handle.
#include "id_string.h"

// Binary operators.
extern const IdString k_add, k_subtract, k_multiply, k_divide, k_remainder, k_bitwise_and, k_bitwise_or,
    k_bitwise_nand, k_bitwise_nor, k_bitwise_xor, k_left_shift, k_right_shift, k_rotate, k_is_equal_to,
    k_is_not_equal_to, k_is_less_than, k_is_less_than_or_equal_to, k_is_greater_than,
    k_is_greater_than_or_equal_to, k_logical_and, k_logical_or, k_maximum, k_minimum;
// Unary operators.
extern const IdString k_negate, k_invert, k_absolute_value, k_bitwise_not, k_logical_not, k_convert, k_treat_as,
    k_copy;
// Names of expression and statement kinds.
extern const IdString k_select, k_array_reference, k_field_access, k_extract_fields, k_set_fields,
    k_extract_elements, k_set_elements, k_bit_size_of, k_byte_size_of, k_bit_alignment_of, k_byte_alignment_of,
    k_bit_offset_of, k_byte_offset_of, k_va_start, k_va_start_old, k_va_arg, k_va_end, k_sc_and, k_sc_or,
    k_sc_select, k_load;
// Qualifications.
extern const IdString k_const, k_volatile;
// Branch kinds.
extern const IdString k_branch_if_false, k_branch_if_true;

// All 56 names in the order they are interned.
const IdString* const* opcode_name_list();
constexpr int opcode_name_count = 56;
