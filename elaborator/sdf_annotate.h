// Back-annotation of an SDF file onto the VITAL generics of the instances
// of an elaborated statement list.
#pragma once
#include <cstdint>

#include "statement_records.h"

// Reads the file and writes its delays and timing-check limits into the
// generics of the instances that its cells name, below the given statement
// list; delay_select 1 takes the minimum, 3 the maximum, anything else the
// typical value. 1 when no error was counted while it ran, else 0.
int annotate_sdf(stmt_t* statements, const char* file_name, int32_t delay_select);
