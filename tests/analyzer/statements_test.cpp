// Sequential statements, processes and concurrent statements: the analyzer
// run on small designs, with the code stream of the object file compared
// against the statement records each statement must write, and one small
// faulty design per message with the message and its line.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/analyzer/fixtures/statements/" + name);
}

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::map<std::string, std::string> env{{"OXBURY_REGISTRY", dir.at("no-registry.ini")}};
    return run_tool(tool_path("velmor"), args, dir.path(), env);
}

std::string andump(const std::string& path) {
    RunResult r = run_tool(tool_path("andump"), {path}, "/");
    EXPECT_EQ(r.exit_code, 0) << path << "\n" << r.out;
    return r.out;
}

// The line of the dump that shows the code stream as its ints.
std::string code_line(const std::string& dump) {
    size_t at = dump.rfind("\ncode ");
    return at == std::string::npos ? "" : dump.substr(at + 1);
}

// The object number under which the file writes the symbol named `name`.
std::string symbol_number(const std::string& dump, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(dump, m, std::regex("record 47 #([0-9]+) [0-9]+'" + name + "' "))) return "?" + name;
    return m[1];
}

// A text in the code stream: its bytes and a NUL, padded to whole ints,
// as the little-endian ints the dump shows.
std::string text_ints(const std::string& text) {
    std::string bytes = text + '\0';
    while (bytes.size() % 4) bytes += '\0';
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | (uint8_t)bytes[i + k];
        out += (out.empty() ? "" : " ") + std::to_string((int32_t)v);
    }
    return out;
}

// A sequence of ints as a pattern: "#" stands for any int, "{name}" for
// the object number of the symbol `name`.
std::regex sequence_pattern(const std::string& sequence, const std::string& dump) {
    std::istringstream in(sequence);
    std::string token, pattern = "(^| )";
    bool first = true;
    while (in >> token) {
        if (!first) pattern += " ";
        first = false;
        if (token == "#")
            pattern += "-?[0-9]+";
        else if (token.front() == '{')
            pattern += symbol_number(dump, token.substr(1, token.size() - 2));
        else
            pattern += token;
    }
    return std::regex(pattern + "( |\n|$)");
}

// Expression trees of the sequences: a leaf naming a symbol, and the
// default report and severity of an assertion.
std::string leaf(const std::string& name) { return "0 0 0 {" + name + "}"; }
const std::string default_report = "0 0 16 3 0 # " + text_ints("Assertion Violation");
const std::string severity_error = "0 0 16 0 0 # 2";
// TIME literals: value kind 1, the type, the femtoseconds as a 64-bit
// count, low word first.
const std::string one_ns = "0 0 16 1 0 # 1000000 0";
const std::string two_ns = "0 0 16 1 0 # 2000000 0";

struct RecordRow {
    const char* fixture;
    const char* what;
    std::string sequence;
};

