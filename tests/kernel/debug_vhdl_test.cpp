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
// initialises it; the fixture's source file as its line table names it.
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
    // The fixture's own file; the IEEE packages it uses bring theirs.
    int count = 0;
    const char** files = source_file_list(&count);
    file->clear();
    for (int i = 0; i < count; ++i) {
        const std::string name = files[i];
        const std::string own = "/" + top + ".vhd";
        if (name.size() >= own.size() && name.compare(name.size() - own.size(), own.size(), own) == 0) *file = name;
    }
    free(files);
    ASSERT_FALSE(file->empty()) << count;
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
    // One step; the position and time it stopped at, as "line@time"; a
    // step into that ended where the next process resumes, as "~line@time".
    std::string step(int into) {
        step_source(into);
        const std::string p = position();
        return (stopped_at_breakpoint() ? "" : "~") + p.substr(p.rfind(':') + 1) + "@" +
               std::to_string(current_time() / ns);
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
    // Step into goes to the next statement of any process: the clock's
    // assignment (line 12) runs first at 5 ns; the counter resumes at its
    // wait (15), runs its rising edge statement by statement and loops back
    // (its "begin" line); at 10 ns the clock resumes at its wait and runs
    // its statement, then the counter resumes for the falling edge. No
    // activation and no statement is passed over; a "~" stop is where the
    // next process to run resumes.
    EXPECT_EQ(stops, (std::vector<std::string>{"12@5", "~15@5", "16@5", "17@5", "18@5", "21@5", "22@5", "15@5",
                                               "~12@10", "12@10", "~15@10", "16@10"}));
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

// Step into stops in the clock's process too (line 13), where it resumes
// and at its statement, between the state machine's activations.
TEST_F(fsm_step_test, a_step_into_from_the_end_of_a_case_branch_stops_in_every_activation) {
    const std::vector<std::string> stops = {"15@5",  "~13@10", "13@10", "~15@10", "16@10", "15@10",  "~13@15",
                                            "13@15", "~15@15", "16@15", "17@15",  "21@15", "22@15",  "15@15",
                                            "~13@20", "13@20", "~15@20", "16@20", "15@20", "~13@25", "13@25"};
    EXPECT_EQ(steps_from_a_branch_end(1, int(stops.size())), stops);
}

}  // namespace


namespace {

// A state machine as a test bench writes it: std_logic, an asynchronous
// reset, rising_edge and a numeric_std counter.
class fsm_reset_step_test : public clocked_step_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping_fsm_reset", &file_));
    }
    // Stops at `line`, then steps on; the first stop and the steps.
    std::vector<std::string> steps_from(int line, int into, int count) {
        add(at(line).c_str());
        run_for(100 * ns);
        std::vector<std::string> stops = {stopped_at_breakpoint() ? "@" + std::to_string(current_time() / ns) : "none"};
        remove_breakpoint(at(line).c_str());
        for (int k = 0; k < count; ++k) stops.push_back(step(into));
        return stops;
    }
};

// Lines of tests/kernel/fixtures/stepping_fsm_reset.vhd.
// The stops name its lines: 19 the clock, 23 the process's begin, 24 its
// if, 28 the case, 32 to 34 the load branch.
enum : int { kToLoad = 30, kToCount = 35, kToDone = 39, kToIdle = 41 };

