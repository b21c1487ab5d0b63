// Subprogram flattening (-fs): the subprograms nested in a body get the
// outer objects they use as extra parameters.
#pragma once
#include "records.h"

struct unit_node;

// Flattens the subprograms nested in the body's subprogram, and theirs.
void flatten_subprogram(unit_node* body);
// Phase 11: an outer object the subprogram being flattened uses.
void collect_outer_object(symbol_t* object);
// Phase 12: a call of the subprogram being flattened gets its extra actuals
// (`actuals` is the call's actual-list word).
void add_extra_actuals(symbol_t* subprogram, word_t* actuals);

// Forgets the flattening state (a new run, or a test).
void reset_subprogram_flattening();
