// Source-level debugging of a design compiled from VHDL with a line table
// (`tavex -g`): breakpoints move to the next line with code, the run stops
// there, steps go over and into a call, through a loop, an if and back out
// of a subprogram, removal restores the loaded bytes, and a breakpoint in
// REAL arithmetic leaves the results as they are without it.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_image.h"
#include "run_tool.h"
#include "kernel_state.h"
#include "source_lines.h"

namespace {

using namespace line_image;

// What the design reports when it runs undisturbed.
const char* const kResult = "Report note: n=12 total=6 c=-7.958333";


// Line numbers of tests/kernel/fixtures/stepping.vhd.
enum : int {
    kTwiceFirst = 10,   // r := x + x;  (return r has no code of its own)
    kFirst = 20,        // n := 1;   (line 21 is empty)
    kCall = 22,         // n := twice(n);
    kLoop = 23,         // for i in 1 to 3 loop
    kLoopBody = 24,     // total := total + i;
    kIf = 26,           // if total > 5 then
    kThen = 27,         // n := n + 10;
    kRealA = 31,        // a := 1.5;
    kReal = 33,         // c := a * b + a / b - real(n);
    kReport = 34,       // report ...
    kPastTheEnd = 40,
};

// Compiles a fixture of tests/kernel/fixtures (named `top`.vhd, its entity
// `top`) through the chain with a line table into `dir`, loads and
// initialises it; the one source file of its line table.
void load_fixture(const ScratchDir& dir, const std::string& top, std::string* file) {
    dir.write(top + ".vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/" + top + ".vhd"));
    const std::vector<std::vector<std::string>> steps = {
        {"velmor", top + ".vhd"},
        {"brisken", top + ".zq", top + ".an", top},
        {"tavex", "-g", top + ".zq", top + ".vx"},
    };
    for (const auto& s : steps) {
        const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
    }
    ASSERT_EQ(load_bin(dir.at(top + ".vx").c_str()), 1);
    init_kernel(nullptr, 0);
    ASSERT_TRUE(has_line_table());
    int count = 0;
    const char** files = source_file_list(&count);
    ASSERT_EQ(count, 1);
    *file = files[0];
    free(files);
}

class debug_vhdl_test : public line_image_test {
protected:
    // Compiles the fixture through the chain with a line table, once per test.
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping", &file_));
        ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
        EXPECT_EQ(file_.substr(file_.rfind('/') + 1), "stepping.vhd");
    }

    // A position as the source view names it: the file as the image holds it.
    std::string at(int line) const { return file_ + ":" + std::to_string(line); }

    // The code as loaded; compared without printing thousands of bytes.
    void expect_code(const std::string& original, bool same) {
        EXPECT_EQ(code_bytes() == original, same);
    }

    // Runs the design to its end; what it printed.
    std::string run_to_end() {
        run_for(100 * ns);
        EXPECT_FALSE(stopped_at_breakpoint());
        EXPECT_TRUE(hooks_.fatals.empty());
        std::string all;
        for (const std::string& line : hooks_.printed) all += line;
        return all;
    }

    void step_to(int into, int line) {
        SCOPED_TRACE("step " + std::string(into ? "into" : "over") + " to line " + std::to_string(line));
        step_source(into);
        ASSERT_TRUE(stopped_at_breakpoint()) << (hooks_.fatals.empty() ? "" : hooks_.fatals.front());
        EXPECT_EQ(position(), at(line));
    }

    std::string file_;
};

TEST_F(debug_vhdl_test, a_breakpoint_on_a_line_without_code_moves_to_the_next_and_stops_there) {
    const std::string original = code_bytes();
    EXPECT_EQ(add(at(21).c_str()), at(kCall));
    EXPECT_EQ(add(at(kPastTheEnd).c_str()), "error:-1");
    expect_code(original, false);
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), at(kCall));
    EXPECT_TRUE(hooks_.printed.empty());
    EXPECT_EQ(remove_breakpoint(at(kCall).c_str()), 1);
    expect_code(original, true);
    EXPECT_NE(run_to_end().find(kResult), std::string::npos) << hooks_.printed.size();
}

TEST_F(debug_vhdl_test, steps_go_into_and_over_a_call_through_a_loop_and_an_if) {
    const std::string original = code_bytes();
    add(at(kFirst).c_str());
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), at(kFirst));
    step_to(0, kCall);
    step_to(1, kTwiceFirst);  // into the function
    step_to(0, kCall);        // its last statement returns to the caller's statement
    step_to(0, kLoop);
    step_to(1, kLoopBody);    // into the loop
    step_to(0, kLoopBody);    // the loop's end goes back to its body
    step_to(0, kLoopBody);
    step_to(0, kIf);          // the third round leaves the loop; the if is the next statement
    step_to(0, kThen);        // total = 6: the then branch
    step_to(0, kRealA);       // the branch's end goes on after the whole if
    EXPECT_TRUE(follow_breakpoint_list().empty());
    EXPECT_EQ(remove_breakpoint(at(kFirst).c_str()), 1);
    expect_code(original, true);
    EXPECT_NE(run_to_end().find(kResult), std::string::npos) << hooks_.printed.size();
}

