// The Tcl console end to end: commands typed into "Tcl Prompt" show in its
// transcript with their results, and Tk windows of a start script appear in
// the environment frame's "Tk" pane.
#include <gtest/gtest.h>

#include <string>

#include "ornvale_designs.h"
#include "ornvale_picture.h"

namespace {

const char* const quiet_design =
    "entity top is end top;\n"
    "architecture a of top is begin\n"
    "  process begin wait; end process;\n"
    "end a;\n";

TEST(OrnvaleConsole, ATypedCommandAppearsWithItsResult) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "top", quiet_design);
    // A person opens Configuration > Tcl Console and types two commands.
    dir.write("top.tcl",
              "set answer 42\n" +
                  start_helper("menu alt+c c; "
                           "in_window 'Tcl Prompt' 'type:expr {$answer + 1}' Return 'type:exit 0' Return"));
    RunResult r = run_ornvale(dir, {"top.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_NE(r.err.find("Tcl: % expr {$answer + 1}\nTcl: 43\nTcl: % exit 0\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// What callbacks and refresh handlers print reaches the transcript, and the
// transcript shows its newest lines.
TEST(OrnvaleConsole, ScriptOutputReachesTheTranscriptWhichFollowsItsEnd) {
    SKIP_WITHOUT_DISPLAY("xdotool", "import", "convert", "xwininfo");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.tcl",
              "signal_event_callback [lookup_signal clk] {puts \"edge at [get_time]\"}\n"
              "insert_refresh_handler {puts \"refreshed at [get_time]\"}\n"
              "simfor 15ns\n" +
                  start_helper("menu alt+c c; "
                               "type_into 'Tcl Prompt' 'for {set i 0} {$i < 40} {incr i} {puts \"line $i\"}'; "
                               "type_into 'Tcl Prompt' 'close [open typed w]'; wait_for typed; shot console; "
                               "record_geometry 'Tcl Prompt' geometry.txt; menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Tcl: edge at 10 ns\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Tcl: refreshed at 15 ns\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Tcl: line 39\n"), std::string::npos) << r.err;

    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(sscanf(dir.read("geometry.txt").c_str(), "Tcl Prompt %d %d %d %d", &x, &y, &w, &h), 4)
        << dir.read("geometry.txt") << r.err;
    // The transcript where the console reported drawing it, from the
    // window's origin: the entry's height follows the fonts and the theme.
    const item_rect transcript = reported_item(dir, "Tcl Prompt", "text:Transcript");
    ASSERT_GT(transcript.width, 200) << dir.read("items.txt");
    ASSERT_GT(transcript.height, 40) << dir.read("items.txt");
    ornvale_picture::picture shot;
    ASSERT_TRUE(shot.load(dir.at("console.ppm")));
    keep_artifact(dir, "console.png", "console.png");
    // The last lines are short ("line 39", the command that made the file);
    // the long first lines ("source ...", "% for ...") have scrolled away,
    // so nothing is written far to the right in the transcript's upper half.
    // The short lines do show, at its left.
    const int left = x + transcript.x, top = y + transcript.y;
    int far_right = 0, near_left = 0;
    for (int py = top; py < top + transcript.height; ++py)
        for (int px = left; px < left + transcript.width - 20; ++px) {
            if (!shot.dark(px, py)) continue;
            if (px >= left + 200 && py < top + transcript.height / 2) ++far_right;
            if (px < left + 200) ++near_left;
        }
    EXPECT_EQ(far_right, 0);
    EXPECT_GT(near_left, 20);
}

// Keys typed into the console during a long run stay the console's: the
// "Simulating" window does not take them (its Cancel would take the
// Return), the typed command runs while the run goes on, and a run ended
// with Cancel says so in the transcript.
TEST(OrnvaleConsole, KeysTypedDuringARunStayTheConsolesAndCancelIsReported) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "counter", clock_counter_design);
    dir.write("counter.tcl",
              start_helper("menu alt+c c; type_into 'Tcl Prompt' 'simfor 1sec'; "
                           "poll shown '^Simulating$' || give_up 'no progress window'; "
                           "xdotool type 'close [open typed w]'; xdotool key --clearmodifiers Return; "
                           "wait_for typed; shown '^Simulating$' && touch still_running; "
                           "cancel_run; "
                           "menu alt+f x"));
    RunResult r = run_ornvale(dir, {"counter.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_TRUE(dir.exists("typed")) << r.err;
    EXPECT_TRUE(dir.exists("still_running")) << r.err;
    EXPECT_NE(r.err.find("Tcl: % close [open typed w]\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Tcl: cancelled at "), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(OrnvaleConsole, TkWindowsOfAScriptShowInTheTkPane) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "top", quiet_design);
    // Once the frame is painted, the script keeps a screenshot and reports
    // where the button is and the darkest and lightest grey inside it (its
    // label and its face), and the same for the empty pane below it.
    dir.write("top.tcl",
              "button .b -text Hi\npack .b\n"
              "proc grey {x y w h} {\n"
              "  exec convert shot.png -crop ${w}x${h}+$x+$y -colorspace gray -format {%[fx:int(255*minima)] "
              "%[fx:int(255*maxima)]} info:\n"
              "}\n"
              // Painted: the button is mapped and two screenshots a second
              // apart agree (for at most five minutes).
              "proc when_painted {tries previous} {\n"
              "  exec import -window root shot.png\n"
              "  set now [exec md5sum shot.png]\n"
              "  if {$tries > 0 && !([winfo ismapped .b] && $now eq $previous)} {\n"
              "    after 1000 [list when_painted [expr {$tries - 1}] $now]\n"
              "    return\n"
              "  }\n"
              "  set x [winfo rootx .b]; set y [winfo rooty .b]; set w [winfo width .b]; set h [winfo height .b]\n"
              "  puts \"button [winfo ismapped .b] [expr {$x > 0 && $y > 0}]\"\n"
              "  puts \"inside [grey $x $y $w $h]\"\n"
              "  puts \"below [grey $x [expr {$y + $h + 20}] $w $h]\"\n"
              "  exit 0\n"
              "}\n"
              "after 1000 {when_painted 300 {}}\n");
    RunResult r = run_ornvale(dir, {"top.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
    EXPECT_EQ(lines[0], "button 1 1");
    int dark = 255, light = 0, below_dark = 0, below_light = 0;
    ASSERT_EQ(sscanf(lines[1].c_str(), "inside %d %d", &dark, &light), 2) << lines[1];
    ASSERT_EQ(sscanf(lines[2].c_str(), "below %d %d", &below_dark, &below_light), 2) << lines[2];
    // The label is drawn on the button's face; the pane around is plain.
    EXPECT_LT(dark, 100) << r.out;
    EXPECT_GT(light, 150) << r.out;
    EXPECT_EQ(below_dark, below_light) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace

namespace {

// Up and Down in the entry line bring back the commands run before, and
// after a click and a wheel turn in the transcript the keys still reach
// the entry line (nothing typed is lost).
TEST(OrnvaleConsole, UpAndDownRecallCommandsAndTheEntryKeepsTheKeys) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "top", quiet_design);
    dir.write("top.tcl", start_helper("menu alt+c c; type_into 'Tcl Prompt' 'set n 0'; "
                                      "type_into 'Tcl Prompt' 'incr n 10'; "
                                      "click_on_item 'Tcl Prompt' text:Transcript 1; "
                                      "keys_into 'Tcl Prompt' Up Return; "
                                      "click_on_item 'Tcl Prompt' text:Transcript 5; "
                                      "keys_into 'Tcl Prompt' Up Up Up Down Return; "
                                      "type_into 'Tcl Prompt' 'close [open typed w]'; wait_for typed; "
                                      "menu alt+f x"));
    RunResult r = run_ornvale(dir, {"top.vx"});
    ASSERT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Tcl: % set n 0\nTcl: 0\n"
                         "Tcl: % incr n 10\nTcl: 10\n"
                         "Tcl: % incr n 10\nTcl: 20\n"
                         "Tcl: % incr n 10\nTcl: 30\n"
                         "Tcl: % close [open typed w]\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
