// Loading a design and running it, as the menus, the function keys and the
// Tcl commands ask for it: the checks that refuse a command, the status-line
// texts and the requests to the kernel thread. Free of the window library:
// what is shown goes through a session_view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kernel_thread.h"

class session_view {
public:
    virtual ~session_view() = default;
    // Status-line field 0 (activity and state) or 1 (time).
    virtual void status(int field, const std::string& text) = 0;
    virtual void message(const std::string& text) = 0;
    virtual void title(const std::string& text) = 0;
    // The design is about to be unloaded: nothing may keep pointing into it
    // (handles, callbacks, display entries, the interpreter's state).
    virtual void design_unloading(bool /*reload*/) {}
    // A load or reload left the design ready.
    virtual void design_ready(bool /*reload*/) {}
    // A line kept on record (the console's transcript).
    virtual void note(const std::string& /*line*/) {}
    // The simulator stopped the design for an error of its own (a process
    // that does not respond, a fault): kept on record as a failed
    // assertion is, with the status telling so, and shown in a box.
    virtual void error_stop(const std::string& text) { message(text); }
};

// "Time: %s ns " with up to 6 decimals, or "Time: 0 ns" without a design.
std::string status_time_text(bool image_loaded, uint64_t time_fs);
// The time as the Tcl commands give it: the largest unit that divides it.
std::string tcl_time_text(uint64_t time_fs);
// Why a run or step is refused, or "" when the design is ready.
std::string refusal_text(bool design_loaded, int32_t state);
// Why a signal-access operation cannot go on: the state text, or "" when
// the design is ready.
std::string state_text(bool image_loaded, bool busy, int32_t state);
// Field 0 after a run or step, by the kernel state.
const char* state_status_text(int32_t state);

class design_session {
public:
    design_session(kernel_thread& kernel, session_view& view) : kernel_(kernel), view_(view) {}

    // Loads the image, changes to its folder and initialises it; true when
    // the design is ready. `setup` may be empty.
    bool load_design(const std::string& image, const std::string& setup);
    // Runs for a duration (all ones: until nothing is left); false when
    // refused (the refusal is shown).
    bool run_for(uint64_t duration_fs);
    // The user cancels the request in progress: the kernel stops at its
    // next process boundary and the run says "cancelled at T" when it ends.
    void cancel();
    // Shows why a command that needs a ready design cannot run now and
    // returns true; false when the design is ready and no request runs.
    bool refuse_unless_ready();
    // One source step into calls (1) or over them (0), on the calling
    // thread without the watchdog; refused as a run is.
    bool step_source(int into);
    // Loads the kept image again and initialises it with the reload flag,
    // keeping watches and traces by name; does nothing without a design.
    bool reload_design();
    // Reloads (through `reload`, which also sources the start script) and
    // runs again up to the time reached before; false when refused.
    bool replay(const std::function<void()>& reload);
    // After a run or a change of the displays: the Tcl refresh handlers, then
    // the time, which brings the windows up to date.
    void refresh_views();

    bool design_loaded() const { return design_loaded_; }
    bool busy() const { return kernel_.busy(); }
    // True after the kernel thread was ended in the middle of a request: the
    // design may be half way through a cycle, so only Load and Reload may
    // follow.
    bool interrupted() const { return interrupted_; }
    // The full path of the design's start script, or "".
    const std::string& start_script() const { return start_script_; }
    // The duration of Step: the kernel's run step, which a setup file's
    // "step" line sets too.
    uint64_t time_step() const;
    void set_time_step(uint64_t duration_fs);
    // The duration the Go dialog starts from and runs.
    uint64_t go_duration() const { return go_duration_; }
    void set_go_duration(uint64_t duration_fs) { go_duration_ = duration_fs; }
    // Runs after every run (the Tcl refresh handlers).
    void set_after_run(std::function<void()> after_run) { after_run_ = std::move(after_run); }
    // Told where the design stopped ("file line") after every load and run.
    void set_stop_reporter(std::function<void(const std::string&)> reporter) { stop_reporter_ = std::move(reporter); }

private:
    // The refusal checks, the status texts and what follows every run
    // around `run`; false when refused.
    template <class Run>
    bool run_request(Run&& run);
    void report_request(request_outcome outcome);
    void show_time();
    void report_stop_position();
    // Everything that must go before an image is unloaded, then the unload.
    void unload(bool reload);
    // Initialises the loaded image; true when the design is then ready.
    bool initialise(const std::string& setup, bool reload);

    kernel_thread& kernel_;
    session_view& view_;
    bool design_loaded_ = false;
    bool first_load_ = true;
    bool interrupted_ = false;
    bool cancelled_ = false;
    std::string image_;
    std::string setup_;
    std::string start_script_;
    uint64_t go_duration_ = 100000000;
    std::function<void()> after_run_;
    std::function<void(const std::string&)> stop_reporter_;
};
