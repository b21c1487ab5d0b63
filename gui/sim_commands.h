// The design and simulation commands of the menus, the tool bar and the
// function keys: open, reload, replay, step, go, run forever, the time step
// and view range dialogs, configuration files, the font, printing and the
// clipboard. While the kernel works on a request, every command that would
// touch the design is refused and closing the main frame waits for the
// request to end.
#pragma once

#include <functional>
#include <string>

class EnvFrame;
class design_session;
struct interface_t;

struct design_actions {
    // Loads an image (absolute path) with a setup file ("" for none) and
    // sources its start script.
    std::function<void(const std::string& image, const std::string& setup)> load;
    // Reloads the design and sources its start script again.
    std::function<void()> reload;
};

void install_sim_commands(EnvFrame& frame, design_session& session, design_actions actions);

// Load Trace after a signal was picked: asks for a trace file and reads it
// as the signal's stimulus file, unless a request is in progress.
void load_trace_for_signal(EnvFrame& frame, design_session& session, interface_t* signal);
