// The design and simulation commands end to end, driven through the menus
// with xdotool: Replay brings the design back to the time it had reached
// with the same waveforms; Go, the time step and Step run what the dialogs
// say; a saved configuration brings the step back in a fresh session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ornvale_designs.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "screenshot_picture.h"

namespace {

// A wide frame with the panes side by side and a narrow name column.
const char* const wide_layout = "[skvr]\ngeometry=1200x700+0+0\nMDIMode=tile\ntraceLayout=8\n";

// A start script line that makes the helper script act as a user.
std::string start_helper(const std::string& steps) {
    return std::string("exec sh -c {. ") + TESTS_SOURCE_DIR "/gui/ornvale_keys.sh; " + steps + "} &\n";
}

// Files named after the time after every run ("at-100ns"), for the helper
// to wait on.
const char* const mark_each_run = "insert_refresh_handler {close [open at-[string map {{ } {}} [get_time]] w]}\n";

TEST(OrnvaleSimCommands, ReplayRunsToTheSameTimeWithTheSameWaveforms) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    // The image is named by a path relative to the folder the program starts
    // in; loading it changes into its folder, and Replay still finds it.
    dir.mkdir("sub");
    std::filesystem::rename(dir.at("counter.vx"), dir.at("sub/counter.vx"));
    dir.write("sub/counter.env", "clk trace\ncount trace\ncount watch\n200ns view\n");
    // The first load runs 500 ns. Replay reloads, which sources the script
    // again; it then only marks the end of the replay's own run.
    dir.write("sub/counter.tcl",
              "if {[file exists ran.txt]} {\n"
              "  insert_refresh_handler {set f [open replayed.txt w]; puts $f [get_time]; close $f}\n"
              "} else {\n"
              "  simfor 500ns\n"
              "  set f [open ran.txt w]; puts $f [get_time]; close $f\n"
              "}\n");
    dir.write(".wxkvr", wide_layout);
    RunResult r = run_screenshot_session(dir, "sub/ran.txt", {"sub/counter.vx", "sub/counter.env"},
                                         {{"NEXT_KEYS", "alt+e r"}, {"NEXT_READY", "sub/replayed.txt"}});
    const std::string report = r.out + "\nprogram's errors:\n" + dir.read("stderr.txt");
    ASSERT_NE(r.out.find("\nready 2\n"), std::string::npos) << report;
    keep_artifact(dir, "screenshot.png", "before_replay.png");
    keep_artifact(dir, "screenshot2.png", "after_replay.png");
    EXPECT_EQ(dir.read("sub/ran.txt"), "500 ns\n");
    EXPECT_EQ(dir.read("sub/replayed.txt"), "500 ns\n");

    picture before, after;
    ASSERT_TRUE(before.load(dir.at("screenshot.ppm")));
    ASSERT_TRUE(after.load(dir.at("screenshot2.ppm")));
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    // The last 200 ns of a 20 ns clock: 20 edges in one row, in the same row again.
    auto clock_before = best_row(before, [&](int x, int y) { return level_edge(before, x, y); });
    auto clock_after = best_row(after, [&](int x, int y) { return level_edge(after, x, y); });
    EXPECT_GE(clock_before.second, 15) << report;
    EXPECT_EQ(clock_after, clock_before);
    EXPECT_EQ(dir.read("stderr.txt").find("Message:"), std::string::npos) << report;
}

TEST(OrnvaleSimCommands, GoTheTimeStepAndASavedConfiguration) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    // Go with the dialog as it opens (100 ns), then with 250 typed in; the
    // time step set to 50 ns and Step; the configuration saved; Exit.
    dir.write("counter.tcl",
              std::string(mark_each_run) +
                  start_helper("menu alt+e g; in_window 'Run duration' Return; wait_for at-100ns; "
                               "menu alt+e g; in_window 'Run duration' ctrl+a type:250 Return; wait_for at-350ns; "
                               "menu alt+c t; in_window 'Time step' ctrl+a type:50 Return; sleep 1; "
                               "menu alt+e s; wait_for at-400ns; "
                               "menu alt+c s; in_window 'Save Configuration' ctrl+a type:" +
                               dir.at("saved.env") + " sleep:2 Return; wait_for saved.env; sleep 1; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx"}, 400);
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* mark : {"at-100ns", "at-350ns", "at-400ns"}) EXPECT_TRUE(dir.exists(mark)) << mark << r.err;
    EXPECT_FALSE(dir.exists("at-450ns"));
    EXPECT_EQ(dir.read("saved.env").substr(0, 10), "50ns step\n") << dir.read("saved.env");

    // A fresh session loads the configuration: Step then runs 50 ns.
    for (const char* mark : {"at-100ns", "at-350ns", "at-400ns"}) std::remove(dir.at(mark).c_str());
    dir.write("counter.tcl",
              std::string(mark_each_run) +
                  start_helper("menu alt+c o; in_window 'Load Configuration' ctrl+l type:" + dir.at("saved.env") +
                               " sleep:2 Return; sleep 2; menu alt+e s; wait_for at-50ns; menu alt+f x"));
    r = run_ornvale(dir, {"counter.vx"}, 300);
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(dir.exists("at-50ns")) << r.err;
    EXPECT_FALSE(dir.exists("at-100ns")) << r.err;
    EXPECT_EQ(r.err.find("Message:"), std::string::npos) << r.err;
}

}  // namespace
