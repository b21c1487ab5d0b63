// Deeply nested sources: the analyzer ends with an error naming the line
// instead of overflowing its stack, and what it accepts the elaborator can
// read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// An architecture of entity e with the given declarations and statements;
// the deep text sits on line 4.
std::string design(const std::string& declarations, const std::string& statements) {
    return "entity e is\nend;\narchitecture a of e is\n" + declarations + "\nbegin\n" + statements + "\nend;\n";
}

RunResult analyse(const ScratchDir& dir, const std::string& source) {
    dir.write("deep.vhd", source);
    return run_tool(tool_path("velmor"), {"deep.vhd"}, dir.path(), {{"OXBURY_REGISTRY", dir.at("none.ini")}});
}

TEST(NestingDepth, DeepSourcesEndWithAnErrorNamingTheLine) {
    struct Case {
        std::string what;
        std::string source;
        std::string line;  // the line the error names
    };
    const int deep = 30000;
    const std::string signal = "  signal s : integer;\n  function f (x : integer) return integer is begin return x; end;";
    const Case cases[] = {
        {"parentheses", design("  constant c : integer := " + repeat("(", deep) + "1" + repeat(")", deep) + ";", ""),
         "4"},
        {"aggregates",
         design("  type t is array (0 to 0) of integer;\n  constant c : t := " + repeat("(others => ", deep) + "1" +
                    repeat(")", deep) + ";",
                ""),
         "5"},
        {"function calls", design(signal, "  s <= " + repeat("f(", deep) + "1" + repeat(")", deep) + ";"), "7"},
        {"blocks", design("", repeat("b: block begin\n", deep) + repeat("end block;\n", deep)), "1006"},
        {"if statements",
         design("", "  process begin\n" + repeat("if true then\n", deep) + repeat("end if;\n", deep) + "wait; end process;"),
         "1005"},
        {"name suffixes after a syntax error",
         design("  constant c : integer := ;", "  x" + repeat("(1)", deep) + " <= 1;"), "6"},
        {"a long + chain", design("  constant c : integer := 1" + repeat(" + 1", 2 * deep) + ";", ""), "4"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult r = analyse(dir, c.source);
        EXPECT_EQ(abnormal_end(r), "") << c.what;
        EXPECT_EQ(r.exit_code, 1) << c.what;
        const std::string expected = "deep.vhd(" + c.line + "): Error Nesting too deep (more than ";
        EXPECT_NE(r.out.find(expected), std::string::npos) << c.what << "\n" << r.out.substr(0, 2000);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"deep.vhd"}) << c.what;
    }
}

// A long chain below the limit is analysed, and the elaborator reads it
// back; one beyond it is refused by the analyzer, not by the elaborator.
TEST(NestingDepth, WhatTheAnalyzerWritesTheElaboratorReads) {
    const std::string signals = "  signal x, y : integer;";
    {
        ScratchDir dir;
        RunResult r = analyse(dir, design(signals, "  y <= x" + repeat(" + x", 3000) + ";"));
        ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
        RunResult b = run_tool(tool_path("brisken"), {"deep.zq", "deep", "e", "a"}, dir.path(),
                               {{"OXBURY_REGISTRY", dir.at("none.ini")}});
        EXPECT_EQ(abnormal_end(b), "");
        EXPECT_EQ(b.exit_code, 0) << b.out;
        EXPECT_TRUE(dir.exists("deep.zq"));
    }
    {
        ScratchDir dir;
        RunResult r = analyse(dir, design(signals, "  y <= x" + repeat(" + x", 5000) + ";"));
        EXPECT_EQ(abnormal_end(r), "");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("deep.vhd(6): Error Nesting too deep (more than "), std::string::npos)
            << r.out.substr(0, 2000);
        EXPECT_FALSE(dir.exists("deep.an"));
    }
}

}  // namespace
