// Subprogram calls written with a name, type conversions T(e) and
// qualified expressions T'(e).
#pragma once
#include "bitset.h"
#include "records.h"

// The operand seen as of the type mark: a qualified expression, or a
// conversion to an array subtype whose bounds the result takes.
expr_t* qualified_node(symbol_t* mark, expr_t* operand);
symbol_t* conversion_call(symbol_t* function, expr_t* operand, symbol_t* operand_type);

