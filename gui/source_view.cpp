/*
 * Keeps a text model in step with a source file, the stop line and the breakpoint marks. A stop
 * position is split into file and line, the file is loaded if it is not the one shown, and the
 * highlight moves. A toggle asks the simulator first, and the mark goes where the simulator
 * reports the breakpoint. The marks of all files stay in marks_, so show_file can draw them again
 * after it has refilled the model.
 */
#include "source_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "simulator.h"

namespace {

std::string file_part(const std::string& path) {
    std::string name = path;
    simulator::strip_directory(name);
    return name;
}

// Splits "path:line" at its last colon; false when there is none.
bool split_position(const std::string& position, char separator, std::string* path, int* line) {
    const size_t at = position.rfind(separator);
    if (at == std::string::npos) return false;
    *path = position.substr(0, at);
    *line = atoi(position.c_str() + at + 1);
    return true;
}

FILE* open_source(const std::string& path) {
    std::string with = path;
    simulator::set_extension(with, "vhd");
    if (FILE* f = simulator::search_fopen(with.c_str(), "r")) return f;
    std::string replaced = path;
    simulator::strip_extension(replaced);
    simulator::set_extension(replaced, "vhd");
    return simulator::search_fopen(replaced.c_str(), "r");
}

}  // namespace

// The width is fixed and does not depend on the column: "a", a tab and "b" become 10 characters.
std::string expand_tabs(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '\t') out.append(8, ' ');
        else out.push_back(c);
    }
    return out;
}

// Lines count from 1, and a line outside the text is ignored. Marking also moves the model's
// current line, so callers that care about it set it afterwards.
void source_view::mark_line(int line, bool breakpoint_mark, bool on) {
    if (line < 1 || line > lines_.line_count()) return;
    lines_.goto_line(line);
    if (breakpoint_mark) lines_.set_marker(kBreakpointMarker, on);
    else lines_.set_line_background(on ? kStopLineColour : 0);
}

bool source_view::show_file(const std::string& path) {
    // The old state goes before the file is opened. If that fails, the view is empty and shown_ is
    // too, so toggling does nothing and the next stop tries the file again.
    lines_.clear();
    shown_.clear();
    marked_stop_ = -1;
    FILE* f = open_source(path);
    if (!f) {
        host_.source_status("Couldn't open " + path);
        host_.lines_changed();
        return false;
    }
    // One view line per source line, however long, so that line numbers
    // stay those of the file.
    std::string line;
    while (simulator::read_text_line(f, &line)) {
        lines_.add_line(expand_tabs(line));
        ++lines_read_;
    }
    fclose(f);
    shown_ = path;
    for (const auto& mark : marks_)
        if (mark.first == path) mark_line(mark.second, true, true);
    // Drawn after the breakpoint marks, which move the current line, so that the view ends up at
    // the stop line.
    if (path == stop_file_) {
        mark_line(stop_line_, false, true);
        marked_stop_ = stop_line_;
        lines_.goto_line(stop_line_);
        host_.show_current_line();
    }
    host_.lines_changed();
    return true;
}

void source_view::stopped_here(const std::string& position) {
    std::string path;
    int line = 0;
    if (!split_position(position, ' ', &path, &line)) return;
    if (line == 0) clear_stop_line();
    else show_stop_line(path, line);
}

void source_view::show_stop_line(const std::string& path, int line) {
    if (shown_ != path) show_file(path);
    // show_file may just have drawn the old stop. After a stop at a.vhd 12 and a look at b.vhd, a
    // stop at a.vhd 20 reloads a.vhd with 12 highlighted; this removes 12 before 20 is set.
    if (marked_stop_ > 0) mark_line(marked_stop_, false, false);
    stop_file_ = path;
    stop_line_ = line;
    marked_stop_ = line;
    mark_line(line, false, true);
    host_.show_current_line();
    host_.source_status(file_part(path) + ":" + std::to_string(line));
    host_.lines_changed();
}

void source_view::clear_stop_line() {
    if (marked_stop_ > 0) mark_line(marked_stop_, false, false);
    marked_stop_ = -1;
    // Forgotten as well, or show_file would highlight the old stop when its file is shown again.
    stop_file_.clear();
    stop_line_ = 0;
    host_.source_status("No line");
    host_.lines_changed();
}

void source_view::forget_mark(const std::string& path, int line) {
    marks_.erase(std::remove(marks_.begin(), marks_.end(), std::make_pair(path, line)), marks_.end());
}

// Looks for a breakpoint on the current line, then on the line with code that it stands for. One
// that is found is removed; otherwise one is added under the name of the current line.
bool source_view::toggle_breakpoint() {
    simulator& sim = simulator::instance();
    int line = lines_.current_line_number();
    if (shown_.empty() || line < 1) return false;
    std::string name = shown_ + ":" + std::to_string(line);
    bool found = false;
    run_with_recovery_point([&] {
        found = sim.find_breakpoint(name.c_str());
        if (found) return;
        // A line without code stands for the next line with code, where a
        // breakpoint set from it went.
        int32_t code_line = 0;
        if (sim.position_to_address(name.c_str(), &code_line) == ~uint32_t(0) || code_line == line) return;
        const std::string moved = shown_ + ":" + std::to_string(code_line);
        if (sim.find_breakpoint(moved.c_str())) {
            found = true;
            name = moved;
            line = code_line;
        }
    });
    if (found) {
        run_with_recovery_point([&] { sim.remove_breakpoint(name.c_str()); });
        mark_line(line, true, false);
        forget_mark(shown_, line);
        lines_.goto_line(line);
        host_.lines_changed();
        return true;
    }
    // The preset text splits into line -1, which the test for at < 1 refuses if no position was
    // written.
    char planted[4096] = "error:-1";
    int added = 0;
    run_with_recovery_point([&] { added = sim.add_breakpoint(name.c_str(), planted, sizeof planted); });
    std::string path;
    int at = 0;
    if (!added || !split_position(planted, ':', &path, &at) || at < 1) return false;
    // Removed before it is inserted, so a position is listed once and moves to the front.
    forget_mark(path, at);
    marks_.insert(marks_.begin(), {path, at});
    if (path == shown_) mark_line(at, true, true);
    host_.lines_changed();
    return true;
}

void source_view::clear_breakpoint_marks() {
    for (const auto& mark : marks_)
        if (mark.first == shown_) mark_line(mark.second, true, false);
    marks_.clear();
    host_.lines_changed();
}

void source_view::design_loaded(bool reload) {
    if (!reload) clear_breakpoint_marks();
    // Both are tested because marked_stop_ is -1 while another file is shown, although stop_line_
    // still remembers the stop.
    if (marked_stop_ > 0 || stop_line_ > 0) clear_stop_line();
    // Another design's file is no source of this one: the view is empty
    // until the new design stops somewhere or a file is selected.
    if (!reload && !shown_.empty()) {
        lines_.clear();
        shown_.clear();
        host_.lines_changed();
    }
}

std::vector<std::string> debug_source_files() {
    std::vector<std::string> files;
    int count = 0;
    const char** names = simulator::instance().source_files(&count);
    // The names are copied before the array that holds them is freed.
    for (int i = 0; i < count; ++i) files.emplace_back(names[i]);
    free(names);
    return files;
}

std::string stop_position_text() {
    char position[4096] = "error:-1";
    run_with_recovery_point([&] { simulator::instance().current_position(position, sizeof position); });
    std::string text = position;
    if (text == "error:-1") return "";
    // Only the last colon separates the line number: "top.vhd:12" becomes "top.vhd 12", which
    // stopped_here can split.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) text[colon] = ' ';
    return text;
}
