// Scalar expressions lowered and run natively: integer, real and TIME
// arithmetic and comparisons, and the short-circuit operators.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <regex>
#include <string>

#include "lower_expr_run.h"

using namespace expr_run;

namespace {

// One row of the table. For relations the expected value is 0 or 1.
struct IntCase {
  const char* what;
  int32_t op;
  long long a, b;
  long long expected;
};

TEST(LowerExprScalar, IntegerTable) {
  // The rows with mixed signs separate mod from rem: mod takes the sign of the right operand and
  // rem that of the left, so -7 mod 2 is 1 and -7 rem 2 is -1. The rows with INT_MIN and -1 matter
  // because the quotient 2^31 does not fit, and a plain x86 division would trap.
  const IntCase cases[] = {
      {"7 + -9", OP_ADD, 7, -9, -2},
      {"7 - 9", OP_SUBTRACT, 7, 9, -2},
      {"-6 * 7", OP_MULTIPLY, -6, 7, -42},
      {"-7 / 2", OP_DIVIDE, -7, 2, -3},
      {"7 mod 2", OP_MOD, 7, 2, 1},
      {"-7 mod 2", OP_MOD, -7, 2, 1},
      {"7 mod -2", OP_MOD, 7, -2, -1},
      {"-7 mod -2", OP_MOD, -7, -2, -1},
      {"7 rem -2", OP_REM, 7, -2, 1},
      {"-7 rem 2", OP_REM, -7, 2, -1},
      {"integer'low mod -1", OP_MOD, INT_MIN, -1, 0},
      {"integer'low rem -1", OP_REM, INT_MIN, -1, 0},
      {"7 mod -1", OP_MOD, 7, -1, 0},
      {"2 ** 10", OP_POWER, 2, 10, 1024},
      {"-3 ** 3", OP_POWER, -3, 3, -27},
      {"5 = 5", OP_EQUAL, 5, 5, 1},
      {"-1 < 1", OP_LESS, -1, 1, 1},
      {"-1 >= 1", OP_GREATER_EQUAL, -1, 1, 0},
      {"3 /= 3", OP_NOT_EQUAL, 3, 3, 0},
  };
  Lowering l;
  // Filled in table order, so built[i] belongs to cases[i] in the loop that runs them.
  std::vector<Lowering::Case> built;
  for (const IntCase& c : cases) {
    // Relies on the relational operator codes lying together between OP_EQUAL and
    // OP_GREATER_EQUAL.
    bool relation = c.op >= OP_EQUAL && c.op <= OP_GREATER_EQUAL;
    built.push_back(l.assign(binary(c.op, leaf(l.int_variable(c.a)), leaf(l.int_variable(c.b))),
                             relation ? boolean_type : integer_type));
  }
  // abs in integer arithmetic: every magnitude exact; a negated leaf.
  auto abs_case = l.assign(unary_op(OP_ABS, leaf(l.int_variable(-16777217))), integer_type);
  // INT_MIN + 1 is the most negative value whose magnitude still fits: the result is INT_MAX.
  auto abs_low = l.assign(unary_op(OP_ABS, leaf(l.int_variable(INT_MIN + 1))), integer_type);
  auto negation = l.assign(negated(leaf(l.int_variable(12345))), integer_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(image.loaded());
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (size_t i = 0; i < built.size(); ++i) {
    image.run(built[i].procedure);
    bool relation = cases[i].op >= OP_EQUAL && cases[i].op <= OP_GREATER_EQUAL;
    // Relations store a one-byte boolean and the other operators a 32-bit integer, so the width of
    // the read follows the operator.
    long long got = relation ? *static_cast<uint8_t*>(image.address(built[i].result))
                             : *static_cast<int32_t*>(image.address(built[i].result));
    EXPECT_EQ(got, cases[i].expected) << cases[i].what;
  }
  // 16777217 is 2^24 + 1, which a 32-bit float would round to 16777216. An abs that went through
  // single precision would fail here.
  for (auto& c : {std::make_pair(abs_case, 16777217LL), std::make_pair(abs_low, (long long)INT_MAX),
                  std::make_pair(negation, -12345LL)}) {
    image.run(c.first.procedure);
    EXPECT_EQ(*static_cast<int32_t*>(image.address(c.first.result)), c.second);
  }
}

TEST(LowerExprScalar, RealTable) {
  Lowering l;
  struct RealCase {
    const char* what;
    Lowering::Case built;
    double expected;
  };
  // The operands are variables, so the arithmetic is done by the generated code when it runs.
  std::vector<RealCase> cases = {
      {"2.5 * 4.0", l.assign(binary(OP_MULTIPLY, leaf(l.real_variable(2.5)), leaf(l.real_variable(4.0))), real_type),
       10.0},
      {"1.0 / 4.0", l.assign(binary(OP_DIVIDE, leaf(l.real_variable(1.0)), leaf(l.real_variable(4.0))), real_type),
       0.25},
      {"1.5 ** 2", l.assign(binary(OP_POWER, leaf(l.real_variable(1.5)), leaf(l.int_variable(2))), real_type), 2.25},
      {"abs -2.5", l.assign(unary_op(OP_ABS, leaf(l.real_variable(-2.5))), real_type), 2.5},
      {"-0.5 - 1.0", l.assign(binary(OP_SUBTRACT, leaf(l.real_variable(-0.5)), leaf(l.real_variable(1.0))), real_type),
       -1.5},
      {"real(7)", l.assign(unary_op(OP_TO_REAL, leaf(l.int_variable(7))), real_type), 7.0},
  };
  // A physical type other than TIME scaled by a real stays an integer count.
  symbol_t* distance = named(new_symbol(SK_PHYSICAL_TYPE), "distance");
  // The count 10 times 2.5 is 25, stored as an integer although one operand is real.
  auto scaled = l.assign(binary(OP_MULTIPLY, leaf(l.int_variable(10, distance)), leaf(l.real_variable(2.5))), distance);
  // 10 / 4.0 is 2.5, a tie, so this case tells rounding to even (2) from rounding away from zero
  // (3).
  auto shrunk = l.assign(binary(OP_DIVIDE, leaf(l.int_variable(10, distance)), leaf(l.real_variable(4.0))), distance);
  auto rounded = l.assign(unary_op(OP_TO_INTEGER, leaf(l.real_variable(2.5))), integer_type);
  auto less = l.assign(binary(OP_LESS, leaf(l.real_variable(-2.0)), leaf(l.real_variable(1.0))), boolean_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (RealCase& c : cases) {
    image.run(c.built.procedure);
    // A REAL is stored as a 32-bit float, so the expected double is narrowed first and compared
    // with a tolerance of a few units in the last place.
    EXPECT_FLOAT_EQ(*static_cast<float*>(image.address(c.built.result)), static_cast<float>(c.expected)) << c.what;
  }
  image.run(scaled.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(scaled.result)), 25);
  image.run(shrunk.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(shrunk.result)), 2);  // 2.5 to nearest even
  image.run(rounded.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(rounded.result)), 2);  // to nearest, ties to even
  image.run(less.procedure);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(less.result)), 1);
}

