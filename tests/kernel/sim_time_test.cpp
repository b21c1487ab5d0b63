/*
 * Checks the arithmetic on simulation time, a 64-bit count of femtoseconds. Unsigned counts are
 * turned into text and back, and fixed-length digit strings are added and multiplied on their own.
 * Signed times pass through pointers to the helpers and arithmetic entries. Parsing tests make a
 * new capture_hooks for each text, so reported errors cannot mix. Arithmetic failures go to an
 * action set by set_design_failure_action, which stays installed until a test clears it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "capture_hooks.h"
#include "sim_time.h"

namespace {

// The caller owns the buffer from time_to_text, so it is copied before it is freed.
std::string text_of(sim_time t, int digits) {
    char* text = time_to_text(t, digits);
    std::string s = text;
    free(text);
    return s;
}

// The count is divided by 10^digits: 1500000 with 6 reads as 1.5, and with 0 it prints unchanged.
struct time_text_case {
    sim_time t;
    int digits;
    const char* text;
};

TEST(TimeToText, PrintsExactDecimalWithTheFractionTrimmed) {
    const time_text_case cases[] = {
        {1500000, 6, "1.5"},
        {2000000, 6, "2"},
        {0, 6, "0"},
        {0, 0, "0"},
        {250, 6, "0.00025"},
        {time_never, 0, "18446744073709551615"},
        {time_never, 6, "18446744073709.551615"},
        {4294967296ull, 0, "4294967296"},
        {123456789012345678ull, 3, "123456789012345.678"},
        {7, 0, "7"},
    };
    for (const time_text_case& c : cases) EXPECT_EQ(text_of(c.t, c.digits), c.text) << c.t << " " << c.digits;
}

struct parse_case {
    const char* text;
    bool ok;
    sim_time t;
};

// A bare number counts femtoseconds, and the unit scales the fraction before it is cut: 1.5 us
// gives 1500000000, but 0.0000001 ns is 0.1 fs and gives 0.
TEST(ParseTime, NumbersWithUnits) {
    const parse_case cases[] = {
        {"10 ns", true, 10000000ull},
        {"1.5 us", true, 1500000000ull},
        {"7", true, 7},
        {"2 min", true, 120000000000000000ull},
        {"1 hr", true, 3600000000000000000ull},
        {"5000000000 fs", true, 5000000000ull},
        {"  10ns", true, 10000000ull},
        {"3 ps", true, 3000},
        {"0.5 min", true, 30000000000000000ull},
        {"1e3 ps", true, 1000000},
        {"2 ms", true, 2000000000000ull},
        {"1 sec", true, 1000000000000000ull},
        {"18446744073709551615", true, time_never},
        {"0.0000001 ns", true, 0},
        {"9007199254740993 fs", true, 9007199254740993ull},  // 2^53 + 1, exact
    };
    for (const parse_case& c : cases) {
        capture_hooks hooks;
        sim_time t = 99;
        EXPECT_EQ(parse_time(c.text, &t), c.ok) << c.text;
        EXPECT_EQ(t, c.t) << c.text;
        EXPECT_TRUE(hooks.errors.empty()) << c.text;
    }
}

// An unknown unit overwrites the 99 with 0 and reports one error, whereas a missing number leaves
// the target alone. Unit names are case-sensitive at this level.
TEST(ParseTime, UnknownUnitIsReportedAndGivesZero) {
    const std::string long_unit(5000, 'x');
    const std::string texts[] = {"10 NS", "10 xs", "5 " + long_unit};
    for (const std::string& text : texts) {
        capture_hooks hooks;
        sim_time t = 99;
        EXPECT_FALSE(parse_time(text.c_str(), &t)) << text.substr(0, 10);
        EXPECT_EQ(t, 0u);
        EXPECT_EQ(hooks.errors, std::vector<std::string>{"Unknown unit"});
    }
}

// The largest count is 2^64 - 1, about 18446 seconds, so 20000 sec and 6 hr (21600 seconds) are
// both too large.
TEST(ParseTime, NoNumberNegativeOrTooLargeIsRefusedSilently) {
    const char* texts[] = {"abc", "", "ns", "-5 ns", "18446744073709551616", "20000 sec", "1e30 fs", "6 hr"};
    for (const char* text : texts) {
        capture_hooks hooks;
        sim_time t = 99;
        EXPECT_FALSE(parse_time(text, &t)) << text;
        EXPECT_EQ(t, 99u) << text;
        EXPECT_TRUE(hooks.errors.empty()) << text;
    }
}

// Numbers are ASCII digits, highest first, with no terminator, hence the explicit length of 8 for
// each string. Results are kept modulo 10^8.
TEST(DecimalDigits, AddMultiplyAndFromUint) {
    char a[8], b[8], out[8];
    dec_from_uint(8, 12345, a);
    EXPECT_EQ(std::string(a, 8), "00012345");
    dec_from_uint(8, 4294967295u, b);
    EXPECT_EQ(std::string(b, 8), "94967295");  // high digits dropped
    dec_add(8, a, b, out);
    EXPECT_EQ(std::string(out, 8), "94979640");
    dec_from_uint(8, 99999999, a);
    dec_from_uint(8, 1, b);
    dec_add(8, a, b, a);  // carry out of the top digit dropped; out may be an input
    EXPECT_EQ(std::string(a, 8), "00000000");
    dec_from_uint(8, 12345, a);
    dec_from_uint(8, 6789, b);
    dec_mul(8, a, b, out);
    EXPECT_EQ(std::string(out, 8), "83810205");
    dec_from_uint(8, 123456, a);
    dec_mul(8, a, a, a);  // 15241383936: low 8 digits
    EXPECT_EQ(std::string(a, 8), "41383936");
}

// The first operand receives the result, so the steps chain: 5 + -7 = -2, then -2 - -7 = 5, then
// -5.
TEST(TimeHelpers, SignedSixtyFourBitOperations) {
    int64_t a = 5, b = -7, out = 0;
    time_add(&a, &b);
    EXPECT_EQ(a, -2);
    time_sub(&a, &b);
    EXPECT_EQ(a, 5);
    time_negate(&a);
    EXPECT_EQ(a, -5);
    time_max(&a, &b, &out);
    EXPECT_EQ(out, -5);
    time_min(&a, &b, &out);
    EXPECT_EQ(out, -7);
    int64_t big = (int64_t(3) << 32) + 1;
    EXPECT_EQ(time_to_double(&big), 3.0 * 4294967296.0 + 1.0);
}

TEST(ArithmeticEntries, Exponentiation) {
    EXPECT_EQ(_exp_i(2, 10), 1024);
    EXPECT_EQ(_exp_i(7, 0), 1);
    EXPECT_EQ(_exp_i(-2, 3), -8);
    EXPECT_EQ(_exp_i(2, 30), 1073741824);
    EXPECT_EQ(_exp_i(-2, 31), INT32_MIN);
    EXPECT_EQ(_exp_i(-1, 2000000001), -1);
    EXPECT_EQ(_exp_i(0, 0), 1);
    EXPECT_EQ(_exp_i(1, 2000000000), 1);
    EXPECT_FLOAT_EQ(_exp_f(2.0f, 3), 8.0f);
    EXPECT_FLOAT_EQ(_exp_f(2.0f, -2), 0.25f);
}

TEST(ArithmeticEntries, TimeTimesAndDividedByReal) {
    int64_t t = 10000000, r = 0;  // 10 ns
    _tmul_r(&r, &t, 2.5f);
    EXPECT_EQ(r, 25000000);
    _tdiv_r(&r, &t, 4.0f);
    EXPECT_EQ(r, 2500000);
    int64_t minus = -10000000;
    _tmul_r(&r, &minus, 0.5f);
    EXPECT_EQ(r, -5000000);
    int64_t big = int64_t(5) << 32;  // both words in play
    _tmul_r(&r, &big, 2.0f);
    EXPECT_EQ(r, int64_t(10) << 32);
}

// The quotient is cut to a whole number. As doubles, 2^53 + 1 and 2^53 would be equal, and the
// last division would give 1 instead of 0.
TEST(ArithmeticEntries, TimeDividedByTime) {
    int64_t a = 10000000, b = 3000000;
    EXPECT_EQ(_tdiv_t(&a, &b), 3);
    int64_t c = 9007199254740993LL, e = 9007199254740992LL;  // exact beyond 2^53
    EXPECT_EQ(_tdiv_t(&c, &e), 1);
    EXPECT_EQ(_tdiv_t(&e, &c), 0);
}

// At namespace scope, so the lambda can count here without a capture.
int failure_actions = 0;

// The action returns, so control comes back after each report. Dividing INT64_MAX by 1 then yields
// its low 32 bits, all ones, which read as -1.
TEST(ArithmeticEntries, DivisionByZeroAndOverflowAreReportedAndHalt) {
    capture_hooks hooks;
    failure_actions = 0;
    set_design_failure_action([](const char* text) {
        sim_error(text);
        ++failure_actions;
    });
    int64_t t = 10000000, zero = 0, r = 77;
    EXPECT_EQ(_tdiv_t(&t, &zero), 0);
    _tdiv_r(&r, &t, 0.0f);
    EXPECT_EQ(r, 0);
    int64_t huge = INT64_MAX;
    _tmul_r(&r, &huge, 4.0f);
    int64_t one = 1;
    EXPECT_EQ(_tdiv_t(&huge, &one), -1);  // low 32 bits, reported
    set_design_failure_action(nullptr);
    EXPECT_EQ(hooks.errors, (std::vector<std::string>{"Division by zero", "Division by zero",
                                                      "Time value out of range", "Integer value out of range"}));
    EXPECT_EQ(failure_actions, 4);
}

// 2^31 is 2147483648, one more than INT32_MAX. A negative exponent is refused even for base 1,
// where the result would be whole. 10^38 still fits a float and adds no report.
TEST(ArithmeticEntries, IntegerPowersOutOfRangeAndNegativeExponentsAreReported) {
    capture_hooks hooks;
    set_design_failure_action([](const char* text) { sim_error(text); });
    EXPECT_EQ(_exp_i(2, 31), 0);
    EXPECT_EQ(_exp_i(2, 40), 0);
    EXPECT_EQ(_exp_i(-2, 32), 0);
    EXPECT_EQ(_exp_i(1, -1), 0);
    _exp_f(10.0f, 39);
    EXPECT_FLOAT_EQ(_exp_f(10.0f, 38), 1.0e38f);
    set_design_failure_action(nullptr);
    EXPECT_EQ(hooks.errors, (std::vector<std::string>{"Value out of range", "Value out of range", "Value out of range",
                                                      "Negative exponent of an integer", "Value out of range"}));
}

}  // namespace
