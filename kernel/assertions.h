// Reports of the design: assertion and report statements, run-time
// failures that halt the design, and the report routine of the timing
// checks. A failure sets the halt flag: the running process completes and
// the run step ends with the state halted.
#pragma once

#include <cstdint>

#include "string_value.h"

// The severity threshold (severities below it, and below failure, are not
// shown) and the switch that turns the timing checks off are options of the
// simulation state, set by the front end.

extern "C" {
// An assertion (line >= 0) or report statement (line < 0) of `severity`
// (0 note, 1 warning, 2 error, 3 failure).
void assert_violation(const string_value* message, const string_value* location, int32_t severity, int32_t line);
// A run-time check of generated code failed: reason 0 case statement, 1
// selected assignment, 2 slice range, 3 array index, 4 array length, 5 a
// scalar value out of its range. From reason 2 on the running process
// ends there, except for a length mismatch, whose copy is skipped.
void _halt(const string_value* location, int32_t reason, int32_t line);
}

// A report of the timing checks, shown whatever the threshold.
void vital_report(int32_t severity, const char* text);

// Halts the design: the halt flag and the state halted.
void halt_design();
