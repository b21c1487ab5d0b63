// Assertion and report texts, the severity threshold, and halts.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "assertions.h"
#include "capture_hooks.h"
#include "kernel_state.h"

namespace {

// Messages go into assert_violation, _halt and vital_report, and the results are read back from
// two places: the printed and error lines gathered by the capture hooks, and the halt flag and
// kernel state in run_state(). The run state and options are shared beyond one test, so the
// fixture resets them around each. Calls that may end the run go through run_with_recovery_point,
// which tells whether the call returned and hands back the fatal text. The words here are indexed
// by severity, 0 to 3.
const char* const severity_words[] = {"note", "warning", "error", "failure"};

class assertions_test : public ::testing::Test {
protected:
    // Also called inside the test loops to start a round from a running design. It leaves the
    // captured lines alone, so those loops clear them themselves.
    void SetUp() override {
        run_state().halt_flag = false;
        run_state().kernel_state = kernel_abi::kStateRunning;
        sim_options().severity_threshold = 0;
    }
    void TearDown() override {
        run_state().halt_flag = false;
        sim_options().severity_threshold = 0;
    }
    // The length leaves out the terminating zero: "m" gives 1 in the last two fields and "" gives
    // 0.
    static string_value text(const char* s) {
        const int32_t n = static_cast<int32_t>(strlen(s));
        return {s, 1, 1, n, n};
    }
    capture_hooks hooks_;
};

TEST_F(assertions_test, threshold_table) {
    for (int32_t threshold = 0; threshold <= 3; ++threshold) {
        for (int32_t severity = 0; severity <= 3; ++severity) {
            // The sign picks the wording: 17 is an assertion and -17 a report, and both print
            // position 17.
            for (int32_t line : {17, -17}) {
                SCOPED_TRACE("threshold " + std::to_string(threshold) + " severity " + std::to_string(severity) +
                             " line " + std::to_string(line));
                SetUp();
                hooks_.printed.clear();
                hooks_.errors.clear();
                sim_options().severity_threshold = threshold;
                // The location brings its own colon, so "tb.vhd:" and 17 join to "tb.vhd:17".
                const string_value message = text("it broke"), location = text("tb.vhd:");
                assert_violation(&message, &location, severity, line);
                const std::string expected = std::string("(tb.vhd:17) ") + (line < 0 ? "Report " : "Assertion ") +
                                             severity_words[severity] + ": it broke";
                // Tested before the threshold, because 3 reaches each threshold in the table and
                // would otherwise be expected among the printed lines. A failure goes to the
                // errors and halts the design at thresholds 0 to 3 alike.
                if (severity == 3) {
                    EXPECT_TRUE(hooks_.printed.empty());
                    ASSERT_EQ(hooks_.errors.size(), 1u);
                    EXPECT_EQ(hooks_.errors[0], expected);
                    EXPECT_TRUE(run_state().halt_flag);
                    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
                } else if (severity >= threshold) {
                    // The threshold is inclusive: at 2, a severity of 2 is printed while 0 and 1
                    // are dropped without a trace.
                    EXPECT_TRUE(hooks_.errors.empty());
                    ASSERT_EQ(hooks_.printed.size(), 1u);
                    EXPECT_EQ(hooks_.printed[0], expected);
                    EXPECT_FALSE(run_state().halt_flag);
                    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateRunning);
                } else {
                    EXPECT_TRUE(hooks_.printed.empty());
                    EXPECT_TRUE(hooks_.errors.empty());
                    EXPECT_FALSE(run_state().halt_flag);
                }
            }
        }
    }
}

// The process that failed runs on to its next wait; what it reports then
// must not turn the halted design back into a running one.
TEST_F(assertions_test, a_report_after_a_failure_keeps_the_design_halted) {
    const string_value message = text("m"), location = text("");
    assert_violation(&message, &location, 3, 1);
    for (int32_t severity = 0; severity <= 2; ++severity) {
        // Line -2 makes this a report. SetUp left the threshold at 0, so the three severities are
        // printed, which gives the 3 checked below; the failure itself went to the errors and is
        // not counted.
        assert_violation(&message, &location, severity, -2);
        EXPECT_TRUE(run_state().halt_flag);
        EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted) << severity;
    }
    EXPECT_EQ(hooks_.printed.size(), 3u);
}

