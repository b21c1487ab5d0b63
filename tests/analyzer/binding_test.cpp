// Components, configuration specifications, blocks, instances and generate
// statements, and the binding of instances at the end of an architecture,
// as a user meets them through the analyzer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding.h"
#include "binding_ranges.h"
#include "expression_fixture.h"
#include "map_checks.h"
#include "object_writer.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// Analysed ahead of each row of the message table, so that work.and2 with architecture rtl exists
// for the components and specifications that name it. Its delay has a default, so a row may leave
// that generic out without an error.
const std::string gates =
    "entity and2 is\n"
    "  generic (delay : time := 1 ns);\n"
    "  port (a, b : in bit; y : out bit);\n"
    "end and2;\n"
    "architecture rtl of and2 is\n"
    "begin\n"
    "  y <= a and b after delay;\n"
    "end rtl;\n";

// Runs in the scratch directory, so the plain file names in args, work.lib among them, mean the
// files there.
RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("velmor"), args, dir.path());
}

// Lines of the analyzer's output that report an error or a warning.
std::vector<std::string> messages(const RunResult& r) {
    // The "): " closes the file and line prefix of a message, so text that merely contains the
    // word Error is left out. The order of the output is kept, which the message table relies on.
    std::vector<std::string> found;
    for (const std::string& line : lines_of(r.out))
        if (line.find("): Error ") != std::string::npos || line.find("): Warning ") != std::string::npos)
            found.push_back(line);
    return found;
}

// Reads from the source tree, not from the scratch directory; the caller writes the text there
// under the same name.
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
    // Listed in order of dependence: a unit must be in the library before another file can refer
    // to it, so the design comes after its parts and the configuration after the design.
    const char* files[] = {"gates.vhd", "parts.vhd", "nand2.vhd", "nand2_config.vhd"};
    for (const char* f : files) dir.write(f, fixture(f));
    // Each file gets a run of its own, so what a later one needs from an earlier one has to come
    // from the files that run left in the directory.
    for (const char* f : files) {
        RunResult r = velmor(dir, {"-Owork.lib", f});
        EXPECT_EQ(r.exit_code, 0) << f << "\n" << r.out;
        // The exit code alone would miss warnings: the C0007 rows further down end with exit code
        // 0 although they print one or two.
        EXPECT_TRUE(messages(r).empty()) << f << "\n" << r.out;
    }
    RunResult dump = run_tool(tool_path("andump"), {"nand2.an"}, dir.path());
    ASSERT_EQ(dump.exit_code, 0) << dump.out << dump.err;
    std::vector<std::string> specs, instances;
    for (const std::string& line : lines_of(dump.out)) {
        // Searching backwards from position 0 tests for a prefix, so the same text later in a line
        // does not count, and the blank after the number keeps a longer number such as 320 out.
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
    // The prefix "record 44 " is ten characters long, so the search from index 10 finds the blank
    // after the next field, and the nine characters behind it are compared. A change in the layout
    // of the dump line has to be followed in these offsets.
    EXPECT_EQ(unit_and_spec(instances[0]), unit_and_spec(instances[2]));
    // u2 is of another component and has the default specification, so the same nine characters
    // must differ.
    EXPECT_NE(unit_and_spec(instances[0]), unit_and_spec(instances[1]));
    // Three instantiation records (code 31) in the code stream.
    std::string code = dump.out.substr(dump.out.find("\ncode "));
    // Only the text from the code section on is searched, so the record lines before it add
    // nothing. Without such a section substr throws and the test fails.
    size_t count = 0;
    // The search goes on one character after a hit, not behind it, because neighbouring hits may
    // share a blank: in " 31 0 0 31 0 0 " the second begins at index 7, the last character of the
    // first.
    for (size_t p = 0; (p = code.find(" 31 0 0 ", p)) != std::string::npos; ++p) ++count;
    EXPECT_EQ(count, 3u) << code;

    // The configuration declaration is a unit of its own whose component
    // configuration binds u2 to inv's architecture rtl.
    RunResult config = run_tool(tool_path("andump"), {"nand2_config.an"}, dir.path());
    ASSERT_EQ(config.exit_code, 0);
    EXPECT_NE(config.out.find("'nand2_cfg' kind=28"), std::string::npos) << config.out;
    // Stays false when no record names u2, so a missing component configuration fails the test
    // just as an unbound one does. If several records name it, the last one decides.
    bool u2_bound = false;
    for (const std::string& line : lines_of(config.out))
        if (line.rfind("record 32 ", 0) == 0 && line.find("'u2'") != std::string::npos)
            u2_bound = line.find(" #0 #0 #0 ") == std::string::npos;
    EXPECT_TRUE(u2_bound) << config.out;
}

