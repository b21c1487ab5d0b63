// Command lines that contradict themselves or are malformed: each tool
// refuses them with a line saying what is wrong and its usage line, exit
// code 1, before it reads or writes a file. Where a later option takes the
// place of an earlier one, --help says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// The usage lines are kept whole, line break included, because the tests compare them to the last
// character.
const std::string velmor_usage = "usage: velmor [options] <source> [output]\n";
const std::string brisken_usage =
    "usage: brisken [options] <output> <library/object filename> <entity> [architecture]\n";
const std::string tavex_usage = "usage: tavex [options] <binary> <output>\n";
const std::string kv_usage = "usage: kv [options] <time> <bin file> [config file]\n";

// The size check comes first because the subtraction is unsigned: with a text of 3 characters and
// an end of 5 it would wrap round to a huge position.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(CommandLines, ContradictingOrMalformedOptionsAreRefused) {
    struct Case {
        std::vector<std::string> command;
        std::string said;  // the end of the output
    };
    // Where a case has a usage text, the message must stand directly before it and nothing may
    // follow. The two -D cases end with the message itself, so there a usage line after it would
    // fail the test. For tavex, a repeated option is refused also with another option in between
    // (-d -n -d) or with another value (-Llib -Lother).
    const Case cases[] = {
        {{"brisken", "-sdf", "a.sdf", "-sdf", "b.sdf", "o.zq", "design.an", "top"},
         "Error C0189 : Invalid option -sdf: only one SDF file is read.\n" + brisken_usage},
        {{"brisken", "-L", "o.zq", "design.an", "top"},
         "Error C0189 : Invalid option -L: the path follows -L directly.\n" + brisken_usage},
        {{"brisken", "-Dx", "o.zq", "design.an", "top"}, "Error C0189 : Invalid option -Dx: the unit detail is 0, 1 or 2.\n"},
        {{"brisken", "-D1x", "o.zq", "design.an", "top"},
         "Error C0189 : Invalid option -D1x: the unit detail is 0, 1 or 2.\n"},
        {{"velmor", "-L", "design.vhd"}, "Invalid option -L: the path follows -L directly.\n" + velmor_usage},
        {{"tavex", "-g", "-g", "design.zq", "o.vx"}, "Invalid option -g: -g was given before.\n" + tavex_usage},
        {{"tavex", "-d", "-n", "-d", "design.zq", "o.vx"}, "Invalid option -d: -d was given before.\n" + tavex_usage},
        {{"tavex", "-Llib", "-Lother", "design.zq", "o.vx"},
         "Invalid option -Lother: -L was given before.\n" + tavex_usage},
        {{"tavex", "-L", "design.zq", "o.vx"}, "Invalid option -L: the path follows -L directly.\n" + tavex_usage},
        {{"kv", "-dx", "10ns", "o.vx"}, "Invalid option -dx: the debug number is a decimal number.\n" + kv_usage},
        {{"kv", "-d", "10ns", "o.vx"}, "Invalid option -d: the debug number is a decimal number.\n" + kv_usage},
        {{"kv", "-d9x", "10ns", "o.vx"}, "Invalid option -d9x: the debug number is a decimal number.\n" + kv_usage},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so that a file left by one tool cannot affect the next
        // check.
        ScratchDir dir;
        // The only input that exists; the .an, .zq and .vx files named in the commands do not, so
        // the expected message has to come from the options alone.
        dir.write("design.vhd", "entity top is end;\narchitecture a of top is begin end;\n");
        std::string shown;
        for (const auto& a : c.command) shown += a + " ";
        // The first word picks the tool and the others are its arguments: {"kv", "-dx", "10ns",
        // "o.vx"} runs kv with three.
        RunResult r = run_tool(tool_path(c.command[0]), std::vector<std::string>(c.command.begin() + 1, c.command.end()),
                               dir.path());
        EXPECT_EQ(r.exit_code, 1) << shown << "\n" << r.out;
        EXPECT_TRUE(ends_with(r.out, c.said)) << shown << "\n" << r.out;
        // Just the source may be left: an output or temporary file here means that the tool began
        // its work before it refused the options.
        EXPECT_EQ(dir.files(), std::vector<std::string>{"design.vhd"}) << shown;
    }
}

// The options of which the last one given counts are kept, and --help says
// so; it lists the options and exits with 0.
TEST(CommandLines, HelpNamesTheOptionsOfWhichTheLastCounts) {
    struct Case {
        const char* tool;
        std::string usage;
        std::vector<std::string> said;
    };
    // Each expected text has its leading blanks and its line break, so the layout of the help is
    // checked too. The -O text ends in a comma because that help entry goes on in the next line.
    const Case cases[] = {
        {"brisken", brisken_usage,
         {"  -L<path>         library search path, folders separated by ';'; of several -L the last one counts\n",
          "  -min, -avg, -max which value of an SDF triple is used (-avg by default); of several the last one "
          "counts\n",
          "  -ss, -nss        specialises subprograms, or not; of the two the later one counts\n"}},
        {"velmor", velmor_usage,
         {"  -L<path>     library search path, folders separated by ';'; of several -L the last one counts\n",
          "  -O<index>    brings the library index up to date with the new units; of several -O the last one "
          "counts,\n"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // --help is given without the file arguments the tool otherwise needs, in an empty
        // directory.
        RunResult r = run_tool(tool_path(c.tool), {"--help"}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << c.tool << "\n" << r.out;
        // The usage must open the output. If the output is shorter, substr returns what there is
        // and the comparison fails without an exception.
        EXPECT_EQ(r.out.substr(0, c.usage.size()), c.usage) << c.tool;
        // The option lines may stand anywhere after that, in any order.
        for (const std::string& line : c.said) EXPECT_NE(r.out.find(line), std::string::npos) << c.tool << "\n" << r.out;
        EXPECT_TRUE(dir.files().empty()) << c.tool;
    }
}

}  // namespace
