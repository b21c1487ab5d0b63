// The interactive simulator as a user meets it: started under a virtual X
// server, driven with keys, looked at through its window geometry, a
// screenshot and the settings file it leaves in the home directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "ornvale_designs.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {


// The program's absolute path along PATH, or "" when it is not installed.
// What one session reported (see ornvale_session.sh).
struct session {
    RunResult run;
    std::map<std::string, std::vector<int>> facts;  // "window", "exit", "pixel X Y"
    bool has(const std::string& key) const { return facts.count(key) > 0; }
};

session run_session(const ScratchDir& home, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, const std::string& probes = "",
                    const std::map<std::string, std::string>& extra_env = {}) {
    std::vector<std::string> argv = {TESTS_SOURCE_DIR "/gui/ornvale_session.sh", tool_path("ornvale"), home.path()};
    argv.insert(argv.end(), keys.begin(), keys.end());
    argv.push_back("--");
    argv.insert(argv.end(), args.begin(), args.end());
    session s;
    std::map<std::string, std::string> env = {{"HOME", home.path()},         {"PROBES", probes},
                                              {"ORNVALE_TEST_MESSAGES", "1"}, {"GDK_BACKEND", "x11"},
                                              {"NO_AT_BRIDGE", "1"},          {"LANG", "C.UTF-8"}};
    for (auto& [name, value] : extra_env) env[name] = value;
    s.run = run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, home.path(), env, "", kSessionSeconds);
    for (auto& line : lines_of(s.run.out)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "pixel") {
            int x, y;
            words >> x >> y;
            key += " " + std::to_string(x) + " " + std::to_string(y);
        } else if (key == "no" || key == "not" || key == "still" || key == "present" || key == "absent" ||
                   key == "shown" || key == "missing") {
            key = line;
        }
        std::vector<int> numbers;
        for (int n; words >> n;) numbers.push_back(n);
        s.facts[key] = numbers;
    }
    return s;
}

// Keeps the screenshot beside the build's other test output, for a person to look at.
void keep_screenshot(const ScratchDir& home, const std::string& name) {
    if (!home.exists("screenshot.png")) return;
    fs::path dir = fs::path(SUITE_BUILD_DIR) / "tests" / "gui" / "artifacts";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy_file(home.at("screenshot.png"), dir / (name + ".png"), fs::copy_options::overwrite_existing, ec);
}

#define SKIP_WITHOUT_DISPLAY_TOOLS()                                                                        \
    do {                                                                                                    \
        if (!fs::exists(tool_path("ornvale"))) GTEST_SKIP() << "ornvale was not built (no i386 wxWidgets)"; \
        for (const char* t : {"Xvfb", "xdotool", "import", "xwininfo"})                                 \
            if (find_on_path(t).empty()) GTEST_SKIP() << t << " is not installed: scripts/install-deps.sh installs it";   \
    } while (0)

std::string describe(const session& s) {
    return "exit code " + std::to_string(s.run.exit_code) + "\n" + s.run.out + s.run.err + abnormal_end(s.run);
}

TEST(OrnvaleWindow, InvalidOptionOpensNoWindow) {
    if (!fs::exists(tool_path("ornvale"))) GTEST_SKIP() << "ornvale was not built (no i386 wxWidgets)";
    ScratchDir home;
    // No display at all: the option is refused before any window is made.
    RunResult r = run_tool(tool_path("ornvale"), {"-x", "top.vx"}, home.path(), {{"HOME", home.path()}, {"DISPLAY", ""}});
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out, "Invalid option.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(home.files().empty());
}

