// Helpers of the end-to-end tests that run designs in the interactive
// simulator: a VHDL design is compiled through the analyzer, the elaborator
// and the code generator, and ornvale loads the image under a virtual X
// server and runs it from its start script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

// Compiles `source` (entity `top`) into top.vx in the scratch folder, with
// its line table.
inline void build_design(const ScratchDir& dir, const std::string& top, const std::string& source) {
    dir.write(top + ".vhd", source);
    const std::vector<std::pair<std::string, std::vector<std::string>>> stages = {
        {"velmor", {top + ".vhd"}},
        {"brisken", {"design.zq", top + ".an", top}},
        {"tavex", {"-g", "design.zq", top + ".vx"}}};
    for (auto& [tool, args] : stages) {
        RunResult r = run_tool(tool_path(tool), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << tool << "\n" << r.out << r.err;
    }
}

// Runs ornvale on the image in the scratch folder, which is also its home.
// Message boxes print to standard error, TextIO and transcript lines to
// standard output.
inline RunResult run_ornvale(const ScratchDir& dir, const std::vector<std::string>& args, int timeout_seconds = 300) {
    std::vector<std::string> argv = {tool_path("ornvale")};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh", argv, dir.path(),
                    {{"HOME", dir.path()}, {"ORNVALE_TEST_MESSAGES", "1"}, {"GDK_BACKEND", "x11"},
                     {"NO_AT_BRIDGE", "1"}, {"LANG", "C.UTF-8"}},
                    "", timeout_seconds);
}

inline RunResult run_ornvale(const ScratchDir& dir, const std::string& image) {
    return run_ornvale(dir, std::vector<std::string>{image});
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