TEST(StatementRecords, SequencesOfTheStatements) {
    const std::vector<RecordRow> rows = {
        {"if_elsif_else.vhd", "if, elsif and else arms; the closing label is accepted",
         "8 9 " + leaf("c") + " 14 9 -1 8 " + leaf("d") + " 14 10 -1 8 -1 14 11 -1 -1"},
        {"transport.vhd", "transport with two waveform elements",
         "4 9 2 -1 5 " + leaf("a") + " " + one_ns + " 5 " + leaf("b") + " " + two_ns + " -1 0 {x}"},
        {"transport.vhd", "unaffected", "4 10 0 -1 -1 0 {x}"},
        {"transport.vhd", "inertial is the default mechanism", "4 11 0 -1 5 " + leaf("b") + " -1 -1 0 {x}"},
        {"transport.vhd", "a process lists its sensitivity last name first", "16 8 0 # 0 {b} 0 {a} -1 4 9 "},
        {"wait_on.vhd", "wait on a, b lists b first", "16 8 0 # -1 1 9 0 {b} 0 {a} -1 -1 -1 -1 -1 29"},
        {"assertion.vhd", "assertion with the default report and severity",
         "2 9 16 0 " + leaf("a") + " " + leaf("b") + " " + default_report + " " + severity_error + " 3 10 "},
        {"assertion.vhd", "report without severity is a NOTE", "3 10 0 0 16 5 0 # 1 114 0 0 0 # -1"},
        {"assertion.vhd", "concurrent assertion: a process sensitive to what it reads, no wait",
         "-1 16 12 0 # 0 {b} 0 {a} -1 2 12 16 0 " + leaf("a") + " " + leaf("b") + " " + default_report + " " +
             severity_error + " -1 16 13"},
        {"assertion.vhd", "concurrent assertion reading no signal waits forever",
         "16 13 0 # -1 2 13 0 0 16 0 0 # 0 0 0 16 5 0 # 1 120 " + severity_error + " 1 13 -1 -1 -1 -1 -1 29"},
        {"for_loop.vhd", "for loop: header line of the for, parameter and subtype, next and exit",
         "17 11 0 {outer} -1 0 {i} 0 # 6 12 0 {v} " + leaf("i") + " 11 13 0 {outer} 16 0 " + leaf("i") +
             " 0 0 16 0 0 # 2 12 14 -1 -1 -1 -1"},
        {"concurrent.vhd", "conditional signal assignment",
         "23 15 0 -1 5 5 " + leaf("a") + " -1 -1 16 0 " + leaf("c") + " 0 0 16 0 0 # 1 5 5 " + leaf("b") +
             " -1 -1 -1 -1 0 {s}"},
        {"concurrent.vhd", "selected signal assignment",
         "24 16 0 -1 " + leaf("c") + " 0 # 5 5 " + leaf("a") + " -1 -1 0 16 0 0 # 0 -1 5 5 " + leaf("b") +
             " -1 -1 3 -1 -1 0 {s}"},
        {"concurrent.vhd", "concurrent call senses only the actuals of in formals",
         "16 17 0 # 0 {a} -1 7 17 0 {r} 34 0 0 0 {a} 0 # 34 0 0 0 {t} 0 # -1 -1"},
        {"concurrent.vhd", "concurrent call with named actuals",
         "16 18 0 # 0 {c} 0 {b} -1 7 18 0 {q} 34 0 # -1 0 {c} 0 # 34 0 # -1 0 {b} 0 # -1 -1 -1 29"},
    };
    for (const RecordRow& row : rows) {
        ScratchDir dir;
        dir.write(row.fixture, fixture(row.fixture));
        RunResult r = velmor(dir, {row.fixture});
        ASSERT_EQ(r.exit_code, 0) << row.fixture << "\n" << r.out;
        std::string dump = andump(dir.at(std::string(row.fixture).substr(0, std::string(row.fixture).size() - 4) + ".an"));
        std::string code = code_line(dump);
        EXPECT_TRUE(std::regex_search(code, sequence_pattern(row.sequence, dump)))
            << row.what << "\nexpected: " << row.sequence << "\n" << code;
    }
}

// ---- messages ------------------------------------------------------------------------------

// The first eight lines of every faulty design; the row's text follows
// from line 9.
const std::string design_head =
    "entity e is\n"
    "  port (a, b : in bit; x : out bit; bf : buffer bit);\n"
    "end e;\n"
    "architecture rtl of e is\n"
    "  signal s, t : bit;\n"
    "  signal v8 : bit_vector(7 downto 0);\n"
    "  constant k : bit := '0';\n"
    "  type rec is record f : bit; g : bit; end record;\n";

const std::string resolved_bit =
    "  function res (v : bit_vector) return bit is begin return v(0); end res;\n"
    "  subtype rbit is res bit;\n";

struct MessageRow {
    std::string text;                    // from line 9
    std::vector<std::string> messages;   // "line: Error text" or "line: Warning text"
    bool only_these = true;              // false: other parts of the analyzer may add messages
};

std::string in_process(const std::string& statements, const std::string& sensitivity = "(a)") {
    return "begin\n  process " + sensitivity + " begin\n" + statements + "  end process;\nend rtl;\n";
}

// The messages of a run as "line: Error text".
std::vector<std::string> messages_of(const std::string& out) {
    std::vector<std::string> found;
    std::regex line(R"(t\.vhd\(([0-9]+)\): ((Error|Warning) .*))");
    for (const std::string& l : lines_of(out)) {
        std::smatch m;
        if (std::regex_match(l, m, line)) found.push_back(m[1].str() + ": " + m[2].str());
    }
    return found;
}