TEST(OrnvaleWindow, OpensTheMainFrameAndKeepsItsLayoutOnExit) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    // Probes: inside the frame's menu bar, inside the panes, and the bare
    // root window far outside the frame.
    session s = run_session(home, {"alt+f", "x"}, {}, "20,10 300,250 1200,1000");
    keep_screenshot(home, "main_frame");
    ASSERT_TRUE(s.has("window")) << describe(s);
    EXPECT_EQ(s.facts["window"][0], 600);
    EXPECT_EQ(s.facts["window"][1], 450);
    ASSERT_TRUE(s.has("pixel 20 10")) << describe(s);
    auto& menu_bar = s.facts["pixel 20 10"];
    auto& panes = s.facts["pixel 300 250"];
    auto& root = s.facts["pixel 1200 1000"];
    EXPECT_NE(menu_bar, root);
    EXPECT_NE(panes, root);
    EXPECT_TRUE(home.exists("screenshot.png"));
    ASSERT_TRUE(s.has("exit")) << describe(s);
    EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);

    std::string settings = home.read(".wxkvr");
    int x = s.facts["window"][2], y = s.facts["window"][3];
    EXPECT_NE(settings.find("[skvr]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("geometry=600x450+" + std::to_string(x) + "+" + std::to_string(y) + "\n"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("MDIMode=tile\n"), std::string::npos) << settings;
    for (const char* key : {"traceGeometry=", "watchGeometry=", "textioGeometry="})
        EXPECT_NE(settings.find(key), std::string::npos) << key << "\n" << settings;
    EXPECT_NE(settings.find("traceLayout=20\n"), std::string::npos) << settings;
}

TEST(OrnvaleWindow, RestartRestoresTheSavedGeometryAndArrangement) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    struct row {
        std::string settings;
        std::vector<int> window;              // width, height, x, y
        std::vector<std::string> written;     // lines the file holds after the exit
    };
    const std::string children =
        "traceGeometry=200x150+300+10\nwatchGeometry=250x120+20+200\ntextioGeometry=220x140+10+10\n";
    const std::vector<row> rows = {
        {"[skvr]\ngeometry=520x400+40+30\nMDIMode=maximize\ntraceLayout=33\n" + children,
         {520, 400, 40, 30},
         {"geometry=520x400+40+30", "MDIMode=maximize", "traceLayout=33"}},
        // Floating child frames come back where they were.
        {"[skvr]\ngeometry=640x480+20+25\nMDIMode=normal\n" + children,
         {640, 480, 20, 25},
         {"MDIMode=normal", "traceGeometry=200x150+300+10", "watchGeometry=250x120+20+200",
          "textioGeometry=220x140+10+10"}},
        // A frame saved larger than the screen (1280 x 1024) and over its
        // edge comes back whole on it.
        {"[skvr]\ngeometry=1400x1100+-20+0\nMDIMode=tile\n", {1280, 1024, 0, 0}, {"geometry=1280x1024+0+0"}},
        // A file that is no settings file leaves the frame as it is built.
        {"\x01\x02garbage\n[[[\ngeometry=huge\n", {600, 450}, {"[skvr]", "MDIMode=tile"}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.settings);
        ScratchDir home;
        home.write(".wxkvr", r.settings);
        session s = run_session(home, {"alt+f", "x"}, {});
        ASSERT_TRUE(s.has("window")) << describe(s);
        std::vector<int> window = s.facts["window"];
        window.resize(r.window.size());
        EXPECT_EQ(window, r.window);
        EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
        std::string settings = home.read(".wxkvr");
        for (auto& line : r.written) EXPECT_NE(settings.find(line + "\n"), std::string::npos) << line << "\n" << settings;
    }
}

// Under a window manager that reports the size of its decorations: the
// frame starts without the window library's complaints, with or without a
// saved layout, and a restart keeps the saved geometry, decorations
// included: the frame neither grows by them nor loses its place.
TEST(OrnvaleWindow, UnderAWindowManagerTheFrameStartsQuietlyAndKeepsItsGeometry) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    if (find_on_path("openbox").empty()) GTEST_SKIP() << "openbox is not installed: scripts/install-deps.sh installs it";
    ScratchDir home;
    const std::map<std::string, std::string> managed = {{"WINDOW_MANAGER", "openbox"}};
    session first = run_session(home, {"alt+f", "x"}, {}, "", managed);
    EXPECT_EQ(first.facts["exit"], std::vector<int>{0}) << describe(first);
    EXPECT_EQ(home.read("stderr.txt").find("Gtk-"), std::string::npos) << home.read("stderr.txt");
    EXPECT_NE(home.read(".wxkvr").find("geometry=600x450+"), std::string::npos) << home.read(".wxkvr");

    home.write(".wxkvr", "[skvr]\ngeometry=1200x900+30+40\nMDIMode=tile\n");
    session again = run_session(home, {"alt+f", "x"}, {}, "", managed);
    EXPECT_EQ(again.facts["exit"], std::vector<int>{0}) << describe(again);
    EXPECT_EQ(home.read("stderr.txt").find("Gtk-"), std::string::npos) << home.read("stderr.txt");
    EXPECT_NE(home.read(".wxkvr").find("geometry=1200x900+30+40\n"), std::string::npos) << home.read(".wxkvr");
}

