// Expressions: precedence, typing, operator overloads and folding. Each
// row parses one expression in a prepared scope and compares the folded
// tree, its type and the messages printed.
#include <gtest/gtest.h>

#include "expression_fixture.h"
#include "parse_routines.h"

namespace {

using namespace expr_fixture;

// Each run of declare_objects assigns this again, so after a parse it refers to the record of that
// parse's own scope, not to one shared by the rows.
symbol_t* rec_type = nullptr;

// The declarations every row can use.
void declare_objects() {
    symbol_t* boolean = boolean_type;
    enumeration("color", {"red", "green", "blue"});
    for (const char* n : {"a", "b", "c"}) object(n, SK_SIGNAL, boolean);
    object("x", SK_SIGNAL, integer_type);
    object("y", SK_SIGNAL, integer_type);
    object("vr", SK_VARIABLE, real_type);
    object("t", SK_SIGNAL, time_type);
    // The extra argument is what the row `o + 1` depends on: reading o there must print C0097,
    // while x and y, declared without it, are read without that message.
    object("o", SK_SIGNAL, integer_type, 2);
    object("bt", SK_SIGNAL, bit_type);
    symbol_t* bits = standard(ID_BIT_VECTOR);
    // Bounds 7 and 0 with false give array(7 downto 0) of bit, so sv'left folds to 7 and sv'length
    // to 7 - 0 + 1 = 8. New bounds would also change the type text expected by the shift rows and
    // by `-sv`.
    object("sv", SK_SIGNAL, array_type(nullptr, bit_type, 7, 0, false, bits));
    int_constant("k", 5);
    // The record is put together by hand: payload[1] of the record type holds its element list,
    // and payload[1] of an element holds that element's type. The element comes from new_symbol
    // and is reached through this list.
    rec_type = define_symbol(id("rec"), SK_RECORD_TYPE);
    symbol_t* element = new_symbol(SK_RECORD_ELEMENT);
    element->name = id("f1");
    element->payload[1] = reinterpret_cast<word_t>(integer_type);
    rec_type->payload[1] = reinterpret_cast<word_t>(new_list_cell(element, nullptr));
    object("r1", SK_SIGNAL, rec_type);
    object("r2", SK_SIGNAL, rec_type);
    // These overloads let the rows tell a user operator from the predefined one: `r1 + r2` becomes
    // call +(r1, r2). The one for & is there to be passed over, since `r1 & r2` must stay a
    // concatenation of type array(<>) of rec.
    subprogram(TK_PLUS, rec_type, {{"l", rec_type}, {"r", rec_type}});
    subprogram(TK_AMPERSAND, rec_type, {{"l", rec_type}, {"r", rec_type}});
    subprogram(TK_EQUAL, boolean_type, {{"l", rec_type}, {"r", rec_type}});
    // A single parameter makes this the sign operator, so it serves `-r1` and not a subtraction.
    subprogram(TK_MINUS, rec_type, {{"l", rec_type}});
    // A second record type whose "=" gives BIT.
    symbol_t* rec2 = define_symbol(id("rec2"), SK_RECORD_TYPE);
    // Both records point at the same list cell, so they have equal structure but remain different
    // types, and a change to that cell would show in both.
    rec2->payload[1] = rec_type->payload[1];
    object("q1", SK_SIGNAL, rec2);
    object("q2", SK_SIGNAL, rec2);
    subprogram(TK_EQUAL, bit_type, {{"l", rec2}, {"r", rec2}});
}

// After a fatal exit tree is "<fatal>" and type stays empty, because type is set last, once the
// text has been parsed and checked. The output still holds what was printed before the exit.
struct Parsed {
    std::string tree;
    std::string type;
    std::string output;
};

// The context types are pushed in list order, so the last one lies on top: {ID_BIT, ID_BOOLEAN}
// puts BOOLEAN above BIT. With the default empty list nothing is pushed here.
Parsed parse(const std::string& text, int mode_93 = 1, std::initializer_list<int32_t> context = {}) {
    Parsed p;
    testing::internal::CaptureStdout();
    try {
        start(text, declare_objects, mode_93);
        for (int32_t type_name : context) push_type_context(standard(type_name));
        set_t* follow = end_of_file_follow();
        symbol_t* type = nullptr;
        expr_t* e = parse_expression(parser(), &type, follow);
        // parse_expression may stop before the end of the text, and this check then deals with the
        // token it stopped at. For `a and b or c` the tree is (a and b), and the C0049 message
        // names `or`.
        check_token(parser(), follow);
        p.tree = tree_text(e);
        p.type = type_text(type);
    } catch (const fatal_exit&) {
        p.tree = "<fatal>";
    }
    // Taken after the try block so that the capture also ends on the fatal path; googletest allows
    // one stdout capture at a time, and the next row starts a new one.
    p.output = testing::internal::GetCapturedStdout();
    return p;
}

struct Row {
    const char* text;
    const char* tree;
    const char* type;
    const char* output;
};

const char* const kError = "t.vhd(1): Error ";

TEST(Expressions, PrecedenceTypingAndFolding) {
    // A sign binds more loosely than the multiplying operators and **, so `-7 rem 2` is -(7 rem 2)
    // = -1. The result of mod takes the sign of its right operand: 7 mod (-2) is 7 - (-2) * (-4) =
    // -1. Times are folded in fs, with 1 ns = 1000000 fs, so `3 * 2 ns` gives 6000000 fs. Rows
    // with a type error still expect a tree and a type, because parsing goes on after the message.
    const Row rows[] = {
        // Logical operators: chains of one operator; a different one ends
        // the chain and is left to the caller.
        {"a and b", "(a and b)", "boolean", ""},
        {"a and b and c", "((a and b) and c)", "boolean", ""},
        {"a xor b xnor c", "((a xor b) xnor c)", "boolean", ""},
        {"a and b or c", "(a and b)", "boolean",
         "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [or] skipping input up to [END OF FILE].\n"},
        {"a nand b nand c", "(a nand b)", "boolean",
         "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [nand] skipping input up to [END OF FILE].\n"},
        {"x and y", "(x and y)", "integer", "t.vhd(1): Error C0094 : Improper operand types for logical operator\n"},
        {"true nand true", "FALSE", "boolean", ""},
        {"false nor false", "TRUE", "boolean", ""},
        // Arithmetic: precedence and folding.
        {"2 + 3 * 4", "14", "integer", ""},
        {"-(5) + 2", "-3", "integer", ""},
        {"-x ** 2", "-(x ** 2)", "integer", ""},
        {"x + (2 * 3)", "(x + 6)", "integer", ""},
        {"x + (2 * 3 * 4)", "(x + 24)", "integer", ""},
        {"k + 1", "6", "integer", ""},
        {"abs (0 - 4)", "4", "integer", ""},
        {"7 mod (-2)", "-1", "integer", ""},
        {"7 mod -2", "((7 mod <error object>) - 2)", "integer",
         "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [-] skipping input up to [-].\n"},
        {"-7 rem 2", "-1", "integer", ""},
        {"2 ** 3", "8", "integer", ""},
        {"2 ** (-1)", "0", "integer", ""},
        {"7 / 0", "1", "integer", "t.vhd(1): Error C0033 : Divide by Zero\n"},
        {"x mod vr", "(x mod vr)", "integer", "t.vhd(1): Error C0094 : Improper operand types for MOD or REM\n"},
        {"vr ** 2", "(vr ** 2)", "real", ""},
        {"x ** vr", "(x ** vr)", "integer", "t.vhd(1): Error C0096 : Right operand of ** must be an integer type\n"},
        {"a ** 2", "(a ** 2)", "<error>", "t.vhd(1): Error C0095 : Left operand of ** must be an integer or real type\n"},
        {"-a", "-a", "boolean", ""},
        {"-sv", "-sv", "array(7 downto 0) of bit", "t.vhd(1): Error C0094 : Improper type for negation operator\n"},
        {"a + b", "(a + b)", "boolean", "t.vhd(1): Error C0094 : Improper types for adding operators\n"},
        // Physical types.
        {"3 * 2 ns", "6000000 fs", "time", ""},
        {"2 ns / 1 ns", "2", "integer", ""},
        {"2 ns * 2 ns", "4000000000000 fs", "integer",
         "t.vhd(1): Error C0094 : Invalid operand type for multiplying operator\n"},
        {"-5 ns + 2 ns", "-3000000 fs", "time", ""},
        {"t + 1 ns", "(t + 1000000 fs)", "time", ""},
        // Relations.
        {"x < y", "(x < y)", "boolean", ""},
        {"\"abc\" < \"abd\"", "TRUE", "boolean", ""},
        {"3 = 3", "TRUE", "boolean", ""},
        // User-defined operators become calls; & never does.
        {"r1 + r2", "call +(r1, r2)", "rec", ""},
        {"r1 = r2", "call =(r1, r2)", "boolean", ""},
        {"-r1", "call -(r1)", "rec", ""},
        {"r1 & r2", "(r1 & r2)", "array(<>) of rec", ""},
        {"\"ab\" & 'c'", "[97,98,99]", "array(<>) of character", ""},
        // Shifts.
        {"sv sll 2", "(sv sll 2)", "array(7 downto 0) of bit", ""},
        {"x sll 2", "(x sll 2)", "integer", "t.vhd(1): Error C0158 : Improper left operand type for shift operator\n"},
        {"sv ror bt", "(sv ror bt)", "array(7 downto 0) of bit",
         "t.vhd(1): Error C0159 : Shift operators require a integer right operand\n"},
        // Checks on primaries.
        {"o + 1", "(o + 1)", "integer", "t.vhd(1): Error C0097 : Ports or formals of mode out can not be read\n"},
        {"color", "color", "color", "t.vhd(1): Error C0172 : Not expecting a type object\n"},
        {"test_region", "test_region", "<error>", "t.vhd(1): Error C0199 : Expecting a data object\n"},
        {"zz + 1", "(<error object> + 1)", "<error>", "t.vhd(1): Error C0044 : zz is an undefined identifier\n"},
        {"zz * zz", "(<error object> * zz)", "<error>", "t.vhd(1): Error C0044 : zz is an undefined identifier\n"},
        // Conversions and qualified expressions.
        {"integer(2.5)", "2", "integer", ""},
        {"integer(vr)", "integer(vr)", "integer", ""},
        {"real(3)", "3", "real", ""},
        {"bit(1)", "1", "bit", "t.vhd(1): Error C0050 : Type mismatch\n"},
        {"color'(green)", "green", "color", ""},
        {"integer'(5)", "5", "integer", ""},
        {"color'succ(red)", "green", "color", ""},
        {"color'pos(blue)", "2", "integer", ""},
        {"sv'left", "7", "integer", ""},
        {"sv'length", "8", "integer", ""},
        {"integer'high", "2147483647", "integer", ""},
    };
    for (const Row& row : rows) {
        Parsed p = parse(row.text);
        // The parsed side is a std::string, so the row's C string is compared by content. EXPECT
        // rather than ASSERT lets the remaining rows run, and the streamed text names the row that
        // failed.
        EXPECT_EQ(row.tree, p.tree) << row.text;
        EXPECT_EQ(row.type, p.type) << row.text;
        EXPECT_EQ(row.output, p.output) << row.text;
    }
}

TEST(Expressions, ExpectedBooleanWinsOverACloserUserRelation) {
    // Without an expectation the user "=" returning BIT is taken.
    Parsed p = parse("q1 = q2");
    EXPECT_EQ("call =(q1, q2)", p.tree);
    EXPECT_EQ("bit", p.type);
    // BOOLEAN expected above BIT: the predefined equality is left.
    p = parse("q1 = q2", 1, {ID_BIT, ID_BOOLEAN});
    // The form of the tree shows which operator was chosen: "call =(...)" is the user function,
    // and the plain infix form is the predefined relation.
    EXPECT_EQ("(q1 = q2)", p.tree);
    EXPECT_EQ("boolean", p.type);
    EXPECT_EQ("", p.output);
}

// In this mode `sll` does not continue the expression, so sv alone is the result and the operator
// is reported as an unexpected token.
TEST(Expressions, Vhdl87HasNoShiftOperators) {
    Parsed p = parse("sv sll 2", 0);
    EXPECT_EQ("sv", p.tree);
    EXPECT_EQ("t.vhd(1): Error C0049 : Syntax error\n    Not expecting [sll] skipping input up to [END OF FILE].\n",
              p.output);
}

}  // namespace
