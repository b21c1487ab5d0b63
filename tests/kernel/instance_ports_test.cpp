// Ports of instances in the design image's hierarchy: a setup file may
// trace an instance's port by its hierarchical name, and the port's
// history is that of the signal it is associated with, in every
// elaboration mode.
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
    const std::vector<std::vector<std::string>> modes = {{}, {"-fn"}, {"-D1"}, {"-D0", "-fn"}};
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
        const bool shared_inner = mode == std::vector<std::string>{"-D1"};
        dir.write("ports.env",
                  std::string("~dump ports.dmp\n"
                  "clk trace\n"
                  "data trace\n"
                  "count trace\n"
                  "u1.a trace\n"
                  "u1.p trace\n"
                  "u1.q trace\n"
                  "u1.k trace\n") +
                      (shared_inner ? "" : "u1.deeper.d trace\nu1.deeper.n trace\n"));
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
        // Each port is listed once.
        const std::string listing = run_tool(tool_path("vxdump"), {"instance_ports.vx"}, dir.path()).out;
        for (const char* port : {"S a ", "S p ", "S q ", "S k "}) {
            const size_t first = listing.find(port);
            EXPECT_NE(first, std::string::npos) << port << listing;
            EXPECT_EQ(listing.find(port, first + 1), std::string::npos) << port << listing;
        }
        // Under -D1 the inner instance runs a shared body and has no block
        // of its own in the hierarchy.
        if (shared_inner) continue;
        EXPECT_EQ(history(d, "u1.deeper.d"), history(d, "clk"));
        EXPECT_EQ(history(d, "u1.deeper.n"), history(d, "count"));
    }
}

}  // namespace
