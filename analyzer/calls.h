// Subprogram calls written with a name, type conversions T(e) and
// qualified expressions T'(e).
#pragma once
#include "bitset.h"
#include "records.h"

symbol_t* parse_call(set_t* follow);
// The call node, or the subprogram itself when an attribute of it follows.
symbol_t* resolve_call(symbol_t* region, symbol_t* subprogram, set_t* follow);
expr_t* qualified_expression(symbol_t* type_mark, symbol_t** type, set_t* follow);
expr_t* type_conversion(symbol_t* type_mark, symbol_t** type, set_t* follow);
// The operand seen as of the type mark: a qualified expression, or a
// conversion to an array subtype whose bounds the result takes.
expr_t* qualified_node(symbol_t* mark, expr_t* operand);
symbol_t* conversion_call(symbol_t* function, expr_t* operand, symbol_t* operand_type);

// The actuals of a call of the subprogram found by name (region: of an
// expanded name, or null), after its `(`.
list_cell_t* call_actuals(symbol_t* region, symbol_t* subprogram, list_cell_t* formals, set_t* follow);
