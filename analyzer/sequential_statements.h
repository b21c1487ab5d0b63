// Sequential statements: the statements of processes and subprogram bodies
// and the nested statement lists of if, case and loop statements. Each is
// checked while it is parsed and written as its statement record into the
// current code stream. Headers are written whatever happens, so the nesting
// of the stream stays intact; the fields that come from parsed expressions
// only while no error has been counted (a compile with errors writes no
// object file).
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

void check_target(symbol_t* target);

