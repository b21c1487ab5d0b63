#include "design_session.h"

#include <cstdlib>
#include <unistd.h>

#include "image_format.h"
#include "sim_commands_model.h"
#include "simulator.h"
#include "trace_model.h"

std::string status_time_text(bool image_loaded, uint64_t time_fs) {
    if (!image_loaded) return "Time: 0 ns";
    char* digits = simulator::time_text(time_fs, 6);
    std::string text = std::string("Time: ") + digits + " ns ";
    free(digits);
    return text;
}

std::string tcl_time_text(uint64_t time_fs) {
    static const struct {
        int zeros;
        const char* unit;
    } units[] = {{15, "sec"}, {12, "ms"}, {9, "us"}, {6, "ns"}, {3, "ps"}};
    int zeros = 0;
    if (time_fs != 0)
        for (uint64_t t = time_fs; t % 10 == 0; t /= 10) ++zeros;
    uint64_t scale = 1;
    const char* unit = "fs";
    for (const auto& u : units) {
        if (zeros >= u.zeros) {
            unit = u.unit;
            for (int i = 0; i < u.zeros; ++i) scale *= 10;
            break;
        }
    }
    return std::to_string(time_fs / scale) + " " + unit;
}

std::string refusal_text(bool design_loaded, int32_t state) {
    if (!design_loaded) return "No executable loaded.";
    switch (state) {
    case kernel_abi::kStateReady:
        return "";
    case kernel_abi::kStateHalted:
    case kernel_abi::kStateDefunct:
        return "Simulator is halted.";
    case kernel_abi::kStateComplete:
        return "Simulation complete (no remaining events).";
    default:
        return "Simulator is already running.";
    }
}

std::string state_text(bool image_loaded, bool busy, int32_t state) {
    if (!image_loaded) return "Simulator is not loaded";
    if (busy || state == kernel_abi::kStateRunning) return "Simulator is busy";
    switch (state) {
    case kernel_abi::kStateReady:
        return "";
    case kernel_abi::kStateHalted:
        // A failure, the watchdog or an exception ended it: not a normal end.
        return "Simulation is halted";
    case kernel_abi::kStateComplete:
        return "Simulation is complete";
    case kernel_abi::kStateDefunct:
        return "Simulation is defunct";
    default:
        return "Unexpected error";
    }
}

const char* state_status_text(int32_t state) {
    if (state == kernel_abi::kStateHalted) return "Simulation Halted";
    if (state == kernel_abi::kStateComplete) return "Simulation Complete";
    return "Ready";
}

