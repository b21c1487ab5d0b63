// The commands around the selection map: Add Trace/Watch shows the
// selection browser, Load Trace picks a signal in the signal selector and
// reads a trace file for it, a right click opens an inspector; and what the
// map, the selector and the inspectors do when a design comes and goes.
#pragma once

#include <string>

class EnvFrame;
class design_session;
struct interface_t;

void install_selection_commands(EnvFrame& frame, design_session& session);

// A load or reload left the design ready: the map of the new design, with
// the marks of what the display lists show.
void selection_design_ready();
// Before the design is unloaded: the inspectors, the selector and the map
// go, since they point into it.
void selection_design_unloading();
// After every run and step: the inspectors show the new values.
void selection_after_run();
// A Tcl command started (on) or stopped a watch (kind 1) or trace (kind 0).
void selection_display_changed(const std::string& full_name, int kind, bool on);
// The kernel's selection hook: a setup file asked for a watch or trace.
void selection_mark(const interface_t* object, int watch);

// Load Trace: the signal selector, then a trace file for the signal picked.
void load_trace_command();
