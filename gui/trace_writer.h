// Saves the recorded history of one traced signal as a stimulus file that
// the kernel's trace-file reader schedules back onto the signal: one line
// "<time>ns <value>" per recorded change, oldest first.
#pragma once

#include <string>

#include "trace_model.h"

enum class trace_save_status { written, no_such_trace, cannot_create, cannot_read_back };

struct trace_save_result {
    trace_save_status status;
    std::string message;  // what to show the user; empty when written or not found
};

// Writes the trace whose name is `signal` (case-sensitive). Nothing is
// written when there is no such trace, and nothing that the reader would
// read back as other values: a vector is written as one decimal number of
// its bits, so only vectors of '0' and '1' elements in the positions of
// bit's literals, at most 64 of them, and no times, strings or slices.
trace_save_result save_trace_file(const std::string& file, const std::string& signal, const display_list& traces);

// The lines of a trace, or false (with the reason) when they would not read
// back as the recorded values.
bool trace_file_text(const display_entry& entry, std::string* text, std::string* reason);
