// The source view of source-level debugging: a VHDL source file shown in a
// text view, the line where the simulation stopped highlighted, and a mark
// on every line that holds a breakpoint. Free of the window library: the
// lines live in a text_view_model, and what the window must do afterwards
// goes through a source_view_host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text_view_model.h"

// Colour index of the stop line's background, and the breakpoint marker.
constexpr unsigned kStopLineColour = 2;
constexpr int kBreakpointMarker = 0;

class source_view_host {
public:
    virtual ~source_view_host() = default;
    // Status-line field 2: the source position.
    virtual void source_status(const std::string& text) = 0;
    // The lines changed: new scroll extents and a redraw.
    virtual void lines_changed() = 0;
    // Scrolls so that the current line is in view.
    virtual void show_current_line() = 0;
};

class source_view {
public:
    source_view(text_view_model& lines, source_view_host& host) : lines_(lines), host_(host) {}

    // Shows a source file (tried as given, with ".vhd" added when it has no
    // extension, then with its extension replaced by ".vhd", along the
    // kernel's file search); false when none opens ("Couldn't open %s").
    bool show_file(const std::string& path);
    // A stop position "file line" from the run: line 0 clears the stop
    // line; a text without a blank does nothing.
    void stopped_here(const std::string& position);
    void show_stop_line(const std::string& path, int line);
    void clear_stop_line();

    // Sets or removes the breakpoint on the current line. A line without
    // code puts it on the next line with code, which is marked; toggling
    // either line again removes it. False when nothing could be planted.
    bool toggle_breakpoint();
    // A new design: the kernel dropped the user's breakpoints, and their
    // marks go too.
    void clear_breakpoint_marks();
    // A design was loaded, or loaded again: no process stands anywhere yet,
    // so the old stop line goes; a new load also drops the breakpoint marks
    // (a reload plants the breakpoints again).
    void design_loaded(bool reload);

    const std::string& shown_path() const { return shown_; }
    // The source lines read from files so far: a stop in the file shown
    // reads none.
    long lines_read() const { return lines_read_; }
    int stop_line() const { return marked_stop_; }
    // The breakpoint marks, newest first.
    const std::vector<std::pair<std::string, int>>& breakpoints() const { return marks_; }

private:
    void mark_line(int line, bool breakpoint_mark, bool on);
    void forget_mark(const std::string& path, int line);

    text_view_model& lines_;
    source_view_host& host_;
    std::string shown_;
    std::string stop_file_;
    int stop_line_ = 0;
    int marked_stop_ = -1;
    std::vector<std::pair<std::string, int>> marks_;
    long lines_read_ = 0;
};

// A source line as the view shows it: every tab as exactly 8 blanks.
std::string expand_tabs(const std::string& line);

// The names of the source files that the design's line table covers.
std::vector<std::string> debug_source_files();

// The kernel's stop position as the stop-position callbacks take it ("file
// line"), or "" when it has none.
std::string stop_position_text();
