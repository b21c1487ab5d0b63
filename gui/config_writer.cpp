/*
 * Turns the time step, view range, traces and watches into setup-file text, one item per line, and
 * writes it to disk. The whole text is built before the output file is opened, and the file is
 * committed only once every byte has been written. The view range is checked by parsing its own
 * text back.
 */
#include "config_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "output_file.h"
#include "simulator.h"

namespace {

// A setup-file name: a name ending in "+" loses its last two characters.
std::string setup_name(const std::string& name) {
    // A lone "+" is kept as it is, since size() - 2 would wrap around for it.
    if (name.size() > 1 && name.back() == '+') return name.substr(0, name.size() - 2);
    return name;
}

}  // namespace

std::string view_range_text(double view_range) {
    const time_unit unit = range_unit(view_range);
    double value = view_range;
    for (int i = 0; i < unit.exponent; ++i) value *= 0.1;
    const sim_time wanted = static_cast<sim_time>(std::llround(view_range));
    std::string text;
    // Each pass allows one more digit until the text parses back to the rounded femtoseconds. With
    // a unit exponent of 6, 1234500 fails at three and four digits and stops at 1.2345. If even 17
    // digits do not match, that last text is returned.
    for (int digits = 3; digits <= 17; ++digits) {
        char number[64];
        snprintf(number, sizeof number, "%0.*g", digits, value);
        text = std::string(number) + unit.name;
        sim_time back = 0;
        if (simulator::parse_time(text.c_str(), &back) && back == wanted) break;
    }
    return text;
}

std::string configuration_text(sim_time step, double view_range, const display_model& model) {
    char* step_text = simulator::time_text(step, 6);
    std::string text = std::string(step_text) + "ns step\n";
    free(step_text);
    text += view_range_text(view_range) + " view\n";
    // The lists hold the newest first.
    for (auto it = model.traces().rbegin(); it != model.traces().rend(); ++it)
        text += setup_name((*it)->name) + ((*it)->has(display_hex_view) ? ".hex" : "") + " trace\n";
    for (auto it = model.watches().rbegin(); it != model.watches().rend(); ++it)
        text += setup_name((*it)->name) + " watch\n";
    return text;
}

bool save_configuration(const std::string& file, sim_time step, double view_range, const display_model& model) {
    const std::string text = configuration_text(step, view_range, model);
    output_file_t out;
    FILE* f = open_output_file(&out, file.c_str());
    if (f && fwrite(text.data(), 1, text.size(), f) == text.size() && commit_output_file(&out)) return true;
    discard_output_file(&out);
    return false;
}
