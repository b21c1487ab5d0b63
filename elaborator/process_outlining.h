// Process outlining (-oa): the body of a large process of a loaded
// architecture moves into a procedure named `outline`, which the process
// calls between its waits.
#pragma once
#include <cstdint>

#include "statement_records.h"

struct unit_node;

// Outlines the processes of every architecture of the library among the
// units.
void outline_architectures(unit_node* units, int32_t file_id);
// The statements of the chain from `first`, nested lists counted with
// their statements and one for their head.
int count_statements(stmt_t* first);
// The wait statements of the chain from `first`, not descending.
int count_waits(stmt_t* first);
