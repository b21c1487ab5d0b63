// The trace and watch windows end to end: a design with a clock and a
// counter, a setup file that traces both and watches the counter, a start
// script that runs 200 ns; the screenshot must show the clock as levels,
// the counter as labelled segments with crossings, and the watch line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ornvale_designs.h"
#include "ornvale_picture.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using namespace ornvale_picture;

// Runs `top`.vx with its setup file in the wide layout until its start
// script makes ran.txt; the screenshot is kept as `kept_as`. What the
// session reported, with the program's standard error, for failures.
std::string run_traced(const ScratchDir& dir, const std::string& top, const std::string& kept_as) {
    dir.write(".wxkvr", wide_layout);
    RunResult r = run_screenshot_session(dir, "ran.txt", {top + ".vx", top + ".env"}, {});
    const std::string report = r.out + "\nprogram's errors:\n" + dir.read("stderr.txt");
    EXPECT_NE(r.out.find("ready\n"), std::string::npos) << report;
    EXPECT_EQ(r.out.find("not ready"), std::string::npos) << report;
    keep_artifact(dir, "screenshot.png", kept_as);
    return report;
}

TEST(OrnvaleTrace, TheClockShowsAsLevelsTheCountWithCrossingsAndTheWatchLine) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", "clk trace\ncount trace\ncount watch\n200ns view\n");
    dir.write("counter.tcl", "simfor 200ns\nclose [open ran.txt w]\n");
    // A wide frame with the panes side by side and a narrow name column.
    const std::string report = run_traced(dir, "counter", "trace_and_watch.png");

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

// Value text stands between a row's rails: the pixel row just above the
// lower rail holds nothing of the count's labels, only the crossings'
// diagonals (text placed by its top left must not sink onto the rail).
TEST(OrnvaleTrace, ValueTextStandsClearOfTheLowerRail) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", "count trace\n200ns view\n");
    dir.write("counter.tcl", "simfor 200ns\nclose [open ran.txt w]\n");
    run_traced(dir, "counter", "value_text_between_rails.png");
    picture pic;
    ASSERT_TRUE(pic.load(dir.at("screenshot.ppm")));
    auto count = best_row(pic, [&](int x, int y) { return crossing(pic, x, y); });
    ASSERT_GE(count.second, 8) << "count crossings";
    const int top = count.first;
    std::vector<int> crossings;
    for (int x = 8; x + 8 < pic.width; ++x)
        if (crossing(pic, x, top)) crossings.push_back(x);
    const auto near_crossing = [&](int x) {
        for (int c : crossings)
            if (std::abs(c - x) <= 4) return true;
        return false;
    };
    // The labels' own pixels between the rails, and those on the line above
    // the lower rail.
    int text = 0, sunk = 0;
    for (int x = crossings.front(); x < crossings.back(); ++x) {
        if (near_crossing(x)) continue;
        for (int y = top + 2; y <= top + 12; ++y) text += pic.dark(x, y);
        sunk += pic.dark(x, top + 14);
    }
    EXPECT_GT(text, 40) << "the labels are drawn";
    EXPECT_EQ(sunk, 0) << "label pixels on the line above the lower rail";
}

// A run the watchdog ended (a process looping without a wait from 40 ns on)
// still draws what it recorded before: the clock's edges up to there; the
// next run says the simulation was halted, not that it is complete.
TEST(OrnvaleTrace, WavesRecordedBeforeTheWatchdogEndedTheRunAreDrawn) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "spin",
                 "entity spin is end spin;\n"
                 "architecture a of spin is\n"
                 "  signal clk : bit := '0';\n"
                 "  signal n : integer := 0;\n"
                 "begin\n"
                 "  clk <= not clk after 5 ns;\n"
                 "  process (clk) variable k : integer := 0; begin\n"
                 "    if clk = '1' then\n"
                 "      n <= n + 1;\n"
                 "      if n = 4 then\n"
                 "        loop k := (k + 1) mod 1000; end loop;\n"
                 "      end if;\n"
                 "    end if;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("spin.env", "clk trace\n100ns view\n");
    dir.write("spin.tcl",
              "catch {simfor 100ns}\n"
              "set f [open after.txt w]\n"
              "simfor 10ns\n"
              "puts $f \"[get_time] [value /n]\"\n"
              "close $f\n"
              "close [open ran.txt w]\n");
    const std::string report = run_traced(dir, "spin", "waves_after_the_watchdog.png");
    EXPECT_NE(dir.read("stderr.txt").find("Simulator terminated (not responding)."), std::string::npos) << report;
    EXPECT_EQ(dir.read("after.txt"), "45 ns 4\n") << report;
    EXPECT_NE(dir.read("stderr.txt").find("Tcl: Error: Simulation is halted\n"), std::string::npos) << report;
    picture pic;
    ASSERT_TRUE(pic.load(dir.at("screenshot.ppm")));
    // Edges every 5 ns up to 45 ns: nine.
    auto clock = best_row(pic, [&](int x, int y) { return level_edge(pic, x, y); });
    EXPECT_GE(clock.second, 8) << "clock edges";
}