// One row of the message table: a source, the options to analyse it with, and the outcome. A new
// check usually needs no more than a new row.
struct MessageCase {
    // Printed with a failed comparison, to tell which row it was.
    const char* what;
    std::vector<std::string> args;  // before the source name
    std::string source;             // analysed after gates.vhd
    // Also settles whether the object file case.an must exist afterwards: it must for 0 and must
    // not for another value.
    int exit_code;
    // Compared whole and in order, so an extra, missing or moved message fails the row. For the
    // component with ports a, x and y, the unmatched formal x has to be reported before the
    // entity's port b that is left open because of it.
    std::vector<std::string> expected;  // messages, without the "x.vhd(" prefix
};

// Covers, one source per row, unbound components, conflicting specifications, port and generic
// maps, blocks, conversion functions and lengths. Rows expecting no message matter as much as the
// others: they hold legal forms that a stricter check would reject by mistake.
TEST(Binding, MessagesOfBindingAndMapChecks) {
    // Opens architecture s and declares a component that agrees with and2 in generic, ports and
    // modes, so a row that adds no specification gets a default binding. The declarative part is
    // left open: a row goes on with its signals and specifications and then writes begin.
    const std::string head =
        "architecture s of top is\n"
        "  component and2\n"
        "    generic (delay : time := 1 ns);\n"
        "    port (a, b : in bit; y : out bit);\n"
        "  end component;\n";
    // Has to stand before an architecture of top. Rows that need ports on top declare the entity
    // themselves instead.
    const std::string top = "entity top is end top;\n";
    // The generic n has no default, so leaving it open leaves it without a value. The two rows
    // using it differ only in the specification for u1: without it the analysis succeeds, with it
    // C0055 is expected.
    const std::string sized =
        "entity sized is generic (n : integer); port (a : in bit); end sized;\n"
        "architecture r of sized is begin end r;\n";
    // Several rows depend on counts. Two all specifications with instances u1 and u2 give two
    // errors, one per instance. The formal d has 4 elements, so wide with 8 is refused, while
    // same, bit_vector(4 downto 1), also has 4 and passes despite its other bounds and direction.
    // In the fifo row the positional 16 goes to width, the component's first generic, which makes
    // q 16 elements long and fits o(0 to 15); taken in the entity's order it would set depth and
    // leave q at 8.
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
        // Every instance of the component weighs the others and all
        // specifications, whether or not one names it.
        {"two all specifications, each instance reports them", {},
         top + head + "  signal p, q : bit;\n  for all : and2 use entity work.and2(rtl);\n"
                      "  for all : and2 use entity work.and2(rtl);\n"
                      "begin\n  u1 : and2 port map (p, p, q);\n  u2 : and2 port map (p, p, q);\nend s;\n",
         1, {"Error C0041 : Multiple occurrences of an all specification",
             "Error C0041 : Multiple occurrences of an all specification"}},
        {"two others specifications beside one naming an instance", {},
         top + head + "  signal p, q : bit;\n  for u1 : and2 use entity work.and2(rtl);\n"
                      "  for others : and2 use entity work.and2(rtl);\n  for others : and2 use entity work.and2(rtl);\n"
                      "begin\n  u1 : and2 port map (p, p, q);\n  u2 : and2 port map (p, p, q);\nend s;\n",
         1, {"Error C0040 : Multiple occurrences of an others specification",
             "Error C0040 : Multiple occurrences of an others specification"}},
        {"an others and an all specification", {},
         top + head + "  signal p, q : bit;\n  for others : and2 use entity work.and2(rtl);\n"
                      "  for all : and2 use entity work.and2(rtl);\nbegin\n  u1 : and2 port map (p, p, q);\nend s;\n",
         1, {"Error C0043 : Others and all specifications can not be used together"}},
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
        {"a block port associated element by element, then a whole port", {},
         "entity top is port (o : out bit); end top;\narchitecture s of top is\n  signal x, y : bit;\n"
         "  signal z : bit_vector(1 downto 0);\nbegin\n  b : block\n"
         "    port (p : inout bit_vector(1 downto 0); q : out bit_vector(1 downto 0); r : out bit_vector(0 to 1));\n"
         "    port map (p(0) => x, p(1) => y, q => z, r(0) => o, r(1) => x);\n  begin\n  end block b;\nend s;\n",
         0, {}},
        {"a block port element associated with a port of another mode", {},
         "entity top is port (i : in bit); end top;\narchitecture s of top is\n  signal x : bit;\nbegin\n  b : block\n"
         "    port (p : out bit_vector(1 downto 0));\n    port map (p(0) => x, p(1) => i);\n  begin\n  end block b;\nend s;\n",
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
        {"a conversion function around a formal", {},
         top + head + "  function to_int (b : bit) return integer is begin return bit'pos(b); end;\n"
                      "  signal p : bit;\n  signal n : integer;\n"
                      "begin\n  u1 : and2 port map (a => p, b => p, to_int(y) => n);\nend s;\n",
         0, {}},
        {"a conversion function whose parameter does not take the formal", {},
         top + head + "  function twice (i : integer) return integer is begin return 2 * i; end;\n"
                      "  signal p : bit;\n  signal n : integer;\n"
                      "begin\n  u1 : and2 port map (a => p, b => p, twice(y) => n);\nend s;\n",
         1, {"Error C0222 : Type mismatch of formal port \"y\" with actual of conversion function in instance u1"}},
        {"a conversion function whose result does not fit the actual", {},
         top + head + "  function to_int (b : bit) return integer is begin return bit'pos(b); end;\n"
                      "  signal p : bit;\n"
                      "begin\n  u1 : and2 port map (a => p, b => p, to_int(y) => p);\nend s;\n",
         1, {"Error C0050 : Type mismatch of formal port conversion of \"y\" with actual of instance u1"}},
        {"an array actual longer than its formal", {},
         "entity reg is port (d : in bit_vector(0 to 3)); end reg;\narchitecture r of reg is begin end r;\n" + top +
             "architecture s of top is\n  component reg port (d : in bit_vector(0 to 3)); end component;\n"
             "  signal wide : bit_vector(0 to 7);\n  signal same : bit_vector(4 downto 1);\n"
             "begin\n  u1 : reg port map (wide);\n  u2 : reg port map (same);\nend s;\n",
         1, {"Error C0198 : Length mismatch with formal d of instance u1"}},
        {"a port default whose range uses generics declared in another order", {},
         "entity fifo is\n  generic (depth : integer := 4; width : integer := 8);\n"
         "  port (q : out bit_vector(0 to width - 1); d : in bit_vector(0 to width - 1));\nend fifo;\n"
         "architecture r of fifo is begin end r;\n" + top +
             "architecture s of top is\n  component fifo\n    generic (width : integer := 8; depth : integer := 4);\n"
             "    port (q : out bit_vector(0 to width - 1);\n"
             "          d : in bit_vector(0 to width - 1) := (others => '0'));\n  end component;\n"
             "  signal o : bit_vector(0 to 15);\n"
             "begin\n  u1 : fifo generic map (16) port map (q => o);\n  u2 : fifo generic map (depth => 2) port map (q => open);\nend s;\n",
         0, {}},
        {"generic elements associated one by one with record aggregates", {},
         "package pk is\n  type pair is record n : integer; r : real; end record;\n"
         "  type pairs is array (1 to 2) of pair;\nend pk;\nuse work.pk.all;\n"
         "entity gen is generic (gp : pairs); end gen;\narchitecture r of gen is begin end r;\n"
         "use work.pk.all;\n" + top +
             "architecture s of top is\n  component gen generic (gp : pairs); end component;\n"
             "begin\n  u1 : gen generic map (gp(2) => (890, 135.7), gp(1) => (123, 456.7));\nend s;\n",
         0, {}},
        {"-87: a conversion function of a signal is an actual, an expression is not", {"-87"},
         "entity inv87 is port (a : in bit; y : out bit); end inv87;\n"
         "architecture r of inv87 is begin y <= not a; end r;\n" + top +
             "architecture s of top is\n  component inv87 port (a : in bit; y : out bit); end component;\n"
             "  function f (b : bit) return bit is begin return b; end f;\n  signal p, q : bit;\n"
             "begin\n  u1 : inv87 port map (a => f(p), y => q);\n  u2 : inv87 port map (a => '1', y => q);\nend s;\n",
         1, {"Error C0089 : Actuals in a port map aspect must be signals, or open"}},
        // A configuration declaration may still supply the generic that a
        // default binding leaves open (the elaborator checks it); one that
        // a configuration specification leaves open is an error here.
        {"a default binding leaves a generic without default open", {},
         sized + top + "architecture s of top is\n  component sized port (a : in bit); end component;\n"
                       "  signal p : bit;\nbegin\n  u1 : sized port map (p);\nend s;\n",
         0, {}},
        {"a configuration specification leaves a generic without default open", {},
         sized + top + "architecture s of top is\n  component sized port (a : in bit); end component;\n"
                       "  for u1 : sized use entity work.sized(r);\n  signal p : bit;\nbegin\n"
                       "  u1 : sized port map (p);\nend s;\n",
         1, {"Error C0055 : Formal generics without default expressions were left open (instance u1)"}},
        {"an instantiation of the architecture itself", {},
         "entity and2x is end and2x;\narchitecture rtl of and2x is\n  component and2x end component;\n"
         "  for others : and2x use entity work.and2x(rtl);\nbegin\n  u1 : and2x;\nend rtl;\n",
         1, {"Error C0201 : Architecture contains an instatiation of itself"}},
    };
    for (const MessageCase& c : cases) {
        // A fresh directory for each row, so that neither the library nor an object file of one
        // row can affect the next.
        ScratchDir dir;
        dir.write("gates.vhd", gates);
        dir.write("case.vhd", c.source);
        RunResult g = velmor(dir, {"-Owork.lib", "gates.vhd"});
        // Without and2 in the library the messages of the row would mean nothing. The assertion
        // ends the whole test, whereas the expectations below let the remaining rows run.
        ASSERT_EQ(g.exit_code, 0) << g.out;
        std::vector<std::string> args = c.args;
        args.push_back("case.vhd");
        // The library option of the run above is not repeated here. The rows that expect and2 to
        // bind without a message hold only if its units are found all the same.
        RunResult r = velmor(dir, args);
        std::vector<std::string> got;
        // Cuts the file and line off: "case.vhd(9): Error C0042 : ..." becomes "Error C0042 :
        // ...", so a row can be laid out anew without touching its messages. The search cannot
        // fail, since messages keeps only lines that contain "): ".
        for (const std::string& m : messages(r)) got.push_back(m.substr(m.find("): ") + 3));
        EXPECT_EQ(got, c.expected) << c.what << "\n" << r.out;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.out;
        // Checked apart from the exit code, so that an end by a signal is reported as such even in
        // rows that expect a failure.
        EXPECT_EQ(r.signal, 0) << c.what;
        // A warning does not hold the object file back, but an error does: the C0007 rows must
        // leave case.an behind and the rows with exit code 1 must not.
        EXPECT_EQ(dir.exists("case.an"), c.exit_code == 0) << c.what;
    }
}

