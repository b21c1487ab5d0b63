// Concurrent statements of architectures, blocks and generate statements:
// processes with their declarative parts, and the concurrent assertions,
// procedure calls and signal assignments. A process writes its own
// statements; a concurrent assertion or procedure call is written as a
// process whose sensitivity list holds the signals it reads; a conditional
// or selected signal assignment is written as its own record, which later
// tools turn into a process.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

// The signals that a concurrent procedure call reads through its in and
// inout parameters.
list_cell_t* call_sensitivity(list_cell_t* formals, list_cell_t* actuals);