TEST(StatementMessages, OneFaultyDesignPerMessage) {
    const std::vector<MessageRow> rows = {
        {in_process("    wait;\n"),
         {"11: Error C0103 : A wait statement may only appear in processes with no sensitivity list"}},
        {in_process("    wait on k;\n", ""), {"11: Error C0104 : Non-signal (k) identifier in sensitivity list"}},
        {"begin\n  process (k) begin\n  end process;\nend rtl;\n",
         {"10: Error C0104 : Non-signal (k) identifier in sensitivity list"}},
        {in_process("    if a then null; end if;\n"), {"11: Error C0105 : Expecting a boolean expression"}},
        {in_process("    wait for 1;\n", ""), {"11: Error C0106 : Expecting a time expression"}},
        // bounds of two enumeration types with no type that has both
        {"  type e1 is (p, q);\n  type e2 is (r, u);\n" + in_process("    for i in p to u loop null; end loop;\n"),
         {"13: Error C0050 : Type mismatch"}},
        {in_process("    x <= a after 2;\n"), {"11: Error C0106 : Expecting a time expression"}},
        // a label of the name hides the unit: `1 ms` is a number and a name
        {"begin\n  ms : process begin\n    wait for 1 ms;\n  end process;\nend rtl;\n",
         {"11: Error C0106 : Expecting a time expression"}, false},
        {"begin\n  process (a)\n    variable v : bit;\n  begin\n    v <= a;\n  end process;\nend rtl;\n",
         {"13: Error C0107 : Non-signal target in signal assignment"}},
        {in_process("    k <= a;\n"), {"11: Error C0108 : Constant value can not be changed"}},
        {in_process("    for i in 0 to 1 loop\n      i := 1;\n    end loop;\n"),
         {"12: Error C0108 : Constant value can not be changed"}},
        {in_process("    a <= b;\n"), {"11: Error C0110 : Ports or formals of mode in may not be updated"}},
        {in_process("    s <= null;\n"), {"11: Error C0112 : Only resolved signals may have null transactions"}},
        {in_process("    s := a;\n"),
         {"11: Error C0113 : Signal object is the target of a variable assignment statement"}},
        {"  procedure p (i : in integer) is begin end p;\n" + in_process("    p(a);\n"),
         {"12: Error C0114 : couldn't resolve subprogram p [bit]"}},
        {"begin\n  process (a)\n    variable v : integer;\n  begin\n    case v is\n      when others => null;\n"
         "      when 1 => null;\n    end case;\n  end process;\nend rtl;\n",
         {"15: Error C0115 : OTHERS case must be the last case"}},
        {"begin\n  process (a)\n    variable v : integer;\n  begin\n    case v is\n      when nosuch => null;\n"
         "      when others => null;\n    end case;\n  end process;\nend rtl;\n",
         {"14: Error C0044 : nosuch is an undefined identifier"}},
        // an undeclared name as the prefix of a range attribute: a loop range
        // (also in a procedure of a process), a case choice, an aggregate choice
        {in_process("    for i in zz'range loop null; end loop;\n"), {"11: Error C0044 : zz is an undefined identifier"}},
        {"begin\n  process\n    procedure p(x : in bit_vector) is\n    begin\n      for i in zz'reverse_range loop\n"
         "      end loop;\n    end procedure;\n  begin\n    wait;\n  end process;\nend rtl;\n",
         {"13: Error C0044 : zz is an undefined identifier"}},
        {"begin\n  process (a)\n    variable v : integer;\n  begin\n    case v is\n      when zz'range => null;\n"
         "      when others => null;\n    end case;\n  end process;\nend rtl;\n",
         {"14: Error C0044 : zz is an undefined identifier"}},
        {"begin\n  process (a)\n    variable v : bit_vector(0 to 3);\n  begin\n    v := (zz'range => '1');\n"
         "  end process;\nend rtl;\n",
         {"13: Error C0044 : zz is an undefined identifier",
          "13: Error C0167 : Target and expression do not have the same length"}},
        {in_process("    l1 : loop exit; end loop;\n    next l1;\n"),
         {"12: Error C0116 : Next statement must be in the body of the named loop"}},
        {in_process("    next nolabel;\n"),
         {"11: Error C0044 : nolabel is an undefined identifier",
          "11: Error C0116 : Next statement must be in the body of the named loop"}},
        {in_process("    next;\n"), {"11: Error C0117 : Next statement must be in a loop body"}},
        {in_process("    l1 : loop exit; end loop;\n    exit l1;\n"),
         {"12: Error C0118 : Exit statement must be in the body of the named loop"}},
        {in_process("    exit;\n"), {"11: Error C0119 : Exit statement must be in a loop body"}},
        {in_process("    report 1;\n"), {"11: Error C0050 : Type mismatch, expecting a string expression"}},
        {in_process("    bit <= a;\n"), {"11: Error C0172 : Not expecting a type object"}},
        {in_process("    rtl <= a;\n"), {"11: Error C0199 : Expecting a data object"}},
        {"  signal r : rec;\n" + in_process("    (others => s) <= r;\n"),
         {"12: Error C0022 : Choices in record aggregates of targets must be named"}, false},
        {"  signal v2 : bit_vector(1 downto 0);\n" + in_process("    (0 | 1 => s) <= v2;\n"),
         {"12: Error C0020 : Element association choice must be a single integer expression or constant range"}},
        {"  signal v2 : bit_vector(1 downto 0);\n" + in_process("    (s and t, t) <= v2;\n"),
         {"12: Error C0021 : Element association expression must be simple name in a target"}, false},
        {resolved_bit + "  signal rs : rbit;\n  procedure pr is begin rs <= a; end pr;\nbegin\nend rtl;\n",
         {"12: Error C0185 : Resolved signal assignments in subprograms outside a process must be to formal "
          "parameters"}},
        {in_process("    v8 <= \"0101\";\n"), {"11: Error C0167 : Target and expression do not have the same length"}},
        {in_process("    l1 : loop exit; end loop l2;\n"), {"11: Error C0056 : Simple name must repeat loop label"}},
        {in_process("    null;\n", ""),
         {"11: Warning C0002 : Process does not contain an implicit or explicit wait statement"}},
        {"begin\n  process (a) begin\n  end process p;\nend rtl;\n",
         {"11: Error C0056 : Simple name must repeat process label"}},
        {"begin\n  process (a)\n    procedure pp is begin end pp;\n    procedure pp;\n  begin\n  end process;\nend rtl;\n",
         {"12: Error C0059 : Duplicate declaration of subprogram"}},
        {"begin\n  process (a)\n    group g : gt (s);\n  begin\n  end process;\nend rtl;\n",
         {"11: Error C0227 : Deprecated feature unsupported : group"}},
        {"begin\n  s <= reject 1 ns inertial a;\nend rtl;\n",
         {"10: Error C0227 : Deprecated feature unsupported : reject"}},
        {in_process("    s <= reject 1 ns inertial a;\n"),
         {"11: Error C0227 : Deprecated feature unsupported : reject"}},
        {"begin\n  s <= guarded a;\nend rtl;\n", {"10: Error C0126 : Containing block has no guard expression"}},
        {"begin\n  with a select s <= ;\nend rtl;\n", {"10: Error C0049 : Syntax error; Empty selected waveform"}},
        // A block generic takes no value that changes while the design runs.
        {"begin\n  blk : block generic (g : bit); generic map (g => s); begin end block;\nend rtl;\n",
         {"10: Error C0125 : A generic map aspect may only contain expression associations"}},
        {"  shared variable sv : integer;\nbegin\n  blk : block generic (g : integer); generic map (sv); begin end block;\nend rtl;\n",
         {"11: Error C0125 : A generic map aspect may only contain expression associations"}},
    };
    for (const MessageRow& row : rows) {
        ScratchDir dir;
        dir.write("t.vhd", design_head + row.text);
        RunResult r = velmor(dir, {"t.vhd"});
        std::vector<std::string> found = messages_of(r.out);
        bool warning_only = row.messages.size() == 1 && row.messages[0].find(": Warning ") != std::string::npos;
        EXPECT_EQ(r.exit_code, warning_only ? 0 : 1) << row.text << r.out;
        if (row.only_these) {
            EXPECT_EQ(found, row.messages) << row.text << r.out;
        } else {
            for (const std::string& m : row.messages)
                EXPECT_NE(std::find(found.begin(), found.end(), m), found.end()) << m << "\n" << row.text << r.out;
        }
    }
}

