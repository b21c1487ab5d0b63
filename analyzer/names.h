// Names: simple, operator-symbol, expanded, selected, indexed, slice and
// attribute names and signatures, resolved while they are parsed into the
// symbol they denote or a name node (kinds 21 to 24, 36).
#pragma once
#include <cstdint>

#include "bitset.h"
#include "lookup.h"
#include "records.h"

// The type that an expanded name denotes (`work.pkg.t`), the prefix of its
// attributes as the type itself; any other name is returned as it is.
symbol_t* expanded_type(symbol_t* name);
int index_as_call(symbol_t* indexed, list_cell_t* index_types);
// `f(i)` read as an f called without actuals (all defaults) whose array
// result is indexed by the positional actuals; null when no such f exists
// or its element type is not `wanted` (when given).
// `f.d` or `"+".d` inside the body of f: the declaration d of an enclosing
// subprogram of that name, or null.
symbol_t* enclosing_subprogram_declaration(int32_t subprogram_name, int32_t id);
symbol_t* indexed_call_result(symbol_t* region, symbol_t* subprogram, list_cell_t* actuals, symbol_t* wanted);
int same_type_mark(symbol_t* a, symbol_t* b);
const char* kind_word(int32_t kind);
symbol_t* alias_target(symbol_t* s);
// The id of an operator symbol written as a string; 500 for other text.
int32_t operator_symbol_id(const char* text);

// Region kinds and object kinds of the name rules.
bool is_region_kind(int32_t kind);
bool is_object_kind(int32_t kind);

