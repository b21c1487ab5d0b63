// The interactive simulator as a user meets it: started under a virtual X
// server, driven with keys, looked at through its window geometry, a
// screenshot and the settings file it leaves in the home directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "run_tool.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const int kTimeout = 540;  // the whole session, emulator included

// The program's absolute path along PATH, or "" when it is not installed.
std::string find_on_path(const std::string& program) {
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return "";
}

// What one session reported (see ornvale_session.sh).
struct session {
    RunResult run;
    std::map<std::string, std::vector<int>> facts;  // "window", "exit", "pixel X Y"
    bool has(const std::string& key) const { return facts.count(key) > 0; }
};

session run_session(const ScratchDir& home, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, const std::string& probes = "") {
    std::vector<std::string> argv = {"-a", "-s", "-screen 0 1280x1024x24", TESTS_SOURCE_DIR "/gui/ornvale_session.sh",
                                     tool_path("ornvale"), home.path()};
    argv.insert(argv.end(), keys.begin(), keys.end());
    argv.push_back("--");
    argv.insert(argv.end(), args.begin(), args.end());
    session s;
    s.run = run_tool(find_on_path("xvfb-run"), argv, home.path(),
                     {{"HOME", home.path()}, {"PROBES", probes}, {"ORNVALE_TEST_MESSAGES", "1"},
                      {"GDK_BACKEND", "x11"}, {"NO_AT_BRIDGE", "1"}, {"LANG", "C.UTF-8"}},
                     "", kTimeout);
    for (auto& line : lines_of(s.run.out)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "pixel") {
            int x, y;
            words >> x >> y;
            key += " " + std::to_string(x) + " " + std::to_string(y);
        } else if (key == "no" || key == "not" || key == "still") {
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
        for (const char* t : {"xvfb-run", "xdotool", "import", "xwininfo"})                                 \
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
    for (const char* mode : {"maximize", "tile"}) {
        SCOPED_TRACE(mode);
        ScratchDir home;
        home.write(".wxkvr", std::string("[skvr]\ngeometry=520x400+40+30\nMDIMode=") + mode +
                                 "\ntraceLayout=33\n");
        session s = run_session(home, {"alt+f", "x"}, {});
        ASSERT_TRUE(s.has("window")) << describe(s);
        EXPECT_EQ(s.facts["window"], (std::vector<int>{520, 400, 40, 30}));
        EXPECT_EQ(s.facts["exit"], std::vector<int>{0}) << describe(s);
        std::string settings = home.read(".wxkvr");
        EXPECT_NE(settings.find("geometry=520x400+40+30\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find(std::string("MDIMode=") + mode + "\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("traceLayout=33\n"), std::string::npos) << settings;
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

}  // namespace
