// Brings the trace and watch windows up to date whenever the session shows
// a new time: after every run and every load, and clears the trace window's
// time markers when a design is unloaded. It stands between the design
// session and the view the session reports to, passing everything on.
#pragma once

#include "design_session.h"

class TraceWin;
class WatchWin;

class display_refresh_view : public session_view {
public:
    display_refresh_view(session_view& inner, TraceWin* trace, WatchWin* watch)
        : inner_(inner), trace_(trace), watch_(watch) {}

    void status(int field, const std::string& text) override;
    void message(const std::string& text) override { inner_.message(text); }
    void title(const std::string& text) override { inner_.title(text); }
    // The time markers go with the run they mark, on a reload as on opening
    // another design.
    void design_unloading(bool reload) override;
    void design_ready(bool reload) override { inner_.design_ready(reload); }
    void note(const std::string& line) override { inner_.note(line); }
    void error_stop(const std::string& text) override { inner_.error_stop(text); }

private:
    void refresh();
    session_view& inner_;
    TraceWin* trace_;
    WatchWin* watch_;
    size_t traces_shown_ = 0;
    size_t watches_shown_ = 0;
};