TEST_F(debug_vhdl_test, steps_over_a_call_and_over_a_whole_loop) {
    add(at(kCall).c_str());
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    step_to(0, kCall);  // the call has returned; its result is not stored yet
    step_to(0, kLoop);
    step_to(0, kIf);    // a step over the loop statement runs the whole loop
    remove_breakpoint(at(kCall).c_str());
    EXPECT_NE(run_to_end().find(kResult), std::string::npos);
}

TEST_F(debug_vhdl_test, a_breakpoint_in_real_arithmetic_leaves_the_results_as_they_were) {
    add(at(kReal).c_str());
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), at(kReal));
    step_to(0, kReport);
    remove_breakpoint(at(kReal).c_str());
    EXPECT_NE(run_to_end().find(kResult), std::string::npos) << hooks_.printed.size();
}

// A clocked process with a sensitivity list: a step from a breakpoint goes
// to the statement right after it, through the if and the case of the same
// activation, and from the activation's end on to the process's next
// activation.
class clocked_step_test : public line_image_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping_clocked", &file_));
    }
    std::string at(int line) const { return file_ + ":" + std::to_string(line); }
    // One step; the position and time it stopped at, as "line@time".
    std::string step(int into) {
        step_source(into);
        if (!stopped_at_breakpoint()) return "not stopped";
        const std::string p = position();
        return p.substr(p.rfind(':') + 1) + "@" + std::to_string(current_time() / ns);
    }
    std::string file_;
};

// Lines of tests/kernel/fixtures/stepping_clocked.vhd.
enum : int { kEdge = 16, kSteps = 17, kIfSteps = 18, kCount = 19, kCase = 21, kIdle = 22, kBusy = 23 };

TEST_F(clocked_step_test, a_step_goes_to_the_next_statement_of_the_same_activation) {
    add(at(kSteps).c_str());
    run_for(100 * ns);
    ASSERT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(position(), at(kSteps));
    EXPECT_EQ(step(0), std::to_string(kIfSteps) + "@5");
    EXPECT_EQ(step(0), std::to_string(kCase) + "@5");  // steps = 1: the if's branch is not taken
    EXPECT_EQ(step(0), std::to_string(kIdle) + "@5");
}

TEST_F(clocked_step_test, steps_without_a_breakpoint_stop_in_every_activation) {
    std::vector<std::string> stops;
    for (int k = 0; k < 12; ++k) stops.push_back(step(1));
    // The first rising edge at 5 ns, statement by statement; the end of the
    // activation stops where the process loops back (its "begin" line); the
    // falling edge at 10 ns runs the first if only; then the rising edge at
    // 15 ns. No activation and no statement is passed over.
    EXPECT_EQ(stops, (std::vector<std::string>{"15@5", "16@5", "17@5", "18@5", "21@5", "22@5", "15@5", "16@10",
                                               "15@10", "16@15", "17@15", "18@15"}));
}

// A state machine whose case branches end the activation: a step from
// the end of a branch stops where the process loops back, in the same
// activation, and the next step at the next activation's if; stepping on
// goes through every activation's branch in turn, none passed over.
class fsm_step_test : public clocked_step_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping_fsm", &file_));
    }
    // Stops at the idle branch's only statement at 5 ns, then steps on.
    std::vector<std::string> steps_from_a_branch_end(int into, int count) {
        add(at(19).c_str());
        run_for(100 * ns);
        EXPECT_TRUE(stopped_at_breakpoint());
        EXPECT_EQ(position(), at(19));
        remove_breakpoint(at(19).c_str());
        std::vector<std::string> stops;
        for (int k = 0; k < count; ++k) stops.push_back(step(into));
        return stops;
    }
};

// The stops of the first activations from 5 ns: lines of
// tests/kernel/fixtures/stepping_fsm.vhd at each time. At 5 ns idle's branch
// ends the activation (the process's begin line); 10 ns is a falling edge;
// at 15 ns the load branch counts, its if is not taken; 20 ns falls again,
// at 25 ns the load branch takes its if.
const std::vector<std::string> kFsmStops = {"15@5",  "16@10", "15@10", "16@15", "17@15", "21@15", "22@15",
                                            "15@15", "16@20", "15@20", "16@25", "17@25", "21@25", "22@25",
                                            "23@25", "15@25", "16@30", "15@30", "16@35", "17@35", "26@35"};

TEST_F(fsm_step_test, a_step_over_from_the_end_of_a_case_branch_stops_in_every_activation) {
    EXPECT_EQ(steps_from_a_branch_end(0, int(kFsmStops.size())), kFsmStops);
}

TEST_F(fsm_step_test, a_step_into_from_the_end_of_a_case_branch_stops_in_every_activation) {
    EXPECT_EQ(steps_from_a_branch_end(1, int(kFsmStops.size())), kFsmStops);
}

}  // namespace
