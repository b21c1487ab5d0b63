/*
 * Checks how the program's arguments become options and file names. A table drives
 * parse_command_line, comparing its return value, its printed message and the fields it fills in
 * the options object. Two further tests cover the check for a leading help option and the joining
 * of relative names to a starting directory.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "command_line.h"

namespace {

struct case_row {
    std::vector<std::string> args;
    // The expected return value; it is false in just the rows that print the invalid option
    // message.
    bool go_on;
    std::string printed;
    bool vital_off;
    // Stays -1 when no -d option is given, which tells that case apart from a bare -d, read as 0.
    int debug;
    int severity;
    std::string image;
    std::string setup;
};

TEST(CommandLine, Table) {
    const std::vector<case_row> rows = {
        {{}, true, "", false, -1, 0, "", ""},
        {{"top.vx"}, true, "", false, -1, 0, "top.vx", ""},
        {{"top.vx", "top.env"}, true, "", false, -1, 0, "top.vx", "top.env"},
        {{"-x"}, false, "Invalid option.\n", false, -1, 0, "", ""},
        {{"-I", "-d5", "-v3", "a.vx"}, true, "", true, 5, 3, "a.vx", ""},
        // No number reads as 0; the number is part of the option itself.
        {{"-v", "a.vx"}, true, "", false, -1, 0, "a.vx", ""},
        {{"-d", "-v2"}, true, "", false, 0, 2, "", ""},
        // Options come first: one after the image name is the setup file.
        {{"a.vx", "-v4"}, true, "", false, -1, 0, "a.vx", "-v4"},
        {{"a.vx", "b.env", "extra"}, true, "", false, -1, 0, "a.vx", "b.env"},
        // A quoted path with one blank, split in two, is joined again.
        {{"\"my", "design.vx\"", "\"my", "setup.env\""}, true, "", false, -1, 0, "my design.vx", "my setup.env"},
        {{"\"my", "design.vx"}, true, "", false, -1, 0, "\"my", "design.vx"},
        {{"\"", "\""}, true, "", false, -1, 0, " ", ""},
        {{"-"}, false, "Invalid option.\n", false, -1, 0, "", ""},
        {{"-v1", "-q", "a.vx"}, false, "Invalid option.\n", false, -1, 1, "", ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        // A fresh object for each row, so fields the arguments don't set are checked at their
        // defaults. After a bad option the earlier ones still hold: -v1 -q a.vx leaves severity 1
        // and no image name.
        command_line options;
        std::ostringstream out;
        EXPECT_EQ(parse_command_line(row.args, options, out), row.go_on);
        EXPECT_EQ(out.str(), row.printed);
        EXPECT_EQ(options.vital_checks_off, row.vital_off);
        EXPECT_EQ(options.debug_value, row.debug);
        EXPECT_EQ(options.severity_threshold, row.severity);
        EXPECT_EQ(options.image_name, row.image);
        EXPECT_EQ(options.setup_name, row.setup);
    }
}

TEST(CommandLine, HelpOnlyIsTheFirstArgumentAlone) {
    EXPECT_TRUE(wants_help_only({"-helponly"}));
    EXPECT_TRUE(wants_help_only({"-helponly", "x"}));
    EXPECT_FALSE(wants_help_only({"a.vx", "-helponly"}));
    EXPECT_FALSE(wants_help_only({}));
}

TEST(CommandLine, NamesAreMadeAbsoluteAgainstTheStartingDirectory) {
    EXPECT_EQ(absolute_path("build/top.vx", "/home/u"), "/home/u/build/top.vx");
    // The root directory already ends in a slash, so no second one is added.
    EXPECT_EQ(absolute_path("top.vx", "/"), "/top.vx");
    EXPECT_EQ(absolute_path("/abs/top.vx", "/home/u"), "/abs/top.vx");
    // A directory of 5000 characters must come through whole, which a fixed path buffer of, say,
    // 4096 would cut short.
    std::string long_dir(5000, 'd');
    EXPECT_EQ(absolute_path("x.vx", "/" + long_dir), "/" + long_dir + "/x.vx");
}

}  // namespace
