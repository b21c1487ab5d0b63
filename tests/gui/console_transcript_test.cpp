// The Tcl console's transcript: commands with their results, line by line,
// and the 50 lines it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_transcript.h"

namespace {

// Copies the model's text out for comparison; lines are numbered from 1, so the loop includes
// line_count() itself.
std::vector<std::string> lines_of(const text_view_model& model) {
    std::vector<std::string> out;
    for (int n = 1; n <= model.line_count(); ++n) out.push_back(model.line(n).text);
    return out;
}

TEST(ConsoleTranscript, ACommandShowsWithItsResultLines) {
    text_view_model model;
    std::vector<std::string> mirrored;
    // The callback receives each line as it is added, commands and errors included, so it must end
    // up equal to the model's text.
    console_transcript transcript(model, [&](const std::string& line) { mirrored.push_back(line); });
    transcript.run("ls", [](const std::string& command) { return command == "ls" ? "a\nb/" : "?"; });
    // The newline at the end of the result yields an empty line after "x", as the expected list
    // shows.
    transcript.run("puts x", [](const std::string&) { return "x\n"; });
    transcript.error("Simulator is busy");
    transcript.source("/d/top.tcl", [](const std::string& path) { return "sourced " + path; });
    const std::vector<std::string> expected = {"% ls",   "a", "b/", "% puts x", "x", "",
                                               "Error: Simulator is busy", "source /d/top.tcl",
                                               "sourced /d/top.tcl"};
    EXPECT_EQ(lines_of(model), expected);
    EXPECT_EQ(mirrored, expected);
}

TEST(ConsoleTranscript, KeepsTheLastFiftyLines) {
    text_view_model model;
    console_transcript transcript(model);
    // Each run adds two lines, the command and its result, so 60 runs make 120. The last 50 are
    // those of 25 commands, 36 to 60.
    for (int i = 1; i <= 60; ++i)
        transcript.run("set n " + std::to_string(i), [i](const std::string&) { return std::to_string(i); });
    ASSERT_EQ(model.line_count(), 50);
    EXPECT_EQ(model.line(1).text, "% set n 36");
    EXPECT_EQ(model.line(50).text, "60");
    transcript.clear();
    EXPECT_EQ(model.line_count(), 0);
}

}  // namespace