// Valid designs that must analyse without a message.
TEST(StatementMessages, ValidFormsAreAccepted) {
    const std::vector<std::string> rows = {
        // closing labels of if, case and loop
        "begin\n  process (a)\n    variable v : integer;\n  begin\n    c1 : case v is\n      when 1 => null;\n"
        "      when others => null;\n    end case c1;\n    i1 : if a = '1' then null; end if i1;\n"
        "    l1 : loop exit l1; end loop l1;\n  end process;\nend rtl;\n",
        // inertial, sequential and concurrent
        "begin\n  s <= inertial a after 1 ns;\n  process (a) begin\n    t <= inertial a;\n  end process;\nend rtl;\n",
        // a wait in a procedure of the process counts as the process's wait
        "begin\n  process\n    procedure w is begin wait on a; end w;\n  begin\n    w;\n  end process;\nend rtl;\n",
        // a variable formal assigned with <=, a signal formal of a resolved type
        resolved_bit + "  procedure pv (v : out integer) is begin v <= 1; end pv;\n"
                       "  procedure ps (signal rs : out rbit) is begin rs <= a; end ps;\nbegin\nend rtl;\n",
        // a buffer port may be assigned
        in_process("    bf <= a;\n"),
        // a label hides only the unit of its own name
        "begin\n  ms : process begin\n    wait for 1 ns;\n  end process;\nend rtl;\n",
        // labelled assignments to an aggregate target and selected assignments
        "begin\n  l1 : (s, t) <= transport v8(1 downto 0) after 2 ns;\n"
        "  l2 : with a select s <= '1' when '0', '0' when others;\nend rtl;\n",
        // ranges of overloaded literals resolved to the type that has both
        "  type e1 is (p, q);\n  type e2 is (q, r);\nbegin\n  process\n    variable y : e2;\n"
        "    variable n : integer;\n  begin\n    for i in r downto q loop y := i; end loop;\n"
        "    for j in '0' to '9' loop n := character'pos(j); end loop;\n    wait;\n  end process;\nend rtl;\n",
        // a qualified expression as a range bound
        "  type idx is range 1 to 5;\n  type arr is array (idx'(1) to idx'(2)) of bit;\n"
        "  type byb is array (bit'('0') to bit'('1')) of integer;\nbegin\nend rtl;\n",
        // block generics given constants, a constant known at run time only,
        // an element of one and an attribute value
        "  constant n : integer := v8'length * 2;\n  constant r : rec := ('1', '0');\nbegin\n"
        "  blk : block generic (g : bit; h : integer; l : integer);\n"
        "    generic map (g => r.f, h => n, l => v8'length);\n  begin\n"
        "    c : block generic (gg : bit); generic map (g); begin end block;\n  end block;\nend rtl;\n",
    };
    for (const std::string& text : rows) {
        ScratchDir dir;
        dir.write("t.vhd", design_head + text);
        RunResult r = velmor(dir, {"t.vhd"});
        EXPECT_EQ(r.exit_code, 0) << text << r.out;
        EXPECT_TRUE(messages_of(r.out).empty()) << text << r.out;
    }
}

