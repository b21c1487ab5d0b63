// The source view of source-level debugging without a window: showing a
// file, the stop line and its status texts, breakpoint marks; and, on a
// design compiled with a line table, breakpoints toggled from the view, a
// run that stops there and steps that visit the expected lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "breakpoints.h"
#include "design_session.h"
#include "image_loader.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "simulation_kernel.h"
#include "source_view.h"
#include "step_planning.h"
#include "watches.h"

namespace {

class recording_host : public source_view_host {
public:
    std::vector<std::string> statuses;
    int redraws = 0;
    void source_status(const std::string& text) override { statuses.push_back(text); }
    void lines_changed() override { ++redraws; }
    void show_current_line() override {}
};

class source_view_test : public testing::Test {
protected:
    // The view's line n and whether it is the stop line or has a breakpoint.
    const text_line& line(int n) const { return lines.line(n); }
    bool stop_marked(int n) const { return background_index(line(n).attributes) == kStopLineColour; }
    bool breakpoint_marked(int n) const { return has_marker(line(n).attributes, kBreakpointMarker); }
    int stop_lines() const {
        int count = 0;
        for (int n = 1; n <= lines.line_count(); ++n) count += stop_marked(n);
        return count;
    }

    ScratchDir dir;
    text_view_model lines;
    recording_host host;
    source_view view{lines, host};
};

TEST_F(source_view_test, TheStopPositionMarksItsLineAndNamesItInTheStatus) {
    dir.write("top.vhd", "line 1\nline 2\nline 3\r\nline 4");
    const std::string path = dir.at("top.vhd");
    view.stopped_here(path + " 3");
    ASSERT_EQ(lines.line_count(), 4);
    EXPECT_EQ(line(3).text, "line 3");
    EXPECT_EQ(line(4).text, "line 4");  // a last line without a line end
    EXPECT_TRUE(stop_marked(3));
    EXPECT_EQ(lines.current_line_number(), 3);
    EXPECT_EQ(host.statuses.back(), "top.vhd:3");
    view.stopped_here(path + " 2");
    EXPECT_TRUE(stop_marked(2));
    EXPECT_EQ(stop_lines(), 1);
    // Line 0 clears the mark; a text without a blank does nothing.
    view.stopped_here(path + " 0");
    EXPECT_EQ(stop_lines(), 0);
    EXPECT_EQ(host.statuses.back(), "No line");
    const size_t statuses = host.statuses.size();
    view.stopped_here(path);
    EXPECT_EQ(host.statuses.size(), statuses);
    EXPECT_EQ(view.stop_line(), -1);
}

TEST_F(source_view_test, TabsBecomeEightBlanksAndLongLinesKeepTheLineNumbers) {
    const std::string long_line(1500, 'x');
    dir.write("tabs.vhd", "\ta\tb\n" + long_line + "\nafter\n");
    ASSERT_TRUE(view.show_file(dir.at("tabs.vhd")));
    EXPECT_EQ(line(1).text, "        a        b");
    EXPECT_EQ(expand_tabs("ab\tc"), "ab        c");
    // A source line of any length is one line of the view: line 3 is still line 3.
    ASSERT_EQ(lines.line_count(), 3);
    EXPECT_EQ(line(2).text, long_line);
    view.show_stop_line(dir.at("tabs.vhd"), 3);
    EXPECT_EQ(line(lines.current_line_number()).text, "after");
}

TEST_F(source_view_test, TheFileIsTriedWithTheVhdExtension) {
    dir.write("unit.vhd", "entity unit is end;\n");
    EXPECT_TRUE(view.show_file(dir.at("unit")));  // added when there is none
    EXPECT_EQ(lines.line_count(), 1);
    EXPECT_TRUE(view.show_file(dir.at("unit.txt")));  // replaced
    EXPECT_EQ(view.shown_path(), dir.at("unit.txt"));
    EXPECT_FALSE(view.show_file(dir.at("missing.vhd")));
    EXPECT_EQ(lines.line_count(), 0);
    EXPECT_EQ(host.statuses.back(), "Couldn't open " + dir.at("missing.vhd"));
}

TEST_F(source_view_test, ShowingAFileAgainShowsItsStopLine) {
    dir.write("a.vhd", "a1\na2\na3\n");
    dir.write("b.vhd", "b1\nb2\n");
    view.show_stop_line(dir.at("a.vhd"), 2);
    view.show_file(dir.at("b.vhd"));
    EXPECT_EQ(stop_lines(), 0);
    view.show_file(dir.at("a.vhd"));
    EXPECT_TRUE(stop_marked(2));
    EXPECT_EQ(lines.current_line_number(), 2);
}

// Opening another design empties the view: the old design's file is not
// shown as if it were the new one's. A reload keeps it.
TEST_F(source_view_test, AnotherDesignTakesTheOldFileAway) {
    dir.write("a.vhd", "a1\na2\n");
    view.show_stop_line(dir.at("a.vhd"), 2);
    view.design_loaded(true);
    EXPECT_EQ(view.shown_path(), dir.at("a.vhd"));
    EXPECT_EQ(lines.line_count(), 2);
    view.design_loaded(false);
    EXPECT_EQ(view.shown_path(), "");
    EXPECT_EQ(lines.line_count(), 0);
}

// Line numbers of tests/kernel/fixtures/stepping.vhd.
enum : int { kTwiceFirst = 10, kFirst = 20, kEmpty = 21, kCall = 22, kLoop = 23, kLoopBody = 24 };

class quiet_services : public kernel_services {
public:
    void print(const char*) override {}
    void show_message(const char* text) override { ADD_FAILURE() << text; }
    std::string read_line() override { return ""; }
    void progress_tick(const char*, int, int) override {}
};

class recording_view : public session_view {
public:
    std::vector<std::string> messages;
    std::string status0;
    void status(int field, const std::string& text) override {
        if (field == 0) status0 = text;
    }
    void message(const std::string& text) override { messages.push_back(text); }
    void title(const std::string&) override {}
};

// The stepping fixture compiled with a line table and loaded through a
// design session, whose runs go through the kernel thread and whose steps
// run on the calling thread.
class debug_session_test : public source_view_test {
protected:
    void SetUp() override {
        register_scheduler_imports();
        init_tmpmem();
        const std::string vhd = design_ + ".vhd", zq = design_ + ".zq", vx = design_ + ".vx";
        dir.write(vhd, read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/" + vhd));
        const std::vector<std::vector<std::string>> steps = {
            {"velmor", vhd},
            {"brisken", zq, design_ + ".an", design_},
            {"tavex", "-g", zq, vx},
        };
        for (const auto& s : steps) {
            const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir.path());
            ASSERT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
        }
        session.set_after_run([this] { view.stopped_here(stop_position_text()); });
    }
    void TearDown() override {
        clear_kwatches();
        unload_bin();
    }