// A severity outside SEVERITY_LEVEL is the design's fault: it halts the run
// with the statement's position, whatever the threshold, and prints nothing.
TEST_F(assertions_test, a_severity_out_of_range_halts_the_design) {
    const string_value message = text("m"), location = text("tb.vhd:");
    // Just above the range, well above it, and below it.
    for (int32_t severity : {4, 9, -1}) {
        for (int32_t line : {6, -6}) {
            SCOPED_TRACE(std::to_string(severity) + " " + std::to_string(line));
            SetUp();
            // The highest threshold in use: -1 lies below it and would be dropped if the threshold
            // were applied before the range check.
            sim_options().severity_threshold = 3;
            hooks_.printed.clear();
            hooks_.errors.clear();
            std::string fatal;
            // True means the call came back normally, so this halt is no fatal error and the fatal
            // text stays empty.
            EXPECT_TRUE(run_with_recovery_point([&] { assert_violation(&message, &location, severity, line); }, &fatal));
            EXPECT_EQ(fatal, "");
            EXPECT_TRUE(hooks_.printed.empty());
            ASSERT_EQ(hooks_.errors.size(), 1u);
            // Unlike an assertion text, this one has no parentheses and no Assertion or Report
            // word, so -6 and 6 give the same line.
            EXPECT_EQ(hooks_.errors[0], "S0012 : Simulation halted tb.vhd:6 Severity level " + std::to_string(severity) +
                                            " out of range");
            EXPECT_TRUE(run_state().halt_flag);
            EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
        }
    }
}

TEST_F(assertions_test, halt_reasons_and_long_messages) {
    const string_value location = text("d.vhd:");
    // The index in this array is the reason code passed to _halt, so the order of the texts
    // matters.
    const char* const reasons[] = {"Case statement failed", "Selected assignment failed", "Slice range out of bounds",
                                   "Array index out of bounds", "Array length mismatch", "Value out of range",
                                   "Waveform elements not in ascending order",
                                   "Function ended without a return statement", "Null access dereferenced"};
    // Outside a process, a halt that ends the process returns as the others do.
    for (int32_t reason = 0; reason < 9; ++reason) {
        hooks_.errors.clear();
        // Cleared in each round so that every reason has to raise the flag by itself.
        run_state().halt_flag = false;
        _halt(&location, reason, 30);
        ASSERT_EQ(hooks_.errors.size(), 1u);
        EXPECT_EQ(hooks_.errors[0], std::string("S0012 : Simulation halted d.vhd:30 ") + reasons[reason]);
        EXPECT_TRUE(run_state().halt_flag);
        EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
    }
    // A message far longer than any line buffer arrives whole.
    const std::string long_text(5000, 'x');
    const string_value message = {long_text.c_str(), 1, 1, 5000, 5000};
    assert_violation(&message, &location, 0, 1);
    ASSERT_EQ(hooks_.printed.size(), 1u);
    EXPECT_EQ(hooks_.printed[0], "(d.vhd:1) Assertion note: " + long_text);
}

// Memory that generated code could not get ends the run as every refused
// allocation does, at the statement generated code names: no line table
// is needed for the place.
TEST_F(assertions_test, out_of_memory_halt_is_fatal_at_its_statement) {
    const string_value location = text("d.vhd:");
    std::string fatal;
    // False here, in contrast to the out of range severity: control does not return from _halt,
    // and the text arrives through the recovery point instead of the error hook.
    EXPECT_FALSE(run_with_recovery_point([&] { _halt(&location, kernel_abi::kHaltOutOfMemory, 14); }, &fatal));
    EXPECT_EQ(fatal, "S0004 : Out of memory at d.vhd:14");
    EXPECT_TRUE(hooks_.errors.empty());
}

TEST_F(assertions_test, timing_check_reports_ignore_the_threshold) {
    sim_options().severity_threshold = 3;
    // Severity 1 is under the threshold of 3, where assert_violation would drop it. No location or
    // line is passed, so the text starts at "Report" with no position in front.
    vital_report(1, "slow");
    ASSERT_EQ(hooks_.printed.size(), 1u);
    EXPECT_EQ(hooks_.printed[0], "Report warning: slow");
    // Severity 3 still goes to the errors and halts the design, as it does for an assertion.
    vital_report(3, "late");
    ASSERT_EQ(hooks_.errors.size(), 1u);
    EXPECT_EQ(hooks_.errors[0], "Report failure: late");
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
}

}  // namespace
