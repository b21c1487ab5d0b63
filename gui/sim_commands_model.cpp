/*
 * Works out command rules from the arguments alone, leaving windows and kernel calls to the
 * callers.
 */
#include "sim_commands_model.h"

bool allowed_during_run(sim_command command) {
    switch (command) {
    case sim_command::zoom_in:
    case sim_command::zoom_out:
    case sim_command::help:
    case sim_command::tcl_console:
        return true;
    default:
        return false;
    }
}

// Comparing first avoids a negative or wrapped difference: 100 and 30 give 70, 30 and 100 give 0.
sim_time replay_duration(sim_time before, sim_time after_reload) {
    return before > after_reload ? before - after_reload : 0;
}

double change_view_range(waveform_view& view, double range) {
    // Written as a negation so that NaN is refused too.
    if (!(range > 0)) return 0;
    const double old = view.view_range;
    view.set_view_range(range);
    return old / view.view_range;
}

std::string stop_position_text(const std::string& position) {
    if (position == "error:-1") return "";
    std::string text = position;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) text[colon] = ' ';
    return text;
}
