// VITAL level-1 handling seen in the design brisken writes for a VITAL
// flip-flop instantiated by a top: the timing checks carry the keys of
// the built-in routines, recovery/removal and period/pulse checks whose
// limits are zero are gone, and under -O0 every call stays as written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "design_reading.h"
#include "ident_table.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "vital_library.h"

namespace {

struct VitalCall {
    std::string name;
    int32_t key;
    int32_t line;
};

// The procedure calls of the flip-flop's process, with their procedures'
// signature keys.
std::vector<VitalCall> cell_calls(const std::string& design) {
    std::vector<VitalCall> out;
    for (unit_node* n : read_design_file(design)) {
        if (n->symbol->kind != SK_ARCHITECTURE || std::string(ident_name(n->symbol->name)) != "s") continue;
        stmt_t* block = n->statements->next;
        if (!block || block->kind != STMT_BLOCK) return out;
        stmt_t* process = reinterpret_cast<stmt_t*>(block->payload[2])->next;
        if (!process || process->kind != STMT_PROCESS) return out;
        for (stmt_t* s = reinterpret_cast<stmt_t*>(process->payload[2])->next; s; s = s->next) {
            if (s->kind != STMT_PROCEDURE_CALL) continue;
            symbol_t* procedure = reinterpret_cast<symbol_t*>(s->payload[0]);
            out.push_back({ident_name(procedure->name), procedure->payload[5], s->line});
        }
    }
    return out;
}

}  // namespace

TEST(VitalLevel1, ChecksGetTheirKeysAndZeroLimitChecksGo) {
    ScratchDir dir;
    ASSERT_EQ(make_ieee_library_with_vital(dir), "");
    dir.write("dff.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/vital/dff.vhd"));
    const std::string library = "-L" + dir.at("ieee");
    RunResult analysed = run_tool(tool_path("velmor"), {library, "dff.vhd", "dff.an"}, dir.path());
    ASSERT_EQ(analysed.exit_code, 0) << analysed.out;

    RunResult r = run_tool(tool_path("brisken"), {library, "d.zq", "dff.an", "vtop", "s"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::vector<VitalCall> calls = cell_calls(dir.at("d.zq"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "vitalsetupholdcheck");
    EXPECT_EQ(calls[0].key, -42);
    // The set check has a recovery limit of 2 ns: it stays.
    EXPECT_EQ(calls[1].name, "vitalrecoveryremovalcheck");
    EXPECT_EQ(calls[1].key, -41);
    EXPECT_EQ(calls[1].line, 36);

    r = run_tool(tool_path("brisken"), {"-O0", library, "d.zq", "dff.an", "vtop", "s"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.out;
    calls = cell_calls(dir.at("d.zq"));
    std::vector<std::string> names;
    for (const VitalCall& c : calls) {
        names.push_back(c.name);
        EXPECT_GE(c.key, 0) << c.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"vitalsetupholdcheck", "vitalrecoveryremovalcheck",
                                               "vitalrecoveryremovalcheck", "vitalperiodpulsecheck"}));
}
