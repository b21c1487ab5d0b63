// Stimulus files: one timed value a line for one signal, each line a
// transaction on it (periodic when the line gives a period).
#pragma once

struct interface_t;

// Schedules the file's lines on the object's signal. Lines that cannot be
// read are skipped; the last such problem is reported once at the end.
void read_trace_file(const char* name, interface_t* object);