    void load() {
        ASSERT_TRUE(session.load_design(dir.at(design_ + ".vx"), ""));
        const std::vector<std::string> files = debug_source_files();
        ASSERT_EQ(files.size(), 1u);
        file = files[0];
        ASSERT_TRUE(view.show_file(file));
    }
    void toggle_at(int line_number) {
        lines.goto_line(line_number);
        EXPECT_TRUE(view.toggle_breakpoint());
    }
    void step_to(int into, int line_number) {
        SCOPED_TRACE("step " + std::string(into ? "into" : "over") + " to line " + std::to_string(line_number));
        ASSERT_TRUE(session.step_source(into));
        EXPECT_EQ(view.stop_line(), line_number);
        EXPECT_TRUE(stop_marked(line_number));
        EXPECT_EQ(stop_lines(), 1);
        EXPECT_EQ(shown.status0, "Ready");
    }

    std::string design_ = "stepping";  // the fixture in tests/kernel/fixtures
    simulation_kernel kernel;
    quiet_services services;
    steady_wait_clock clock;
    kernel_thread thread{kernel, services, clock};
    recording_view shown;
    design_session session{thread, shown};
    std::string file;
};

TEST_F(debug_session_test, ABreakpointOnALineWithoutCodeIsMarkedOnTheNextAndTheRunStopsThere) {
    load();
    toggle_at(kEmpty);
    EXPECT_FALSE(breakpoint_marked(kEmpty));
    EXPECT_TRUE(breakpoint_marked(kCall));
    EXPECT_EQ(view.breakpoints(), (std::vector<std::pair<std::string, int>>{{file, kCall}}));
    EXPECT_TRUE(find_breakpoint((file + ":" + std::to_string(kCall)).c_str()));
    // Toggling the same line again removes it, and a third time plants it again.
    toggle_at(kEmpty);
    EXPECT_FALSE(breakpoint_marked(kCall));
    EXPECT_TRUE(view.breakpoints().empty());
    EXPECT_FALSE(find_breakpoint((file + ":" + std::to_string(kCall)).c_str()));
    toggle_at(kEmpty);

    ASSERT_TRUE(session.run_for(100000000));
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(view.stop_line(), kCall);
    EXPECT_TRUE(stop_marked(kCall));
    EXPECT_EQ(host.statuses.back(), "stepping.vhd:" + std::to_string(kCall));
    step_to(0, kCall);  // the call has returned; its result is not stored yet
    step_to(0, kLoop);
    step_to(1, kLoopBody);
    // The breakpoint comes off from the line it is marked on.
    toggle_at(kCall);
    EXPECT_TRUE(view.breakpoints().empty());
    EXPECT_FALSE(breakpoint_marked(kCall));
}

TEST_F(debug_session_test, StepIntoFromTheStartVisitsTheFirstStatementThenTheFunction) {
    // Refused before a design is loaded.
    EXPECT_FALSE(session.step_source(1));
    EXPECT_EQ(shown.messages, (std::vector<std::string>{"No executable loaded."}));
    load();
    step_to(1, kFirst);
    step_to(1, kCall);
    step_to(1, kTwiceFirst);
    step_to(0, kCall);  // out of the function's last statement to the caller
}

// After Reload no process stands anywhere: the old stop line goes, the
// breakpoint marks stay (the reload plants the breakpoints again).
TEST_F(debug_session_test, AReloadTakesTheOldStopLineAway) {
    load();
    toggle_at(kCall);
    ASSERT_TRUE(session.run_for(100000000));
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(view.stop_line(), kCall);
    ASSERT_TRUE(session.reload_design());
    view.design_loaded(true);
    EXPECT_LE(view.stop_line(), 0);
    EXPECT_EQ(stop_lines(), 0);
    EXPECT_TRUE(breakpoint_marked(kCall));
    EXPECT_EQ(host.statuses.back(), "No line");
}

class long_debug_session_test : public debug_session_test {
protected:
    long_debug_session_test() { design_ = "stepping_long"; }
    static constexpr int kCaseLine = 28;  // "case state is" of stepping_long.vhd
};

// A hundred steps through a 2,000-line file, into and over, through the
// state machine's case and the long process: each step reads no line of the
// file, asks for one redraw of the view, and plans from a few entries of the
// line table (a few more per branch of the case), not from a walk over the
// file's statements.
TEST_F(long_debug_session_test, AStepCostsTheSameWorkAnywhereInALongFile) {
    load();
    ASSERT_EQ(lines.line_count(), 2000);
    const long read_at_load = view.lines_read();
    int lowest = 2000, highest = 0;
    for (int i = 0; i < 100; ++i) {
        const int into = i % 3 == 0;
        const int from = view.stop_line();
        const int redraws = host.redraws;
        ASSERT_TRUE(session.step_source(into)) << "step " << i;
        SCOPED_TRACE("step " + std::to_string(i) + (into ? " into" : " over") + " from line " + std::to_string(from) +
                     " to line " + std::to_string(view.stop_line()));
        EXPECT_EQ(view.lines_read(), read_at_load);
        EXPECT_LE(host.redraws - redraws, 1);
        // The case has 160 branches, each planted.
        const uint32_t bound = from == kCaseLine ? 8 * 160 + 32 : 32;
        EXPECT_LE(step_planning_reads(), bound);
        EXPECT_EQ(stop_lines(), 1);
        lowest = std::min(lowest, view.stop_line());
        highest = std::max(highest, view.stop_line());
    }
    // The steps went through the case at the top and the process at the end.
    EXPECT_LE(lowest, kCaseLine);
    EXPECT_GE(highest, 1900);
}

}  // namespace
