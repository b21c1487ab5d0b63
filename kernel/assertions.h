// Reports of the design: assertion and report statements, run-time
// failures that halt the design, and the report routine of the timing
// checks. A failure sets the halt flag and ends the running process at the
// failing statement; the run step ends with the state halted.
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
// scalar value out of its range, 6 waveform elements out of order. The
// design halts and the running process ends there: nothing after the
// failed statement runs.
void _halt(const string_value* location, int32_t reason, int32_t line);
}

// A report of the timing checks, shown whatever the threshold.
void vital_report(int32_t severity, const char* text);

// Halts the design: the halt flag and the state halted.
void halt_design();
// Reports an error of the design that the kernel found, as "S0012 :
// Simulation halted FILE:LINE what" when the line table names the code
// address (else without the position), and halts the design.
void halt_with_message(const char* what, uint32_t code_address);
// An error that a kernel routine called by the design detected (a value
// that does not exist, a file that is not open): reported with the source
// line of the design's call, the design halts and the running process ends
// where it is. Returns only when no process is running.
void fail_design(const char* what);
// The same for an error with a text of its own ("S0010 : ..."): the text,
// then " at FILE:LINE" when the line table names the code address.
void fail_design_operation(const char* text, uint32_t code_address);
// A fatal error met while the design's code runs (memory has run out): the
// text, with " at FILE:LINE" of the design's call on the stack when there is
// one, goes to sim_fatal.
[[noreturn]] void fatal_in_design(const char* text);
