// Aggregates (as expressions and as assignment targets), the choice lists
// of aggregates, case statements and selected signal assignments, and
// allocators.
#pragma once
#include "bitset.h"
#include "records.h"
#include "static_values.h"

// After the opening parenthesis.
symbol_t* parse_aggregate(set_t* follow);
// After the opening parenthesis and the first element's expression.
symbol_t* aggregate_after_first(symbol_t* first_type, expr_t* first, set_t* follow);
// At the opening parenthesis of an assignment target.
// Whether every element of an aggregate has one choice that is a simple
// name (of a record element, once the record type is known).
bool names_record_elements(const aggregate_element_t* elements);
symbol_t* target_aggregate(set_t* follow);
symbol_t* element_association(aggregate_element_t* element, int32_t position, set_t* follow);
symbol_t* element_after_first(expr_t* first, aggregate_element_t* element, set_t* follow);
symbol_t* record_element_type(choice_t* choice);
choice_t* parse_choices(symbol_t* expected, set_t* follow);
choice_t* more_choices(choice_t* first, symbol_t* expected, set_t* follow);
choice_t* parse_choice(symbol_t* expected, set_t* follow);
symbol_t* parse_allocator(set_t* follow);

