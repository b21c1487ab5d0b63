// Saves the interactive state as a setup file that the kernel reads back
// when the design is loaded with it: the time step, the view range, then the
// traces and the watches in the order they were added.
#pragma once

#include <string>

#include "sim_time_value.h"
#include "trace_model.h"

std::string configuration_text(sim_time step, double view_range, const display_model& model);
// Writes the configuration into `file`; false when it cannot be written (the
// file is then left as it was).
bool save_configuration(const std::string& file, sim_time step, double view_range, const display_model& model);

// The view line's value: the range in the unit of its digits, with as few
// significant digits (three at least) as give back its femtoseconds.
std::string view_range_text(double view_range);