// The default of an out port of ROC(ROC_V) is assigned at the head of the
// first process; with -n it is not.
TEST(StatementRecords, PortInitialisationOpensTheFirstProcess) {
    const std::string text =
        "entity roc is\n  port (o : out bit := '1');\nend roc;\n"
        "architecture roc_v of roc is\nbegin\n  process\n  begin\n    wait;\n  end process;\n"
        "  process\n  begin\n    wait;\n  end process;\nend roc_v;\n";
    for (bool rule : {true, false}) {
        ScratchDir dir;
        dir.write("t.vhd", text);
        std::vector<std::string> args = {"t.vhd"};
        if (!rule) args.insert(args.begin(), "-n");
        RunResult r = velmor(dir, args);
        ASSERT_EQ(r.exit_code, 0) << r.out;
        std::string dump = andump(dir.at("t.an"));
        std::string first = "16 7 0 # -1 " + std::string(rule ? "4 7 0 -1 5 0 0 16 0 0 # 1 -1 -1 0 {o} " : "") +
                            "1 8 -1 -1 -1 -1 16 11 0 # -1 1 12 -1 -1 -1 -1 -1 29";
        EXPECT_TRUE(std::regex_search(code_line(dump), sequence_pattern(first, dump))) << rule << "\n" << code_line(dump);
    }
}

