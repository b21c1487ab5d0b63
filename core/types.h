// Type utilities: the type of any symbol or name, base and element types,
// type compatibility (the error type fits everything, so one fault gives
// one message) and the stack of types that the context expects.
#pragma once
#include "records.h"

struct scope_t;

// Innermost expected type on top; list cells whose element is the type.
extern list_cell_t* type_context;

// Where a tool's type utilities differ from the analyzer's. The elaborator
// resolves a selected name through the open frame its prefix owns, and its
// ident_type is strict: an attribute or any kind it does not handle is an
// internal error, an association of form 3 has no type (null), and an
// element of a constrained array of unconstrained arrays is indexed through.
struct type_rules_t {
    scope_t* (*selected_prefix_scope)(symbol_t* prefix);  // null: the analyzer's region rule
    bool strict_ident_type;
};
extern type_rules_t type_rules;

// Replaces subtypes (kind 4) by their parent until the symbol is not one.
symbol_t* strip_subtypes(symbol_t* t);
symbol_t* element_base_type(symbol_t* t);
symbol_t* common_type(symbol_t* a, symbol_t* b, int report);
symbol_t* match_types(symbol_t* a, symbol_t* b, int report);
int type_compatible(symbol_t* a, symbol_t* b);
int types_match(symbol_t* a, symbol_t* b);
// Whether the symbol is an array type (constrained or not).
bool is_array_type(const symbol_t* t);
// Whether two array types have the same number of dimensions and matching
// element types: a type conversion between them keeps the value's form.
bool same_form_arrays(symbol_t* a, symbol_t* b);
// 1 when two types are distinct types of one name declared in different
// units (each package's UNSIGNED when numeric_std and numeric_bit are both
// used), which compatibility by name does not tell apart.
int distinct_namesakes(symbol_t* a, symbol_t* b);
int type_or_element_matches(symbol_t* a, symbol_t* b);
symbol_t* ident_type(symbol_t* s);
// Whether ident_type gives symbols of the kind a type (types, objects,
// names, values); a strict ident_type refuses the others.
bool kind_has_type(int32_t kind);
// The expected type of a literal of class 131 (BOOLEAN), 263 (INTEGER) or
// 264 (REAL).
symbol_t* typeincontext(int32_t class_id);
symbol_t* resolve_selected(symbol_t* name);
symbol_t* selected_base(symbol_t* name);
void push_type_context(symbol_t* type);
symbol_t* pop_type_context();
symbol_t* context_type_match(symbol_t* type);
void clear_type_context();
// Design units and regions whose declarations a selected name can reach.
bool is_region_symbol(const symbol_t* s);
