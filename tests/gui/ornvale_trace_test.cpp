// The trace and watch windows end to end: a design with a clock and a
// counter, a setup file that traces both and watches the counter, a start
// script that runs 200 ns; the screenshot must show the clock as levels,
// the counter as labelled segments with crossings, and the watch line.
#include <gtest/gtest.h>

#include <string>

#include "ornvale_designs.h"
#include "ornvale_picture.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using namespace ornvale_picture;

TEST(OrnvaleTrace, TheClockShowsAsLevelsTheCountWithCrossingsAndTheWatchLine) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", "clk trace\ncount trace\ncount watch\n200ns view\n");
    dir.write("counter.tcl", "simfor 200ns\nclose [open ran.txt w]\n");
    // A wide frame with the panes side by side and a narrow name column.
    dir.write(".wxkvr", "[skvr]\ngeometry=1200x700+0+0\nMDIMode=tile\ntraceLayout=8\n");
    RunResult r = run_screenshot_session(dir, "ran.txt", {"counter.vx", "counter.env"}, {});
    const std::string report = r.out + "\nprogram's errors:\n" + dir.read("stderr.txt");
    ASSERT_NE(r.out.find("ready\n"), std::string::npos) << report;
    EXPECT_EQ(r.out.find("not ready"), std::string::npos) << report;
    keep_artifact(dir, "screenshot.png", "trace_and_watch.png");

    picture pic;
    ASSERT_TRUE(pic.load(dir.at("screenshot.ppm")));
    // 200 ns of a 20 ns clock: ten rising and ten falling edges, all in one row.
    auto clock = best_row(pic, [&](int x, int y) { return level_edge(pic, x, y); });
    EXPECT_GE(clock.second, 15) << "clock edges";
    // The count changes at each rising edge: a crossing for each new value.
    auto count = best_row(pic, [&](int x, int y) { return crossing(pic, x, y); });
    EXPECT_GE(count.second, 8) << "count crossings";
    // The newest trace is the top row: the count was added after the clock.
    EXPECT_EQ(count.first + 20, clock.first);
    // The watch line is written in blue.
    EXPECT_GT(count_pixels(pic, [&](int x, int y) { return pic.blue(x, y); }), 30);
    EXPECT_EQ(dir.read("stderr.txt").find("Message:"), std::string::npos) << report;
}

}  // namespace