// The columns of the screenshot that hold a marker's red line: at least 30
// red pixels between the axis and the status bar (a label's text is lower).
std::vector<int> marker_lines(const picture& pic) {
    std::vector<int> columns;
    for (int x = 0; x < pic.width; ++x) {
        int red = 0;
        for (int y = 90; y < 640; ++y) {
            const unsigned char* p = pic.at(x, y);
            red += p[0] > 200 && p[1] < 80 && p[2] < 80;
        }
        if (red >= 30) columns.push_back(x);
    }
    return columns;
}

// A marker holds a time: two markers set with the right button, one on a
// row (at its change) and one below the rows (at the time under the
// pointer), stand twice as far apart once the view range is halved; a
// reload starts another run, and the markers go with the old one.
TEST(OrnvaleTrace, MarkersKeepTheirTimeThroughAZoomAndGoOnReload) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", "clk trace\ncount trace\n1us view\n");
    // The clicks fall 50 and 110 pixels into the waves, on the clock's row
    // and below the rows, where the trace window reports them.
    dir.write("counter.tcl",
              "if {[file exists loaded]} {\n"
              "  close [open reloaded w]\n"
              "} else {\n"
              "  close [open loaded w]\n"
              "  simfor 1us\n" +
                  start_helper("click_on_item 'Tessaron - counter' row:clk 3 50; "
                               "click_on_item 'Tessaron - counter' waves:below_rows 3 110; "
                               "shot marked; menu alt+c v; in_window 'View range' ctrl+a type:500ns Return; "
                               "shot zoomed; menu alt+f r; wait_for reloaded; shot reloaded; menu alt+f x") +
                  "}\n");
    dir.write(".wxkvr", wide_layout);
    RunResult r = run_ornvale(dir, {"counter.vx", "counter.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    picture marked, zoomed, reloaded;
    ASSERT_TRUE(marked.load(dir.at("marked.ppm"))) << r.err;
    ASSERT_TRUE(zoomed.load(dir.at("zoomed.ppm"))) << r.err;
    ASSERT_TRUE(reloaded.load(dir.at("reloaded.ppm"))) << r.err;
    keep_artifact(dir, "zoomed.png", "markers_zoomed.png");
    const std::vector<int> before = marker_lines(marked), after = marker_lines(zoomed);
    ASSERT_EQ(before.size(), 2u) << r.err;
    ASSERT_EQ(after.size(), 2u) << r.err;
    EXPECT_NEAR(after[1] - after[0], 2 * (before[1] - before[0]), 3);
    EXPECT_GT(after[1] - after[0], 100);
    EXPECT_TRUE(marker_lines(reloaded).empty());
}

// Zooming out over 20 ms of a 10 ns clock (4,000,000 changes) costs a few
// times what a row that changes every millisecond costs: the work of each
// row, the entries of its history read plus the pixel columns painted, as
// the trace window counts them, grows with the pane's width, not with the
// changes in view.
TEST(OrnvaleTrace, ZoomingOutOverADenseClockCostsAboutWhatASparseRowCosts) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    build_design(dir, "zoom",
                 "entity zoom is end zoom;\n"
                 "architecture a of zoom is\n"
                 "  signal clk : bit := '0';\n"
                 "  signal slow : bit := '0';\n"
                 "begin\n"
                 "  clk <= not clk after 5 ns;\n"
                 "  slow <= not slow after 1 ms;\n"
                 "end a;\n");
    dir.write("zoom.env", "clk trace\nslow trace\n2ms view\n");
    dir.write(".wxkvr", wide_layout);
    // The click into the waves makes the Trace pane the one the zoom acts
    // on; the counts are kept once the screen has settled before and after.
    dir.write("zoom.tcl", "simfor 20ms\n" +
                              start_helper("click_on_item 'Tessaron - zoom' waves:WaveWin 1; shot before; "
                                           "cp items.txt before.txt; click_on_item 'Tessaron - zoom' tool:Zoom_Out 1; "
                                           "shot zoomed; cp items.txt zoomed.txt; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"zoom.vx", "zoom.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    keep_artifact(dir, "zoomed.png", "zoomed_out_dense_clock.png");
    const std::string title = "Tessaron - zoom";
    auto count = [&](const std::string& file, const std::string& item) {
        const std::string state = reported_state(dir, file, title, item);
        return state.empty() ? -1L : std::stol(state);
    };
    const long columns = count("zoomed.txt", "waves:WaveWin") - count("before.txt", "waves:WaveWin");
    const long dense_reads = count("zoomed.txt", "row:clk") - count("before.txt", "row:clk");
    const long sparse_reads = count("zoomed.txt", "row:slow") - count("before.txt", "row:slow");
    const std::string counts = "columns " + std::to_string(columns) + ", clk read " + std::to_string(dense_reads) +
                               ", slow read " + std::to_string(sparse_reads) + "\n" + dir.read("zoomed.txt");
    // The zoom painted the rows at least once across the pane.
    ASSERT_GT(columns, 300) << counts;
    ASSERT_GE(sparse_reads, 0) << counts;
    // The whole run in view, the clock changing about 8,000 times a column:
    // a few reads a column (a search that walked the changes, or halved its
    // way through each column's, reads thousands or dozens).
    EXPECT_LT(dense_reads + columns, 8 * (sparse_reads + columns)) << counts;
}

}  // namespace
