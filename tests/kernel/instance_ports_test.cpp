// Ports of instances in the design image's hierarchy: a setup file may
// trace an instance's port by its hierarchical name, and the port's
// history is that of the signal it is associated with, in every
// elaboration mode: of the whole signal, of the element it is associated
// with, or, for a port associated with a slice, that of the signal the
// slice alias shows part of.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dump_reader.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// The histories of one dumped object, without its name.
std::string history(const dump_contents& d, const std::string& name) {
    for (const dump_object& o : d.objects)
        if (o.name == name) {
            std::string s;
            for (const dump_entry& e : o.entries) s += " " + std::to_string(e.time / 1000000) + "=" + std::to_string(e.value);
            return s;
        }
    return "(not dumped)";
}

TEST(instance_ports_test, a_port_traced_by_its_path_has_its_actual_signals_history) {
    const std::vector<std::vector<std::string>> modes = {{}, {"-fn"}, {"-D1"}, {"-D0", "-fn"}, {"-D0"}};
    for (const auto& mode : modes) {
        std::string label;
        for (const auto& m : mode) label += m + " ";
        SCOPED_TRACE("brisken " + label);
        ScratchDir dir;
        dir.write("instance_ports.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/instance_ports.vhd"));
        std::vector<std::string> elaborate = mode;
        elaborate.insert(elaborate.end(), {"instance_ports.zq", "instance_ports.an", "instance_ports"});
        const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
            {"velmor", {"instance_ports.vhd"}},
            {"brisken", elaborate},
            {"tavex", {"instance_ports.zq", "instance_ports.vx"}},
        };
        for (const auto& [tool, args] : steps) {
            const RunResult r = run_tool(tool_path(tool), args, dir.path());
            ASSERT_EQ(r.exit_code, 0) << tool << ": " << r.out << r.err;
        }
        // Under -D1 the instance of leaf inside u1 runs a shared body and is
        // not placed under u1 (left out here).
        const bool shared_inner = mode == std::vector<std::string>{"-D1"};
        dir.write("ports.env",
                  "~dump ports.dmp\n"
                  "clk trace\n"
                  "data trace\n"
                  "count trace\n"
                  "wide trace\n"
                  "tally trace\n"
                  "u1.a trace\n"
                  "u1.p trace\n"
                  "u1.q trace\n"
                  "u1.k trace\n"
                  "u1.r trace\n"
                  "u1.e trace\n"
                  "tl.d trace\n"
                  "tl.n trace\n"
                  "tl.s trace\n" +
                      std::string(shared_inner ? "" : "u1.deeper.d trace\nu1.deeper.n trace\nu1.deeper.s trace\n"));
        const RunResult r = run_tool(tool_path("kv"), {"-q", "30ns", "instance_ports.vx", "ports.env"}, dir.path());
        ASSERT_EQ(abnormal_end(r), "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exit_code, 0);
        const dump_contents d = read_dump(dir.read("ports.dmp"));
        ASSERT_TRUE(d.well_formed);
        EXPECT_EQ(history(d, "clk"), " 0=0 5=1 10=0 15=1 20=0 25=1 30=0");
        // count is driven through the inout ports, whose driving value starts
        // from their default, INTEGER'LEFT (the dump holds the value's bits).
        EXPECT_EQ(history(d, "count"), " 0=2147483648 5=2147483649 15=2147483650 25=2147483651");
        EXPECT_NE(history(d, "data"), "(not dumped)");
        EXPECT_EQ(history(d, "u1.a"), history(d, "clk"));
        EXPECT_EQ(history(d, "u1.p"), history(d, "data"));
        EXPECT_EQ(history(d, "u1.q"), history(d, "count"));
        EXPECT_EQ(history(d, "u1.k"), " 0=7");
        // wide is "0100" and "1011" in turn (its bytes, the left element
        // first); u1.e is wide(2).
        EXPECT_EQ(history(d, "wide"), " 0=256 10=16842753 20=256 30=16842753");
        EXPECT_EQ(history(d, "u1.r"), history(d, "wide"));
        EXPECT_EQ(history(d, "u1.e"), " 0=1 10=0 20=1 30=0");
        // Each port is listed once.
        const std::string listing = run_tool(tool_path("vxdump"), {"instance_ports.vx"}, dir.path()).out;
        // r shows wide(2 downto 1): from wide's second element on, two long.
        EXPECT_NE(listing.find("L r req=0"), std::string::npos) << listing;
        EXPECT_NE(listing.find("bounds=0,3,0 slice=1,2"), std::string::npos) << listing;
        for (const char* port : {"S a ", "S p ", "S q ", "S k ", "L r ", "S e "}) {
            const size_t first = listing.find(port);
            EXPECT_NE(first, std::string::npos) << port << listing;
            EXPECT_EQ(listing.find(port, first + 1), std::string::npos) << port << listing;
        }
        // tl's ports, under -D1 those of an instance of a shared body.
        EXPECT_EQ(history(d, "tl.d"), history(d, "clk"));
        EXPECT_EQ(history(d, "tl.n"), history(d, "tally"));
        EXPECT_EQ(history(d, "tl.s"), " 0=0 10=1 20=0 30=1");
        if (shared_inner) continue;
        EXPECT_EQ(history(d, "u1.deeper.d"), history(d, "clk"));
        EXPECT_EQ(history(d, "u1.deeper.n"), history(d, "count"));
        // s is r(0), that is wide(1).
        EXPECT_EQ(history(d, "u1.deeper.s"), " 0=0 10=1 20=0 30=1");
    }
}

}  // namespace
