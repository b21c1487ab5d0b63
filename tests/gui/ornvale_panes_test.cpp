// The panes of the main frame as a user meets them: a click into a pane
// makes it the active pane, so the tool bar's zoom acts on the waveforms
// and the function keys reach the simulator from the pane clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ornvale_designs.h"
#include "ornvale_picture.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using namespace ornvale_picture;

// The counter with its setup file, in the wide layout.
void counter_in_wide_layout(const ScratchDir& dir, const std::string& setup) {
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", setup);
    dir.write(".wxkvr", wide_layout);
}

TEST(OrnvalePanes, AClickIntoTheWavesLetsZoomF4AndF5Act) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    counter_in_wide_layout(dir, "clk trace\ncount trace\n");
    dir.write("counter.tcl", std::string(mark_each_run) + "simfor 200ns\n" +
                                 start_helper("wait_for at-200ns; shot before; "
                                              "click_on_item 'Tessaron - counter' waves:WaveWin 1; "
                                              "click_on_item 'Tessaron - counter' tool:Zoom_In 1; "
                                              "shot zoomed; key F4; wait_for at-300ns; "
                                              "key F5; in_window 'Run duration' Return; wait_for at-400ns; "
                                              "menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx", "counter.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(dir.exists("at-300ns")) << "F4 after the click ran no step\n" << r.err;
    EXPECT_TRUE(dir.exists("at-400ns")) << "F5 after the click opened no Go dialog\n" << r.err;

    ASSERT_TRUE(dir.exists("zoomed.ppm")) << r.err;
    keep_artifact(dir, "zoomed.png", "zoomed_in.png");
    picture before, zoomed;
    ASSERT_TRUE(before.load(dir.at("before.ppm")));
    ASSERT_TRUE(zoomed.load(dir.at("zoomed.ppm")));
    // The 200 ns of the clock fill a fifth of the 1 us view; zoomed in
    // ten times, the first 100 ns fill the whole width.
    auto clock_span = [](const picture& pic) {
        auto edge = [&](int x, int y) { return level_edge(pic, x, y); };
        return span_of_row(pic, best_row(pic, edge).first, edge);
    };
    EXPECT_GT(clock_span(zoomed), 300) << r.err;
    EXPECT_LT(clock_span(before), 200) << r.err;
}

// The longest vertical line (grey or darker) in the columns x0 to x1,
// between y 150 and 600: the right edge of the trace window's name column.
int longest_vertical_line(const picture& pic, int x0, int x1) {
    int longest = 0;
    for (int x = x0; x <= x1; ++x) {
        int run = 0;
        for (int y = 150; y < 600; ++y) {
            const unsigned char* p = pic.at(x, y);
            run = p[0] + p[1] + p[2] < 400 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST(OrnvalePanes, AMaximisedTracePaneComesBackMaximisedAfterARestart) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    counter_in_wide_layout(dir, "clk trace\n");
    // The TextIO pane is clicked (it becomes the active pane), then the
    // Trace pane is maximised with its button.
    dir.write("counter.tcl", "simfor 200ns\n" +
                                 start_helper("click_on_item 'Tessaron - counter' text:TextIOWin 1; "
                                              "click_on_item 'Tessaron - counter' maximise:Trace 1; "
                                              "shot maximised; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx", "counter.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dir.read(".wxkvr").find("MDIMode=maximize\n"), std::string::npos) << dir.read(".wxkvr");

    // Started again without a design (no Tk pane is made): the Trace pane
    // comes back maximised, and so it is written again.
    std::vector<std::string> argv = {TESTS_SOURCE_DIR "/gui/ornvale_session.sh", tool_path("ornvale"), dir.path(),
                                     "alt+f", "x", "--"};
    r = run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, dir.path(), session_environment(dir), "", kSessionSeconds);
    ASSERT_NE(r.out.find("exit 0"), std::string::npos) << r.out << r.err;
    EXPECT_NE(dir.read(".wxkvr").find("MDIMode=maximize\n"), std::string::npos) << dir.read(".wxkvr");
    ASSERT_EQ(run_tool(find_on_path("convert"), {"screenshot.png", "restarted.ppm"}, dir.path()).exit_code, 0);
    keep_artifact(dir, "screenshot.png", "restarted_maximised.png");
    // The Trace pane fills the frame both times: its name column's edge
    // lies near the frame's left, where the TextIO pane is when tiled.
    picture maximised, restarted;
    ASSERT_TRUE(maximised.load(dir.at("maximised.ppm")));
    ASSERT_TRUE(restarted.load(dir.at("restarted.ppm")));
    EXPECT_GT(longest_vertical_line(maximised, 60, 110), 300);
    EXPECT_GT(longest_vertical_line(restarted, 60, 110), 300);
}

// Started in the maximised arrangement, the Trace pane fills the frame
// although the start script made the Tk pane after it (a new pane joins
// behind the maximised one). The restore button gives back the tiled
// layout: the panes share the whole frame, none is squeezed and no stretch
// of the frame is left empty.
TEST(OrnvalePanes, RestoringAfterAStartInTheMaximisedArrangementTilesThePanes) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    counter_in_wide_layout(dir, "clk trace\n");
    dir.write(".wxkvr", "[skvr]\ngeometry=1200x700+0+0\nMDIMode=maximize\ntraceLayout=8\n");
    // The maximised pane's restore button, where the frame reports drawing
    // it: the caption's height and buttons follow the theme.
    dir.write("counter.tcl", "simfor 200ns\n" +
                                 start_helper("shot maximised; click_on_item 'Tessaron - counter' restore:Trace 1; "
                                              "shot restored; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx", "counter.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    keep_artifact(dir, "restored.png", "restored_from_maximised.png");
    picture maximised, restored;
    ASSERT_TRUE(maximised.load(dir.at("maximised.ppm")));
    ASSERT_TRUE(restored.load(dir.at("restored.ppm")));
    keep_artifact(dir, "maximised.png", "maximised_with_console.png");
    EXPECT_GT(longest_vertical_line(maximised, 60, 110), 300) << "the Trace pane's name column fills the left";
    // Tiled, the Trace pane spans the middle half of the frame: its waveform
    // area at x 800 has the colour of its name column at x 440. The Tk pane
    // fills the right end: the colour there is that of the TextIO pane's
    // inside, not the frame's empty background.
    const auto same = [&](int x, int y, int x2, int y2) {
        const unsigned char* a = restored.at(x, y);
        const unsigned char* b = restored.at(x2, y2);
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    };
    int wide = 0, filled = 0, probes = 0;
    for (int y = 300; y < 600; y += 10, ++probes) {
        wide += same(800, y, 440, y);
        for (int x = 1010; x < 1180; x += 20) filled += same(x, y, 100, y);
    }
    EXPECT_GT(wide, probes * 9 / 10) << "the Trace pane reaches x 800";
    EXPECT_GT(filled, probes * 9 * 9 / 10) << "a pane fills the right end";
    EXPECT_GT(longest_vertical_line(restored, 470, 520), 300);
}

}  // namespace
