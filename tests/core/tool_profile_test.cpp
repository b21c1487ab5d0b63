// The tool profile: one call puts every rule of a program into effect and
// installs the core's own hooks; nothing depends on which objects the
// program happens to link.
#include <gtest/gtest.h>

#include <string>

#include "lib_search.h"
#include "messages.h"
#include "static_values.h"
#include "tool_profile.h"

namespace {

// The tests fill a tool_profile_t, hand it to use_tool_profile and then read back the global rule
// sets, flags and hooks it is meant to set. The two symbol stubs are compared by address and do no
// work, while the printer is also run through report_error to show that a message really reaches
// the installed hook.
symbol_t* test_define(int32_t, int32_t) { return nullptr; }
symbol_t* test_lookup(int32_t) { return nullptr; }
void test_printer(const char* what, const char* msg) { print_line((std::string("[") + what + "] " + msg).c_str()); }

class ToolProfileTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The profile lives in globals, so without this reset the hooks and flags of one test
        // would still be in force in the next.
        use_tool_profile(tool_profile_t());
        error_count = warning_count = 0;
    }
};

TEST_F(ToolProfileTest, DefaultsAreTheAnalyzers) {
    tool_profile_t other;
    other.scopes.hashed_frames = false;
    other.types.strict_ident_type = true;
    other.fatal_reports_abort = false;
    other.search_path_from_registry = false;
    other.ident_table.enter_unknown_names = true;
    use_tool_profile(other);
    // The first call moves five settings off their defaults, so the checks below show that a
    // default profile overwrites them, not that they were untouched.
    use_tool_profile(tool_profile_t());
    EXPECT_TRUE(scope_rules.hashed_frames);
    EXPECT_EQ(scope_rules.define_symbol, nullptr);
    EXPECT_EQ(lookup_rules.lookup_kind, nullptr);
    EXPECT_FALSE(type_rules.strict_ident_type);
    EXPECT_TRUE(fatal_reports_abort);
    EXPECT_TRUE(search_path_from_registry);
    EXPECT_EQ(message_printer, nullptr);
    EXPECT_EQ(ident_table_rules.fixed_names, predefined_names);
    EXPECT_EQ(ident_table_rules.fixed_count, predefined_name_count);
    EXPECT_FALSE(ident_table_rules.enter_unknown_names);
    EXPECT_TRUE(ident_table_rules.character_token_text);
}

TEST_F(ToolProfileTest, EveryRuleOfTheProfileTakesEffect) {
    tool_profile_t p;
    p.scopes = {false, test_define, nullptr};
    p.lookup = {nullptr, test_lookup};
    p.types.strict_ident_type = true;
    p.message_printer = test_printer;
    p.fatal_reports_abort = false;
    p.search_path_from_registry = false;
    p.ident_table.fold_extended_names = true;
    use_tool_profile(p);
    EXPECT_FALSE(scope_rules.hashed_frames);
    EXPECT_EQ(scope_rules.define_symbol, test_define);
    EXPECT_EQ(lookup_rules.lookup_ident, test_lookup);
    EXPECT_TRUE(type_rules.strict_ident_type);
    EXPECT_FALSE(fatal_reports_abort);
    EXPECT_FALSE(search_path_from_registry);
    EXPECT_TRUE(ident_table_rules.fold_extended_names);
    // test_printer writes through print_line, so its text is read from stdout: "Error" and "C0001
    // : x" become "[Error] C0001 : x".
    testing::internal::CaptureStdout();
    report_error("C0001 : x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Error] C0001 : x\n");
}

}  // namespace