// TIME values over the whole signed 64-bit range: carries between the
// words, low words of 2^31 and more, negative times.
TEST(LowerExprScalar, TimeArithmetic) {
  // The TIME count is in femtoseconds, of which one nanosecond has 1000000.
  const int64_t ns = 1000000;
  Lowering l;
  struct TimeCase {
    const char* what;
    Lowering::Case built;
    int64_t expected;
  };
  // In the first row the low word wraps from 0xffffffff to 0 and the carry makes the high word 1.
  // The second row is the reverse. The product 15000000000 needs more than 32 bits, so a result
  // cut to one word would be seen.
  std::vector<TimeCase> cases = {
      {"carry into the high word",
       l.assign(binary(OP_ADD, leaf(l.time_variable(0xffffffffLL)), leaf(l.time_variable(1))), time_type),
       0x100000000LL},
      {"borrow from the high word",
       l.assign(binary(OP_SUBTRACT, leaf(l.time_variable(0x100000000LL)), leaf(l.time_variable(1))), time_type),
       0xffffffffLL},
      {"below zero", l.assign(binary(OP_SUBTRACT, leaf(l.time_variable(ns)), leaf(l.time_variable(3 * ns))), time_type),
       -2 * ns},
      {"time * real", l.assign(binary(OP_MULTIPLY, leaf(l.time_variable(4 * ns)), leaf(l.real_variable(2.5))), time_type),
       10 * ns},
      {"integer * time", l.assign(binary(OP_MULTIPLY, leaf(l.int_variable(3)), leaf(l.time_variable(5000000000LL))),
                                  time_type),
       15000000000LL},
      {"time / integer", l.assign(binary(OP_DIVIDE, leaf(l.time_variable(9 * ns)), leaf(l.int_variable(3))), time_type),
       3 * ns},
      {"time / real", l.assign(binary(OP_DIVIDE, leaf(l.time_variable(9 * ns)), leaf(l.real_variable(0.5))), time_type),
       18 * ns},
      {"-t", l.assign(negated(leaf(l.time_variable(7 * ns))), time_type), -7 * ns},
      {"-t of a large time", l.assign(negated(leaf(l.time_variable(0x123456789abLL))), time_type), -0x123456789abLL},
  };
  // Time divided by time gives a plain integer. Both low words are zero here, so the answer 3
  // depends entirely on the high words.
  auto quotient =
      l.assign(binary(OP_DIVIDE, leaf(l.time_variable(0x300000000LL)), leaf(l.time_variable(0x100000000LL))),
               integer_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (TimeCase& c : cases) {
    image.run(c.built.procedure);
    int64_t got;
    // Copies the two words of the result as one signed 64-bit count, low word first as on x86.
    memcpy(&got, image.address(c.built.result), 8);
    EXPECT_EQ(got, c.expected) << c.what;
  }
  image.run(quotient.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(quotient.result)), 3);
}