// A generic made by hand, not declared in any region.
symbol_t* generic(const char* name, expr_t* default_expr = nullptr) {
    symbol_t* g = new_symbol(SK_GENERIC);
    g->name = expr_fixture::id(name);
    g->flags |= 1;
    // The payload words are used in place as a value_t, so the type and default set here are part
    // of the symbol itself. A null default stands for a generic declared without one.
    auto* v = reinterpret_cast<value_t*>(g->payload);
    v->type = integer_type;
    v->default_expr = default_expr;
    return g;
}

// Builds the list from the back, because a new cell takes the rest of the list as its second
// argument: for {lo, hi} the cell of hi is made first and that of lo is put before it. An empty
// vector gives null, the empty list.
list_cell_t* list_of(std::vector<symbol_t*> items) {
    list_cell_t* first = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) first = new_list_cell(*it, first);
    return first;
}

// Makes an expression that is just a reference to one symbol. Each call returns a new node, so
// comparing pointers later tells whether that very node was put into a range.
expr_t* leaf_of(symbol_t* s) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}


// A port default aggregate whose type's index range is written with the
// component's generics takes, per instance, what the instance gives them.
// The component declares its generics in another order than the entity and
// fewer of them; each one is followed through the binding to its entity
// generic, and the declarations themselves are left as they are.
TEST(BindingRanges, PortDefaultRangeTakesTheInstanceGenerics) {
    // The source is empty because the declarations are built by hand below, which gives the test
    // the exact nodes to compare with.
    expr_fixture::start("");
    // These are the component's generics. The entity gets separate symbols of the same names, so
    // going from one to the other takes the binding map and not a comparison of pointers.
    symbol_t* lo = generic("lo");
    symbol_t* hi = generic("hi");
    symbol_t* component = new_symbol(SK_COMPONENT);
    component->name = expr_fixture::id("c");
    // The generic list sits in payload[2] of a component but in payload[4] of an entity; the calls
    // of default_binding_map below read them from there.
    component->payload[2] = reinterpret_cast<word_t>(list_of({lo, hi}));
    symbol_t* entity = new_symbol(SK_ENTITY);
    entity->name = expr_fixture::id("e");
    // Kept in a variable because the last part of the test looks for this node. At first the
    // component has no generic of that name.
    expr_t* extra_default = leaf_of(expr_fixture::int_constant("five", 5));
    // The order hi, extra, lo is chosen to differ from the component's lo, hi: matched by
    // position, hi would receive the 2 and extra the 9.
    entity->payload[4] = reinterpret_cast<word_t>(
        list_of({generic("hi"), generic("extra", extra_default), generic("lo")}));

    // A binding is a plain block of words. Only the unit and the generic map are filled in, as the
    // test is about generics alone.
    auto* binding = static_cast<word_t*>(alloc_mem(BINDING_WORDS * sizeof(word_t)));
    binding[BINDING_UNIT] = reinterpret_cast<word_t>(entity);
    // Has to come after both generic lists are in place, since the map is made from them.
    binding[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(
        default_binding_map(reinterpret_cast<list_cell_t*>(component->payload[2]),
                            reinterpret_cast<list_cell_t*>(entity->payload[4])));
    symbol_t* spec = new_symbol(SK_CONFIG_SPEC);
    spec->payload[2] = reinterpret_cast<word_t>(component);
    spec->payload[3] = reinterpret_cast<word_t>(binding);
    // What the substitution needs is reached from the instance: payload[3] is the specification,
    // whose own payload[3] is the binding, payload[4] is the component and payload[1] the list of
    // generic associations.
    symbol_t* instance = new_symbol(SK_INSTANCE);
    instance->name = expr_fixture::id("u1");
    instance->payload[3] = reinterpret_cast<word_t>(spec);
    instance->payload[4] = reinterpret_cast<word_t>(component);
    // The values 2 and 9 differ from each other and from the default 5, so a mixed-up generic
    // shows at once.
    expr_t* two = leaf_of(expr_fixture::int_constant("two", 2));
    expr_t* nine = leaf_of(expr_fixture::int_constant("nine", 9));
    // Written in the component's order, so two belongs to lo and nine to hi.
    instance->payload[1] = reinterpret_cast<word_t>(list_of(
        {expression_association(two, integer_type), expression_association(nine, integer_type)}));
    // A global of the analyzer, set for the calls below and put back to 0 at the end so that later
    // tests do not inherit it.
    current_instance_name = instance->name;
    // Needs the binding and the associations set above. It rearranges the instance's list:
    // afterwards the second association is an open one, which fits the entity's hi, extra, lo and
    // no longer the two actuals given.
    map_generic_binding(instance);
    // Errors are counted rather than returned, and after a failed mapping the checks below would
    // say nothing about ranges.
    ASSERT_EQ(error_count, 0);

    // (others => '0') of bit_vector(lo to hi - 1), as the component's port
    // default; the index range is an expression range.
    range_t* range = new_range();
    // This kind marks bounds held as expressions. The end of the test switches it to see that only
    // such a range is substituted.
    range->kind = RK_EXPR;
    range->left_expr = leaf_of(lo);
    range->right_expr = new_expr_node();
    // In hi - 1 the generic lies below an operator, so the substitution has to walk down the tree;
    // the left bound covers the plain reference.
    range->right_expr->op = OP_SUBTRACT;
    range->right_expr->left = leaf_of(hi);
    range->right_expr->right = leaf_of(expr_fixture::int_constant("one", 1));
    range->direction = one_expr;
    range->base = integer_type;
    // The range hangs several steps below the aggregate: payload[0] of the aggregate is its type,
    // payload[4] of the type the list of index subtypes, and payload[2] of a subtype the range.
    // The checks follow the same path through the copy.
    symbol_t* index = expr_fixture::subtype(nullptr, integer_type, range);
    symbol_t* type = new_symbol(SK_CONSTRAINED_ARRAY);
    type->payload[1] = 1;
    type->payload[4] = reinterpret_cast<word_t>(new_list_cell(index, nullptr));
    // It gets no elements, because only the range of its type matters here.
    symbol_t* aggregate = new_symbol(SK_AGGREGATE);
    aggregate->payload[0] = reinterpret_cast<word_t>(type);

    // With two for lo and nine for hi the range becomes two to nine - one, that is 2 to 8, still
    // held as expressions and not worked out.
    symbol_t* copy = subst_range_generics(aggregate, instance);
    // The aggregate and its type have to be new objects: the originals belong to the component,
    // and another instance with other actuals must find them as declared.
    ASSERT_NE(copy, aggregate);
    auto* new_type = reinterpret_cast<symbol_t*>(copy->payload[0]);
    ASSERT_NE(new_type, type);
    auto* new_index = reinterpret_cast<list_cell_t*>(new_type->payload[4])->elem;
    auto* new_range = reinterpret_cast<range_t*>(new_index->payload[2]);
    // Compares pointers: the actual's own node takes the place of the generic, not a copy of equal
    // value.
    EXPECT_EQ(new_range->left_expr, two);
    ASSERT_EQ(new_range->right_expr->op, OP_SUBTRACT);
    EXPECT_EQ(new_range->right_expr->left, nine);
    // Checks the whole bound by its text, which also shows that the constant one, not being a
    // generic, stayed where it was.
    EXPECT_EQ(expr_fixture::tree_text(new_range->right_expr), "(nine - one)");
    // The component's declarations are untouched.
    EXPECT_EQ(range->left_expr->leaf, lo);
    // Looks at the operand inside the subtraction, because a replacement made in place of a copy
    // would show there while the operator node stayed the same.
    EXPECT_EQ(range->right_expr->left->leaf, hi);
    EXPECT_EQ(reinterpret_cast<list_cell_t*>(type->payload[4])->elem, index);

    // A generic left open in the instance stands for the entity's default.
    symbol_t* extra = generic("extra");
    // The component now has extra too, third in its list but second in the entity's. The instance
    // keeps the associations made before, with no actual for it.
    component->payload[2] = reinterpret_cast<word_t>(list_of({lo, hi, extra}));
    // The earlier map was made when the component had only lo and hi, so it is built again;
    // otherwise there would be no way from the component's extra to the entity's.
    binding[BINDING_GENERIC_MAP] = reinterpret_cast<word_t>(
        default_binding_map(reinterpret_cast<list_cell_t*>(component->payload[2]),
                            reinterpret_cast<list_cell_t*>(entity->payload[4])));
    range->left_expr = leaf_of(extra);
    // Confirms the starting point: the second association, that of extra in the entity's order, is
    // open, so the value expected next cannot come from the instance.
    ASSERT_EQ(reinterpret_cast<symbol_t*>(
                  reinterpret_cast<list_cell_t*>(instance->payload[1])->next->elem)->payload[ASSOC_FORM],
              FORM_OPEN);
    copy = subst_range_generics(aggregate, instance);
    new_type = reinterpret_cast<symbol_t*>(copy->payload[0]);
    new_range = reinterpret_cast<range_t*>(reinterpret_cast<list_cell_t*>(new_type->payload[4])->elem->payload[2]);
    // The node with value 5 can only be the entity's default, since the component's extra was made
    // without one.
    EXPECT_EQ(new_range->left_expr, extra_default);

    // An aggregate whose range is static is used as it is.
    range->kind = RK_INTEGER;
    // The same pointer comes back, without a copy, although the bound expressions still refer to
    // generics: the kind of the range is all that was changed.
    EXPECT_EQ(subst_range_generics(aggregate, instance), aggregate);
    current_instance_name = 0;
}

}  // namespace
