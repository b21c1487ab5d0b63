// Components, configuration specifications, blocks, instances and generate
// statements, and the binding of instances at the end of an architecture,
// as a user meets them through the analyzer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string gates =
    "entity and2 is\n"
    "  generic (delay : time := 1 ns);\n"
    "  port (a, b : in bit; y : out bit);\n"
    "end and2;\n"
    "architecture rtl of and2 is\n"
    "begin\n"
    "  y <= a and b after delay;\n"
    "end rtl;\n";

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("velmor"), args, dir.path());
}

// Lines of the analyzer's output that report an error or a warning.
std::vector<std::string> messages(const RunResult& r) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(r.out))
        if (line.find("): Error ") != std::string::npos || line.find("): Warning ") != std::string::npos)
            found.push_back(line);
    return found;
}

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/analyzer/fixtures/binding/" + name);
}

// The files of the structural design (entities, a package of components,
// the design, its configuration) analyse one by one into one library; the
// object file of the design holds the configuration specification that
// binds u1 and u3, a default one for u2, and one instantiation record per
// instance.
TEST(Binding, StructuralDesignAnalysesFileByFile) {
    ScratchDir dir;
    const char* files[] = {"gates.vhd", "parts.vhd", "nand2.vhd", "nand2_config.vhd"};
    for (const char* f : files) dir.write(f, fixture(f));
    for (const char* f : files) {
        RunResult r = velmor(dir, {"-Owork.lib", f});
        EXPECT_EQ(r.exit_code, 0) << f << "\n" << r.out;
        EXPECT_TRUE(messages(r).empty()) << f << "\n" << r.out;
    }
    RunResult dump = run_tool(tool_path("andump"), {"nand2.an"}, dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.out << dump.err;
    std::vector<std::string> specs, instances;
    for (const std::string& line : lines_of(dump.out)) {
        if (line.rfind("record 32 ", 0) == 0) specs.push_back(line);
        if (line.rfind("record 44 ", 0) == 0) instances.push_back(line);
    }
    // The `for all` specification (with its own generic map) and the default
    // one of inv; both name an entity, an architecture and a port map.
    ASSERT_EQ(specs.size(), 2u) << dump.out;
    EXPECT_EQ(specs[0].find(" #0 "), std::string::npos) << specs[0];  // all four binding fields set
    ASSERT_EQ(instances.size(), 3u) << dump.out;
    // u1 and u3 share the `for all` specification: same component and config_spec.
    auto unit_and_spec = [](const std::string& line) { return line.substr(line.find(' ', 10) + 1, 9); };
    EXPECT_EQ(unit_and_spec(instances[0]), unit_and_spec(instances[2]));
    EXPECT_NE(unit_and_spec(instances[0]), unit_and_spec(instances[1]));
    // Three instantiation records (code 31) in the code stream.
    std::string code = dump.out.substr(dump.out.find("\ncode "));
    size_t count = 0;
    for (size_t p = 0; (p = code.find(" 31 0 0 ", p)) != std::string::npos; ++p) ++count;
    EXPECT_EQ(count, 3u) << code;

    // The configuration declaration is a unit of its own whose component
    // configuration binds u2 to inv's architecture rtl.
    RunResult config = run_tool(tool_path("andump"), {"nand2_config.an"}, dir.path());
    ASSERT_EQ(config.exit_code, 0);
    EXPECT_NE(config.out.find("'nand2_cfg' kind=28"), std::string::npos) << config.out;
    bool u2_bound = false;
    for (const std::string& line : lines_of(config.out))
        if (line.rfind("record 32 ", 0) == 0 && line.find("'u2'") != std::string::npos)
            u2_bound = line.find(" #0 #0 #0 ") == std::string::npos;
    EXPECT_TRUE(u2_bound) << config.out;
}

struct MessageCase {
    const char* what;
    std::vector<std::string> args;  // before the source name
    std::string source;             // analysed after gates.vhd
    int exit_code;
    std::vector<std::string> expected;  // messages, without the "x.vhd(" prefix
};

TEST(Binding, MessagesOfBindingAndMapChecks) {
    const std::string head =
        "architecture s of top is\n"
        "  component and2\n"
        "    generic (delay : time := 1 ns);\n"
        "    port (a, b : in bit; y : out bit);\n"
        "  end component;\n";
    const std::string top = "entity top is end top;\n";
    const MessageCase cases[] = {
        {"an unbound component gives one warning", {},
         top + "architecture s of top is\n  component nothere port (a : in bit); end component;\n"
               "  signal x : bit;\nbegin\n  u1 : nothere port map (x);\n  u2 : nothere port map (x);\nend s;\n",
         0, {"Warning C0007 : Architecture has unbound instances (ex. u1)"}},
        {"with -v every unbound instance is named", {"-v"},
         top + "architecture s of top is\n  component nothere port (a : in bit); end component;\n"
               "  signal x : bit;\nbegin\n  u1 : nothere port map (x);\n  u2 : nothere port map (x);\nend s;\n",
         0, {"Warning C0007 : Unbound instance u1", "Warning C0007 : Unbound instance u2"}},
        {"a component port that the entity lacks", {},
         top + "architecture s of top is\n  component and2 port (a, x : in bit; y : out bit); end component;\n"
               "  signal p, q : bit;\nbegin\n  u1 : and2 port map (p, p, q);\nend s;\n",
         // The entity's port b is then left open.
         1, {"Error C0120 : Couldn't create default generic/port map binding for instance u1: unmatched entity formal x",
             "Error C0052 : Open ports of mode IN must have default expressions (instance u1)"}},
        {"all and named specifications together", {},
         top + head + "  signal p, q : bit;\n  for all : and2 use entity work.and2(rtl);\n"
                      "  for u1 : and2 use entity work.and2(rtl);\nbegin\n  u1 : and2 port map (p, p, q);\nend s;\n",
         1, {"Error C0042 : Named and all specifications can not be used together"}},
        {"two others specifications", {},
         top + head + "  signal p, q : bit;\n  for others : and2 use entity work.and2(rtl);\n"
                      "  for others : and2 use entity work.and2(rtl);\nbegin\n  u1 : and2 port map (p, p, q);\nend s;\n",
         1, {"Error C0040 : Multiple occurrences of an others specification"}},
        {"an open in port without default", {},
         top + head + "  signal p, q : bit;\nbegin\n  u1 : and2 port map (a => p, b => open, y => q);\nend s;\n",
         1, {"Error C0052 : Open ports of mode IN must have default expressions (instance u1)"}},
        {"an open out port is fine", {},
         top + head + "  signal p : bit;\nbegin\n  u1 : and2 port map (a => p, b => p, y => open);\nend s;\n", 0, {}},
        {"a port actual beyond the component's ports", {},
         top + head + "  signal p : bit;\nbegin\n  u1 : and2 port map (p, p, p, p);\nend s;\n",
         1, {"Error C0135 : Port actual 4 could not be associated with component declaration of u1"}},
        {"a closing name that is not the component's", {},
         top + "architecture s of top is\n  component c port (a : in bit); end component d;\nbegin\nend s;\n",
         1, {"Error C0056 : Simple name must be the name of the component"}},
        {"a block generic without actual or default", {},
         top + "architecture s of top is\nbegin\n  b : block\n    generic (w : integer);\n  begin\n  end block b;\nend s;\n",
         1, {"Error C0124 : Unassociated formals must have a default expression"}},
        {"a block port of mode in on an out port", {},
         "entity top is port (o : out bit); end top;\narchitecture s of top is\nbegin\n  b : block\n"
         "    port (i : in bit);\n    port map (i => o);\n  begin\n  end block b;\nend s;\n",
         1, {"Error C0122 : Actual port and formal port mode mismatch"}},
        {"a guarded block and generate statements", {},
         "entity top is port (x : in bit); end top;\narchitecture s of top is\n  signal t : bit;\nbegin\n"
         "  b : block (x = '1')\n  begin\n    t <= guarded x;\n  end block b;\n"
         "  g : for i in 0 to 3 generate\n    signal k : bit;\n  begin\n    k <= x;\n  end generate other;\n"
         "  h : if true generate\n  end generate h;\nend s;\n",
         0, {}},
        {"a block label repeated wrongly", {},
         top + "architecture s of top is\nbegin\n  b : block\n  begin\n  end block c;\nend s;\n",
         1, {"Error C0056 : Simple name must repeat block label"}},
        {"an instantiation of the architecture itself", {},
         "entity and2x is end and2x;\narchitecture rtl of and2x is\n  component and2x end component;\n"
         "  for others : and2x use entity work.and2x(rtl);\nbegin\n  u1 : and2x;\nend rtl;\n",
         1, {"Error C0201 : Architecture contains an instatiation of itself"}},
    };
    for (const MessageCase& c : cases) {
        ScratchDir dir;
        dir.write("gates.vhd", gates);
        dir.write("case.vhd", c.source);
        RunResult g = velmor(dir, {"-Owork.lib", "gates.vhd"});
        ASSERT_EQ(g.exit_code, 0) << g.out;
        std::vector<std::string> args = c.args;
        args.push_back("case.vhd");
        RunResult r = velmor(dir, args);
        std::vector<std::string> got;
        for (const std::string& m : messages(r)) got.push_back(m.substr(m.find("): ") + 3));
        EXPECT_EQ(got, c.expected) << c.what << "\n" << r.out;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.out;
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(dir.exists("case.an"), c.exit_code == 0) << c.what;
    }
}

}  // namespace
