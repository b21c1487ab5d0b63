// What the end-to-end tests of the interactive simulator share: finding the
// helper programs they run, and compiling a VHDL design into an image
// through the analyzer, the elaborator and the code generator.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

// The program's absolute path along PATH, or "" when it is not installed.
inline std::string find_on_path(const std::string& program) {
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return "";
}

// Compiles `source` (entity `top`) into top.vx in the scratch folder, with
// its line table.
inline void build_design(const ScratchDir& dir, const std::string& top, const std::string& source) {
    dir.write(top + ".vhd", source);
    const std::vector<std::pair<std::string, std::vector<std::string>>> stages = {
        {"velmor", {top + ".vhd"}}, {"brisken", {"design.zq", top + ".an", top}}, {"tavex", {"-g", "design.zq", top + ".vx"}}};
    for (auto& [tool, args] : stages) {
        RunResult r = run_tool(tool_path(tool), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << tool << "\n" << r.out << r.err;
    }
}
