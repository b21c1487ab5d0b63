// Process outlining (-oa) seen in the design brisken writes: processes of
// more than six statements between their waits call a procedure `outline`
// holding those statements, keeping their leading and trailing waits;
// smaller processes, processes with a wait in the middle and processes
// with variables (whose values must last between activations) stay.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "design_reading.h"
#include "ident_table.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

bool is_assignment(const std::string& line) {
    for (const char* kind : {"cond_assign ", "signal_assign ", "variable_assign "})
        if (line.find(kind) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ProcessOutlining, LargeProcessesCallAnOutlineBetweenTheirWaits) {
    ScratchDir dir;
    dir.write("outline.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/outlining/outline.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"outline.vhd", "outline.an"}, dir.path()).exit_code, 0);
    RunResult r = run_tool(tool_path("brisken"), {"-oa", "o.zq", "outline.an", "outl", "rtl"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;

    RunResult dump = run_tool(tool_path("zqdump"), {"o.zq"}, dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    std::vector<std::string> lines;
    int outlined_assignments = 0;
    bool in_architecture = false;
    for (std::string line : lines_of(dump.out)) {
        if (line.rfind("architecture ", 0) == 0) in_architecture = true;
        if (!in_architecture) {
            outlined_assignments += is_assignment(line);
            continue;
        }
        if (is_assignment(line) || line.rfind("  ", 0) != 0) continue;
        for (size_t at; (at = line.find(dir.path() + "/")) != std::string::npos;) line.erase(at, dir.path().size() + 1);
        lines.push_back(line);
    }
    // Generics and ports (g, x, y), then the architecture's signals (a, b).
    const std::string call = "    procedure_call -:0 procedure=outline actuals=[<k34> <k34> <k34> <k34> <k34>]";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "  process outline.vhd:12 process=six sensitivity=[x]",
                         "  process outline.vhd:16 process=seven sensitivity=[x]",
                         call,
                         "  process outline.vhd:20 process=middle sensitivity=[]",
                         "    wait outline.vhd:22 on=[x] until=- for=-",
                         "    wait outline.vhd:24 on=[a] until=- for=-",
                         "  process outline.vhd:27 process=lead sensitivity=[]",
                         "    wait outline.vhd:28 on=[x] until=- for=-",
                         call,
                         "  process outline.vhd:32 process=trail sensitivity=[]",
                         call,
                         "    wait outline.vhd:34 on=[x] until=- for=-",
                         "  process outline.vhd:38 process=state sensitivity=[x]",
                     }));
    // The seven statements of each of the three outlined processes.
    EXPECT_EQ(outlined_assignments, 21) << dump.out;

    // Three procedures named outline, told apart by their signature keys.
    std::set<int32_t> keys;
    int outlines = 0;
    for (unit_node* n : read_design_file(dir.at("o.zq"))) {
        if (n->symbol->kind != SK_SUBPROGRAM || std::string(ident_name(n->symbol->name)) != "outline") continue;
        ++outlines;
        keys.insert(n->symbol->payload[5]);
    }
    EXPECT_EQ(outlines, 3);
    EXPECT_EQ(keys.size(), 3u);
}
