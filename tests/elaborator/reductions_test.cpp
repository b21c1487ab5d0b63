// Static reductions and loop unrolling seen in the design brisken writes:
// statically decided `if` arms and assertions that always hold go (not
// under -nrs); under -ul a loop with static bounds becomes one copy of its
// body per value, while a loop with a signal bound or an `exit` stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/reductions/" + name);
}

// zqdump's statements of the architecture, each line cut before its
// source place ends and with the scratch directory left out.
std::vector<std::string> architecture_lines(const ScratchDir& dir, const std::string& file) {
    RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> out;
    bool in_architecture = false;
    for (std::string line : lines_of(r.out)) {
        if (line.rfind("architecture ", 0) == 0) in_architecture = true;
        if (!in_architecture || line.rfind("  ", 0) != 0) continue;
        for (size_t at; (at = line.find(dir.path() + "/")) != std::string::npos;) line.erase(at, dir.path().size() + 1);
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(Reductions, StaticArmsAssertionsAndLoopUnrolling) {
    ScratchDir dir;
    dir.write("loops.vhd", fixture("loops.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"loops.vhd", "loops.an"}, dir.path()).exit_code, 0);

    const std::string process = "  process loops.vhd:12 process=<k43> sensitivity=[]";
    const std::vector<std::string> static_loop = {
        "    loop loops.vhd:13 label=<k40> condition=- parameter=k subtype=<k4>",
        "      variable_assign loops.vhd:14 target=acc value=(op13 acc k)"};
    const std::vector<std::string> other_loops = {
        "    loop loops.vhd:16 label=<k40> condition=- parameter=k subtype=<k4>",
        "      variable_assign loops.vhd:17 target=acc value=(op13 acc #1)",
        "    loop loops.vhd:19 label=<k40> condition=- parameter=k subtype=<k4>",
        "      exit loops.vhd:20 loop=- when=(op20 acc #100)",
        "      variable_assign loops.vhd:21 target=acc value=(op9 acc #2)"};
    const std::vector<std::string> reduced_tail = {
        "    variable_assign loops.vhd:26 target=acc value=(op13 acc #7)",
        "    assert loops.vhd:34 condition=#0 report=<k16> severity=#2",
        "    wait loops.vhd:35 on=[] until=- for=-"};
    const std::vector<std::string> unreduced_tail = {
        "    if loops.vhd:23 condition=debug",
        "      then",
        "        report loops.vhd:24 report=<k16> severity=#0",
        "      elsif #1",
        "        variable_assign loops.vhd:26 target=acc value=(op13 acc #7)",
        "      else -",
        "        variable_assign loops.vhd:28 target=acc value=#0",
        "    if loops.vhd:30 condition=#0",
        "      then",
        "        report loops.vhd:31 report=<k16> severity=#0",
        "    assert loops.vhd:33 condition=#1 report=<k16> severity=#2",
        "    assert loops.vhd:34 condition=#0 report=<k16> severity=#2",
        "    wait loops.vhd:35 on=[] until=- for=-"};
    std::vector<std::string> unrolled;
    for (int k = 0; k < 4; ++k)
        unrolled.push_back("    variable_assign loops.vhd:14 target=acc value=(op13 acc #" + std::to_string(k) + ")");

    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, join({{process}, static_loop, other_loops, reduced_tail})},
        {{"-nrs"}, join({{process}, static_loop, other_loops, unreduced_tail})},
        {{"-ul"}, join({{process}, unrolled, other_loops, reduced_tail})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"loops.zq", "loops.an", "loops", "rtl"}) args.push_back(a);
        RunResult r = run_tool(tool_path("brisken"), args, dir.path());
        ASSERT_EQ(r.exit_code, 0) << r.out;
        EXPECT_EQ(architecture_lines(dir, "loops.zq"), c.expected) << (c.options.empty() ? "" : c.options[0]);
    }
}