// A divisor of a TIME or REAL quotient is tested for zero unless it is a
// nonzero literal; the test makes the integer division 1 / 0 on purpose.
TEST(LowerExprScalar, ZeroDivisorTestsOnlyWhereTheDivisorMayBeZero) {
  Lowering l;
  // This test inspects the rendered statements and runs nothing. The two counts say how many
  // divisions 1 / 0 stand under a condition and how many stand without one.
  struct Case {
    const char* what;
    expr_t* left;
    expr_t* divisor;
    symbol_t* type;
    size_t tests;  // conditional divisions made on purpose
    size_t unconditional;
  };
  // A literal divisor is decided while lowering: 3 needs no test, and 0 gets the failing division
  // without a condition. A variable gets one test at run time, even when its initial value is not
  // zero.
  const Case cases[] = {
      {"time / variable", leaf(l.time_variable(9)), leaf(l.int_variable(3)), time_type, 1, 0},
      {"time / 3", leaf(l.time_variable(9)), leaf(int_constant(3)), time_type, 0, 0},
      {"time / 0", leaf(l.time_variable(9)), leaf(int_constant(0)), time_type, 0, 1},
      {"time / real variable", leaf(l.time_variable(9)), leaf(l.real_variable(0.5)), time_type, 1, 0},
      {"time / 0.5", leaf(l.time_variable(9)), leaf(constant_of(real_type, VK_REAL, 0, 0.5)), time_type, 0, 0},
      {"time / time variable", leaf(l.time_variable(9)), leaf(l.time_variable(3)), integer_type, 1, 0},
      {"time / 1 ns", leaf(l.time_variable(9)), leaf(time_constant(1e6)), integer_type, 0, 0},
      {"real / real variable", leaf(l.real_variable(1.0)), leaf(l.real_variable(4.0)), real_type, 1, 0},
      {"real / 4.0", leaf(l.real_variable(1.0)), leaf(constant_of(real_type, VK_REAL, 0, 4.0)), real_type, 0, 0},
  };
  // Counts the matches that do not overlap, by measuring the distance between the first and the
  // end iterator.
  auto matches = [](const std::string& text, const char* pattern) {
    std::regex re(pattern);
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
  };
  for (const Case& c : cases) {
    // The leading newline lets patterns that begin with a line break match on the first line as
    // well.
    const std::string text = "\n" + render(l.assign(binary(OP_DIVIDE, c.left, c.divisor), c.type).procedure);
    // The conditional form is an if on equality, followed by the two assignments indented by two
    // spaces.
    EXPECT_EQ(matches(text, R"(\nif \(is_equal_to [^\n]*\n  _tmp[0-9]+ := 0\n  _tmp[0-9]+ := \(divide 1 _tmp)"), c.tests)
        << c.what << text;
    // The same two assignments at the start of a line, without indentation, are those outside a
    // condition.
    EXPECT_EQ(matches(text, R"(\n_tmp[0-9]+ := 0\n_tmp[0-9]+ := \(divide 1 _tmp)"), c.unconditional) << c.what << text;
    // The total closes the gap left by the patterns: a division of 1 in some other shape would
    // make it too large.
    EXPECT_EQ(occurrences(text, "(divide 1 "), c.tests + c.unconditional) << c.what << text;
  }
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
}

