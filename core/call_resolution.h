// Subprogram call resolution: among the visible subprograms of a name, the
// one that a call's actuals fit best, with the types that the context
// expects taken into account; then the mode rules of the predefined file
// operations.
#pragma once
#include <cstdint>

#include "payload_access.h"
#include "records.h"

// Association element (kind 34) payload words, as the payload table gives
// them, for the code that indexes association payloads by word.
enum association_word {
    ASSOC_FORM = payload_word::assoc_form,  // 0 a name, 1 a name or an expression, 2 an expression, 3 open
    ASSOC_EXPR = payload_word::assoc_expr,
    ASSOC_NAME = payload_word::assoc_name,
    ASSOC_TYPE = payload_word::assoc_type,
    ASSOC_FORMAL = payload_word::assoc_formal  // formal designator cell of a named association
};
enum association_form { FORM_NAME = 0, FORM_NAME_OR_EXPR = 1, FORM_EXPR = 2, FORM_OPEN = 3 };

// Flag bit of an integer or floating subtype made by a type declaration (a
// type of its own, though held as a subtype of INTEGER or REAL): an
// operator declared on it takes no operand of another such type.
constexpr uint32_t SF_NUMERIC_TYPE = 0x4000000;

// The chosen subprogram, or null. `prefix` is the region of an expanded
// name (its scope alone is searched) or null; `function` is 1 for a
// function call, 0 for a procedure call.
symbol_t* resolve_overload(symbol_t* prefix, int32_t name, list_cell_t* associations, int function);
// The type a parameter is declared with; null for the untyped file, access
// and value parameters of the predefined file operations.
symbol_t* parameter_type(const symbol_t* p);
// Every subprogram of the name that resolve_overload considers (aliases
// followed), in a new list.
list_cell_t* overload_candidates(symbol_t* prefix, int32_t name);
// resolve_overload of the subprogram's name; when that finds none, the
// subprogram itself if the actuals fit it (one reached through an alias
// need not be visible by its own name), else resolve_with_retyped_actuals.
symbol_t* resolve_denoted(symbol_t* prefix, symbol_t* subprogram, list_cell_t* associations, int function);
int match_actuals(list_cell_t* params, list_cell_t* associations, int lenient);
int same_length(list_cell_t* params, list_cell_t* associations);
int32_t context_depth(symbol_t* type);
// When no subprogram of the name fits the actuals as they were typed: an
// actual that is a call of an overloaded function may have another
// interpretation whose result fits (`conv(abs(x))` with "abs" overloaded on
// its result type). The first subprogram that every actual fits once such
// calls are resolved again under its parameter types is chosen, and those
// calls keep their new interpretation; null when none fits so.
symbol_t* resolve_with_retyped_actuals(symbol_t* prefix, int32_t name, list_cell_t* associations, int function);
// Appends " [type, type ...]" to message_buffer and reports it as an error.
void format_signature(list_cell_t* associations);

// A new positional association element of an expression and its type.
symbol_t* expression_association(expr_t* e, symbol_t* type);
// A new positional association element naming an object.
symbol_t* name_association(symbol_t* object, symbol_t* type);
