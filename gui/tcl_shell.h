// The Tcl interpreter of the interactive simulator. It lives on the GUI
// thread and is called only there; the simulator's command set is
// registered in it, and its operations act on the design session.
#pragma once

#include <functional>
#include <string>

#include "signal_access.h"

struct Tcl_Interp;
class design_session;

class tcl_shell : public signal_access_view {
public:
    explicit tcl_shell(design_session& session);
    ~tcl_shell() override;
    tcl_shell(const tcl_shell&) = delete;
    tcl_shell& operator=(const tcl_shell&) = delete;

    // Sources a script; false with the error text in *error when it fails.
    bool source(const std::string& path, std::string* error);
    // Evaluates a command; its result, or the error text with *ok false.
    std::string eval(const std::string& command, bool* ok);
    // Replaces the interpreter by a fresh one. The refresh handlers of the
    // old one go with it: they belong to the scripts that made them.
    void restart();
    // Runs the refresh handlers after a run.
    void refresh();

    Tcl_Interp* interp() { return interp_; }
    signal_access& access() { return access_; }

    // Where the errors of the operations go ("Error: " is added there);
    // standard output until the console takes them.
    void set_transcript(std::function<void(const std::string&)> transcript) { transcript_ = std::move(transcript); }
    void report_error(const std::string& text) override;
    // Watch and trace changes reach the windows through this hook.
    std::function<void(const std::string&, int, bool)> on_display_changed;
    void display_changed(const std::string& full_name, int kind, bool on) override;

private:
    void create();

    signal_access access_;
    Tcl_Interp* interp_ = nullptr;
    std::function<void(const std::string&)> transcript_;
};
