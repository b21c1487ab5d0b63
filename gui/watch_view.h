// The watch window's drawing, free of the window library: one line
// "name=value" per entry of the watch list, newest first, 17 pixels apart.
#pragma once

#include <string>

#include "draw_context.h"
#include "trace_model.h"

constexpr int watch_line_height = 17;

// The line of one watch: its name and its current value (a watch's history
// holds one entry that the kernel overwrites).
std::string watch_line(const display_entry& entry);
void draw_watches(draw_context& dc, const display_list& watches, int width);