namespace {

simulator& sim() { return simulator::instance(); }

// "file(line)" of a code address, or "" when it has no source position of
// its own. With `statement`, code before a process's or a subprogram's
// first statement (the image's own routines that statements call) has none.
std::string source_position(uint32_t address, bool statement) {
    int32_t line = 0;
    const char* file = nullptr;
    int kind = 0;
    if (!sim().code_to_line(address, &line, &file, &kind) || !file || kind == image_format::kStmtNegatedLine)
        return "";
    if (statement && (kind == image_format::kStmtProcessStart || kind == image_format::kStmtSubprogramStart)) return "";
    return std::string(file) + "(" + std::to_string(line) + ")";
}

// Where the process being run stood: the statement its code was running
// when the kernel thread was ended there (the first of the places that is
// one), else where it was resumed.
std::string stop_position(const std::vector<uintptr_t>& interrupted_at) {
    for (uintptr_t place : interrupted_at) {
        const std::string running = source_position(static_cast<uint32_t>(place), true);
        if (!running.empty()) return running;
    }
    return source_position(sim().code_address(), false);
}

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

void design_session::report_request(request_outcome outcome) {
    if (outcome == request_outcome::stuck) {
        interrupted_ = true;
        view_.message("Simulator terminated (not responding).\nThe simulator could not be stopped safely: "
                      "restart the program.");
        return;
    }
    if (outcome != request_outcome::not_responding && outcome != request_outcome::exception) return;
    interrupted_ = true;
    sim().set_state(kernel_abi::kStateHalted);
    const std::string where = stop_position(kernel_.interrupted_at());
    // An image built without its line table can name no source line: the
    // user learns why rather than nothing.
    const std::string no_lines = sim().has_line_table() ? "" : "\nNo source line: the design image has no line table.";
    if (outcome == request_outcome::not_responding)
        view_.error_stop(where.empty() ? "Simulator terminated (not responding)." + no_lines
                                       : "Simulator terminated (not responding).\nCheck for infinite loop at " + where +
                                             ".");
    else
        view_.error_stop(where.empty() ? "Simulator exception." + no_lines : "Simulator exception near " + where + ".");
}

void design_session::report_stop_position() {
    // After an interrupted request the kernel's lists may be half updated.
    if (!stop_reporter_ || !sim().loaded() || interrupted_) return;
    char position[4096];
    sim().current_position(position, sizeof position);
    const std::string text = stop_position_text(position);
    if (!text.empty()) stop_reporter_(text);
}

void design_session::show_time() { view_.status(1, status_time_text(sim().loaded(), sim().now())); }

void design_session::unload(bool reload) {
    // An image may be in memory after a failed first load too: whatever is
    // in memory goes, whatever pointed into it first.
    design_loaded_ = false;
    if (!sim().loaded()) return;
    view_.design_unloading(reload);
    // The selection marks name objects of the hierarchy that goes with the
    // image; a reload re-creates the watches by name before it marks again.
    displays().clear_marks();
    sim().unload(reload);
}

bool design_session::initialise(const std::string& setup, bool reload) {
    view_.status(0, "initializing simulation...");
    interrupted_ = false;
    request_outcome outcome = kernel_.initialise(setup.empty() ? nullptr : setup.c_str(), reload);
    if (outcome == request_outcome::name_too_long) view_.message("Setup file name too long: " + setup);
    report_request(outcome);
    if (sim().state() != kernel_abi::kStateReady || interrupted_) return false;
    design_loaded_ = true;
    first_load_ = false;
    report_stop_position();
    show_time();
    view_.design_ready(reload);
    return true;
}

bool design_session::load_design(const std::string& image, const std::string& setup) {
    if (kernel_.busy()) {
        view_.message("Simulator is already running.");
        return design_loaded_;
    }
    unload(false);
    view_.status(0, "loading...");
    if (sim().load(image.c_str())) {
        std::string folder = folder_of(image);
        if (!folder.empty() && chdir(folder.c_str()) != 0) view_.message("Cannot change to " + folder);
        std::string script = image;
        simulator::strip_extension(script);
        simulator::set_extension(script, "tcl");
        char* found = simulator::find_file_path(script.c_str());
        start_script_ = found ? found : "";
        free(found);
        view_.title(std::string("Tessaron - ") + sim().design_name());
        image_ = image;
        setup_ = setup;
        initialise(setup, false);
    }
    view_.status(0, "Ready");
    return design_loaded_;
}

bool design_session::reload_design() {
    if (!design_loaded_) return false;
    if (kernel_.busy()) {
        view_.message("Simulator is already running.");
        return false;
    }
    unload(true);
    view_.status(0, "loading...");
    if (sim().load(image_.c_str())) initialise(setup_, true);
    view_.status(0, "Ready");
    return design_loaded_;
}

bool design_session::refuse_unless_ready() {
    std::string refusal = kernel_.busy() ? "Simulator is already running." : refusal_text(design_loaded_, sim().state());
    if (refusal.empty()) return false;
    view_.message(refusal);
    return true;
}

template <class Run>
bool design_session::run_request(Run&& run) {
    if (refuse_unless_ready()) return false;
    view_.status(0, "Running...");
    cancelled_ = false;
    run();
    // A cancelled run ends early: it says so, with the time it reached.
    if (cancelled_ && !interrupted_) view_.note("cancelled at " + tcl_time_text(sim().now()));
    cancelled_ = false;
    report_stop_position();
    refresh_views();
    // A run the simulator had to stop keeps saying so.
    if (!interrupted_) view_.status(0, state_status_text(sim().state()));
    return true;
}

bool design_session::run_for(uint64_t duration_fs) {
    return run_request([&] { report_request(kernel_.run(duration_fs)); });
}

void design_session::cancel() {
    cancelled_ = true;
    sim().stop();
}

bool design_session::step_source(int into) {
    return run_request([&] { run_with_recovery_point([&] { sim().step_source(into); }); });
}

bool design_session::replay(const std::function<void()>& reload) {
    if (kernel_.busy()) {
        view_.message("Simulator is already running.");
        return false;
    }
    const sim_time before = sim().loaded() ? sim().now() : 0;
    reload();
    const sim_time after = sim().loaded() ? sim().now() : 0;
    return run_for(replay_duration(before, after));
}

void design_session::refresh_views() {
    if (after_run_) after_run_();
    show_time();
}

uint64_t design_session::time_step() const { return sim().run_step(); }

void design_session::set_time_step(uint64_t duration_fs) { sim().set_run_step(duration_fs); }
