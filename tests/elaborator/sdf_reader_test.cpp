// The SDF reader: the scanner's tokens, the tree the parser builds from a
// realistic file, and the syntax-error messages and recovery.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ident_table.h"
#include "elab_session.h"
#include "sdf_reader.h"
#include "sdf_scanner.h"

namespace {

// Both helpers rely on SetUp: the tokens tests expect keywords to come back with their own codes
// and names to resolve through ident_name, so the session and the keyword table must be ready
// before any scanner is built.
class SdfReader : public ::testing::Test {
protected:
    void SetUp() override {
        start_elaborator_session();
        init_sdf_keywords();
    }

    // The tokens of a text as "code:text", names as "36:<identifier text>".
    std::string tokens(const std::string& text) {
        // The scanner reads the text directly, without the parser, so a wrong token shows up here
        // and not as a puzzling syntax error further on.
        sdf_scanner scanner(text);
        std::string out;
        // The cap keeps a scanner that never reports SDF_EOF from hanging the test. It also cuts a
        // longer text at 100 tokens without notice, so keep the cases well below that.
        for (int guard = 0; guard < 100; ++guard) {
            sdf_scanned_token t = scanner.sdf_scan();
            if (t.code == SDF_EOF) break;
            // For a name, t.value is an identifier id, and the interned spelling is what gets
            // compared. That is how `\(x` appears as `(x`. Other tokens show their text as
            // scanned, so a string keeps its quotes.
            out += (out.empty() ? "" : " ") + std::to_string(t.code) + ":" + (t.code == SDF_NAME ? ident_name(t.value) : t.text);
        }
        return out;
    }

    // The result of one parse: the tree, the captured messages and the number of errors counted.
    // Check errors or outcome before following tree.
    struct Parsed {
        std::unique_ptr<sdf_delayfile> tree;
        Outcome outcome;
        int32_t errors = 0;
    };
    Parsed parse(const std::string& text) {
        Parsed p;
        // The counter is global and outlives a parse. SyntaxErrors parses many texts after a
        // single SetUp, so without this reset a later case would pass its count check on the
        // errors of an earlier one.
        error_count = 0;
        p.outcome = run_capturing([&] { p.tree = parse_sdf_text(text); });
        p.errors = error_count;
        return p;
    }
};

// z0 and z1 are keywords to the scanner (codes 37 and 38), yet they may also stand as names. The
// tree then marks them by tag and has no identifier id to look up.
std::string name_of(const sdf_ident& n) { return n.tag == 0 ? ident_name(n.id) : n.tag == 1 ? "z0" : "z1"; }

// Bars surround each separator, so that a separator cannot be confused with the same character
// inside an escaped name: `top.u1/\ff\[0\]` becomes `top|.|u1|/|ff[0]`.
std::string path_text(const sdf_path& p) {
    std::string text = name_of(p.first);
    for (const sdf_path_step& s : p.steps) text += "|" + s.separator_text + "|" + name_of(s.name);
    return text;
}

}  // namespace

