// Saves the recorded history of one traced signal as a stimulus file: one
// line "<time>ns <value>" per recorded change, oldest first.
#pragma once

#include <string>

#include "trace_model.h"

enum class trace_save_status { written, no_such_trace, cannot_create };

struct trace_save_result {
    trace_save_status status;
    std::string message;  // what to show the user; empty when written or not found
};

// Writes the trace whose name is `signal` (case-sensitive); nothing when
// there is no such trace. A file is written only whole.
trace_save_result save_trace_file(const std::string& file, const std::string& signal, const display_list& traces);

// The lines of a trace: a vector (a slice and a string too) as its value
// text, the hex view of a vector as the number it shows, a real as "%f", a
// time as its femtoseconds, every other scalar as its stored value (a
// literal's index for enumerations).
std::string trace_file_text(const display_entry& entry);
