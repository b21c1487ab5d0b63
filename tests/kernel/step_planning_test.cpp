// Step planning over a line table: which follow breakpoints one step plants
// for each kind of statement it starts at. The code is padding that any
// breakpoint can patch, with a real call instruction where a call ends.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints.h"
#include "image_format.h"
#include "line_image.h"
#include "step_planning.h"

namespace {

using namespace line_image;
using namespace image_format;
using test_image::dword;

// Offsets from the start of the code:
//   process:  +8 start (20); +16 x := 0 (21); +16 if (22); +24 then (22);
//             +32 (23); +40 else (22); +48 (25); +56 end if (26);
//             +64 loop body (27); +72 (28); +80 call f (29); +88 (29);
//             +96 end loop (30); +104 after the loop (30); +112 (31);
//             +120 wait (32) and end of process body (32)
//   function f at +200: +208 body start (40); +216 (41); +224 return (42)
class planned_design : public line_builder {
public:
    planned_design() {
        start = code_offset();
        code(std::string(256, '\x90'));
        struct entry {
            uint32_t at;
            int32_t line;
            uint8_t kind;
        };
        const entry entries[] = {
            {8, 20, kStmtProcessStart}, {16, 21, kStmtPlain},  {16, 22, kStmtIf},         {24, 22, kStmtBranch},
            {32, 23, kStmtPlain},       {40, 22, kStmtBranch}, {48, 25, kStmtPlain},      {56, 26, kStmtEndIf},
            {64, 27, kStmtLoopBody},    {72, 28, kStmtPlain},  {80, 29, kStmtCall},       {88, 29, kStmtPlain},
            {96, 30, kStmtLoopEnd},     {104, 30, kStmtSubprogramStart}, {112, 31, kStmtPlain},
            {120, 32, kStmtWait},       {120, 32, kStmtLoopEnd},
            {208, 40, kStmtSubprogramStart}, {216, 41, kStmtPlain}, {224, 42, kStmtReturn},
        };
        for (const entry& e : entries) w_.lines.push_back({start + e.at, e.line, kTopFile, e.kind});
        // call f, ending at +80
        w_.put(start + 75, "\xE8" + dword(200 - 80));
    }
    uint32_t start = 0;
};

class step_planning_test : public line_image_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        load(design_);
    }
    void TearDown() override {
        remove_follow_breakpoints();
        line_image_test::TearDown();
    }
    uint32_t at(uint32_t offset) { return address_at(design_.start + offset); }

    // The planted follow breakpoints as (offset, name); emptied after.
    std::vector<std::pair<uint32_t, std::string>> planted() {
        std::vector<std::pair<uint32_t, std::string>> list;
        for (const auto& [address, name] : follow_breakpoint_list()) list.emplace_back(address - at(0), name);
        remove_follow_breakpoints();
        return list;
    }

    planned_design design_;
};

using plan = std::vector<std::pair<uint32_t, std::string>>;

TEST_F(step_planning_test, each_kind_of_statement_plants_its_follow_breakpoints) {
    struct step_case {
        const char* what;
        bool into;
        uint32_t from;
        plan expected;
    };
    const step_case cases[] = {
        {"a plain statement goes to the next", false, 104, {{112, "top.vhd:32"}}},
        {"an if: every branch and after the if", false, 16,
         {{24, "top.vhd:22"}, {40, "top.vhd:22"}, {56, "top.vhd:26"}}},
        {"the end of a branch goes on after the if", false, 24, {{56, "top.vhd:26"}}},
        {"over a call: right after it", false, 72, {{80, "top.vhd:29"}}},
        {"into a call: the callee's first statement", true, 72, {{208, "top.vhd:41"}}},
        {"a loop end: the loop head and after the loop", false, 88, {{64, "top.vhd:27"}, {104, "top.vhd:31"}}},
        {"a loop head: after the loop", false, 56, {{104, "top.vhd:31"}}},
        {"into a loop head: the head itself too", true, 56, {{64, "top.vhd:27"}, {104, "top.vhd:31"}}},
        {"a wait at the end of the process body: its start", false, 112, {{8, "top.vhd:20"}}},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(set_follow_BPs(c.into, at(c.from), nullptr), !c.expected.empty());
        EXPECT_EQ(planted(), c.expected);
    }
    EXPECT_TRUE(hooks_.fatals.empty());
}

TEST_F(step_planning_test, the_last_statement_of_a_subprogram_goes_back_to_the_caller) {
    // The stack of a process stopped in f: its frame pointer's return
    // address is the end of the call.
    stopped_process stack;
    stack.sp = 0x00F00000;
    stack.stack.assign(512, 0);
    const uint32_t frame = stack.sp + 300;
    const uint32_t return_address = at(80);
    memcpy(stack.stack.data() + 108 + 8, &frame, 4);  // the saved ebp
    memcpy(stack.stack.data() + 304, &return_address, 4);
    EXPECT_TRUE(set_follow_BPs(false, at(208), &stack));
    EXPECT_EQ(planted(), (plan{{80, "top.vhd:29"}}));

    // Without the stack of a stopped process there is no caller to find.
    bool completed = run_with_recovery_point([&] { set_follow_BPs(false, at(208), nullptr); });
    EXPECT_FALSE(completed);
    ASSERT_EQ(hooks_.fatals.size(), 1u);
    EXPECT_EQ(hooks_.fatals[0], "S0001 : Internal error: set_follow_BPs");
}

}  // namespace