// A frame saved as large as the screen or larger comes back within it,
// with what a window manager draws around it: whether the manager reports
// the size of its title and border (openbox) or not (twm, around whose
// frame the title stood out of the screen).
TEST(OrnvaleWindow, ARestoredFrameFitsTheScreenWithItsDecorations) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    for (const char* wm : {"openbox", "twm"})
        if (find_on_path(wm).empty()) GTEST_SKIP() << wm << " is not installed: scripts/install-deps.sh installs it";
    const std::string twm = "twm -f " TESTS_SOURCE_DIR "/gui/twmrc";
    struct row {
        std::string manager, geometry;
    };
    for (const row& r : std::vector<row>{
             {twm, "1280x1024+0+0"},
             {twm, "1400x1100+-20+0"},
             // What openbox leaves of a maximised frame.
             {"openbox", "1280x1024+-1+-1"},
         }) {
        SCOPED_TRACE(r.manager + ", geometry=" + r.geometry);
        ScratchDir home;
        home.write(".wxkvr", "[skvr]\ngeometry=" + r.geometry + "\nMDIMode=tile\n");
        session s = run_session(home, {"alt+f", "x"}, {}, "",
                                {{"WINDOW_MANAGER", r.manager}, {"FRAME_ON_SCREEN", "1"}});
        ASSERT_TRUE(s.has("frame")) << describe(s);
        // The whole screen (1280 x 1024), decorations included.
        EXPECT_EQ(s.facts["frame"], (std::vector<int>{1280, 1024, 0, 0})) << describe(s);
        EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
    }
}

TEST(OrnvaleWindow, AboutBoxGoesToStandardErrorUnderTest) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    session s = run_session(home, {"alt+h", "a", "alt+f", "x"}, {});
    ASSERT_TRUE(s.has("exit")) << describe(s);
    EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
    EXPECT_NE(home.read("stderr.txt").find("About Tessaron: Tessaron Version 6.0\n"), std::string::npos)
        << home.read("stderr.txt");
}

// "0" is no test mode: the box is shown and nothing goes to standard error.
TEST(OrnvaleWindow, TestMessagesZeroShowsTheMessageBox) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    session s = run_session(home, {"alt+h", "a"}, {}, "",
                            {{"ORNVALE_TEST_MESSAGES", "0"}, {"AFTER_KEYS_WINDOW", "^About Tessaron$"},
                             {"EXIT_SECONDS", "0"}});
    EXPECT_TRUE(s.has("shown ^About Tessaron$")) << describe(s);
    EXPECT_EQ(home.read("stderr.txt").find("About Tessaron:"), std::string::npos) << home.read("stderr.txt");
}

}  // namespace

namespace {

TEST(OrnvaleWindow, SettingsThatCannotBeWrittenAreReported) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    // A home directory that does not exist: nothing can be written there.
    session s = run_session(home, {"alt+f", "x"}, {}, "", {{"HOME", home.at("missing")}});
    ASSERT_TRUE(s.has("exit")) << describe(s);
    EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
    EXPECT_NE(home.read("stderr.txt").find("Message: Could not write the settings file " + home.at("missing") +
                                           "/.wxkvr\n"),
              std::string::npos)
        << home.read("stderr.txt");
    EXPECT_FALSE(home.exists("missing"));
}

TEST(OrnvaleWindow, HelpOnlyOpensNoMainFrame) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    session s = run_session(home, {}, {"-helponly"}, "",
                            {{"WINDOW_NAME", "^Tessaron Help$"}, {"CHECK_ABSENT", "^Tessaron$"}, {"EXIT_SECONDS", "0"}});
    ASSERT_TRUE(s.has("window")) << describe(s);
    EXPECT_TRUE(s.has("absent ^Tessaron$")) << describe(s);
    // Neither read nor written: no settings file appears.
    EXPECT_FALSE(home.exists(".wxkvr"));
}

// Pixels of a colour in a rectangle of the screenshot, counted by ImageMagick.
int count_pixels(const ScratchDir& home, int x, int y, int w, int h, const std::string& test) {
    RunResult r = run_tool(find_on_path("convert"),
                           {"screenshot.png", "-crop", std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                           std::to_string(x) + "+" + std::to_string(y),
                            "+repage", "-fx", test, "-format", "%[fx:int(mean*w*h+0.5)]", "info:"},
                           home.path());
    return r.exit_code == 0 ? std::stoi(r.out) : -1;
}

TEST(OrnvaleWindow, HelpOnlyShowsTheHomePageOfTheInstalledHelp) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    home.write("registry.ini", "[Software\\Oxbury\\Korvane-QRX]\nInstallPath=" TESTS_SOURCE_DIR "/gui/help_install\n");
    session s = run_session(home, {}, {"-helponly"}, "",
                            {{"WINDOW_NAME", "^Tessaron Help$"}, {"EXIT_SECONDS", "0"},
                             {"OXBURY_REGISTRY", home.at("registry.ini")}});
    keep_screenshot(home, "help_home");
    ASSERT_TRUE(s.has("window")) << describe(s);
    ASSERT_EQ(s.facts["window"].size(), 4u) << describe(s);
    // Every page and image was found.
    EXPECT_EQ(s.run.err.find("Cannot open help file"), std::string::npos) << home.read("stderr.txt");
    EXPECT_EQ(home.read("stderr.txt").find("Cannot open help file"), std::string::npos) << home.read("stderr.txt");
    const std::vector<int>& w = s.facts["window"];
    // The bold run is red, the link blue, the bullet green; the title
    // before the body is not drawn (no other text colour appears).
    EXPECT_GT(count_pixels(home, w[2], w[3], w[0], w[1], "r>0.7&&g<0.3&&b<0.3"), 100);
    EXPECT_GT(count_pixels(home, w[2], w[3], w[0], w[1], "b>0.7&&r<0.3&&g<0.3"), 100);
    EXPECT_GT(count_pixels(home, w[2], w[3], w[0], w[1], "g>0.4&&r<0.2&&b<0.2"), 10);
}