TEST(LowerExprScalar, TimeComparisons) {
  struct Case {
    int64_t a, b;
  };
  // The pairs are chosen for comparisons made word by word, where the low words must be compared
  // unsigned and the high words signed. The lowest time is written as -0x7fffffffffffffff - 1
  // because 2^63 itself does not fit a signed 64-bit number.
  const Case pairs[] = {
      {0x80000000LL, 0x7fffffffLL},       // low word of 2^31 against one below
      {0xfffffffeLL, 0x1LL},              // both low words, no high word
      {0x100000000LL, 0xffffffffLL},      // high word decides
      {-1000000LL, 1000000LL},            // -1 ns against 1 ns
      {-0x10000000000LL, 0},              // a large negative time
      {-5, -5},                           // equal negatives
      {0x7fffffffffffffffLL, -0x7fffffffffffffffLL - 1},  // TIME'HIGH against TIME'LOW
  };
  // Seven pairs with six operators make 42 cases, so a pair is tried in its less, equal and
  // greater sense.
  const int32_t ops[] = {OP_EQUAL, OP_NOT_EQUAL, OP_LESS, OP_LESS_EQUAL, OP_GREATER, OP_GREATER_EQUAL};
  Lowering l;
  struct Built {
    Lowering::Case c;
    bool expected;
    std::string what;
  };
  std::vector<Built> built;
  for (const Case& p : pairs)
    for (int32_t op : ops) {
      // The expected value is the host's own signed 64-bit comparison of the same two numbers.
      bool expected = op == OP_EQUAL ? p.a == p.b
                      : op == OP_NOT_EQUAL ? p.a != p.b
                      : op == OP_LESS ? p.a < p.b
                      : op == OP_LESS_EQUAL ? p.a <= p.b
                      : op == OP_GREATER ? p.a > p.b
                                         : p.a >= p.b;
      built.push_back({l.assign(binary(op, leaf(l.time_variable(p.a)), leaf(l.time_variable(p.b))), boolean_type),
                       expected, std::to_string(p.a) + " op" + std::to_string(op) + " " + std::to_string(p.b)});
    }
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (Built& b : built) {
    image.run(b.c.procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(b.c.result)), b.expected ? 1 : 0) << b.what;
  }
}