// In VHDL-87 mode a label begins a loop statement, which takes the label
// itself.
TEST(StatementRecords, Vhdl87LabelledLoop) {
    ScratchDir dir;
    dir.write("t.vhd", design_head + in_process("    l1 : for i in 0 to 3 loop\n      exit l1 when i = 2;\n"
                                                "    end loop l1;\n"));
    RunResult r = velmor(dir, {"-87", "t.vhd"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string dump = andump(dir.at("t.an"));
    EXPECT_TRUE(std::regex_search(code_line(dump), sequence_pattern("17 11 0 {l1} -1 0 {i} 0 # 12 12 0 {l1} 16 0 " +
                                                                        leaf("i") + " 0 0 16 0 0 # 2 -1 -1",
                                                                    dump)))
        << code_line(dump);
}

TEST(StatementRecords, VariableFormalAssignedWithSignalSymbolWritesVariableAssignment) {
    ScratchDir dir;
    dir.write("t.vhd", design_head + "  procedure pv (v : out integer) is begin v <= 1; end pv;\nbegin\nend rtl;\n");
    RunResult r = velmor(dir, {"t.vhd"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string dump = andump(dir.at("t.an"));
    EXPECT_TRUE(std::regex_search(code_line(dump), sequence_pattern("21 0 0 {pv} 6 9 0 {v} 0 0 16 0 0 # 1 -1", dump)))
        << code_line(dump);
}

// ---- the IEEE library of the build ------------------------------------------------------

TEST(IeeeLibrary, PackagesAreInTheBuildLibrary) {
    std::string lib = std::string(SUITE_BUILD_DIR) + "/lib/";
    std::string index = read_file(lib + "ieee.lib");
    ASSERT_FALSE(index.empty()) << "the build has not made " << lib << "ieee.lib";
    const std::vector<std::pair<std::string, std::string>> units = {
        {"stdlogic.an", "std_logic_1164"}, {"numeric_std.an", "numeric_std"}, {"numeric_bit.an", "numeric_bit"},
        {"math_real.an", "math_real"}, {"std_logic_arith.an", "std_logic_arith"},
        {"std_logic_unsigned.an", "std_logic_unsigned"}, {"std_logic_signed.an", "std_logic_signed"},
        {"std_logic_misc.an", "std_logic_misc"}, {"std_logic_textio.an", "std_logic_textio"}};
    EXPECT_EQ((uint8_t)index[0], units.size());
    for (const auto& u : units) {
        EXPECT_NE(index.find(lib + u.first + "\xA8" + u.second + "\xA9" + "P"), std::string::npos) << u.second;
        // The package, and its body in the same object file: the code
        // stream holds the package's section, then the body's.
        std::string dump = andump(lib + u.first);
        EXPECT_NE(dump.find("'" + u.second + "' kind=31 "), std::string::npos) << u.second;
        EXPECT_TRUE(std::regex_search(code_line(dump), std::regex("^code 27 0 ([0-9]+) 22 28 0 \\1 "))) << u.second;
    }
}

TEST(IeeeLibrary, UserDesignAnalysesAgainstTheBuildLibrary) {
    ScratchDir dir;
    dir.write("ieee_counter.vhd", fixture("ieee_counter.vhd"));
    // No registry given: the analyzer reads the build tree's own, whose
    // installation directory holds lib/ieee.lib.
    RunResult r = run_tool(tool_path("velmor"), {"ieee_counter.vhd"}, dir.path(), {{"OXBURY_REGISTRY", ""}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("ieee_counter.vhd compiled successfully"), std::string::npos) << r.out;
    std::string code = code_line(andump(dir.at("ieee_counter.an")));
    // A process, then the conditional and the selected signal assignment.
    EXPECT_TRUE(std::regex_search(code, std::regex(" 16 16 .* 23 25 .* 24 27 ")))<< code;
}

}  // namespace
