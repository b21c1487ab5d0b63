// Subprograms, signatures, packages and package bodies, the end-of-unit
// check, and the semantic checks of names, attributes and associations.
// Each row parses declarative items (packages among them) in a test region
// and compares the messages printed with their lines.
#include <gtest/gtest.h>

#include "call_resolution.h"
#include "code_files.h"
#include "entities.h"
#include "declaration_fixture.h"
#include "expression_fixture.h"
#include "interfaces.h"
#include "object_declarations.h"
#include "parse_routines.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "semantic_checks.h"
#include "subprograms.h"

namespace {

using namespace expr_fixture;
using namespace decl_fixture;

// Resolves a name against the declarations left by the latest parse, so call it right after the
// parse_items call whose symbols are wanted.
symbol_t* declared(const char* name) { return lookup_name(id(name)); }

using Rows = std::vector<std::pair<std::string, std::string>>;

// The second string of a row is the whole expected output, not a part of it, and an empty one
// means that the source parses without a message. EXPECT_EQ lets the later rows run after a
// failure, and the row's source is printed with it. The mode and the end-of-unit check apply to
// all rows of one call.
void run_rows(const Rows& rows, int mode_93 = 1, bool end_check = false) {
    for (const auto& row : rows) EXPECT_EQ(parse_items(row.first, mode_93, end_check), row.second) << row.first;
}

// Builds a one-line error with its newline: error(2, "C0050 : Type mismatch") gives "t.vhd(2):
// Error C0050 : Type mismatch". Syntax errors that go on to a second line, and warnings, have
// another shape and are spelled out in the rows.
std::string error(int line, const std::string& text) { return "t.vhd(" + std::to_string(line) + "): Error " + text + "\n"; }

// The line numbers matter as much as the texts. A wrong closing name or a missing return is
// reported at the line of the end, 4 and 3 here, and not where the function starts. A second
// declaration is an error, while a second body with the same signature gives only a warning.
TEST(Subprograms, MessagesAndLines) {
    run_rows({
        {"function f (x : out bit) return bit;", error(1, "C0064 : Function parameters must be mode IN")},
        {"pure procedure p;", error(1, "C0049 : Syntax error, NOT expecting PURE or IMPURE")},
        {"procedure p;\nprocedure p;", error(2, "C0059 : Duplicate subprogram declaration")},
        {"function f return bit is\nbegin\nreturn '0';\nend g;", error(4, "C0056 : Simple name must be the name of the subprogam")},
        {"function f return bit is\nbegin\nend;", error(3, "C0065 : Functions must contain a return statement")},
        {"function f return bit is begin return '0'; end function f;", ""},
        {"function f return bit is begin return '0';\nend procedure f;",
         "t.vhd(2): Error C0049 : Syntax error\n    Expecting [function] skipping input up to [procedure].\n"},
        {"function f return bit is begin return '0'; end f;\nfunction f return bit is begin return '1'; end f;",
         "t.vhd(2): Warning Warning C0003 : Subprogram with identical signature already defined\n"},
        {"impure function g return bit is begin return '0'; end;", ""},
    });
    // The word function after end is accepted in the 93 mode, as a row above shows, but with mode
    // 0 the parser wants the semicolon right after end. Recovery then runs past the final
    // semicolon to the end of the file.
    EXPECT_EQ(parse_items("function f return bit is begin return '0';\nend function f;", 0),
              "t.vhd(2): Error C0049 : Syntax error\n    Expecting [;] skipping input up to [END OF FILE].\n");
}

// The empty output shows that a body following its own declaration counts neither as a duplicate
// declaration nor as a second body. The procedure r nested in q gives the test a second nesting
// depth.
TEST(Subprograms, BodiesReuseTheirDeclaration) {
    EXPECT_EQ(parse_items("function f (a : bit) return bit;\nfunction f (a : bit) return bit is begin return a; end;\n"
                          "procedure q is procedure r is begin end; begin end;"),
              "");
    symbol_t* f = declared("f");
    // Slot 5 holds the key of the subprogram, which stays 1 here; MissingBodies shows a foreign
    // attribute replacing it.
    EXPECT_EQ(f->payload[5], 1);
    EXPECT_NE(f->flags & 0x20, 0u);
    // The parameters are those of the body, declared in the body's scope.
    auto* params = reinterpret_cast<list_cell_t*>(f->payload[3]);
    // This compares pointers, not names: slot 3 must lead to the very symbol found in the body's
    // scope. An equal parameter symbol left over from the declaration would fail.
    EXPECT_EQ(params->elem, find_in_scope(reinterpret_cast<scope_t*>(f->payload[2]), id("a")));
    // Slot 1 follows the nesting depth: 1 for f and q, which stand directly in the test region,
    // and 2 for r inside q.
    EXPECT_EQ(f->payload[1], 1);
    symbol_t* q = declared("q");
    EXPECT_EQ(q->payload[1], 1);
    // r belongs to the declarative region of q, so it is searched in the scope that slot 2 of q
    // points to and not through declared().
    symbol_t* r = find_in_scope(reinterpret_cast<scope_t*>(q->payload[2]), id("r"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->payload[1], 2);
    EXPECT_EQ(q->flags & 0x1, 0x1u);
    EXPECT_EQ(f->flags & 0x1, 0u);
}

// A quoted operator is stored under the code of its reserved word or token, while a string that
// names no operator, such as "foo", becomes an ordinary identifier. No message is expected for the
// third function although its closing string differs from its designator.
TEST(Subprograms, StringDesignators) {
    EXPECT_EQ(parse_items("function \"and\" (a, b : bit) return bit is begin return a; end \"and\";\n"
                          "function \"+\" (a, b : bit) return bit;\n"
                          "function \"foo\" (a : bit) return bit is begin return a; end \"bar\";"),
              "");
    // One bit for each designator: "and" adds 1, "+" adds 2 and "foo" adds 4, so 7 means that all
    // three were found, whatever their order in the scope.
    int kinds = 0;
    for (decl_link_t* d = current_scope()->first; d; d = d->next) {
        // Only subprograms may set a bit; another kind of symbol with the same name must not count
        // as a match.
        if (d->symbol->kind != SK_SUBPROGRAM) continue;
        if (d->symbol->name == ID_AND) kinds |= 1;
        if (d->symbol->name == TK_PLUS) kinds |= 2;
        // The text is fetched only for ids above the character literals, so a predefined id at or
        // below that bound can't pass for foo.
        if (d->symbol->name > ID_LAST_CHARACTER && std::string(ident_name(d->symbol->name)) == "foo") kinds |= 4;
    }
    EXPECT_EQ(kinds, 7);
    // Both strings name operators here, and the differing closing designator is reported like a
    // differing simple name.
    EXPECT_EQ(parse_items("function \"and\" (a, b : bit) return bit is begin return a; end \"or\";"),
              error(1, "C0056 : Simple name must be the name of the subprogam"));
}

TEST(Subprograms, MissingBodies) {
    run_rows({
        {"function f return bit;\nprocedure p;\nprocedure p is begin end;",
         error(3, "C0150 : Subprogram f has no subprogram body declaration")},
        {"function f return bit;\nattribute foreign of f : function is \"ext_f\";", ""},
    }, 1, true);
    // Repeats the source of the last row, so that the symbol checks below do not depend on the
    // order of the rows.
    parse_items("function f return bit;\nattribute foreign of f : function is \"ext_f\";");
    symbol_t* f = declared("f");
    EXPECT_NE(f->flags & SF_KEY_IS_NAME, 0u);
    // The flag and the slot go together: with SF_KEY_IS_NAME set, slot 5 holds the identifier of
    // the foreign string in place of the default 1.
    EXPECT_EQ(f->payload[5], id("ext_f"));
    // The key needs a static string: one message for a value of another
    // type, one for a string that is not static; the key is left alone.
    EXPECT_EQ(parse_items("function f return bit;\nattribute foreign of f : function is 3;"), error(2, "C0050 : Type mismatch"));
    EXPECT_EQ(parse_items("signal s : string(1 to 2);\nfunction f return bit;\nattribute foreign of f : function is s;"),
              error(3, "C0050 : Type mismatch"));
    // Looks at the f of the parse just above. The rejected attribute must leave the default key in
    // place, the same 1 that BodiesReuseTheirDeclaration expects.
    EXPECT_EQ(declared("f")->payload[5], 1);
}

TEST(Packages, DeclarationsAndBodies) {
    const std::string pkg = "package p is\nconstant c : integer;\nfunction f return bit;\nend package p;\n";
    // The line for each unit is printed when its analysis starts, so these two come before any
    // error found in the body.
    const std::string both = "Compiling package p\nCompiling package body p\n";
    // The constant c has no value in the declaration, and the body may give it one without being a
    // duplicate; giving it a second time is the error. A body without its package still prints its
    // compiling line before the undefined package is reported.
    run_rows({
        {pkg + "package body p is\nconstant c : integer := 3;\nfunction f return bit is begin return '0'; end;\nend package body p;", both},
        {pkg + "package body p is\nconstant c : integer := 3;\nconstant c : integer := 4;\nfunction f return bit is begin return '0'; end;\nend;",
         both + error(7, "C0059 : Duplicate constant declaration")},
        {pkg + "package body p is\nconstant c : integer := 3;\nend p;", both + error(7, "C0150 : Subprogram f has no subprogram body declaration")},
        {"package p is\nend q;", "Compiling package p\n" + error(2, "C0056 : Simple name must be the name of the package")},
        {"package p is\nend;\npackage body p is\nend q;", both + error(4, "C0056 : Simple name must repeat package name")},
        {"package body zz is\nend;", "Compiling package body zz\n" + error(1, "C0044 : zz is an undefined package")},
        // Only declarations in a package declaration.
        {"package p is\nfunction f return bit is begin return '0'; end;\nend;",
         "Compiling package p\nt.vhd(2): Error C0049 : Syntax error\n    Expecting [;] skipping input up to [is].\n"},
    });
}

TEST(Packages, OutputAndSymbols) {
    std::string out = parse_items("package p is\nsignal s : bit;\nend package p;\npackage body p is\nconstant k : bit := '1';\nend;");
    EXPECT_EQ(out, "Compiling package p\nCompiling package body p\n");
    symbol_t* p = declared("p");
    ASSERT_EQ(p->kind, SK_PACKAGE);
    // For a package the scope is in slot 1, whereas a subprogram keeps it in slot 2.
    scope_t* scope = reinterpret_cast<scope_t*>(p->payload[1]);
    symbol_t* s = find_in_scope(scope, id("s"));
    // k is declared in the body and yet found in the scope that also holds s: the body adds to the
    // scope of its package, and only the hidden flag tells the two groups apart.
    symbol_t* k = find_in_scope(scope, id("k"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(k, nullptr);
    EXPECT_NE(s->flags & 0x8, 0u);       // a signal of a package is global
    EXPECT_EQ(s->flags & SF_HIDDEN, 0u);
    EXPECT_NE(k->flags & SF_HIDDEN, 0u);  // declarations of the body are hidden
}

TEST(Aliases, EnumerationLiteralsThroughExpandedNames) {
    const std::string pkg = "package p is type color is (red, green); end package;\n";
    // The literals of p.color are not visible outside p. An alias of the type brings them into the
    // declaring region, so green resolves in the first row; naming the type through p alone does
    // not, so the second row fails.
    run_rows({
        {pkg + "alias c is p.color;\nconstant k : c := green;", "Compiling package p\n"},
        {pkg + "constant k : p.color := green;", "Compiling package p\n" + error(2, "C0044 : green is an undefined identifier")},
    });
    parse_items(pkg + "alias c is p.color;");
    // Only the current scope is searched, so finding green proves that the alias of the type made
    // an entry for the literal in this region. The entry is itself an alias and has the bit 0x8
    // that a package signal carries.
    symbol_t* green = find_in_scope(current_scope(), id("green"));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->kind, SK_ALIAS);
    EXPECT_NE(green->flags & 0x8, 0u);
    // With type and alias in one region the literal is already there, and the entry found must
    // stay the literal itself, not an alias of it.
    parse_items("type color is (red, green);\nalias c is color;");
    EXPECT_EQ(find_in_scope(current_scope(), id("green"))->kind, SK_ENUM_LITERAL);
}

TEST(SemanticChecks, NamesAndAttributes) {
    const std::string decls = "signal a : bit_vector(0 to 15);\nvariable v : bit;\n";
    run_rows({
        {decls + "constant k : bit := a(20);", error(3, "C0176 : Index or slice out of range")},
        {decls + "constant k : bit := a(1, 2);", error(3, "C0178 : Number of indexes does not match array dimension")},
        {decls + "constant n : integer := a'length;", ""},
        {decls + "constant b : boolean := v'stable(5 ns);",
         error(3, "C0015 : The prefix of TRANSACTION, DELAYED, STABLE, and QUIET attributes must be a signal")},
        {decls + "constant n : integer := integer'pos(3);", ""},
        {decls + "constant n : integer := v'pos(3);",
         error(3, "C0009 : The prefix POS, SUCC, PRED, LEFTOF, and RIGHTOF attributes must be a discrete or physical type or subtype")},
        {decls + "constant b : boolean := v'event;", error(3, "C0017 : The prefix of EVENT and ACTIVE attributes must be a signal")},
        {decls + "constant n : integer := integer'val;", error(3, "C0013 : The VAL attribute must have an expression parameter")},
        {decls + "type r is record x : bit; end record;\nsignal q : r;\nconstant k : bit := q.y;",
         error(5, "C0028 : Selected name is not an element of the record")},
        {decls + "type r is record x : bit; end record;\nsignal q : r;\nconstant k : bit := q.x;", ""},
        {decls + "constant k : bit := v.x;", error(3, "C0177 : Prefix of selected name must be a record")},
        {decls + "constant k : bit := v(1);", error(3, "C0091 : Indexed name v must denote an array object")},
    });
}

// Formals and associations built by hand: the mode rules of actuals.
TEST(SemanticChecks, AssociationModes) {
    // Capturing starts before the set-up, so anything printed by start would also make the final
    // comparison fail.
    testing::internal::CaptureStdout();
    start("");
    // Makes a formal list of one cell. The mode goes into the flags of the symbol: 1 for the in
    // formal and 2 for the out formal below.
    auto formal = [](const char* name, uint32_t mode) {
        symbol_t* f = object(name, SK_VARIABLE, bit_type, mode | SF_FROM_UNCONSTRAINED);
        return new_list_cell(f, nullptr);
    };
    // Makes an actual that is a plain name. The form tells which slot counts: ASSOC_NAME for
    // FORM_NAME, ASSOC_EXPR for FORM_EXPR.
    auto name_actual = [](symbol_t* s) {
        symbol_t* a = new_symbol(SK_ASSOCIATION);
        a->payload[ASSOC_FORM] = FORM_NAME;
        a->payload[ASSOC_NAME] = reinterpret_cast<word_t>(s);
        return new_list_cell(a, nullptr);
    };
    list_cell_t* in_formal = formal("x", 1);
    // An out port may not be read, so it can't feed an in formal. The signal after it has no mode
    // and is accepted.
    symbol_t* out_port = object("o", SK_SIGNAL, bit_type, 2 | SF_FROM_UNCONSTRAINED);
    symbol_t* local = object("l", SK_SIGNAL, bit_type);
    check_association_modes(parser(), in_formal, name_actual(out_port));
    check_association_modes(parser(), in_formal, name_actual(local));
    list_cell_t* out_formal = formal("y", 2);
    // An out formal needs an object that can take its value, and an expression is none, which
    // gives the message for y.
    symbol_t* literal = new_symbol(SK_ASSOCIATION);
    literal->payload[ASSOC_FORM] = FORM_EXPR;
    literal->payload[ASSOC_EXPR] = reinterpret_cast<word_t>(one_expr);
    check_association_modes(parser(), out_formal, new_list_cell(literal, nullptr));
    // Three calls give two messages: the call with the local signal must print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0122: mode mismatch between actual and formal parameter x\n"
              "t.vhd(1): Error C0122: mode mismatch between actual and formal parameter y\n");
}

// An attribute name built by hand: the dimension parameter of 'LENGTH.
TEST(SemanticChecks, ArrayAttributeParameter) {
    testing::internal::CaptureStdout();
    start("");
    symbol_t* a = object("a", SK_SIGNAL, array_type(nullptr, bit_type, 0, 15, true));
    // Builds a'length by hand, with the prefix in slot 0, the attribute in slot 1 and the
    // dimension parameter in slot 3; a null parameter stands for a'length without parentheses.
    auto length_of = [&](expr_t* parameter) {
        symbol_t* n = new_symbol(SK_ATTRIBUTE_NAME);
        n->payload[0] = reinterpret_cast<word_t>(a);
        n->payload[1] = reinterpret_cast<word_t>(lookup_kind(ID_LENGTH, SK_ATTRIBUTE));
        n->payload[3] = reinterpret_cast<word_t>(parameter);
        return n;
    };
    symbol_t* plain = length_of(nullptr);
    EXPECT_EQ(check_attribute(parser(), plain, nullptr), plain);
    // Without a parameter the dimension is 1, and the check stores that default in the symbol it
    // was given, so a caller finds an expression in slot 3 afterwards.
    EXPECT_EQ(reinterpret_cast<expr_t*>(plain->payload[3]), one_expr);
    // The array has one dimension, so 2 is too large and 1 passes. The last call also passes the
    // value 1 but with the type time, so it fails on the type alone.
    check_attribute(parser(), length_of(leaf_expr(int_constant("two", 2))), integer_type);
    check_attribute(parser(), length_of(leaf_expr(int_constant("one", 1))), integer_type);
    check_attribute(parser(), length_of(leaf_expr(int_constant("t", 1))), time_type);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0007 : Attribute parameter exceeds array dimensionality\n"
              "t.vhd(1): Error C0005 : Attribute parameter must be an integer expression\n");
}

// The IEEE package std_logic_1164 and its body, analysed by the analyzer
// into one working library.
TEST(Packages, AnalyseStdLogic1164) {
    const std::string dir = "/usr/lib/ghdl/src/ieee/v93/";
    std::string declaration = read_file(dir + "std_logic_1164.vhdl");
    std::string body = read_file(dir + "std_logic_1164-body.vhdl");
    // An empty text counts as a missing source, so machines without these files skip the test
    // instead of failing it.
    if (declaration.empty() || body.empty()) GTEST_SKIP() << "the IEEE sources are not installed";
    ScratchDir scratch;
    scratch.write("std_logic_1164.vhdl", declaration);
    scratch.write("std_logic_1164-body.vhdl", body);
    // The declaration must be analysed first, because the body in the second run relies on it.
    // Each run is a separate process, so the package reaches the second one only through files in
    // the scratch directory.
    RunResult r = run_tool(tool_path("velmor"), {"-Oieee.lib", "std_logic_1164.vhdl"}, scratch.path());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Compiling package std_logic_1164\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("std_logic_1164.vhdl compiled successfully"), std::string::npos) << r.out;
    // The output is searched as well as the exit code, so a printed error fails the test even if
    // the tool returns 0.
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    r = run_tool(tool_path("velmor"), {"-Oieee.lib", "std_logic_1164-body.vhdl"}, scratch.path());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Compiling package body std_logic_1164\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    // Checked after both runs, so the second run must also have left the result of the first in
    // place.
    EXPECT_TRUE(scratch.exists("std_logic_1164.an"));
    EXPECT_TRUE(scratch.exists("std_logic_1164-body.an"));
}

}  // namespace
