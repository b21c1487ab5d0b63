#include <gtest/gtest.h>

#include <string>

#include "messages.h"

namespace {

int cleanups = 0;

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        error_count = warning_count = 0;
        current_source_name = nullptr;
        reader_line = 12;
        token_line = 10;
        cleanups = 0;
        tool_cleanup = [] { ++cleanups; };
    }
    void TearDown() override {
        tool_cleanup = nullptr;
        current_source_name = nullptr;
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
        error_count = warning_count = 0;
        current_source_name = c.file;
        testing::internal::CaptureStdout();
        c.report("C0001 : x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        EXPECT_EQ(error_count, c.errors);
        EXPECT_EQ(warning_count, c.warnings);
    }
}

TEST_F(MessagesTest, FatalErrorPrintsTwoCountedLinesCleansUpOnceAndUnwinds) {
    current_source_name = "a.vhd";
    testing::internal::CaptureStdout();
    EXPECT_THROW(fatal_error("C0034 : Internal error: test"), fatal_exit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "a.vhd(12): Error C0034 : Internal error: test\n"
              "a.vhd(12): Error Aborting compile\n");
    EXPECT_EQ(error_count, 2);
    EXPECT_EQ(cleanups, 1);
}

TEST_F(MessagesTest, OverlongMessageIsCutToTheLineBuffer) {
    current_source_name = "a.vhd";
    std::string huge(5000, 'x');
    testing::internal::CaptureStdout();
    report_error(format_message("C0044 : %s is an undefined identifier", huge.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.size(), 1024u);  // 1023 characters and the line end
    EXPECT_EQ(out.rfind("a.vhd(12): Error C0044 : xxx", 0), 0u);
    EXPECT_EQ(error_count, 1);
}

}  // namespace
