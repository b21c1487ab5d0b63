// Static expression folding: the meaning of the expression operator codes
// and the folder that evaluates, at analysis time, the parts of an
// expression tree whose value is known.
//
// Integer folding is done in 64 bits and the 32-bit result is formed
// explicitly: a result that does not fit reports "C0032 : Integer range
// overflow" as a constraint message and keeps the wrapped value, and every
// double that becomes an integer goes through a range check, so no input
// reaches undefined behaviour or a divide trap.
#pragma once
#include <cstdint>

#include "records.h"
#include "static_values.h"

// Operator codes of expr_t::op.
enum expr_op {
    OP_LEAF = 0,
    OP_AND = 1,
    OP_OR = 2,
    OP_XOR = 3,
    OP_NAND = 4,
    OP_NOR = 5,
    OP_ABS = 6,
    OP_NOT = 7,
    OP_POWER = 8,
    OP_MULTIPLY = 9,
    OP_DIVIDE = 10,
    OP_MOD = 11,
    OP_REM = 12,
    OP_ADD = 13,
    OP_SUBTRACT = 14,
    OP_CONCAT = 15,
    OP_EQUAL = 16,
    OP_NOT_EQUAL = 17,
    OP_LESS = 18,
    OP_LESS_EQUAL = 19,
    OP_GREATER = 20,
    OP_GREATER_EQUAL = 21,
    OP_WRAPPER = 22,   // one operand; its negation flag applies to that operand
    OP_XNOR = 23,
    OP_ROL = 24,
    OP_ROR = 25,
    OP_SLL = 26,
    OP_SRL = 27,
    OP_SLA = 28,
    OP_SRA = 29,
    OP_TO_INTEGER = 30,
    OP_TO_REAL = 31
};

// The two's-complement 32-bit value of v (the low 32 bits).
int32_t wrap_to_int32(int64_t v);
// v truncated toward zero into 32 bits; values outside the 32-bit range
// (and NaN) saturate. For the places that only mirror a value.
int32_t saturate_to_int32(double v);
// v truncated toward zero where the language needs an integer value: a value
// outside the 32-bit range reports "C0032 : Integer range overflow" as a
// constraint message and saturates.
int32_t checked_double_to_int32(double v);

// Folds the tree bottom-up. *is_static becomes 1 when the whole tree is
// static: *value then holds its value and the result is null. Otherwise
// *is_static is 0 and the result is the tree, its static parts replaced by
// literal leaves.
expr_t* compactor(expr_t* e, value_t** value, int* is_static);
// The value of a one-operand (abs, not, conversions) or two-operand node
// over static values, or null when the operator does not fold these value
// kinds. Shared with the elaborator's evaluator.
value_t* fold_unary(int32_t op, const value_t* x);
value_t* fold_binary(int32_t op, const value_t* l, const value_t* r);
// The folded tree; a fully static tree becomes one literal leaf.
expr_t* fold_expr(expr_t* e);
expr_t* simplify_expr(expr_t* e);
// Folds the bounds of a range of kind 7 and makes it kind 0 when both are
// then locally static.
void fold_range(range_t* r);
// The operand itself, or a new literal leaf holding its value.
expr_t* fold_operand(expr_t* operand, value_t* value);
// -1, 0 or 1, comparing the elements as doubles, a proper prefix first.
int compare_static_arrays(const value_t* a, const value_t* b);
// Fills result with l & r. Returns 0 (result untouched) for value kinds
// that cannot be concatenated statically.
int arraycat(value_t* result, const value_t* l, const value_t* r);
// A new anonymous constant (kind 16) holding the value, and a leaf of it.
symbol_t* value_constant(value_t* value);
expr_t* leaf_expr(symbol_t* s);
