// The rules of the design and simulation commands that need no window:
// which commands may run while the kernel works on a request, how far a
// replay runs, and how a new view range changes the trace window's view.
#pragma once

#include <string>

#include "frame_menus.h"
#include "sim_time_value.h"
#include "waveform_view.h"

// While a load, an initialisation or a run is in progress, only commands
// that neither touch the design nor wait in a dialog of their own may run:
// zooming, the help viewer and the Tcl console. Exit is deferred by the
// main frame, not refused.
bool allowed_during_run(sim_command command);

// What Replay runs after the reload: the time reached before it, less the
// time the reload left (a start script may already have run), or nothing.
sim_time replay_duration(sim_time before, sim_time after_reload);

// Sets the view range to `range` femtoseconds (kept within the limits of
// the trace window); returns the factor to scale the view by (old range
// over new), or 0 when the range is not a positive number and is refused.
double change_view_range(waveform_view& view, double range);

// The stop position as the "KVR.StopedHere" callbacks take it: the kernel's
// "file:line" with its last colon made a blank; "" for "error:-1".
std::string stop_position_text(const std::string& position);
