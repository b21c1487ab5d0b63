// String and bit-string literals in context, and ranges and discrete
// ranges with their messages.
#include <gtest/gtest.h>

#include "expression_fixture.h"
#include "literals.h"
#include "parse_routines.h"
#include "ranges.h"

namespace {

using namespace expr_fixture;

// Feeds short source texts to the literal and range parsers and compares what comes back,
// flattened to text, with tables of expected rows. Each parse captures stdout before start() reads
// the text, so the messages are compared along with the result. declare is handed to start() to
// supply the names the texts use, which is why lookups by name come after that call. Two tests
// differ: one calls the bit-string expansion directly, the other hands the index constraint parser
// an index list built by hand.
symbol_t* nibble = nullptr;  // bit_vector(7 downto 4)

// The expected rows depend on these values. The literals of color have positions 0 to 2, small
// runs 1 to 10 over integer, and nb has the descending bounds 7 downto 4 that its range attributes
// return. The type nibble must exist before the signal nb that uses it.
void declare() {
    enumeration("color", {"red", "green", "blue"});
    subtype("small", integer_type, int_range(1, 10, true, integer_type));
    object("x", SK_SIGNAL, integer_type);
    nibble = array_type("nibble", bit_type, 7, 4, false, standard(ID_BIT_VECTOR));
    object("nb", SK_SIGNAL, nibble);
}

// A parsed literal as text. The positions are those of the elements in their enumeration type, so
// "abc" gives 97, 98, 99 as characters, while "0101" taken as bits gives 0, 1, 0, 1.
struct Literal {
    std::string positions;
    std::string type;
    std::string element;
    std::string output;
};

// Parses a literal with the given type expected (or none).
Literal literal(const std::string& text, const char* context = nullptr, int mode_93 = 1) {
    Literal l;
    testing::internal::CaptureStdout();
    start(text, declare, mode_93);
    // The context can only be pushed once start() has run, because nibble is found by name among
    // the declarations.
    if (context) push_type_context(lookup_name(id(context)));
    set_t* follow = end_of_file_follow();
    symbol_t* c = parse_literal(parser(), follow);
    const value_t* v = reinterpret_cast<const value_t*>(c->payload);
    l.positions = value_text(v);
    l.type = type_text(v->type);
    // The third payload word of an array type is its element type; the text stays empty when the
    // literal has no type.
    l.element = v->type && v->type->payload ? type_text(reinterpret_cast<symbol_t*>(v->type->payload[2])) : "";
    l.output = testing::internal::GetCapturedStdout();
    return l;
}

TEST(Literals, StringAndBitStringLiterals) {
    // Without a context the index runs from 1, so an empty string is 1 to 0. With nibble the
    // literal keeps the left bound and direction but takes its own length: four elements give 7
    // downto 4, and the eight bits of X"1F" give 7 downto 0. A literal with a bad digit or
    // underline still yields a value next to its message.
    struct Row {
        const char* text;
        const char* context;
        const char* positions;
        const char* type;
        const char* output;
    } rows[] = {
        {"\"abc\"", nullptr, "[97,98,99]", "array(1 to 3) of character", ""},
        {"\"\"", nullptr, "[]", "array(1 to 0) of character", ""},
        {"\"0101\"", "nibble", "[0,1,0,1]", "array(7 downto 4) of bit", ""},
        {"\"ab\"", "string", "[97,98]", "array(1 to 2) of character", ""},
        {"X\"1F\"", nullptr, "[0,0,0,1,1,1,1,1]", "array(1 to 8) of bit", ""},
        {"x\"a_b\"", nullptr, "[1,0,1,0,1,0,1,1]", "array(1 to 8) of bit", ""},
        {"O\"7\"", nullptr, "[1,1,1]", "array(1 to 3) of bit", ""},
        {"B\"1_0\"", nullptr, "[1,0]", "array(1 to 2) of bit", ""},
        {"X\"1F\"", "nibble", "[0,0,0,1,1,1,1,1]", "array(7 downto 0) of bit", ""},
        {"X\"1G\"", nullptr, "[0,0,0,1,0,0,0,1]", "array(1 to 8) of bit",
         "t.vhd(1): Error C0132 : Invalid digit for based literal\n"},
        {"O\"79\"", nullptr, "[1,1,1,1,1,1]", "array(1 to 6) of bit",
         "t.vhd(1): Error C0132 : Invalid digit for based literal\n"},
        // An underline stands alone between two digits.
        {"B\"1__0\"", nullptr, "[1,0]", "array(1 to 2) of bit", "t.vhd(1): Error C0238 : Misplaced underline in literal\n"},
        {"X\"_F\"", nullptr, "[1,1,1,1]", "array(1 to 4) of bit", "t.vhd(1): Error C0238 : Misplaced underline in literal\n"},
        {"O\"7_\"", nullptr, "[1,1,1]", "array(1 to 3) of bit", "t.vhd(1): Error C0238 : Misplaced underline in literal\n"},
    };
    for (const auto& row : rows) {
        Literal l = literal(row.text, row.context);
        EXPECT_EQ(row.positions, l.positions) << row.text;
        EXPECT_EQ(row.type, l.type) << row.text;
        EXPECT_EQ(row.output, l.output) << row.text;
    }
    // Under -87 a bit-string literal is always an array of BIT.
    Literal l = literal("X\"1F\"", nullptr, 0);
    EXPECT_EQ("array(1 to 8) of bit", l.type);
    EXPECT_EQ("bit", l.element);
}

TEST(Literals, BitStringExpansion) {
    // A hexadecimal digit becomes four bits and an octal digit three. An invalid digit repeats the
    // bits of the digit before it, so 1G gives 0001 twice, and gives zeros when it comes first.
    // Binary digits are copied unchecked: 102 stays 102 and counts as valid.
    struct Row {
        int32_t base;
        const char* digits;
        const char* bits;
        bool valid;
    } rows[] = {
        {TK_BIT_STRING_X, "1F", "00011111", true}, {TK_BIT_STRING_X, "1G", "00010001", false},
        {TK_BIT_STRING_X, "G", "0000", false},      {TK_BIT_STRING_O, "7", "111", true},
        {TK_BIT_STRING_O, "8", "000", false},       {TK_BIT_STRING_B, "102", "102", true},
    };
    for (const auto& row : rows) {
        char out[64];
        bool valid;
        expand_bit_string(row.base, row.digits, out, &valid);
        EXPECT_STREQ(row.bits, out) << row.digits;
        EXPECT_EQ(row.valid, valid) << row.digits;
    }
}

struct Ranged {
    std::string range;
    std::string base;
    std::string output;
};

// The kind decides which pair of bounds is read. Every kind but the integer one adds a suffix, so
// a range of the wrong kind fails the comparison even when its numbers agree. The direction is
// recognised by comparing with the shared zero_expr and one_expr nodes, and anything else prints
// as a question mark.
std::string range_text(const range_t* r) {
    if (!r) return "<null>";
    std::string dir = r->direction == zero_expr ? " downto " : r->direction == one_expr ? " to " : " ? ";
    switch (r->kind) {
    case RK_INTEGER: return std::to_string(r->left) + dir + std::to_string(r->right);
    case RK_EXPR: return tree_text(r->left_expr) + dir + tree_text(r->right_expr) + " (not static)";
    case RK_PHYSICAL:
        return std::to_string(r->left_physical) + dir + std::to_string(r->right_physical) + " (kind 1)";
    default: return number_text(r->left_real) + dir + number_text(r->right_real) + " (kind " + std::to_string(r->kind) + ")";
    }
}

Ranged parse_discrete(const std::string& text) {
    Ranged d;
    testing::internal::CaptureStdout();
    start(text, declare);
    set_t* follow = end_of_file_follow();
    range_t* r = discrete_range(parser(), follow);
    // The range has to be followed by the end of the text, so the next token is checked against
    // the same follow set while stdout is still captured.
    check_token(parser(), follow);
    d.range = range_text(r);
    d.base = type_text(r->base);
    d.output = testing::internal::GetCapturedStdout();
    return d;
}

TEST(Ranges, DiscreteRanges) {
    const char* const empty = "t.vhd(1): Warning C0001 : Discrete range is empty\n";
    // The warning for an empty range needs static bounds: 1 to 0 gets it, x to 0 does not, and 0
    // to 0 holds one value. Constant bounds are folded, so 1 + 1 to 2 * 3 is 2 to 6. A subtype
    // name gives its range with the base type, integer for small. Rows with an error still return
    // a range.
    struct Row {
        const char* text;
        const char* range;
        const char* base;
        const char* output;
    } rows[] = {
        {"10 downto 1", "10 downto 1", "integer", ""},
        {"1 downto 10", "1 downto 10", "integer", empty},
        {"1 to 0", "1 to 0", "integer", empty},
        {"0 to 0", "0 to 0", "integer", ""},
        {"x to 0", "x to 0 (not static)", "integer", ""},
        {"1 + 1 to 2 * 3", "2 to 6", "integer", ""},
        {"color", "0 to 2", "color", ""},
        {"small", "1 to 10", "integer", ""},
        {"time", "0 downto 0", "<error>", "t.vhd(1): Error C0070 : Improper subtype specified for a discrete range\n"},
        {"0.0 to 1.0", "0 to 0", "real", "t.vhd(1): Error C0069 : Expecting a discrete range\n"},
        {"nb'range", "7 downto 4", "integer", ""},
        {"nb'reverse_range", "4 to 7", "integer", ""},
        {"x to 10 downto", "x to 10 (not static)", "integer",
         "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [downto] skipping input up to [END OF FILE].\n"},
        {"1 2", "1 to 2 (not static)", "integer",
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [to] skipping input up to [INTEGER NUMBER].\n"},
        {"x + 1 to x", "(x + 1) to x (not static)", "integer", ""},
        {"1 to true", "1 to 1", "integer", "t.vhd(1): Error C0050 : Type mismatch\n"},
    };
    for (const auto& row : rows) {
        Ranged d = parse_discrete(row.text);
        EXPECT_EQ(row.range, d.range) << row.text;
        EXPECT_EQ(row.base, d.base) << row.text;
        EXPECT_EQ(row.output, d.output) << row.text;
    }
}

TEST(Ranges, IndexConstraintsTypeExtraRangesAsInteger) {
    testing::internal::CaptureStdout();
    start("(red to blue, 1 to 3)", declare);
    symbol_t* color = lookup_name(id("color"));
    set_t* follow = end_of_file_follow();
    // The list has one index type for two ranges in the text, so the second range has no index to
    // take its type from and falls back to integer without a message.
    list_cell_t* indexes = new_list_cell(color, nullptr);
    list_cell_t* result = index_constraint(parser(), indexes, follow);
    // The capture ends before the assertions below, since a failing ASSERT leaves the function at
    // once and would leave stdout captured.
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, result);
    ASSERT_NE(nullptr, result->next);
    EXPECT_EQ(nullptr, result->next->next);
    // In each resulting element payload[2] holds the range and payload[1] its type; red to blue
    // appears as positions 0 to 2.
    auto* first = reinterpret_cast<range_t*>(result->elem->payload[2]);
    auto* second = reinterpret_cast<range_t*>(result->next->elem->payload[2]);
    EXPECT_EQ("0 to 2", range_text(first));
    EXPECT_EQ(color, first->base);
    EXPECT_EQ(color, reinterpret_cast<symbol_t*>(result->elem->payload[1]));
    EXPECT_EQ("1 to 3", range_text(second));
    EXPECT_EQ(integer_type, second->base);
    EXPECT_EQ("", output);
}

TEST(Ranges, RangeConstraint) {
    testing::internal::CaptureStdout();
    start("range 1.0 to 2.5", declare);
    set_t* follow = end_of_file_follow();
    range_t* r = range_constraint(parser(), follow);
    std::string output = testing::internal::GetCapturedStdout();
    // The real kind means that left_real and right_real are the bounds to read.
    EXPECT_EQ(RK_REAL, r->kind);
    EXPECT_DOUBLE_EQ(1.0, r->left_real);
    EXPECT_DOUBLE_EQ(2.5, r->right_real);
    EXPECT_EQ("", output);
}

}  // namespace
