// The hierarchy browser, the value inspector and the source view end to
// end: ornvale runs a compiled design under a virtual X server while
// ornvale_actions.sh opens menus, clicks in the browser and presses the
// function keys; screenshots and the program's messages show the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ornvale_designs.h"
#include "ornvale_picture.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace ornvale_picture;

// Runs ornvale on `image` with the actions written to actions.txt; what
// the actions script reported, with the program's standard error.
struct actions_run {
    std::string report;
    std::string errors;
    bool has(const std::string& line) const { return ("\n" + report).find("\n" + line + "\n") != std::string::npos; }
    // The lines that say an action was not carried out: a window not found
    // ("no window Trace/Watch" was a title cut at its space), input not
    // taken, a box that never ticked, a window missing or still shown (but
    // the program's own "still running" at the end).
    std::string failed_actions() const {
        std::string failed;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("no ", 0) == 0 || line.rfind("missing ", 0) == 0 ||
                (line.rfind("still ", 0) == 0 && line != "still running"))
                failed += line + "\n";
        return failed;
    }
};

actions_run run_actions(const ScratchDir& dir, const std::string& actions, const std::vector<std::string>& args) {
    dir.write("actions.txt", actions);
    std::vector<std::string> argv = {TESTS_SOURCE_DIR "/gui/ornvale_actions.sh", tool_path("ornvale"), dir.path(),
                                     "ran.txt", dir.at("actions.txt")};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, dir.path(),
                           {{"HOME", dir.path()}, {"ORNVALE_TEST_MESSAGES", "1"}, {"GDK_BACKEND", "x11"},
                            {"NO_AT_BRIDGE", "1"}, {"LANG", "C.UTF-8"}},
                           "", kSessionSeconds);
    return {r.out, dir.read("stderr.txt")};
}

