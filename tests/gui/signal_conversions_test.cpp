// Conversions between literal lists and numbers or strings, as the Tcl
// commands vec_str, str_vec, vec_uint, vec_int, uint_vec and int_vec give them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "signal_conversions.h"

namespace {

// A table of named conversions is run in one loop and each result is compared as text, since the
// functions take and return strings even for numbers. The calls are stored as functions and run
// inside the loop, so a mismatch is reported under its row's name and the rest still run. A second
// test covers lengths beyond the machine's integers by converting there and back.
struct row {
    const char* what;
    std::function<std::string()> convert;
    std::string expected;
};

TEST(SignalConversions, ExamplesAndEdges) {
    // The leftmost literal is the highest bit. '1' '0' '1' '1' is 8+2+1 = 11 unsigned, but -8+2+1
    // = -5 signed, and a lone '1' is therefore -1. Widening fills with '0' for uint_vec and with
    // the sign for int_vec. The first 11 characters of the 34-bit -2 are three literals of three
    // characters and the two blanks between them. One bit that is neither '0' nor '1' makes the
    // whole number UNKNOWN.
    const std::vector<row> rows = {
        {"vec_str", [] { return vec_str("'a' 'b'  'c'"); }, "abc"},
        {"vec_str empty", [] { return vec_str(""); }, ""},
        // A literal cut short ends the list; nothing past the text is read.
        {"vec_str lone quote", [] { return vec_str("'"); }, ""},
        {"vec_str unclosed", [] { return vec_str("'a' '1"); }, "a"},
        {"vec_str stops at text", [] { return vec_str("'a' b 'c'"); }, "a"},
        {"str_vec", [] { return str_vec("ab"); }, "'a' 'b'"},
        {"str_vec empty", [] { return str_vec(""); }, ""},
        {"uint_vec 5 4", [] { return uint_vec("5", 4); }, "'0' '1' '0' '1'"},
        {"uint_vec hex", [] { return uint_vec("0x3", 2); }, "'1' '1'"},
        {"uint_vec above 32 bits", [] { return uint_vec("1", 34); }, "'0' '0' " + std::string(
             "'0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '0' '1'")},
        {"uint_vec zero length", [] { return uint_vec("5", 0); }, ""},
        {"uint_vec negative length", [] { return uint_vec("5", -3); }, ""},
        {"int_vec -1 8", [] { return int_vec("-1", 8); }, "'1' '1' '1' '1' '1' '1' '1' '1'"},
        {"int_vec -2 34 extends the sign", [] { return int_vec("-2", 34).substr(0, 11); }, "'1' '1' '1'"},
        {"int_vec -0", [] { return int_vec("-0", 3); }, "'0' '0' '0'"},
        {"int_vec positive", [] { return int_vec("6", 3); }, "'1' '1' '0'"},
        {"vec_uint", [] { return vec_uint("'1' '0' '1' '1'"); }, "11"},
        {"vec_int", [] { return vec_int("'1' '0' '1' '1'"); }, "-5"},
        {"vec_int positive", [] { return vec_int("'0' '1' '1'"); }, "3"},
        {"vec_int one bit", [] { return vec_int("'1'"); }, "-1"},
        {"vec_uint empty", [] { return vec_uint(""); }, "0"},
        {"vec_uint unknown bit", [] { return vec_uint("'1' 'X' '0'"); }, "UNKNOWN"},
        {"vec_int unknown bit", [] { return vec_int("'U'"); }, "UNKNOWN"},
        {"vec_uint cut short", [] { return vec_uint("'1' '"); }, "1"},
    };
    for (const row& r : rows) EXPECT_EQ(r.convert(), r.expected) << r.what;
}

TEST(SignalConversions, LongVectorsKeepEveryDigit) {
    // 2^100 - 1: 100 one bits, far past any fixed buffer.
    std::string ones;
    // Leaves a blank after the last literal, which the conversions must accept.
    for (int i = 0; i < 100; ++i) ones += "'1' ";
    EXPECT_EQ(vec_uint(ones), "1267650600228229401496703205375");
    // All ones is -1 at any length: here -2^99 plus 2^99 - 1.
    EXPECT_EQ(vec_int(ones), "-1");
    std::string wide = uint_vec("7", 400);
    // 400 literals of three characters and 399 blanks between them make 1599.
    EXPECT_EQ(wide.size(), 400u * 4 - 1);
    // The last three literals hold the 7; the 397 before them are padding.
    EXPECT_EQ(wide.substr(wide.size() - 11), "'1' '1' '1'");
    EXPECT_EQ(vec_uint(wide), "7");
    EXPECT_EQ(vec_str(str_vec(std::string(2000, 'q'))), std::string(2000, 'q'));
    // One above the limit gives an empty text, the same answer as a zero or negative length.
    EXPECT_EQ(uint_vec("1", max_vector_length + 1), "");
}

}  // namespace
