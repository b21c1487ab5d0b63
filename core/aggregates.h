// Aggregate types and static aggregates: which candidate type of the
// context an aggregate's associations fit (or which new anonymous array
// type they describe), the checks of aggregates used as targets, the type
// context of choices, and the static value of a constant array aggregate.
#pragma once
#include <cstdint>

#include "records.h"
#include "static_values.h"

// Enclosing aggregate levels that still belong to the same
// multi-dimensional array aggregate; the parser sets it.
extern int32_t aggregate_nesting_depth;
// The current assignment target (push_target_type / pop_target_type).
extern symbol_t* current_target;


// Number of array dimensions along the chain of array element types.
int32_t type_dimensions(symbol_t* type);

symbol_t* resolve_aggregate(symbol_t* element_type, aggregate_element_t* associations);
symbol_t* match_composite_aggregate(symbol_t* candidate, symbol_t* element_type, aggregate_element_t* associations);
int match_record_aggregate(symbol_t* record, aggregate_element_t* associations);
void bind_record_choices(symbol_t* record, aggregate_element_t* associations);
int match_array_aggregate(symbol_t* element_type, symbol_t* candidate, aggregate_element_t* associations);
symbol_t* make_array_aggregate(symbol_t* element_type, aggregate_element_t* associations, symbol_t* target);
symbol_t* redimension_array(symbol_t* element_type, symbol_t* candidate, aggregate_element_t* associations);
void check_array_aggregate(symbol_t* aggregate);
void remap_enum_choices(choice_t* choices);
int32_t map_enum_position(int32_t value, symbol_t* enumeration);
int check_aggregate_form(aggregate_element_t* associations);
int check_aggregate_target(symbol_t* target_type, aggregate_element_t* associations);
symbol_t* aggregate_type(int array_flag, list_cell_t* elements, int32_t count);
void push_target_type(symbol_t* target);
void pop_target_type(symbol_t* target);

// The static value of an aggregate of a constrained array type, or null
// when an index falls outside the index range or an element has the wrong
// size (reported as "C0176 : Index or slice out of range"); then nothing
// is written and the aggregate is not static.
value_t* static_array_aggregate(symbol_t* aggregate);
// Stores v at element position p of a buffer of `count` elements of size
// s; 0 (nothing stored) when p or v's size does not fit.
int assign_const_aggregate(int64_t p, double* buffer, int64_t count, const value_t* v, int32_t s);
