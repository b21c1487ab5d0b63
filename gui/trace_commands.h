// The commands of the menus and the tool bar that act on the traces and
// watches: zooming the trace window, saving a trace as a trace file and
// saving the configuration.
#pragma once

#include <functional>

#include "sim_time_value.h"

class EnvFrame;

// Sets the commands; `time_step` gives the step that a saved configuration
// holds.
void install_trace_commands(EnvFrame& frame, std::function<sim_time()> time_step);