// Static TIME values become two words of the signed count.
TEST(LowerExprScalar, TimeConstants) {
  Lowering l;
  // The counts are given as doubles. 3 * 2^32 + 5 is exact in a double and must appear as high
  // word 3 and low word 5. The double 2^63 is one more than the largest count, while -2^63 fits
  // exactly.
  const struct {
    double fs;
    int64_t count;
  } values[] = {
      {1e6, 1000000},
      {-2e6, -2000000},
      {-1.0, -1},
      {4294967296.0 * 3 + 5, 0x300000005LL},
      {0.0, 0},
      {9223372036854775808.0, INT64_MAX},  // saturates to 2^63 - 1 exactly
      {-9223372036854775808.0, INT64_MIN},
  };
  std::vector<Lowering::Case> built;
  for (const auto& v : values) built.push_back(l.assign(leaf(time_constant(v.fs)), time_type));
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  for (size_t i = 0; i < built.size(); ++i) {
    image.run(built[i].procedure);
    // Both words are compared at once, so a wrong sign in the high word of -1 or -2000000 would
    // show.
    int64_t got;
    memcpy(&got, image.address(built[i].result), 8);
    EXPECT_EQ(got, values[i].count) << values[i].fs;
  }
}

// The right side of "and" and "or" is not evaluated when the left side
// decides, even when it needs statements of its own: here a comparison of
// the array a null access value designates, which would read address 0.
TEST(LowerExprScalar, ShortCircuitNeverEvaluatesTheDecidedSide) {
  Lowering l;
  // The designated type is an array, so comparing p.all takes more than loading a single value.
  symbol_t* bits = array_of("pair", bit_type, {int_range(0, 1)});
  symbol_t* access = named(new_symbol(SK_ACCESS_TYPE), "pair_ptr");
  set_word(access, 1, bits);
  symbol_t* p = l.variable(access, nullptr);  // null
  symbol_t* null_value = constant_of(access, VK_ACCESS, 0, 0.0);
  // Only the prefix is set, without an element name, and the symbol stands for the array that p
  // designates.
  symbol_t* all = new_symbol(SK_SELECTED_NAME);
  set_word(all, 0, p);
  symbol_t* pattern = l.byte_array_variable(bits, {0, 1});
  // Puts a test of p in front of a comparison that reads through p. With p null, p /= null is
  // false and decides "and" and "nand", while p = null is true and decides "or" and "nor".
  auto guarded = [&](int32_t op, int32_t test) {
    return binary(op, binary(test, leaf(p), leaf(null_value)), binary(OP_EQUAL, leaf(all), leaf(pattern)));
  };
  auto and_case = l.assign(guarded(OP_AND, OP_NOT_EQUAL), boolean_type);
  auto or_case = l.assign(guarded(OP_OR, OP_EQUAL), boolean_type);
  auto nand_case = l.assign(guarded(OP_NAND, OP_NOT_EQUAL), boolean_type);
  auto nor_case = l.assign(guarded(OP_NOR, OP_EQUAL), boolean_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // The right side has no say in these values: false gives 0 for and, 1 for nand; true gives 1 for
  // or, 0 for nor. Reading through the null pointer would normally stop the test program
  // altogether.
  const std::pair<Lowering::Case, int> expected[] = {{and_case, 0}, {or_case, 1}, {nand_case, 1}, {nor_case, 0}};
  for (auto& e : expected) {
    image.run(e.first.procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(e.first.result)), e.second);
  }
}

