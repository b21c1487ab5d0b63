/*
 * Checks how errors, constraints, warnings and fatal errors are printed to standard output and
 * counted. The fixture resets both counters and the current file name, then installs fixed
 * analyzer answers that supply the line numbers in the messages. The tests set a file name,
 * capture the output around one report, and compare text and counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "analyzer_queries.h"
#include "messages.h"

namespace {


// The analyzer's answer to where messages stand: the reader on line 12, the
// last accepted token on line 10.
class Positions final : public AnalyzerQueries {
public:
    int has_unconstrained_part(symbol_t*) const override { return 0; }
    int same_array_lengths(symbol_t*, symbol_t*) const override { return 1; }
    symbol_t* load_work_entity(int32_t) const override { return nullptr; }
    void clear_library_lists() const override {}
    // The two positions differ so that the printed number shows which one a report used: 12 for
    // errors, 10 for constraints and warnings.
    source_position reader_position() const override { return {12}; }
    source_position token_position() const override { return {10}; }
};

const Positions positions{};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        error_count = warning_count = 0;
        current_source_name = nullptr;
        set_analyzer_queries(&positions);
    }
    void TearDown() override {
        current_source_name = nullptr;
        set_analyzer_queries(nullptr);
    }
};

TEST_F(MessagesTest, LinesAndCounts) {
    struct Case {
        const char* file;
        void (*report)(const char*);
        std::string expected;
        int errors, warnings;
    };
    const Case cases[] = {
        {nullptr, report_error, "Error C0001 : x\n", 1, 0},
        {"a.vhd", report_error, "a.vhd(12): Error C0001 : x\n", 1, 0},
        {"a.vhd", report_constraint, "a.vhd(10): Constraint C0001 : x\n", 1, 0},
        {"a.vhd", report_warning, "a.vhd(10): Warning C0001 : x\n", 0, 1},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each row clears the counters itself; its
        // expected counts cover one report only.
        error_count = warning_count = 0;
        current_source_name = c.file;
        testing::internal::CaptureStdout();
        c.report("C0001 : x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        EXPECT_EQ(error_count, c.errors);
        EXPECT_EQ(warning_count, c.warnings);
    }
}

TEST_F(MessagesTest, FatalErrorPrintsTwoCountedLinesAndUnwinds) {
    current_source_name = "a.vhd";
    testing::internal::CaptureStdout();
    // The exception unwinds out of the call, yet both lines are already printed and counted by
    // then.
    EXPECT_THROW(fatal_error("C0034 : Internal error: test"), fatal_exit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "a.vhd(12): Error C0034 : Internal error: test\n"
              "a.vhd(12): Error Aborting compile\n");
    EXPECT_EQ(error_count, 2);
}

TEST_F(MessagesTest, OverlongMessageIsCutToTheLineBuffer) {
    current_source_name = "a.vhd";
    std::string huge(5000, 'x');
    testing::internal::CaptureStdout();
    report_error(format_message("C0044 : %s is an undefined identifier", huge.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.size(), 1024u);  // 1023 characters and the line end
    // Searching from position 0 backwards makes rfind a prefix test: the cut must fall at the end,
    // not at the position or code.
    EXPECT_EQ(out.rfind("a.vhd(12): Error C0044 : xxx", 0), 0u);
    EXPECT_EQ(error_count, 1);
}

}  // namespace