// The build's own installation (its registry names the build tree) holds
// the help pages: the home page opens with its bullets and links.
TEST(OrnvaleWindow, HelpOnlyShowsTheBuildsOwnHelp) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    // With no image loaders of the system (an empty loader list) the images
    // are read all the same: the program reads XPM itself.
    home.write("no-loaders.cache", "");
    session s = run_session(home, {}, {"-helponly"}, "",
                            {{"WINDOW_NAME", "^Tessaron Help$"}, {"EXIT_SECONDS", "0"},
                             {"GDK_PIXBUF_MODULE_FILE", home.at("no-loaders.cache")}});
    keep_screenshot(home, "help_installed");
    ASSERT_TRUE(s.has("window")) << describe(s);
    ASSERT_EQ(s.facts["window"].size(), 4u) << describe(s);
    EXPECT_EQ(home.read("stderr.txt").find("Cannot open help file"), std::string::npos) << home.read("stderr.txt");
    const std::vector<int>& w = s.facts["window"];
    EXPECT_GT(count_pixels(home, w[2], w[3], w[0], w[1], "b>0.7&&r<0.3&&g<0.3"), 100);
    EXPECT_GT(count_pixels(home, w[2], w[3], w[0], w[1], "g>0.4&&r<0.2&&b<0.2"), 10);
}

}  // namespace

namespace {

// File > Exit with the help viewer open ends the program: the viewer goes
// with the main frame.
TEST(OrnvaleWindow, ExitWithTheHelpViewerOpenEndsTheProgram) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    ScratchDir home;
    session s = run_session(home, {"alt+h", "h", "wait:^Tessaron Help$", "alt+f", "x"}, {}, "", {{"EXIT_SECONDS", "240"}});
    EXPECT_FALSE(s.has("missing ^Tessaron Help$")) << describe(s);
    EXPECT_NE(s.run.out.find("ended by itself\n"), std::string::npos) << describe(s);
    EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
    // The layout was written as on every exit.
    EXPECT_NE(home.read(".wxkvr").find("[skvr]\n"), std::string::npos);
}

// A settings file with its section twice (or another damage) is told in
// one line on standard error; the program starts with the default layout
// and writes a sound file when it ends. Sizes of zero or below are told
// the same way, and the frame keeps its default size.
TEST(OrnvaleWindow, ADamagedSettingsFileIsToldInOneLineAndTheDefaultsAreUsed) {
    SKIP_WITHOUT_DISPLAY_TOOLS();
    struct row {
        std::string file, told;
    };
    for (const row& r : std::vector<row>{
             {"[skvr]\ngeometry=800x600+10+10\n[skvr]\nMDIMode=tile\n",
              "/.wxkvr:3: section [skvr] given a second time; the default layout is used\n"},
             {"[skvr]\ngeometry=-800x0+10+10\n",
              "/.wxkvr:2: geometry=-800x0+10+10 is not a window geometry WIDTHxHEIGHT+X+Y with a positive size; "
              "the window keeps its default there\n"},
         }) {
        SCOPED_TRACE(r.file);
        ScratchDir home;
        home.write(".wxkvr", r.file);
        session s = run_session(home, {"alt+f", "x"}, {});
        ASSERT_TRUE(s.has("window")) << describe(s);
        // The frame's default size (600 x 450 with its decorations and bars at most).
        EXPECT_LT(s.facts["window"][0], 700) << describe(s);
        EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
        const std::string errors = home.read("stderr.txt");
        EXPECT_NE(errors.find("ornvale: settings file " + home.path() + r.told), std::string::npos) << errors;
        EXPECT_EQ(errors.find("assert"), std::string::npos) << errors;
        size_t told_lines = 0;
        for (const std::string& line : lines_of(errors)) told_lines += line.find(".wxkvr") != std::string::npos;
        EXPECT_EQ(told_lines, 1u) << errors;
        // What the program wrote at its end reads back sound.
        const std::string written = home.read(".wxkvr");
        EXPECT_EQ(written.find("[skvr]"), written.rfind("[skvr]")) << written;
        EXPECT_EQ(written.find("geometry=-"), std::string::npos) << written;
    }
}

}  // namespace