// Keeps a screenshot beside the build's other test output, for a person to look at.
void keep(const ScratchDir& dir, const std::string& shot, const std::string& name) {
    std::error_code ec;
    fs::path kept = fs::path(SUITE_BUILD_DIR) / "tests" / "gui" / "artifacts";
    fs::create_directories(kept, ec);
    fs::copy_file(dir.at(shot + ".png"), kept / name, fs::copy_options::overwrite_existing, ec);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The main frame below the place where new frames appear (the top left).
const char* const kSettings = "[skvr]\ngeometry=1200x660+0+340\nMDIMode=tile\ntraceLayout=8\n";

// The start script makes ran.txt, then runs 200 ns once go.txt appears.
const char* const kStartScript =
    "proc wait_for_go {} {\n"
    "  if {[file exists go.txt]} {\n"
    "    simfor 200ns\n"
    "    close [open ran2.txt w]\n"
    "  } else {\n"
    "    after 250 wait_for_go\n"
    "  }\n"
    "}\n"
    "close [open ran.txt w]\n"
    "after 250 wait_for_go\n";

TEST(OrnvaleBrowse, TickedTracesShowWavesARecordGivesTheMessageAndAnInspectorClosesOnReload) {
    SKIP_WITHOUT_DISPLAY("import", "convert", "xdotool");
    ScratchDir dir;
    build_design(dir, "browse",
                 "entity browse is end browse;\n"
                 "architecture a of browse is\n"
                 "  type pair is record\n"
                 "    x : integer;\n"
                 "    y : integer;\n"
                 "  end record;\n"
                 "  signal v : bit_vector(7 downto 0) := \"00000000\";\n"
                 "  signal r : pair := (3, 4);\n"
                 "begin\n"
                 "  process begin\n"
                 "    wait for 10 ns;\n"
                 "    v <= v(6 downto 0) & not v(7);\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("browse.env", "200ns view\n");
    dir.write("browse.tcl", kStartScript);
    dir.write(".wxkvr", kSettings);
    // The rows and boxes are clicked where the browser reports drawing
    // them, whatever height the fonts give its rows.
    const actions_run run = run_actions(dir,
                                        "shot before\n"
                                        "menu alt+d t\n"
                                        "wait Trace/Watch Selection\n"
                                        "click_item 1 block:browse Trace/Watch Selection\n"
                                        "tick trace:v Trace/Watch Selection\n"
                                        "click_item 1 trace:r Trace/Watch Selection\n"
                                        "said Cannot watch or trace record values.\n"
                                        "touch go.txt\n"
                                        "made ran2.txt\n"
                                        "shot traced\n"
                                        "click_item 3 signal:r Trace/Watch Selection\n"
                                        "wait Inspector\n"
                                        "shot inspected\n"
                                        "menu alt+f r\n"
                                        "gone Inspector\n",
                                        {"browse.vx", "browse.env"});
    const std::string report = run.report + "\nprogram's errors:\n" + run.errors;
    ASSERT_TRUE(run.has("ready")) << report;
    EXPECT_TRUE(run.has("shown Trace/Watch Selection")) << report;
    EXPECT_TRUE(run.has("made ran2.txt")) << report;
    EXPECT_EQ(run.failed_actions(), "") << report;
    // Trace on the record: the message, once; nothing else was refused.
    EXPECT_EQ(count_of(run.errors, "Message: Cannot watch or trace record values.  Use the right mouse button to "
                                   "view its current value.\n"),
              1u)
        << report;
    EXPECT_EQ(count_of(run.errors, "Message:"), 1u) << report;
    // The right button opened an inspector of r; the reload closed it.
    EXPECT_TRUE(run.has("shown Inspector")) << report;
    EXPECT_TRUE(run.has("gone Inspector")) << report;

    keep(dir, "traced", "browser_traced.png");
    keep(dir, "inspected", "browser_inspector.png");
    picture before, traced;
    ASSERT_TRUE(before.load(dir.at("before.ppm")));
    ASSERT_TRUE(traced.load(dir.at("traced.ppm")));
    // v changes every 10 ns: its row of labelled segments appears with the trace.
    auto crossings = [](const picture& pic) {
        return best_row(pic, [&](int x, int y) { return crossing(pic, x, y); }).second;
    };
    EXPECT_LT(crossings(before), 3);
    EXPECT_GE(crossings(traced), 8);
}

// An instance's ports are listed with its block: the instance u1 has no
// signals of its own, only the port d, associated with the shifting vector
// v, the port r with the slice v(2 downto 1) and e with the element v(0).
// The browser lists d and e (a slice alias is not offered there, ls lists
// it); selecting u1 and ticking the trace boxes of its two entries traces
// d and e.
TEST(OrnvaleBrowse, TheBrowserListsThePortsOfAnInstance) {
    SKIP_WITHOUT_DISPLAY("import", "convert", "xdotool");
    ScratchDir dir;
    build_design(dir, "ports",
                 "entity sub is\n"
                 "  port (d : in bit_vector(7 downto 0); r : in bit_vector(1 downto 0); e : in bit);\n"
                 "end sub;\n"
                 "architecture a of sub is\n"
                 "begin\n"
                 "end a;\n"
                 "entity ports is end ports;\n"
                 "architecture a of ports is\n"
                 "  component sub port (d : in bit_vector(7 downto 0); r : in bit_vector(1 downto 0); e : in bit);\n"
                 "  end component;\n"
                 "  signal v : bit_vector(7 downto 0) := \"00000000\";\n"
                 "begin\n"
                 "  process begin\n"
                 "    wait for 10 ns;\n"
                 "    v <= v(6 downto 0) & not v(7);\n"
                 "  end process;\n"
                 "  u1 : sub port map (d => v, r => v(2 downto 1), e => v(0));\n"
                 "end a;\n");
    dir.write("ports.env", "200ns view\n");
    // The console's ls in u1 lists the ports too (vectors marked "+").
    dir.write("ports.tcl", std::string("cd u1\nset listed [open ls.txt w]\nputs $listed [ls]\nclose $listed\ncd ..\n") +
                               kStartScript);
    dir.write(".wxkvr", kSettings);
    // u1 is the child of the design's block; d and e are its entries (r, a
    // slice alias, is not listed).
    const actions_run run = run_actions(dir,
                                        "menu alt+d t\n"
                                        "wait Trace/Watch Selection\n"
                                        "shot tree\n"
                                        "click_item 1 block:ports/u1 Trace/Watch Selection\n"
                                        "settle\n"
                                        "shot listed\n"
                                        "tick trace:d Trace/Watch Selection\n"
                                        "tick trace:e Trace/Watch Selection\n"
                                        "touch go.txt\n"
                                        "made ran2.txt\n"
                                        "shot traced\n",
                                        {"ports.vx", "ports.env"});
    const std::string report = run.report + "\nprogram's errors:\n" + run.errors;
    ASSERT_TRUE(run.has("ready")) << report;
    EXPECT_TRUE(run.has("shown Trace/Watch Selection")) << report;
    EXPECT_TRUE(run.has("made ran2.txt")) << report;
    EXPECT_EQ(count_of(run.errors, "Message:"), 0u) << report;
    EXPECT_EQ(run.failed_actions(), "") << report;
    EXPECT_EQ(dir.read("ls.txt"), "d+\nr+\ne\n") << report;
    keep(dir, "listed", "browser_instance_ports.png");
    keep(dir, "traced", "browser_instance_ports_traced.png");
    picture traced;
    ASSERT_TRUE(traced.load(dir.at("traced.ppm")));
    // d follows v, which changes every 10 ns: its labelled segments show.
    EXPECT_GE(best_row(traced, [&](int x, int y) { return crossing(traced, x, y); }).second, 8) << report;
    // e follows v(0), which rises at 10 ns and falls at 90 ns and rises at
    // 170 ns: a level waveform with its edges.
    EXPECT_GE(best_row(traced, [&](int x, int y) { return level_edge(traced, x, y); }).second, 3) << report;
}

TEST(OrnvaleBrowse, F7OpensTheSourceViewWithTheStopLineAndF8MovesIt) {
    SKIP_WITHOUT_DISPLAY("import", "convert", "xdotool");
    ScratchDir dir;
    build_design(dir, "stepping", read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/stepping.vhd"));
    dir.write("stepping.tcl", "close [open ran.txt w]\n");
    dir.write(".wxkvr", kSettings);
    const actions_run run = run_actions(dir, "shot start\nkey F7\nshot into\nkey F8\nshot over\n", {"stepping.vx"});
    const std::string report = run.report + "\nprogram's errors:\n" + run.errors;
    ASSERT_TRUE(run.has("ready")) << report;
    EXPECT_EQ(count_of(run.errors, "Message:"), 0u) << report;
    keep(dir, "into", "source_view.png");

    picture start, into, over;
    ASSERT_TRUE(start.load(dir.at("start.ppm")));
    ASSERT_TRUE(into.load(dir.at("into.ppm")));
    ASSERT_TRUE(over.load(dir.at("over.ppm")));
    // The stop line's background is yellow; its top row of pixels.
    auto yellow = [](const picture& pic, int x, int y) {
        const unsigned char* p = pic.at(x, y);
        return p[0] > 220 && p[1] > 220 && p[2] < 60;
    };
    auto top_of_stop_line = [&](const picture& pic) {
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (yellow(pic, x, y)) return y;
        return -1;
    };
    EXPECT_EQ(top_of_stop_line(start), -1);
    // In the lower third of the main frame (from y 340, 660 high).
    EXPECT_GT(top_of_stop_line(into), 340 + 660 * 2 / 3 - 30) << report;
    EXPECT_GT(top_of_stop_line(over), 340 + 660 * 2 / 3 - 30) << report;
    // The highlight lies behind the line's text: "    n := 1;" (line 20),
    // then the longer "    n := twice(n);" (line 22; 21 is empty).
    const int short_line = count_pixels(into, [&](int x, int y) { return yellow(into, x, y); });
    const int long_line = count_pixels(over, [&](int x, int y) { return yellow(over, x, y); });
    EXPECT_GT(short_line, 200);
    EXPECT_GT(long_line, short_line * 3 / 2) << report;
}

}  // namespace
