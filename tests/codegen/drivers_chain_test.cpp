// Drivers through the whole chain: a signal of an unresolved type with
// drivers in two processes (or two concurrent assignments) is an error of
// the code generator, which then writes no image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string fixture(const std::string& name) { return read_file(std::string(TESTS_SOURCE_DIR) + "/codegen/fixtures/" + name); }

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DriversChain, UnresolvedSignalWithTwoDriversIsAnError) {
    ScratchDir dir;
    dir.write("unresolved_drivers.vhd", fixture("unresolved_drivers.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"unresolved_drivers.vhd", "design.an"}, dir.path()).exit_code, 0);
    ASSERT_EQ(run_tool(tool_path("brisken"), {"design.zq", "design.an", "unresolved_drivers"}, dir.path()).exit_code, 0);
    RunResult r = run_tool(tool_path("tavex"), {"design.zq", "design.vx"}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.out;
    // The second process's assignment to s, and the second concurrent
    // assignment to w; the disjoint slices of v are no error.
    EXPECT_EQ(occurrences(r.out, "(20): Error C0234 : s has multiple drivers and is not resolved\n"), 1u) << r.out;
    EXPECT_EQ(occurrences(r.out, "(26): Error C0234 : w has multiple drivers and is not resolved\n"), 1u) << r.out;
    EXPECT_EQ(occurrences(r.out, "C0234"), 2u) << r.out;
    EXPECT_EQ(r.out.find(" v has"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("design.vx"));
}

// The same rule through ports: an element that an architecture drives and
// that it also passes to a child's out port has two drivers, whether the
// elaborator substitutes the interfaces or the code generator binds them,
// and whether the child runs a shared body.
TEST(DriversChain, PortPartsThatOverlapAreTwoDriversInEveryMode) {
    const std::vector<std::vector<std::string>> modes = {{}, {"-fn"}, {"-D1"}, {"-D0", "-fn"}, {"-D0"}};
    for (const auto& mode : modes) {
        ScratchDir dir;
        dir.write("overlapping_port_drivers.vhd", fixture("overlapping_port_drivers.vhd"));
        ASSERT_EQ(run_tool(tool_path("velmor"), {"overlapping_port_drivers.vhd", "design.an"}, dir.path()).exit_code, 0);
        std::vector<std::string> args = mode;
        for (const char* a : {"design.zq", "design.an", "overlapping_port_drivers"}) args.push_back(a);
        ASSERT_EQ(run_tool(tool_path("brisken"), args, dir.path()).exit_code, 0);
        RunResult r = run_tool(tool_path("tavex"), {"design.zq", "design.vx"}, dir.path());
        std::string what = "default";
        if (!mode.empty()) what = mode[0] + (mode.size() > 1 ? " " + mode[1] : "");
        EXPECT_EQ(r.exit_code, 1) << what << "\n" << r.out;
        EXPECT_EQ(occurrences(r.out, "Error C0234 : v has multiple drivers and is not resolved\n"), 1u) << what << "\n" << r.out;
        EXPECT_EQ(occurrences(r.out, "Error"), 1u) << what << "\n" << r.out;
        EXPECT_FALSE(dir.exists("design.vx")) << what;
    }
}

}  // namespace
