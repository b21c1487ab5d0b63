// Arbitrary-precision integers: special values, arithmetic, the division
// rules, bit operations, shifts, ordering and width reduction.
#include <gtest/gtest.h>

#include <string>

#include "support/iinteger.h"

namespace {

// Decimal text is the way to write operands here that no built-in integer type can hold.
IInteger big(const char* text) { return IInteger::from_decimal(text); }
const IInteger U = IInteger::undetermined();
const IInteger PINF = IInteger::plus_infinity();
const IInteger MINF = IInteger::minus_infinity();
// Unsigned infinity is a value of its own and does not compare equal to plus infinity.
const IInteger UINF = IInteger::unsigned_infinity();

// Results are compared as text because an undetermined value is not equal even to itself, so
// comparing the integers directly could never confirm one.
struct BinaryCase {
  const char* what;
  IInteger result;
  const char* expected; // to_string of the result
};

// Division truncates towards zero and the remainder takes the sign of the dividend: -7 / 2 is -3
// and -7 % 2 is -1, since -3 * 2 - 1 = -7. A nonzero value divided by zero gives unsigned infinity
// whatever its sign, while 0 / 0 and any remainder by zero in the table are undetermined. An
// undetermined operand wins even over a multiplication by zero.
TEST(IInteger, ArithmeticTable) {
  const BinaryCase cases[] = {
      {"2+3", IInteger(2) + IInteger(3), "5"},
      {"-2+3", IInteger(-2) + IInteger(3), "1"},
      {"2-3", IInteger(2) - IInteger(3), "-1"},
      {"carry", IInteger(0xffffffffu) + IInteger(1), "4294967296"},
      {"borrow", big("4294967296") - IInteger(1), "4294967295"},
      {"6*-7", IInteger(6) * IInteger(-7), "-42"},
      {"wide product", big("123456789012345678901234567890") * big("987654321098765432109876543210"),
       "121932631137021795226185032733622923332237463801111263526900"},
      {"7/2", IInteger(7) / IInteger(2), "3"},
      {"-7/2 truncates", IInteger(-7) / IInteger(2), "-3"},
      {"7/-2 truncates", IInteger(7) / IInteger(-2), "-3"},
      {"-7 rem 2", IInteger(-7) % IInteger(2), "-1"},
      {"7 rem -2", IInteger(7) % IInteger(-2), "1"},
      {"wide quotient", big("121932631137021795226185032733622923332237463801111263526900") /
                            big("987654321098765432109876543210"),
       "123456789012345678901234567890"},
      {"5/0", IInteger(5) / IInteger(0), "unsigned_infinity"},
      {"-5/0", IInteger(-5) / IInteger(0), "unsigned_infinity"},
      {"0/0", IInteger(0) / IInteger(0), "undetermined"},
      {"5 rem 0", IInteger(5) % IInteger(0), "undetermined"},
      {"undetermined+1", U + IInteger(1), "undetermined"},
      {"undetermined*0", U * IInteger(0), "undetermined"},
      {"+inf+1", PINF + IInteger(1), "+infinity"},
      {"1-+inf", IInteger(1) - PINF, "-infinity"},
      {"+inf-+inf", PINF - PINF, "undetermined"},
      {"-inf*-2", MINF * IInteger(-2), "+infinity"},
      {"+inf*0", PINF * IInteger(0), "undetermined"},
      {"+inf/2", PINF / IInteger(2), "undetermined"},
      {"-(+inf)", -PINF, "-infinity"},
      {"abs(-inf)", MINF.abs(), "+infinity"},
      {"-(uinf)", -UINF, "undetermined"},
      {"abs(-9)", IInteger(-9).abs(), "9"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.to_string(), c.expected) << c.what;
}

// Negative operands act as two's complement numbers with endless leading one bits. For -256 | 15
// the low byte 00 becomes 0f under those ones, which is -256 + 15 = -241. In the wide case -2^64
// has zeros in its low 64 bits, so the mask 2^65 - 1 leaves just bit 64, which is 2^64.
TEST(IInteger, BitOperationsOnTwosComplement) {
  const BinaryCase cases[] = {
      {"12&10", IInteger(12) & IInteger(10), "8"},
      {"12|10", IInteger(12) | IInteger(10), "14"},
      {"12^10", IInteger(12) ^ IInteger(10), "6"},
      {"-1&255", IInteger(-1) & IInteger(255), "255"},
      {"-256|15", IInteger(-256) | IInteger(15), "-241"},
      {"-1^5", IInteger(-1) ^ IInteger(5), "-6"},
      {"~5", ~IInteger(5), "-6"},
      {"~-1", ~IInteger(-1), "0"},
      {"wide and", big("-18446744073709551616") & big("36893488147419103231"), "18446744073709551616"},
      {"undetermined&1", U & IInteger(1), "undetermined"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.to_string(), c.expected) << c.what;
}

// A negative count shifts the other way. Right shifts round down, not towards zero: -7 shifted by
// 1 is -4, although -7 / 2 is -3. Once all digits are shifted out, the result is 0 for a
// nonnegative value and -1 for a negative one, and this holds even for a count too large for any
// host integer.
TEST(IInteger, Shifts) {
  const BinaryCase cases[] = {
      {"1<<40", IInteger(1).shift_left(IInteger(40)), "1099511627776"},
      {"1<<-1 shifts right", IInteger(2).shift_left(IInteger(-1)), "1"},
      {"-7>>1 rounds down", IInteger(-7).shift_right(IInteger(1)), "-4"},
      {"-8>>2", IInteger(-8).shift_right(IInteger(2)), "-2"},
      {"7>>1", IInteger(7).shift_right(IInteger(1)), "3"},
      {"3>>-2 shifts left", IInteger(3).shift_right(IInteger(-2)), "12"},
      {"-1>>100", IInteger(-1).shift_right(IInteger(100)), "-1"},
      {"5>>2^31", IInteger(5).shift_right(IInteger(2147483647)), "0"},
      {"-5>>huge", IInteger(-5).shift_right(big("100000000000000000000")), "-1"},
      // A huge left shift is not built: it is undetermined (zero stays zero).
      {"1<<2^31-1", IInteger(1).shift_left(IInteger(2147483647)), "undetermined"},
      {"0<<2^31-1", IInteger(0).shift_left(IInteger(2147483647)), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.to_string(), c.expected) << c.what;
}

TEST(IInteger, EqualityAndOrdering) {
  // An undetermined value behaves like a floating-point NaN: equality and the ordered comparisons
  // are false and only the inequality is true. Code must therefore test is_undetermined and not
  // compare with U.
  EXPECT_FALSE(U == U);
  EXPECT_TRUE(U != U);
  EXPECT_TRUE(PINF == PINF);
  EXPECT_TRUE(UINF == UINF);
  EXPECT_FALSE(UINF == PINF);
  EXPECT_TRUE(MINF < IInteger(-1000000));
  EXPECT_TRUE(big("99999999999999999999") < PINF);
  // Finite values order below unsigned infinity just as they do below plus infinity, though the
  // two infinities differ.
  EXPECT_TRUE(IInteger(7) < UINF);
  EXPECT_FALSE(U < IInteger(1));
  EXPECT_FALSE(IInteger(1) < U);
  EXPECT_FALSE(U <= U);
  EXPECT_TRUE(IInteger(-3) < IInteger(2));
  EXPECT_TRUE(IInteger(-3) < IInteger(-2));
  EXPECT_TRUE(IInteger(3) >= IInteger(3));
  EXPECT_TRUE(IInteger(0) == IInteger(-0));
}

TEST(IInteger, SpecialValueTests) {
  // A default-made integer is undetermined, not zero, so a value that was never set cannot pass
  // for a real number.
  EXPECT_TRUE(IInteger().is_undetermined());
  EXPECT_TRUE(U.is_undetermined());
  EXPECT_TRUE(PINF.is_plus_infinity());
  EXPECT_TRUE(MINF.is_minus_infinity());
  EXPECT_TRUE(UINF.is_unsigned_infinity());
  EXPECT_FALSE(UINF.is_finite());
  EXPECT_TRUE(IInteger(0).is_finite());
  EXPECT_TRUE(IInteger(-1).is_negative());
  // The sign test covers minus infinity too, so a negative value is not necessarily finite or
  // convertible to a host integer.
  EXPECT_TRUE(MINF.is_negative());
  EXPECT_FALSE(U.is_negative());
}

TEST(IInteger, HostConversions) {
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int, and
  // negating that literal would give a wider type.
  EXPECT_TRUE(IInteger(-2147483647 - 1).is_c_int());
  EXPECT_EQ(IInteger(-2147483647 - 1).c_int(), -2147483647 - 1);
  EXPECT_FALSE(IInteger(2147483648u).is_c_int());
  EXPECT_TRUE(IInteger(4294967295u).is_c_unsigned());
  EXPECT_EQ(IInteger(4294967295u).c_unsigned(), 4294967295u);
  EXPECT_FALSE(IInteger(-1).is_c_unsigned());
  // The range tests are false for special values, so a true answer also tells the caller that the
  // value is finite and can be converted.
  EXPECT_FALSE(PINF.is_c_int());
  EXPECT_EQ(IInteger(-5000000000LL).c_long_long(), -5000000000LL);
  EXPECT_FALSE(big("9223372036854775808").is_c_long_long());
  EXPECT_EQ(big("-9223372036854775808").c_long_long(), -9223372036854775807LL - 1);
}

// The values sit on both sides of each limit. For example -2147483647 - 2 is -2147483649, the
// first value below the int range, which still fits in a long long.
TEST(IInteger, HostRangesAtTheirEdges) {
  // Both flags are expected answers. Whenever c_int is true c_long_long is true as well, since the
  // int range lies inside the other.
  struct Case {
    IInteger value;
    bool c_int, c_long_long;
  };
  const Case cases[] = {
      {IInteger(0), true, true},
      {IInteger(2147483647), true, true},
      {IInteger(-2147483647 - 1), true, true},
      {IInteger(-2147483647LL - 2), false, true},
      {IInteger(2147483648u), false, true},
      {IInteger(4294967296LL), false, true},
      {big("9223372036854775807"), false, true},
      {big("-9223372036854775808"), false, true},
      {big("-9223372036854775809"), false, false},
      {big("18446744073709551616"), false, false},
      {IInteger(0) - IInteger(0), true, true},
      {U, false, false},
      {MINF, false, false},
      {IInteger::undetermined(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.is_c_int(), c.c_int) << c.value.to_string();
    EXPECT_EQ(c.value.is_c_long_long(), c.c_long_long) << c.value.to_string();
  }
}

TEST(IInteger, DecimalText) {
  EXPECT_EQ(IInteger(0).to_string(), "0");
  EXPECT_EQ(IInteger(-1000000000).to_string(), "-1000000000");
  EXPECT_EQ(big("1000000000000000000000000001").to_string(), "1000000000000000000000000001");
  // Leading zeros are accepted on input and are not kept, so text that was read in need not print
  // back identically.
  EXPECT_EQ(big("-00012").to_string(), "-12");
  // A bad character spoils the whole number. The digits before it are not returned as 12, so
  // callers detect bad text by testing for an undetermined result.
  EXPECT_TRUE(big("12a").is_undetermined());
  EXPECT_TRUE(big("").is_undetermined());
}

struct ReduceCase {
  IInteger value;
  long bits;
  bool is_signed;
  const char* expected;
};

// Reduction keeps the low bits, then reads the top one as a sign if the type is signed. 300 in 8
// bits is 300 - 256 = 44, 200 signed is 200 - 256 = -56, and -129 signed is -129 + 256 = 127. In
// one signed bit the 5 leaves a single 1, which is the sign bit and reads as -1. Special values
// pass through unchanged.
TEST(IInteger, ReduceToWidthTable) {
  const ReduceCase cases[] = {
      {IInteger(300), 8, false, "44"},
      {IInteger(300), 8, true, "44"},
      {IInteger(200), 8, true, "-56"},
      {IInteger(-1), 8, false, "255"},
      {IInteger(-129), 8, true, "127"},
      {IInteger(127), 8, true, "127"},
      {IInteger(-128), 8, true, "-128"},
      {IInteger(65536), 16, false, "0"},
      {IInteger(4294967295u), 32, true, "-1"},
      {IInteger(-1), 32, false, "4294967295"},
      {big("9223372036854775808"), 64, true, "-9223372036854775808"},
      {big("-9223372036854775809"), 64, true, "9223372036854775807"},
      {IInteger(-1), 64, false, "18446744073709551615"},
      {big("18446744073709551616"), 64, false, "0"},
      {IInteger(5), 1, true, "-1"},
      {U, 8, true, "undetermined"},
      {UINF, 32, false, "unsigned_infinity"},
      {PINF, 32, true, "+infinity"},
      // Huge widths: narrow values are in range; a negative value made
      // unsigned at such a width is not built.
      {IInteger(-5), 2147483647L, true, "-5"},
      {IInteger(5), 2147483647L, false, "5"},
      {IInteger(-5), 2147483647L, false, "undetermined"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reduce_to_width(c.value, c.bits, c.is_signed).to_string(), c.expected)
        << c.value.to_string() << " to " << c.bits << (c.is_signed ? " signed" : " unsigned");
}

TEST(IInteger, ReduceWithASpecialBitSize) {
  // With an infinite width there is no power of two to wrap around, and an unsigned reduction of
  // -5 gives its magnitude, 5. The signed reduction below leaves the value alone.
  EXPECT_EQ(reduce_to_width(IInteger(-5), PINF, false).to_string(), "5");
  EXPECT_EQ(reduce_to_width(IInteger(-5), PINF, true).to_string(), "-5");
  // An unknown width makes the result unknown, even though the value itself is finite.
  EXPECT_EQ(reduce_to_width(IInteger(300), U, false).to_string(), "undetermined");
  EXPECT_EQ(reduce_to_width(IInteger(300), IInteger(8), false).to_string(), "44");
}

TEST(IInteger, CopiesAreIndependent) {
  // The value needs more than 64 bits and so lives on the heap. If the copy shared that storage,
  // the addition to b would also change a.
  IInteger a = big("123456789012345678901234567890");
  IInteger b = a;
  b += IInteger(1);
  EXPECT_EQ(a.to_string(), "123456789012345678901234567890");
  EXPECT_EQ(b.to_string(), "123456789012345678901234567891");
}

} // namespace

namespace {

// Values held in place (up to 64 bits) and on the heap (wider), copied,
// moved and assigned across that boundary in both directions.
TEST(IInteger, CopiesAndMovesAcrossTheInlineLimit) {
  // 18446744073709551615 is 2^64 - 1, the largest magnitude held in place, and the next text is
  // 2^64, the smallest that needs the heap. Negative values appear in both forms.
  const char* texts[] = {"0", "7", "-4294967296", "18446744073709551615", "18446744073709551616",
                         "-340282366920938463463374607431768211457"};
  // Each text is assigned over each other one and over itself, 36 pairs, so the target starts in
  // either form and has to release or acquire heap storage as needed.
  for (const char* from : texts) {
    for (const char* to : texts) {
      SCOPED_TRACE(std::string(from) + " over " + to);
      IInteger source = big(from);
      IInteger copy = big(to);
      copy = source;
      EXPECT_EQ(copy.to_string(), from);
      IInteger moved = big(to);
      // The moved-from object is not read again. The test relies only on the value that arrived in
      // the target.
      moved = std::move(copy);
      EXPECT_EQ(moved.to_string(), from);
      IInteger built(std::move(moved));
      EXPECT_EQ(built.to_string(), from);
      // Changes the last object in the chain to show that the copy made at the start shares
      // nothing with source.
      built += IInteger(1);
      EXPECT_EQ(source.to_string(), from);
    }
  }
  // A value that grows past 64 bits and shrinks back keeps its digits.
  IInteger n = big("18446744073709551615");
  // 2^64 - 1 plus 1 needs a 65th bit and moves to the heap. Taking 2 away gives 2^64 - 2, which
  // fits in 64 bits again.
  n += IInteger(1);
  EXPECT_EQ(n.to_string(), "18446744073709551616");
  n -= IInteger(2);
  EXPECT_EQ(n.to_string(), "18446744073709551614");
  // The product is 2^64 * 2^64 = 2^128, so a result can be far wider than the inline limit.
  EXPECT_EQ((big("18446744073709551616") * big("18446744073709551616")).to_string(),
            "340282366920938463463374607431768211456");
}

} // namespace
