// Interface lists (generics, ports, parameters), association lists,
// attribute declarations and specifications, and alias declarations.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

// default_kind: 39 (generics), 17 (ports) or 13 (parameters).
list_cell_t* interface_list(int32_t default_kind, set_t* follow);
// declare_undefined: an undefined positional actual becomes a signal
// (binding indications).
list_cell_t* association_list(set_t* follow, int declare_undefined, list_cell_t* formals);
void attribute_declaration(int32_t id, set_t* follow);
void attribute_specification(int32_t designator, set_t* follow);
void alias_declaration(set_t* follow);

// Entity class code of the class keyword of an `attribute ... of` clause; -1
// when the token is none.
int32_t entity_class_code(int32_t token_code);

// The association list of a call, after its `(`, with the formals of the
// subprogram found by name; the list ends before the closing parenthesis.
// `overloads` are every subprogram the call may choose: a formal named only
// in another overload is found there.
list_cell_t* call_association_list(list_cell_t* formals, list_cell_t* overloads, set_t* follow);
