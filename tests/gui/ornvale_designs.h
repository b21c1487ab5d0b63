// Helpers of the end-to-end tests that run designs in the interactive
// simulator: a VHDL design is compiled through the analyzer, the elaborator
// and the code generator, and ornvale loads the image under a virtual X
// server and runs it from its start script.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

// How long one session of the program may take, the virtual X server
// included: its steps wait for states, and a loaded machine may take many
// times the usual seconds for each.
constexpr int kSessionSeconds = 1500;

// Compiles `source` (entity `top`) into top.vx in the scratch folder, with
// its line table unless `line_table` is false.
inline void build_design(const ScratchDir& dir, const std::string& top, const std::string& source,
                         bool line_table = true) {
    dir.write(top + ".vhd", source);
    std::vector<std::string> generate = {"design.zq", top + ".vx"};
    if (line_table) generate.insert(generate.begin(), "-g");
    const std::vector<std::pair<std::string, std::vector<std::string>>> stages = {
        {"velmor", {top + ".vhd"}},
        {"brisken", {"design.zq", top + ".an", top}},
        {"tavex", generate}};
    for (auto& [tool, args] : stages) {
        RunResult r = run_tool(tool_path(tool), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << tool << "\n" << r.out << r.err;
    }
}

// A clock of 20 ns and a count of its rising edges.
inline const char* const clock_counter_design =
    "entity counter is end counter;\n"
    "architecture a of counter is\n"
    "  signal clk : bit := '0';\n"
    "  signal count : integer := 0;\n"
    "begin\n"
    "  process begin\n"
    "    wait for 10 ns;\n"
    "    clk <= not clk;\n"
    "  end process;\n"
    "  process (clk) begin\n"
    "    if clk = '1' then\n"
    "      count <= count + 1;\n"
    "    end if;\n"
    "  end process;\n"
    "end a;\n";

// A wide frame at the screen's top left, the panes tiled side by side, a
// narrow name column.
inline const char* const wide_layout = "[skvr]\ngeometry=1200x700+0+0\nMDIMode=tile\ntraceLayout=8\n";

// Files named after the time after every run ("at-100ns"), for a helper to
// wait on.
inline const char* const mark_each_run =
    "insert_refresh_handler {close [open at-[string map {{ } {}} [get_time]] w]}\n";

// The environment of a session: the scratch folder is the home, message
// boxes print to standard error, TextIO lines to standard output, and the
// windows report where they draw the items a helper clicks (items.txt).
inline std::map<std::string, std::string> session_environment(const ScratchDir& dir) {
    return {{"HOME", dir.path()},        {"ORNVALE_TEST_MESSAGES", "1"},
            {"GDK_BACKEND", "x11"},      {"NO_AT_BRIDGE", "1"},
            {"LANG", "C.UTF-8"},         {"ORNVALE_TEST_ITEMS", dir.at("items.txt")}};
}

// Runs ornvale with `args` under ornvale_screenshot.sh (see there), which
// keeps the screen once the start script has made `ready`.
inline RunResult run_screenshot_session(const ScratchDir& dir, const std::string& ready,
                                        const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& extra_env) {
    std::vector<std::string> argv = {TESTS_SOURCE_DIR "/gui/ornvale_screenshot.sh", tool_path("ornvale"), dir.path(),
                                     ready};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = session_environment(dir);
    for (auto& [name, value] : extra_env) env[name] = value;
    return run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, dir.path(), env, "", kSessionSeconds);
}

// Keeps a file of the scratch folder beside the build's other test output,
// for a person to look at.
inline void keep_artifact(const ScratchDir& dir, const std::string& name, const std::string& kept_as) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path kept = fs::path(SUITE_BUILD_DIR) / "tests" / "gui" / "artifacts";
    fs::create_directories(kept, ec);
    fs::copy_file(dir.at(name), kept / kept_as, fs::copy_options::overwrite_existing, ec);
}

// The rectangle (x, y, width, height, from the window's origin) where the
// program last reported drawing ITEM of the window titled TITLE (see
// gui/test_items.h); all zero when it never did.
struct item_rect {
    int x = 0, y = 0, width = 0, height = 0;
};
inline item_rect reported_item(const ScratchDir& dir, const std::string& title, const std::string& item) {
    item_rect r;
    const std::string key = title + "\t" + item + "\t";
    for (const std::string& line : lines_of(dir.read("items.txt")))
        if (line.compare(0, key.size(), key) == 0)
            sscanf(line.substr(line.rfind('\t') + 1).c_str(), "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
    return r;
}

// The state the program last reported for ITEM of the window titled TITLE
// in the items report `file` (a copy a helper kept of items.txt); empty
// when it never did.
inline std::string reported_state(const ScratchDir& dir, const std::string& file, const std::string& title,
                                  const std::string& item) {
    std::string state;
    const std::string key = title + "\t" + item + "\t";
    for (const std::string& line : lines_of(dir.read(file)))
        if (line.compare(0, key.size(), key) == 0)
            state = line.substr(key.size(), line.find('\t', key.size()) - key.size());
    return state;
}

// Runs ornvale on the image in the scratch folder, which is also its home.
// Message boxes print to standard error, TextIO and transcript lines to
// standard output.
// `extra_env` adds to or replaces the session's environment.
inline RunResult run_ornvale(const ScratchDir& dir, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extra_env = {}) {
    std::vector<std::string> argv = {tool_path("ornvale")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = session_environment(dir);
    for (auto& [name, value] : extra_env) env[name] = value;
    return run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, dir.path(), env, "", kSessionSeconds);
}


// A start script line that has a helper act as a user: `steps` are calls of
// the functions of ornvale_keys.sh (menu, in_window, wait_for), each with an
// end; a step that does not come about ends the program with the reason.
inline std::string start_helper(const std::string& steps) {
    return std::string("exec bash -c {. ") + TESTS_SOURCE_DIR "/gui/ornvale_keys.sh; " + steps + "} &\n";
}

// A test of a running design needs the program and a virtual X server;
// `tools` names what else the test drives the windows with.
#define SKIP_WITHOUT_DISPLAY(...)                                                                         \
    do {                                                                                                  \
        if (!std::filesystem::exists(tool_path("ornvale")))                                               \
            GTEST_SKIP() << "ornvale was not built (no i386 wxWidgets)";                                  \
        for (const char* tool : {"Xvfb", ##__VA_ARGS__})                                              \
            if (find_on_path(tool).empty()) GTEST_SKIP() << tool << " is not installed";                  \
    } while (0)
