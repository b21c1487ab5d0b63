// Phase 2 with -ss: copies of a subprogram specialized for the subtypes of
// their actuals.
#pragma once
#include "records.h"

struct unit_node;

// The first specialization of the subprogram that these actuals fit, or null.
symbol_t* find_specialization(list_cell_t* actuals, symbol_t* subprogram);
// 1 when a new specialization is to be made for these actuals.
int should_specialize(list_cell_t* actuals, symbol_t* subprogram);
// The node {copy, copied body} of a new specialization, reduced in phase 3.
unit_node* specialize_subprogram(list_cell_t* actuals, symbol_t* subprogram, unit_node* body);

// 1 when the type's values need bounds from elsewhere: an unconstrained
// array, or an array or record with such a part or a bound not static.
int unconstrained(symbol_t* type);
// Subtypes followed: arrays with the same static index ranges, records with
// equal element types; any other pair is equal unless one is unconstrained.
bool types_equal_for_specialization(symbol_t* a, symbol_t* b);

// The actual associated with the formal at `position` of the list: the one
// whose formal part names it, else the positional one at that place.
symbol_t* actual_for(list_cell_t* actuals, const symbol_t* formal, int position);

// Forgets which subprograms are never specialized (a new run, or a test).
void reset_specialization();
