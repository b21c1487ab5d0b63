// Inlining (-si) seen in the design brisken writes: calls of subprograms
// with bodies become copies of the bodies in the process that calls them,
// with formals standing for actuals and locals set to their initial values
// at each call; calls that cannot be inlined without changing what the
// design does stay calls, and their bodies stay in the design file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

struct Dump {
    std::vector<std::string> subprograms;  // names of the bodies written
    std::vector<std::string> process;      // the process's statements
};

Dump dump_of(const ScratchDir& dir, const std::string& file) {
    RunResult r = run_tool(tool_path("zqdump"), {file}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Dump d;
    bool in_process = false;
    for (std::string line : lines_of(r.out)) {
        if (line.rfind("subprogram ", 0) == 0) d.subprograms.push_back(line.substr(11));
        if (line.rfind("  process ", 0) == 0) {
            in_process = true;
            continue;
        }
        if (!in_process) continue;
        for (size_t at; (at = line.find(dir.path() + "/")) != std::string::npos;) line.erase(at, dir.path().size() + 1);
        d.process.push_back(line);
    }
    return d;
}

class Inlining : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        dir.write("inline.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/inlining/inline.vhd"));
        ASSERT_EQ(run_tool(tool_path("velmor"), {"inline.vhd", "inline.an"}, dir.path()).exit_code, 0);
    }
    Dump elaborate(const std::vector<std::string>& args) {
        RunResult r = run_tool(tool_path("brisken"), args, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        return dump_of(dir, args[args.size() - 4]);
    }
};

}  // namespace

TEST_F(Inlining, CallsBecomeBodiesWhereTheMeaningStays) {
    Dump d = elaborate({"-si", "i.zq", "inline.an", "inl", "rtl"});
    EXPECT_EQ(d.process, (std::vector<std::string>{
                             // twice(a): its one return.
                             "    variable_assign inline.vhd:45 target=a value=(op9 a #2)",
                             // step(a + 1): the actual computed once, the local set
                             // to its initial value, then the body.
                             "    variable_assign inline.vhd:46 target=x value=(op13 a #1)",
                             "    variable_assign inline.vhd:46 target=t value=#1",
                             "    variable_assign inline.vhd:17 target=t value=(op13 t x)",
                             "    variable_assign inline.vhd:46 target=a value=t",
                             // bump(a, 3): the formals are the actuals.
                             "    variable_assign inline.vhd:37 target=a value=(op13 a #3)",
                             // fact returns from inside an if: stays a call.
                             "    variable_assign inline.vhd:48 target=a value=<k36>",
                             // depth is inlined once; its own recursive call stays.
                             "    variable_assign inline.vhd:49 target=d value=#0",
                             "    if inline.vhd:30 condition=(op20 #2 #0)",
                             "      then",
                             "        variable_assign inline.vhd:31 target=d value=<k36>",
                             "    variable_assign inline.vhd:49 target=a value=(op13 d #1)",
                             // twice after a short-circuit and: evaluated only sometimes.
                             "    variable_assign inline.vhd:50 target=b value=(op1 (op20 a #0) (op20 <k36> #2))",
                             // TEXTIO has no bodies to inline.
                             "    procedure_call inline.vhd:51 procedure=write actuals=[<k34> <k34>]",
                             "    procedure_call inline.vhd:52 procedure=writeline actuals=[<k34> <k34>]",
                             "    wait inline.vhd:53 on=[] until=- for=-",
                         }));
    // Calls stayed calls: their bodies are written.
    EXPECT_EQ(d.subprograms.size(), 5u);
}

TEST_F(Inlining, BodiesAreDroppedWhenEveryCallWasInlined) {
    Dump inlined = elaborate({"-si", "a.zq", "inline.an", "all_inlined", "rtl"});
    EXPECT_TRUE(inlined.subprograms.empty());
    EXPECT_EQ(inlined.process.at(0), "    variable_assign inline.vhd:69 target=a value=(op9 a #2)");
    Dump plain = elaborate({"a.zq", "inline.an", "all_inlined", "rtl"});
    EXPECT_EQ(plain.subprograms, std::vector<std::string>{"twice"});
    EXPECT_EQ(plain.process.at(0), "    variable_assign inline.vhd:69 target=a value=<k36>");
}