TEST(LowerExprScalar, LogicalTruthTables) {
  Lowering l;
  const int32_t ops[] = {OP_AND, OP_OR, OP_NAND, OP_NOR, OP_XOR, OP_XNOR};
  struct Built {
    Lowering::Case c;
    int expected;
  };
  std::vector<Built> built;
  // Six operators with four operand pairs give 24 cases. The index printed on failure is operator
  // * 4 + a * 2 + b.
  for (int32_t op : ops)
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        // Computes the plain and, or or xor first. The next line inverts it for the three negated
        // operators, so xnor of 1 and 1 goes from 0 to 1.
        int v = op == OP_AND || op == OP_NAND ? (a & b) : op == OP_OR || op == OP_NOR ? (a | b) : (a ^ b);
        if (op == OP_NAND || op == OP_NOR || op == OP_XNOR) v = !v;
        built.push_back({l.assign(binary(op, leaf(l.int_variable(a, boolean_type)), leaf(l.int_variable(b, boolean_type))),
                                  boolean_type),
                         v});
      }
  // The operand has the bit type, so the inversion has to turn 1 into 0 and not into another
  // nonzero byte.
  auto not_case = l.assign(unary_op(OP_NOT, leaf(l.int_variable(1, bit_type))), bit_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  for (size_t i = 0; i < built.size(); ++i) {
    image.run(built[i].c.procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(built[i].c.result)), built[i].expected) << i;
  }
  image.run(not_case.procedure);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(not_case.result)), 0);
}


// Integer arithmetic and comparisons of constants are computed while
// lowering, as in a for-generate's copies, whose parameter is a constant;
// a division stays. A subtype check of a constant in range is left out,
// one of a constant out of range stays for run time.
TEST(LowerExprScalar, ConstantOperandsFoldAndChecksOfConstantsInRangeAreLeftOut) {
  Lowering l;
  ExpressionLowerer& x = l.x;
  DataType* word = x.int_type();
  struct Fold {
    const char* what;
    Expression* e;
    bool constant;
    long long value;
  };
  // The expressions are built directly from constants with no procedure open. (1 + 2) * 4 shows
  // that a folded result can be folded again. For rows marked false, the value 0 is a placeholder
  // that is not compared.
  const Fold folds[] = {
      {"2 + 3", x.binary("add", word, x.int_value(2), x.int_value(3)), true, 5},
      {"2 - 7", x.binary("subtract", word, x.int_value(2), x.int_value(7)), true, -5},
      {"(1 + 2) * 4", x.binary("multiply", word, x.binary("add", word, x.int_value(1), x.int_value(2)), x.int_value(4)),
       true, 12},
      {"3 < 2", x.binary("is_less_than", word, x.int_value(3), x.int_value(2)), true, 0},
      {"4 >= 4", x.binary("is_greater_than_or_equal_to", word, x.int_value(4), x.int_value(4)), true, 1},
      {"7 / 2", x.binary("divide", word, x.int_value(7), x.int_value(2)), false, 0},
      {"7 + overflow", x.binary("add_overflows", word, x.int_value(7), x.int_value(2)), false, 0},
  };
  for (const Fold& f : folds) {
    // Checks the kind of node first, so that the value is read from a constant and from nothing
    // else.
    ASSERT_EQ(ir_cast<IntConstant>(f.e) != nullptr, f.constant) << f.what;
    if (f.constant) EXPECT_EQ(get_int_constant_value(f.e).c_long_long(), f.value) << f.what;
    // The tree belongs to the test, since it was not put into a statement.
    delete f.e;
  }

  // Both bounds count as in range: 0 and 10 need no check, while 11 and -1 lie just outside and
  // keep theirs.
  symbol_t* small = subtype("small", integer_type, int_range(0, 10));
  const struct {
    long long value;
    bool checked;
  } checks[] = {{0, false}, {5, false}, {10, false}, {11, true}, {-1, true}};
  for (const auto& c : checks) {
    // The check is emitted as statements of the open procedure. The returned value is not used, so
    // it is deleted and the statements alone are examined.
    ProcedureDefinition* p = l.procedure([&] { delete x.range_checked(x.int_value(c.value), small, nullptr); });
    // A check that was kept shows up in the rendered text as a mention of _halt.
    EXPECT_EQ(render(p).find("_halt") != std::string::npos, c.checked) << c.value << render(p);
  }
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
}
}  // namespace