TEST_F(SdfReader, ScannerTokens) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Each expected string pins where one token ends. Only a capital E starts an exponent, so
    // 1.5e3 is a number and the name e3. In 1.5E-3 the minus is not part of the number, which
    // leaves 1.5E, - and 3. An unclosed comment falls back to the tokens / and *. A character with
    // no token of its own gets code 1, and the longest operator wins, as === over ==.
    const Case cases[] = {
        {"1.5E3", "29:1.5E3"},
        {"1.5e3", "29:1.5 36:e3"},
        {"1.5E-3", "29:1.5E 28:- 29:3"},
        {"01 10 0z 1z", "29:01 29:10 50:0z 51:1z"},
        {"1'b1 'B0 'x", "29:1 67:'b1 68:'B0 1:' 36:x"},
        {"top.u1/u2", "36:top 29:. 36:u1 25:/ 36:u2"},
        {"\\(x a\\[3\\]", "36:(x 36:a[3]"},
        {"a // the end", "36:a"},
        {"a /* b */ c", "36:a 36:c"},
        {"a /* b", "36:a 25:/ 39:* 36:b"},
        {"iopath IoPath IOPATH z0 Z1 posedge", "47:iopath 47:IoPath 47:IOPATH 37:z0 38:Z1 48:posedge"},
        {"PATHCONSTRAINT PATHCONTRAINT SKEWCONTRAINT ms fs", "36:PATHCONSTRAINT 97:PATHCONTRAINT 100:SKEWCONTRAINT 36:ms 36:fs"},
        {"in out next of is", "36:in 36:out 36:next 36:of 36:is"},
        {"== === != !== ! =", "71:== 72:=== 73:!= 74:!== 57:! 1:="},
        {"~& ~^ ~| ~ && & || | ^~ ^", "60:~& 65:~^ 62:~| 58:~ 75:&& 59:& 76:|| 61:| 64:^~ 63:^"},
        {"<< <= < >= >> >", "82:<< 78:<= 77:< 80:>= 81:>> 79:>"},
        {"( ) : + - * [ ] ? { } , %", "10:( 12:) 26:: 27:+ 28:- 39:* 43:[ 44:] 53:? 54:{ 55:} 56:, 70:%"},
        {"# $ ; @ `", "1:# 1:$ 1:; 1:@ 1:`"},
        {"\"a \\\"b\\\" c\" x", "24:\"a \\\"b\\\" c\" 36:x"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

// Lines of the tokens: the newlines before and inside comments count.
TEST_F(SdfReader, ScannerCountsNewlines) {
    // newlines counts from the previous token and is not a running line number. Before b there is
    // one newline after a and one inside the comment, giving 2; before c, the \r\n and the empty
    // line give 2 again.
    sdf_scanner scanner("a\n/* x\n y */ b\r\n\nc");
    EXPECT_EQ(scanner.sdf_scan().newlines, 0);
    EXPECT_EQ(scanner.sdf_scan().newlines, 2);
    EXPECT_EQ(scanner.sdf_scan().newlines, 2);
    EXPECT_EQ(scanner.sdf_scan().code, SDF_EOF);
}

// A name of 5000 characters and a mantissa of as many digits keep every
// character; an exponent of more than 255 digits is refused.
TEST_F(SdfReader, LongTokens) {
    std::string long_name(5000, 'n');
    // The backslash only introduces the escaped name and is not part of it, so the expected text
    // has 5000 characters, not 5001.
    EXPECT_EQ(tokens("\\" + long_name + " " + std::string(3000, '7')), "36:" + long_name + " 29:" + std::string(3000, '7'));

    EXPECT_EQ(tokens("1E" + std::string(255, '9')), "29:1E" + std::string(255, '9'));
    // The scanner is built and run inside the capture because this error is fatal, unlike a syntax
    // error, after which parsing goes on.
    Outcome o = run_capturing([] { sdf_scanner("1E" + std::string(300, '9')).sdf_scan(); });
    EXPECT_TRUE(o.fatal);
    EXPECT_EQ(o.out, "Error Number to long.\nError Aborting compile.\n");
}

namespace {

// A raw string, so the backslashes of the escaped name reach the scanner unchanged. The literal
// ends at the first closing parenthesis directly followed by a double quote, so that pair must not
// occur within the text.
const char* const realistic_file = R"((DELAYFILE
  (SDFVERSION "3.0")
  (DESIGN "chip")
  (DATE "Mon Dec 14 2026")
  (VENDOR "lab")
  (PROGRAM "timer")
  (VERSION "1.2")
  (DIVIDER /)
  (VOLTAGE 1.1:1.2:1.3)
  (PROCESS "typical")
  (TEMPERATURE -40:25:125)
  (TIMESCALE 100ps)
  (CELL (CELLTYPE "DFF")
    (INSTANCE top.u1/\ff\[0\])
    (DELAY
      (ABSOLUTE
        (IOPATH (posedge CLK) Q (1:2:3) (4:5:6))
        (COND A[0] == 1'b1 (IOPATH A Y (1)))
        (IOPATH A Y ())
      )
      (INCREMENT (INTERCONNECT u1/Y u2/A (::3)))
    )
    (TIMINGCHECK
      (SETUPHOLD D (posedge CLK) (1) (2))
      (WIDTH (negedge CLK) (5))
      (PERIOD (COND !RST CLK) (-10))
      (SUM (A B) (C D) (1))
    )
  )
  (CELL (CELLTYPE "AND2") (INSTANCE *) (INSTANCE)
    (DELAY (ABSOLUTE (COND (A&B) (IOPATH C Y (1)))))
  )
)
)";

}  // namespace

TEST_F(SdfReader, RealisticFile) {
    Parsed p = parse(realistic_file);
    ASSERT_EQ(p.errors, 0) << p.outcome.out;
    EXPECT_EQ(p.outcome.out, "");
    const sdf_header& h = p.tree->header;
    // Header strings, like the cell type below, keep their quotes in the tree. Code that compares
    // them with plain names has to allow for that.
    EXPECT_EQ(h.sdfversion, "\"3.0\"");
    EXPECT_EQ(h.design, "\"chip\"");
    EXPECT_TRUE(h.date_present && h.vendor_present && h.program_present && h.version_present && h.process_present);
    EXPECT_EQ(h.divider_tag, 0);
    EXPECT_EQ(h.voltage.tag, 0);
    EXPECT_EQ(h.voltage.triple.typ.text, "1.2");
    // The minus of -40 is held in sign, apart from the digits in text. A reader of text alone
    // would lose it.
    EXPECT_EQ(h.temperature.triple.min.sign, 1);
    ASSERT_TRUE(h.timescale_present);
    EXPECT_EQ(h.timescale.number.text, "100");
    EXPECT_EQ(h.timescale.unit, 1);

    ASSERT_EQ(p.tree->cells.size(), 2u);
    const sdf_cell& dff = p.tree->cells[0];
    EXPECT_EQ(dff.celltype, "\"DFF\"");
    ASSERT_EQ(dff.instances.size(), 1u);
    // The escaped brackets belong to the name ff[0]. They make no index, in contrast to A[0] in
    // the condition further down.
    EXPECT_EQ(path_text(dff.instances[0].path), "top|.|u1|/|ff[0]");
    ASSERT_EQ(dff.timing_specs.size(), 2u);

    const sdf_timing_spec& delay = dff.timing_specs[0];
    ASSERT_EQ(delay.deltypes.size(), 2u);
    const sdf_deltype& absolute = delay.deltypes[0];
    // Tag 2 is ABSOLUTE and tag 3, checked below, is INCREMENT. Both hold their entries in
    // definitions, in file order.
    EXPECT_EQ(absolute.tag, 2);
    ASSERT_EQ(absolute.definitions.size(), 3u);
    const sdf_iopath& clk_q = absolute.definitions[0].iopath;
    // Input tag 1 marks a port with an edge. Edge tag 0 is posedge, and tag 1, seen with WIDTH
    // below, is negedge.
    EXPECT_EQ(clk_q.input.tag, 1);
    EXPECT_EQ(clk_q.input.edge.tag, 0);
    EXPECT_EQ(name_of(clk_q.output.path.first), "Q");
    ASSERT_EQ(clk_q.values.size(), 2u);
    EXPECT_EQ(clk_q.values[1].tag, 1);
    EXPECT_TRUE(clk_q.values[1].triple.min_present && clk_q.values[1].triple.typ_present &&
                clk_q.values[1].triple.max_present);
    EXPECT_EQ(clk_q.values[1].triple.max.text, "6");

    const sdf_del_def& cond = absolute.definitions[1];
    EXPECT_EQ(cond.tag, 1);
    const sdf_port_ref& a0 = cond.condition.first.operand.primary.port_ref;
    EXPECT_EQ(name_of(a0.scalar.name), "A");
    EXPECT_EQ(a0.scalar.index, "0");
    // A condition is a first operand followed by steps, each an operator with its right operand.
    // `A[0] == 1'b1` has A[0] as first and a single step whose op 5 is ==.
    ASSERT_EQ(cond.condition.steps.size(), 1u);
    EXPECT_EQ(cond.condition.steps[0].op, 5);
    const sdf_constant& one = cond.condition.steps[0].operand.operand.primary.constant;
    // The scanner splits 1'b1 into 1 and 'b1, and the constant keeps both: the size as text in
    // number and the bit in scalar.
    EXPECT_EQ(one.number, "1");
    EXPECT_TRUE(one.scalar_present);
    EXPECT_EQ(one.scalar, 1);
    // Empty parentheses still produce a value, of tag 2, so the position in the list is kept and
    // can mean that no delay is given.
    EXPECT_EQ(absolute.definitions[2].iopath.values[0].tag, 2);

    const sdf_deltype& increment = delay.deltypes[1];
    EXPECT_EQ(increment.tag, 3);
    const sdf_del_def& wire = increment.definitions[0];
    EXPECT_EQ(wire.tag, 3);
    EXPECT_EQ(path_text(wire.source.port.path), "u1|/|Y");
    EXPECT_EQ(path_text(wire.destination.port.path), "u2|/|A");
    // In (::3) only the maximum is present. The flags have to be tested before a part is used,
    // since a missing part is not the same as zero.
    const sdf_triple& t = wire.values[0].triple;
    EXPECT_FALSE(t.min_present || t.typ_present);
    EXPECT_TRUE(t.max_present);

    const sdf_timing_spec& checks = dff.timing_specs[1];
    EXPECT_EQ(checks.tag, 1);
    ASSERT_EQ(checks.checks.size(), 4u);
    const sdf_tchk& setuphold = checks.checks[0].check;
    EXPECT_EQ(setuphold.tag, 2);
    EXPECT_EQ(setuphold.first_port.port_spec.tag, 0);
    EXPECT_EQ(setuphold.second_port.port_spec.edge.tag, 0);
    EXPECT_EQ(setuphold.first_value.number.text, "1");
    EXPECT_EQ(setuphold.second_value.number.text, "2");
    EXPECT_EQ(checks.checks[1].check.tag, 5);
    EXPECT_EQ(checks.checks[1].check.first_port.port_spec.edge.tag, 1);
    const sdf_tchk& period = checks.checks[2].check;
    EXPECT_EQ(period.tag, 6);
    // Port tag 1 is a COND around the port, and condition tag 1 is the negated form, here !RST.
    EXPECT_EQ(period.first_port.tag, 1);
    EXPECT_EQ(period.first_port.condition.tag, 1);
    EXPECT_EQ(period.first_value.number.sign, 1);
    // The TIMINGCHECK list mixes checks with constraints. Tag 1 selects the constraint member,
    // here SUM with the pairs (A B) and (C D) and one value, which leaves second_present false.
    EXPECT_EQ(checks.checks[3].tag, 1);
    EXPECT_EQ(checks.checks[3].constraint.tag, 1);
    EXPECT_EQ(checks.checks[3].constraint.pairs.size(), 2u);
    EXPECT_FALSE(checks.checks[3].constraint.second_present);

    const sdf_cell& and2 = p.tree->cells[1];
    // A cell may carry several INSTANCE entries. The wildcard and the empty one are both kept, the
    // latter with target_present false, which is how it can be told from a path.
    ASSERT_EQ(and2.instances.size(), 2u);
    EXPECT_EQ(and2.instances[0].tag, 1);
    EXPECT_EQ(and2.instances[0].wildcard, "*");
    EXPECT_FALSE(and2.instances[1].target_present);
    const sdf_cond_expr& ab = and2.timing_specs[0].deltypes[0].definitions[0].condition;
    // Primary tag 2 is a parenthesised condition held through a pointer. The & step therefore sits
    // in the nested condition, and the pointer is asserted before it is followed.
    EXPECT_EQ(ab.first.operand.primary.tag, 2);
    ASSERT_TRUE(ab.first.operand.primary.condition);
    EXPECT_EQ(ab.first.operand.primary.condition->steps.size(), 1u);
}

// Syntax errors: the message with the line of the last token read, what
// was not expected and where the input resumes; one message per line, and
// parsing goes on to the end.
TEST_F(SdfReader, SyntaxErrors) {
    struct Case {
        std::string text;
        std::string out;
    };
    const std::string head = "(DELAYFILE (SDFVERSION \"3.0\")\n";
    const Case cases[] = {
        {head + "(TIMESCALE 1 ms)\n(CELL (CELLTYPE \"X\") (INSTANCE a)))",
         "Error SDF syntax error on line 2.\n    Not expecting [ms] skipping input up to [(].\n"},
        {head + "(CELL (CELLTYPE \"X\") (INSTANCE a b c) (DELAY (ABSOLUTE (IOPATH A Y (1 2)))))",
         // The `)` the skipping stops at closes the cell, so the rest of
         // the line gives further skips, without a second message.
         "Error SDF syntax error on line 2.\n    Not expecting [b] skipping input up to [)].\n"
         "      skipping input up to [(].\n      skipping input up to [(].\n      skipping input up to [A].\n"
         "      skipping input up to [(].\n      skipping input up to [)].\n"},
        {head + "(CELL (CELLTYPE \"X\") (INSTANCE a)\n(DELAY (ABSOLUTE (IOPATH A Y (1 2)))))",
         "Error SDF syntax error on line 3.\n    Not expecting [2] skipping input up to [)].\n"},
        {head + "(CELL (CELLTYPE \"X\") (INSTANCE a) (DELAY (FOO (IOPATH A Y (1))))))",
         "Error SDF syntax error on line 2.\n    Not expecting [(] skipping input up to [(].\n"
         "      skipping input up to [(].\n      skipping input up to [)].\n"},
        {head + "(CELL (CELLTYPE \"X\") (INSTANCE a) (DELAY (ABSOLUTE (IOPATH A Y (1))))",
         "Error SDF syntax error on line 2.\n    Not expecting [] skipping input up to [].\n"},
        {head + "(CELL (CELLTYPE \"X) (INSTANCE a)))",
         "Error invalid string_literal token.\nError SDF syntax error on line 2.\n"
         "    Not expecting [] skipping input up to [].\n"},
        {"(DELAYFILE (SDFVERSION 3.0) (CELL (CELLTYPE \"X\") (INSTANCE a)))",
         "Error SDF syntax error on line 1.\n    Not expecting [3.0] skipping input up to [)].\n"},
        {head + "(CELL (CELLTYPE \"X\") (INSTANCE a) (DELAY (ABSOLUTE (COND {A, B} (IOPATH A Y (1)))))))",
         "Error SDF syntax error on line 2.\n    Not expecting [,] skipping input up to [(].\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_FALSE(p.outcome.fatal) << c.text;
        // The whole output is compared, so an extra message or a different recovery point fails
        // the case as much as a missing message does.
        EXPECT_EQ(p.outcome.out, c.out) << c.text;
        EXPECT_GT(p.errors, 0) << c.text;
    }
}

// Hostile nesting ends in a syntax error, not in a crash.
TEST_F(SdfReader, DeepNesting) {
    std::string text = "(DELAYFILE (SDFVERSION \"3.0\") (CELL (CELLTYPE \"X\") (INSTANCE a) (DELAY (ABSOLUTE (COND " +
                       std::string(20000, '(') + "A" + std::string(20000, ')') + " (IOPATH A Y (1))))))";
    Parsed p = parse(text);
    EXPECT_FALSE(p.outcome.fatal);
    EXPECT_EQ(p.errors, 1);
    // Only the start of the output is fixed, as rfind with position 0 tests a prefix. Where the
    // input resumes after the nesting is left open.
    EXPECT_EQ(p.outcome.out.rfind("Error SDF syntax error on line 1.\n", 0), 0u) << p.outcome.out;
}

TEST_F(SdfReader, MissingFileIsFatal) {
    // Readsdf opens the file itself, whereas the other tests hand text to parse_sdf_text. A file
    // that cannot be opened ends the run at once, without a syntax error.
    Outcome o = run_capturing([] { Readsdf("no/such/file.sdf"); });
    EXPECT_TRUE(o.fatal);
    EXPECT_EQ(o.out, "Error C0142 : Could not open SDF file.\nError Aborting compile.\n");
}