// A step over from the end of each case branch stops where the process
// loops back in the same activation, then at every later activation (each
// clock edge) at the if, and in the branch the rising edge takes: the
// branch below is not reached before its own activation.
TEST_F(fsm_reset_step_test, a_step_over_from_the_end_of_each_case_branch_stops_in_every_activation) {
    const struct {
        int line;
        std::vector<std::string> stops;
    } cases[] = {
        {kToLoad, {"@15", "23@15", "24@20", "23@20", "24@25", "28@25", "32@25", "32@25", "33@25", "34@25", "23@25"}},
        {kToCount, {"@35", "23@35", "24@40", "23@40", "24@45", "28@45", "38@45", "38@45", "39@45", "23@45", "24@50"}},
        {kToDone, {"@45", "23@45", "24@50", "23@50", "24@55", "28@55", "41@55", "23@55", "24@60", "23@60", "24@65"}},
        {kToIdle, {"@55", "23@55", "24@60", "23@60", "24@65", "28@65", "30@65", "23@65", "24@70", "23@70", "24@75"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from line " + std::to_string(c.line));
        TearDown();
        SetUp();
        EXPECT_EQ(steps_from(c.line, 0, int(c.stops.size()) - 1), c.stops);
    }
}

// A step into goes through every process's activation (the clock's
// assignment, line 19, where it resumes and at its statement) and into
// the numeric_std "+" of the counter, which has a line table of its own.
TEST_F(fsm_reset_step_test, a_step_into_from_the_end_of_a_case_branch_stops_in_every_process_and_in_the_counter) {
    const std::vector<std::string> stops = {"@15",   "23@15", "~19@20", "19@20", "~23@20", "24@20", "23@20",
                                            "~19@25", "19@25", "~23@25", "24@25", "28@25",  "32@25"};
    EXPECT_EQ(steps_from(kToLoad, 1, int(stops.size()) - 1), stops);
    step_source(1);
    ASSERT_TRUE(stopped_at_breakpoint());
    const std::string p = position();
    EXPECT_EQ(p.substr(p.rfind('/') + 1), "numeric_std.vhd:1255");  // return L + TO_UNSIGNED(R, L'LENGTH);
}

}  // namespace
namespace {

// A state machine whose busy branch ends with a call of a procedure of the
// architecture's own (tests/kernel/fixtures/stepping_fsm_calls.vhd).
class fsm_calls_step_test : public fsm_reset_step_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping_fsm_calls", &file_));
    }
};

// Lines: 15 the procedure's report, 18 the clock, 22 the process's begin,
// 23 its if, 24 the count, 25 the case; 30 and 31 the busy branch, whose
// call ends it; 33 and 34 the done branch below.
enum : int { kBusyState = 30 };

// A step over the call that ends the busy branch at 15 ns goes on where
// the process loops back in the same activation, then to the next
// activations (20 ns, 25 ns): it does not run on to the next activation
// that takes the done branch below.
TEST_F(fsm_calls_step_test, a_step_over_a_call_that_ends_a_case_branch_stops_in_the_same_activation) {
    const std::vector<std::string> stops = {"@15",   "31@15", "22@15", "23@20", "22@20", "23@25",
                                            "24@25", "25@25", "33@25", "34@25", "22@25"};
    EXPECT_EQ(steps_from(kBusyState, 0, int(stops.size()) - 1), stops);
}

// A step into goes into the procedure, back to the call's statement, and on
// in the same activation; then through each process's activations.
TEST_F(fsm_calls_step_test, a_step_into_a_call_that_ends_a_case_branch_comes_back_to_the_same_activation) {
    const std::vector<std::string> stops = {"@15",   "31@15", "15@15",  "31@15", "22@15",
                                            "~18@20", "18@20", "~22@20", "23@20", "22@20"};
    EXPECT_EQ(steps_from(kBusyState, 1, int(stops.size()) - 1), stops);
}

}  // namespace
namespace {

// A state machine in two processes (tests/kernel/fixtures/stepping_two_process.vhd).
class two_process_step_test : public fsm_reset_step_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_fixture(dir_, "stepping_two_process", &file_));
    }
};

// A step from the last statement of the last branch of an if (the
// register's else, line 27) or a case (the next state's others, 47), whose
// code falls through to the process's end, stops where the process loops
// back in the same activation (its begin line, 21 and 33), as from the other
// branches, then at the next activation (the register's if, 22; the next
// state's first statements, 34 on).
TEST_F(two_process_step_test, a_step_from_the_last_branch_stops_where_the_process_loops_back_in_the_same_activation) {
    EXPECT_EQ(steps_from(27, 0, 4), (std::vector<std::string>{"@5", "21@5", "22@10", "21@10", "22@15"}));
    TearDown();
    SetUp();
    EXPECT_EQ(steps_from(47, 0, 4), (std::vector<std::string>{"@75", "33@75", "34@85", "35@85", "37@85"}));
}

}  // namespace
