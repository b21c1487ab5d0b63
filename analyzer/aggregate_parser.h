// Aggregates (as expressions and as assignment targets), the choice lists
// of aggregates, case statements and selected signal assignments, and
// allocators.
#pragma once
#include "bitset.h"
#include "records.h"
#include "static_values.h"

// At the opening parenthesis of an assignment target.
// Whether every element of an aggregate has one choice that is a simple
// name (of a record element, once the record type is known).
bool names_record_elements(const aggregate_element_t* elements);
symbol_t* record_element_type(choice_t* choice);

