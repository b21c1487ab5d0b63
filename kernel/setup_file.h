// Setup files: one command per line that sets the run step and the view
// interval, starts watches and traces, attaches stimulus files to signals,
// asks for a dump file and traces every signal. And the lookup of a
// hierarchical signal name that users type.
#pragma once

#include <cstdint>
#include <string>

#include "sim_time.h"

struct interface_t;

// What the setup file sets is kept in the simulation state: the run step in
// the options, the view interval, the dump file name and the count of
// setup-file and stimulus-file errors (the batch simulator's exit status
// reflects them) in its setup part.
// Reports a setup-file or stimulus-file error through sim_error and counts it.
void setup_error(const char* text);

// Applies a setup file; with restart set, "watch" and "trace" lines are
// skipped.
void read_startup_file(const char* name, int restart);

// The signal object named at the start of text, or null. When consumed is
// given it receives the number of characters used: leading blanks, the
// name, its terminator and the blanks after it. The text is not changed.
interface_t* lookup_path(const char* text, int* consumed);

// Whether a trace file may drive the object: a scalar or a vector of bit
// elements (else S0026).
bool takes_trace_file(const interface_t* object);

// The hex-view child of a one-dimensional bit vector of 5 to 32 elements
// (not of a slice alias: that child shows the whole signal), else the
// object itself.
interface_t* hex_view_of(interface_t* object);
