// The design and simulation commands end to end, driven through the menus
// with xdotool: Replay brings the design back to the time it had reached
// with the same waveforms; Go, the time step and Step run what the dialogs
// say; a saved configuration brings the step back in a fresh session; Copy
// and Print give the waves on the clipboard and on a PDF page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>
#include <string>

#include "ornvale_designs.h"
#include "ornvale_picture.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

using namespace ornvale_picture;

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
              "  insert_refresh_handler {set f [open ran.txt w]; puts $f [get_time]; close $f}\n"
              "  simfor 500ns\n"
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
    ASSERT_GE(clock_before.second, 15) << report;
    EXPECT_EQ(clock_after, clock_before);
    // The waveform rows, from the top of the count's row to the bottom of the
    // clock's, are the same pixel for pixel. (The time axis above them may
    // label other ticks: which ones depends on the view's fractional scroll
    // position.)
    auto count_before = best_row(before, [&](int x, int y) { return crossing(before, x, y); });
    ASSERT_GE(count_before.second, 8) << report;
    const int top = std::min(count_before.first, clock_before.first) - 2;
    const int bottom = std::max(count_before.first, clock_before.first) + 18;
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < before.width; ++x)
            if (!std::equal(before.at(x, y), before.at(x, y) + 3, after.at(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "rows " << top << " to " << bottom;
    EXPECT_EQ(dir.read("stderr.txt").find("Message:"), std::string::npos) << report;
}

// Keys that name saved.env in a file selector, which opens in the program's
// folder. Only the name is typed: a typed path makes the selector offer
// completions of its folders, which may take a Return meant for the dialog.
// The Return waits until the list of completions that the typing may open
// has closed; a second Return acts when the first went to that list, and a
// selector that stays open is sent the keys again (see in_window).
const std::string kTypeFileName = "ctrl+a type:saved.env calm Return calm Return";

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
                               "menu alt+c t; in_window 'Time step' ctrl+a type:50 Return; "
                               "menu alt+e s; wait_for at-400ns; "
                               "menu alt+c s; in_window 'Save Configuration' " + kTypeFileName +
                               "; wait_for saved.env; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* mark : {"at-100ns", "at-350ns", "at-400ns"}) EXPECT_TRUE(dir.exists(mark)) << mark << r.err;
    EXPECT_FALSE(dir.exists("at-450ns"));
    EXPECT_EQ(dir.read("saved.env").substr(0, 10), "50ns step\n") << dir.read("saved.env");

    // A fresh session loads the configuration: Step then runs 50 ns.
    for (const char* mark : {"at-100ns", "at-350ns", "at-400ns"}) std::remove(dir.at(mark).c_str());
    dir.write("counter.tcl",
              std::string(mark_each_run) +
                  start_helper("menu alt+c o; in_window 'Load Configuration' ctrl+l " + kTypeFileName +
                               "; menu alt+e s; wait_for at-50ns; menu alt+f x"));
    r = run_ornvale(dir, {"counter.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(dir.exists("at-50ns")) << r.err;
    EXPECT_FALSE(dir.exists("at-100ns")) << r.err;
    EXPECT_EQ(r.err.find("Message:"), std::string::npos) << r.err;
}

// Save Trace (the tool bar's Save waveform) writes a trace of any kind: a time signal as its femtoseconds.
TEST(OrnvaleSimCommands, SaveTraceWritesATimeTrace) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "stamp",
                 "entity stamp is end stamp;\n"
                 "architecture a of stamp is\n"
                 "  signal t : time := 0 ns;\n"
                 "begin\n"
                 "  process begin wait for 10 ns; t <= now; end process;\n"
                 "end a;\n");
    dir.write("stamp.env", "t trace\n");
    dir.write(".wxkvr", wide_layout);
    dir.write("stamp.tcl", "simfor 25ns\n" + start_helper("click_for_window tool:Save_waveform 'Save trace select'; "
                                                         "in_window 'Save trace select' Return; "
                                                         "in_window 'Save trace' ctrl+a type:saved.wav calm Return calm Return; "
                                                         "wait_for saved.wav; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"stamp.vx", "stamp.env"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Message:"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("saved.wav"), "0ns 0\n10ns 10000000\n20ns 20000000\n") << r.err;
}

// A design that reports a note at 100 ns: a line in the TextIO window.
const char* const kTalkDesign =
    "entity talk is end talk;\n"
    "architecture a of talk is begin\n"
    "  process begin wait for 100 ns; report \"spoken\"; wait; end process;\n"
    "end a;\n";

TEST(OrnvaleSimCommands, ReloadClearsTheTextIOWindow) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    build_design(dir, "talk", kTalkDesign);
    // The first load runs past the note and reloads; the reload only marks
    // that it happened.
    dir.write("talk.tcl",
              "if {[file exists loaded]} {\n"
              "  close [open reloaded w]\n"
              "} else {\n"
              "  close [open loaded w]\n"
              "  simfor 200ns\n" +
                  start_helper("shot printed; menu alt+f r; wait_for reloaded; shot reloaded; menu alt+f x") + "}\n");
    dir.write(".wxkvr", wide_layout);
    RunResult r = run_ornvale(dir, {"talk.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    picture printed, reloaded;
    ASSERT_TRUE(printed.load(dir.at("printed.ppm"))) << r.err;
    ASSERT_TRUE(reloaded.load(dir.at("reloaded.ppm"))) << r.err;
    keep_artifact(dir, "reloaded.png", "reloaded_textio.png");
    // The TextIO window's area, where the program reported it (the frame
    // is at the screen's top left): not where the fonts of one machine put it.
    const item_rect textio = reported_item(dir, "Tessaron - talk", "text:TextIOWin");
    const int x0 = textio.x, y0 = textio.y, w = textio.width, h = textio.height;
    ASSERT_GT(w, 100) << dir.read("items.txt");
    ASSERT_GT(h, 100) << dir.read("items.txt");
    auto text_in_textio = [&](const picture& pic) {
        int n = 0;
        for (int y = y0; y < y0 + h && y < pic.height; ++y)
            for (int x = x0; x < x0 + w && x < pic.width; ++x)
                if (pic.dark(x, y)) ++n;
        return n;
    };
    EXPECT_GT(text_in_textio(printed), 20);
    EXPECT_EQ(text_in_textio(reloaded), 0);
}

// The windows that record_geometry wrote: "NAME X Y WIDTH HEIGHT", the name
// all but the last four words.
std::map<std::string, std::vector<int>> recorded_geometries(const std::string& text) {
    std::map<std::string, std::vector<int>> windows;
    for (const std::string& line : lines_of(text)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.size() < 5) continue;
        std::string name = words[0];
        for (size_t k = 1; k + 4 < words.size(); ++k) name += " " + words[k];
        for (size_t k = words.size() - 4; k < words.size(); ++k) windows[name].push_back(std::stoi(words[k]));
    }
    return windows;
}

// Whether the window's centre lies within 40 pixels of the frame's.
::testing::AssertionResult centred_over(const std::vector<int>& window, const std::vector<int>& frame) {
    if (window.size() != 4 || frame.size() != 4) return ::testing::AssertionFailure() << "not measured";
    const int dx = window[0] + window[2] / 2 - (frame[0] + frame[2] / 2);
    const int dy = window[1] + window[3] / 2 - (frame[1] + frame[3] / 2);
    if (std::abs(dx) < 40 && std::abs(dy) < 40) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "off the frame's centre by " << dx << ", " << dy;
}

TEST(OrnvaleSimCommands, TheTimeStepDialogOpensOverTheMiddleOfTheFrame) {
    SKIP_WITHOUT_DISPLAY("xdotool", "xwininfo");
    ScratchDir dir;
    build_design(dir, "talk", kTalkDesign);
    dir.write("talk.tcl", start_helper("menu alt+c t; poll shown '^Time step$'; "
                                       "record_geometry 'Time step' geometry.txt; "
                                       "record_geometry 'Tessaron - talk' geometry.txt; "
                                       "in_window 'Time step' Escape; menu alt+f x"));
    dir.write(".wxkvr", "[skvr]\ngeometry=800x600+300+200\nMDIMode=tile\n");
    RunResult r = run_ornvale(dir, {"talk.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto windows = recorded_geometries(dir.read("geometry.txt"));
    EXPECT_TRUE(centred_over(windows["Time step"], windows["Tessaron - talk"])) << dir.read("geometry.txt") << r.err;
}

// The windows that the menus and the tool bar open come up over the main
// frame, not at the screen's corner: the two signal selection windows and
// the console. Save Trace's choice of a signal opens without complaints
// of the window library on standard error.
TEST(OrnvaleSimCommands, SelectionWindowsAndTheConsoleOpenOverTheMiddleOfTheFrame) {
    SKIP_WITHOUT_DISPLAY("xdotool", "xwininfo");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    // The frame stands off the screen's corner.
    dir.write("counter.tcl", "addtrace /clk\n" + start_helper("record_geometry 'Tessaron - counter' geometry.txt; "
                                       "menu alt+d t; poll shown '^Trace/Watch Selection$'; "
                                       "record_geometry 'Trace/Watch Selection' geometry.txt; "
                                       "click_for_window tool:Load_waveform 'Signal Selection'; "
                                       "record_geometry 'Signal Selection' geometry.txt; "
                                       "menu alt+c c; poll shown '^Tcl Prompt$'; "
                                       "record_geometry 'Tcl Prompt' geometry.txt; "
                                       "click_for_window tool:Save_waveform 'Save trace select'; "
                                       "in_window 'Save trace select' Escape; menu alt+f x"));
    dir.write(".wxkvr", "[skvr]\ngeometry=1200x700+40+150\nMDIMode=tile\ntraceLayout=8\n");
    RunResult r = run_ornvale(dir, {"counter.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto windows = recorded_geometries(dir.read("geometry.txt"));
    for (const char* name : {"Trace/Watch Selection", "Signal Selection", "Tcl Prompt"})
        EXPECT_TRUE(centred_over(windows[name], windows["Tessaron - counter"])) << name << "\n" << dir.read("geometry.txt");
    EXPECT_EQ(dir.read("stderr.txt").find("Gtk-"), std::string::npos) << dir.read("stderr.txt");
}

// Run forever shows that the run goes on: the progress window's gauge
// moves and the status line follows the simulated time while it runs;
// Cancel ends the run.
TEST(OrnvaleSimCommands, RunForeverShowsTheRunGoingOn) {
    SKIP_WITHOUT_DISPLAY("xdotool", "xwininfo", "import", "convert");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write(".wxkvr", wide_layout);
    // The status line's time field, where the frame (at the screen's top
    // left) reports it: it changes twice while the run goes on (once might
    // be its first painting).
    dir.write("counter.tcl",
              start_helper("time_field() { local x y w h; "
                           "read -r x y w h <<<\"$(item_line 'Tessaron - counter' status:1 | cut -f4)\"; "
                           "import -window root -crop ${w}x${h}+$x+$y png:- 2>/dev/null | md5sum; }; "
                           "menu alt+e f; poll shown '^Simulating$' || give_up 'no progress window'; "
                           "record_geometry Simulating geometry.txt; "
                           "time_moved() { [ \"$(time_field)\" != \"$first\" ]; }; "
                           "for tick in 1 2; do first=$(time_field); "
                           "poll time_moved || give_up 'the status line kept its time'; done; "
                           "import -window root running.png; convert running.png running.ppm; "
                           "cancel_run; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    keep_artifact(dir, "running.png", "run_forever_running.png");
    auto windows = recorded_geometries(dir.read("geometry.txt"));
    ASSERT_EQ(windows["Simulating"].size(), 4u) << dir.read("geometry.txt");
    picture running;
    ASSERT_TRUE(running.load(dir.at("running.ppm")));
    // The gauge, 180 x 20 at (10, 10) of the window, shows its bar colour.
    const int gx = windows["Simulating"][0] + 10, gy = windows["Simulating"][1] + 10;
    int bar = 0;
    for (int y = gy; y < gy + 20; ++y)
        for (int x = gx; x < gx + 180; ++x)
            if (running.at(x, y)[2] > running.at(x, y)[0] + 60) ++bar;
    EXPECT_GT(bar, 20) << "an empty gauge";
}

// A TextIO line wider than its pane: the pane shows a horizontal scroll bar
// at its bottom, which scrolls to the rest of the line.
TEST(OrnvaleSimCommands, TheTextIOPaneShowsAScrollBarForALongLine) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert");
    ScratchDir dir;
    build_design(dir, "wide",
                 "entity wide is end wide;\n"
                 "architecture a of wide is begin\n"
                 "  process begin\n"
                 "    report \"a note that runs on well past the width of the TextIO pane, to its end here\";\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write(".wxkvr", wide_layout);
    dir.write("wide.tcl", "simfor 10ns\n" + start_helper("shot printed; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"wide.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    picture printed;
    ASSERT_TRUE(printed.load(dir.at("printed.ppm"))) << r.err;
    keep_artifact(dir, "printed.png", "textio_long_line.png");
    // The TextIO pane is the left column of the tiled panes, from y 86 to
    // the status line at 676: its horizontal bar's grey slider lies in the
    // bottom rows, darker than the pane's borders there.
    int bar = 0;
    for (int y = 640; y < 676; ++y)
        for (int x = 3; x < 180; ++x) {
            const unsigned char* p = printed.at(x, y);
            if (p[0] + p[1] + p[2] < 420) ++bar;
        }
    EXPECT_GT(bar, 20) << "no scroll bar below the line";
}

// The longest run of dark pixels in column x.
int longest_dark_run(const picture& pic, int x) {
    int longest = 0, run = 0;
    for (int y = 0; y < pic.height; ++y) {
        run = pic.dark(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The vertical lines of a picture drawn at an unknown scale: groups of
// neighbouring columns whose longest dark runs have one length (within a
// pixel), counted for the length that most groups share. A level waveform's
// edges are its most frequent vertical line.
int most_frequent_vertical_lines(const picture& pic) {
    std::map<int, int> groups_of_length;
    int previous = 0;
    for (int x = 0; x < pic.width; ++x) {
        const int run = longest_dark_run(pic, x);
        if (run >= 6 && std::abs(run - previous) > 1) ++groups_of_length[run];
        previous = run >= 6 ? run : 0;
    }
    int best = 0;
    for (auto& [length, n] : groups_of_length)
        best = std::max(best, n + (groups_of_length.count(length + 1) ? groups_of_length[length + 1] : 0));
    return best;
}

TEST(OrnvaleSimCommands, CopyPutsTheWavesOnTheClipboardAndPrintWritesThemToAPdfPage) {
    SKIP_WITHOUT_DISPLAY("xdotool", "xclip", "convert", "pdftoppm");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.env", "clk trace\n200ns view\n");
    // After 200 ns: File > Copy to Clipboard, the clipboard's picture read
    // back with xclip while the program still owns it; File > Print with the
    // file printer of the print dialog, which writes output.pdf in the home
    // folder; Exit.
    dir.write("counter.tcl",
              "simfor 200ns\n" +
                  start_helper("menu alt+f c; "
                               "clip() { timeout 60 xclip -o -selection clipboard -t image/png >clip.png && "
                               "[ -s clip.png ]; }; poll clip || give_up 'no picture on the clipboard'; "
                               "menu alt+f p; in_window Print Down Return; wait_for output.pdf; "
                               "poll pdfinfo output.pdf >/dev/null 2>&1; menu alt+f x"));
    dir.write(".wxkvr", wide_layout);
    RunResult r = run_ornvale(dir, {"counter.vx", "counter.env"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Message:"), std::string::npos) << r.err;

    // The clipboard holds the waveform area as the screen shows it: the
    // clock's 20 edges in one row.
    ASSERT_TRUE(dir.exists("clip.png")) << r.err;
    ASSERT_EQ(run_tool(find_on_path("convert"), {"clip.png", "clip.ppm"}, dir.path()).exit_code, 0);
    keep_artifact(dir, "clip.png", "clipboard.png");
    picture clip;
    ASSERT_TRUE(clip.load(dir.at("clip.ppm")));
    EXPECT_GE(best_row(clip, [&](int x, int y) { return level_edge(clip, x, y); }).second, 15);

    // One page, with the clock's edges on it at the printer's scale.
    ASSERT_TRUE(dir.exists("output.pdf")) << r.err;
    RunResult pages = run_tool(find_on_path("pdftoppm"), {"-r", "100", "-singlefile", "output.pdf", "page"}, dir.path());
    ASSERT_EQ(pages.exit_code, 0) << pages.err;
    RunResult second = run_tool(find_on_path("pdftoppm"), {"-f", "2", "-l", "2", "output.pdf", "more"}, dir.path());
    EXPECT_NE(second.exit_code, 0) << "a second page";
    picture page;
    ASSERT_TRUE(page.load(dir.at("page.ppm")));
    keep_artifact(dir, "page.ppm", "printed_page.ppm");
    EXPECT_GE(most_frequent_vertical_lines(page), 15);
    // Scaled to the page: the clock's edges (the long vertical lines) spread
    // over most of the page's width, and the names column at their left
    // holds "Signal" and "clk".
    int first_edge = -1, last_edge = -1;
    for (int x = 0; x < page.width; ++x)
        if (longest_dark_run(page, x) >= 20) {
            if (first_edge < 0) first_edge = x;
            last_edge = x;
        }
    EXPECT_GT(last_edge - first_edge, page.width / 2) << first_edge << " to " << last_edge;
    int name_pixels = 0;
    for (int y = 0; y < page.height / 4; ++y)
        for (int x = 0; x + 5 < first_edge; ++x)
            if (page.dark(x, y)) ++name_pixels;
    EXPECT_GT(name_pixels, 100);
}

}  // namespace
