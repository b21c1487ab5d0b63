// Static folding: the operator rules, the Part's edge cases, and the edge
// cases that must never crash or reach undefined behaviour (integer'low /
// (-1), rem and mod by zero, overflow, huge shifts, doubles outside the
// integer range), each with its exact message.
#include "folding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "attributes.h"
#include "predefined.h"
#include "scope_fixture.h"
#include "types.h"

namespace {

using fixture::leaf;
using fixture::node;

// Builds a constant symbol whose payload area is read as a value_t. A physical value takes the
// real argument through saturate_to_int64; other kinds store it as a double. The number field is
// filled for every kind: it is the value itself for VK_DISCRETE and the element count for the two
// array kinds.
symbol_t* constant_of(int32_t kind, double real, int32_t number, symbol_t* type) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    v->kind = kind;
    if (kind == VK_PHYSICAL)
        v->physical = saturate_to_int64(real);
    else
        v->real = real;
    v->number = number;
    v->type = type;
    return c;
}

// Passes n twice, so the real and number fields agree; the tests read a discrete result from
// number.
expr_t* int_leaf(int32_t n) { return leaf(constant_of(VK_DISCRETE, n, n, integer_type)); }
expr_t* real_leaf(double d) { return leaf(constant_of(VK_REAL, d, 0, real_type)); }
// The argument is a count of femtoseconds held in a double, so 2e6 stands for 2 ns. Above 2 ** 53
// a double can't hold each count exactly; count_leaf avoids that.
expr_t* time_leaf(double fs) { return leaf(constant_of(VK_PHYSICAL, fs, 0, time_type)); }
expr_t* bool_leaf(bool b) { return leaf(constant_of(VK_DISCRETE, b, b, boolean_type)); }

expr_t* string_leaf(const char* text) {
    symbol_t* c = constant_of(VK_STRING, 0, 0, string_type);
    // Only the pointer is stored here, so the text must outlive the tree, as string literals do.
    // The const_cast merely fits the field's type: nothing may write through it.
    reinterpret_cast<value_t*>(c->payload)->text = const_cast<char*>(text);
    return leaf(c);
}

// Elements arrive as doubles for both kinds, so one initializer list serves either. With reals
// false each is cast to int32_t. The count goes into number, and the type is string_type even for
// REAL elements, so tests shouldn't read meaning into the operand's type.
expr_t* array_leaf(std::initializer_list<double> elements, bool reals) {
    symbol_t* c = constant_of(reals ? VK_REAL_ARRAY : VK_DISCRETE_ARRAY, 0, (int32_t)elements.size(), string_type);
    auto* v = reinterpret_cast<value_t*>(c->payload);
    int32_t i = 0;
    if (reals) {
        v->reals = static_cast<double*>(alloc_mem((int32_t)(elements.size() * sizeof(double))));
        for (double d : elements) v->reals[i++] = d;
    } else {
        v->numbers = static_cast<int32_t*>(alloc_mem((int32_t)(elements.size() * sizeof(int32_t))));
        for (double d : elements) v->numbers[i++] = (int32_t)d;
    }
    return leaf(c);
}

// Gives the value only when the tree is one constant leaf, which is how the tests tell that
// folding happened; a remaining operator or a signal leaf yields nullptr. The leaf's negated flag
// isn't consulted, so a folded sign has to be in the value itself.
const value_t* value_of(expr_t* e) {
    if (!e || e->op != 0 || !e->leaf || e->leaf->kind != SK_CONSTANT) return nullptr;
    return reinterpret_cast<const value_t*>(e->leaf->payload);
}

// What one call of fold produced. After a fatal stop tree stays null, so a test checks fatal
// before it looks at the value.
struct Folded {
    expr_t* tree = nullptr;
    std::string output;
    bool fatal = false;
};

// Runs fold_expr with stdout captured. The fatal_exit is caught inside, so the capture is ended on
// that path too and a loop over rows can go on. Googletest permits one stdout capture at a time,
// so this must not be called between a test's own CaptureStdout and GetCapturedStdout.
Folded fold(expr_t* e) {
    Folded f;
    testing::internal::CaptureStdout();
    try {
        f.tree = fold_expr(e);
    } catch (const fatal_exit&) {
        f.fatal = true;
    }
    f.output = testing::internal::GetCapturedStdout();
    return f;
}

class Folding : public testing::Test {
protected:
    // Googletest runs this before each test body. The leaf helpers read globals such as
    // integer_type, so trees are built inside the bodies, after this setup, and not in static
    // tables.
    void SetUp() override {
        fixture::start_environment();
        push_use_scope(ident_scope(standard_package), standard_package);
    }
};

// Output is compared as a whole string, so the final newline counts and a second message would
// fail the row.
const char* const kOverflow = "Constraint C0032 : Integer range overflow\n";
const char* const kDivide = "Error C0033 : Divide by Zero\n";
// A fatal division prints the ordinary divide message first and then the abort line; both are
// expected in one capture.
const char* const kFatalDivide = "Error C0033 : Divide by Zero\nError Aborting compile\n";

// One binary integer operation. An empty output means the fold must be silent, and it also sets
// the expected error count to 0.
struct IntRow {
    const char* what;
    int32_t op;
    int32_t left, right;
    int32_t result;
    const char* output;
};

TEST_F(Folding, IntegerOperatorsAreDefinedForEveryInput) {
    // The sign of mod follows the right operand and that of rem the left: 7 mod -2 is -1, 7 rem -2
    // is 1. Overflowing add, subtract and multiply wrap: 100000 * 100000 is 10000000000, less 2 *
    // 4294967296 leaves 1410065408. An overflowing power saturates instead, so 2 ** 31 gives
    // INT32_MAX. A zero divisor of / or rem is reported and gives 1. For integer'low mod
    // integer'high the remainder is -1, and adding the divisor gives INT32_MAX - 1.
    const IntRow rows[] = {
        {"7 mod -2", OP_MOD, 7, -2, -1, ""},
        {"-7 mod 2", OP_MOD, -7, 2, 1, ""},
        {"-6 mod 3", OP_MOD, -6, 3, 0, ""},
        {"7 rem -2", OP_REM, 7, -2, 1, ""},
        {"-7 rem 2", OP_REM, -7, 2, -1, ""},
        {"7 / 2", OP_DIVIDE, 7, 2, 3, ""},
        {"-7 / 2", OP_DIVIDE, -7, 2, -3, ""},
        {"7 / 0", OP_DIVIDE, 7, 0, 1, kDivide},
        {"7 rem 0", OP_REM, 7, 0, 1, kDivide},
        {"integer'low / (-1)", OP_DIVIDE, INT32_MIN, -1, INT32_MIN, kOverflow},
        {"integer'low rem (-1)", OP_REM, INT32_MIN, -1, 0, ""},
        {"integer'low mod (-1)", OP_MOD, INT32_MIN, -1, 0, ""},
        {"integer'low mod integer'high", OP_MOD, INT32_MIN, INT32_MAX, INT32_MAX - 1, ""},
        {"integer'high + 1", OP_ADD, INT32_MAX, 1, INT32_MIN, kOverflow},
        {"integer'low - 1", OP_SUBTRACT, INT32_MIN, 1, INT32_MAX, kOverflow},
        {"100000 * 100000", OP_MULTIPLY, 100000, 100000, 1410065408, kOverflow},
        {"-46341 * 46341", OP_MULTIPLY, -46341, 46341, -2147488281 + 4294967296LL, kOverflow},
        {"2 ** 3", OP_POWER, 2, 3, 8, ""},
        {"2 ** -1", OP_POWER, 2, -1, 0, ""},
        {"2 ** 31", OP_POWER, 2, 31, INT32_MAX, kOverflow},
        {"2 ** 1000", OP_POWER, 2, 1000, INT32_MAX, kOverflow},
        {"(-2) ** 31", OP_POWER, -2, 31, INT32_MIN, ""},
        {"2 + 3", OP_ADD, 2, 3, 5, ""},
        {"TRUE nand TRUE", OP_NAND, 1, 1, 0, ""},
        {"FALSE nor FALSE", OP_NOR, 0, 0, 1, ""},
        {"6 xor 3", OP_XOR, 6, 3, 5, ""},
    };
    for (const IntRow& row : rows) {
        // The counter is global and would carry over from the row before, while the last check of
        // the loop expects exactly 0 or 1.
        error_count = 0;
        Folded f = fold(node(row.op, int_leaf(row.left), int_leaf(row.right)));
        ASSERT_FALSE(f.fatal) << row.what;
        const value_t* v = value_of(f.tree);
        // An ASSERT leaves the whole test at the first bad row; it is needed here because the next
        // lines dereference v. The EXPECT checks let later rows run.
        ASSERT_NE(nullptr, v) << row.what;
        EXPECT_EQ(VK_DISCRETE, v->kind) << row.what;
        EXPECT_EQ(row.result, v->number) << row.what;
        EXPECT_EQ(row.output, f.output) << row.what;
        // The overflow message starts with "Constraint" rather than "Error", yet it raises
        // error_count by one just as the divide message does.
        EXPECT_EQ(row.output[0] ? 1 : 0, error_count) << row.what;
    }
}

// Here fold_expr must throw. The neighbouring cases do not: 7 rem 0 and 7 / 0 report and give 1,
// and 7.0 / 0.0 reports and gives 1.0, whereas mod by zero and an integer divided by 0.0 end the
// run.
TEST_F(Folding, FatalDivisionsStopTheRunWithTheirMessage) {
    struct Row {
        const char* what;
        expr_t* tree;
    } rows[] = {
        {"7 mod 0", node(OP_MOD, int_leaf(7), int_leaf(0))},
        {"integer'low mod 0", node(OP_MOD, int_leaf(INT32_MIN), int_leaf(0))},
        {"7 / 0.0", node(OP_DIVIDE, int_leaf(7), real_leaf(0.0))},
    };
    for (const Row& row : rows) {
        Folded f = fold(row.tree);
        EXPECT_TRUE(f.fatal) << row.what;
        EXPECT_EQ(kFatalDivide, f.output) << row.what;
    }
}

// Only one of the two expected values is compared: number for a VK_DISCRETE row, real for REAL and
// physical ones. The other is a filler 0.
struct RealRow {
    const char* what;
    expr_t* tree;
    int32_t kind;
    double real;
    int32_t number;
    const char* output;
};

TEST_F(Folding, RealPhysicalAndConversionRules) {
    // In a division with one REAL operand the left one decides the kind: 7.0 / 2 is the REAL 3.5,
    // but 7 / 2.0 is the integer 3, cut from 3.5. A product with a REAL factor is REAL.
    // OP_TO_INTEGER rounds to the nearest, so -2.6 gives -3, and the range is judged after
    // rounding: 2147483647.4 becomes INT32_MAX silently, while 1.0e10 saturates with the overflow
    // message. Negative operands are made by taking the symbol out of a leaf and wrapping it again
    // with the sign set.
    const RealRow rows[] = {
        {"7.0 / 0.0", node(OP_DIVIDE, real_leaf(7.0), real_leaf(0.0)), VK_REAL, 1.0, 0, kDivide},
        {"7.0 / 2", node(OP_DIVIDE, real_leaf(7.0), int_leaf(2)), VK_REAL, 3.5, 0, ""},
        {"7 / 2.0", node(OP_DIVIDE, int_leaf(7), real_leaf(2.0)), VK_DISCRETE, 0, 3, ""},
        {"3 * 2 ns", node(OP_MULTIPLY, int_leaf(3), time_leaf(2e6)), VK_PHYSICAL, 6e6, 0, ""},
        {"2 * 1.5", node(OP_MULTIPLY, int_leaf(2), real_leaf(1.5)), VK_REAL, 3.0, 0, ""},
        {"-5 ns + 2 ns", node(OP_ADD, fixture::leaf(time_leaf(5e6)->leaf, true), time_leaf(2e6)), VK_PHYSICAL, -3e6, 0,
         ""},
        {"2.0 ** 3", node(OP_POWER, real_leaf(2.0), int_leaf(3)), VK_REAL, 8.0, 0, ""},
        {"abs -2.5", node(OP_ABS, fixture::leaf(real_leaf(2.5)->leaf, true), nullptr), VK_REAL, 2.5, 0, ""},
        {"abs integer'low", node(OP_ABS, int_leaf(INT32_MIN), nullptr), VK_DISCRETE, 0, INT32_MIN, kOverflow},
        {"not FALSE", node(OP_NOT, bool_leaf(false), nullptr), VK_DISCRETE, 0, 1, ""},
        {"integer(2.4)", node(OP_TO_INTEGER, real_leaf(2.4), nullptr), VK_DISCRETE, 0, 2, ""},
        {"integer(-2.6)", node(OP_TO_INTEGER, real_leaf(-2.6), nullptr), VK_DISCRETE, 0, -3, ""},
        {"integer(1.0e10)", node(OP_TO_INTEGER, real_leaf(1.0e10), nullptr), VK_DISCRETE, 0, INT32_MAX, kOverflow},
        {"integer(-1.0e300)", node(OP_TO_INTEGER, real_leaf(-1.0e300), nullptr), VK_DISCRETE, 0, INT32_MIN, kOverflow},
        {"integer(2147483647.4)", node(OP_TO_INTEGER, real_leaf(2147483647.4), nullptr), VK_DISCRETE, 0, INT32_MAX, ""},
        {"integer(TIME'HIGH)", node(OP_TO_INTEGER, time_leaf(TIME_HIGH_FS), nullptr), VK_DISCRETE, 0, INT32_MAX,
         kOverflow},
        {"real(3)", node(OP_TO_REAL, int_leaf(3), nullptr), VK_REAL, 3.0, 0, ""},
        {"7 / 1.0e-300", node(OP_DIVIDE, int_leaf(7), real_leaf(1.0e-300)), VK_DISCRETE, 0, INT32_MAX, kOverflow},
    };
    for (const RealRow& row : rows) {
        Folded f = fold(row.tree);
        ASSERT_FALSE(f.fatal) << row.what;
        const value_t* v = value_of(f.tree);
        ASSERT_NE(nullptr, v) << row.what;
        EXPECT_EQ(row.kind, v->kind) << row.what;
        // value_as_double serves both remaining kinds, so a physical count such as -3e6 is
        // compared as a double here; exact counts are checked in the TIME test below.
        if (row.kind == VK_DISCRETE)
            EXPECT_EQ(row.number, v->number) << row.what;
        else
            EXPECT_DOUBLE_EQ(row.real, value_as_double(v)) << row.what;
        EXPECT_EQ(row.output, f.output) << row.what;
    }
}

// TIME values fold as exact 64-bit counts of femtoseconds: a femtosecond
// beside ten seconds survives, integer factors and divisors are exact, real
// factors round to the nearest count (ties to even), and a count beyond 64
// bits is an overflow like an integer's beyond 32.
expr_t* count_leaf(int64_t fs) {
    // The constant starts at 0 and the count is written straight into the field. Passing it
    // through the double parameter would lose it: 10 sec + 1 fs is 10 ** 16 + 1, an odd number
    // above 2 ** 53, which no double holds.
    symbol_t* c = constant_of(VK_PHYSICAL, 0, 0, time_type);
    reinterpret_cast<value_t*>(c->payload)->physical = fs;
    return leaf(c);
}

// The kind comes last and says which field of the result is compared with value.
struct TimeRow {
    const char* what;
    expr_t* tree;
    int64_t value;  // the count of a TIME result, else the number
    const char* output;
    int32_t kind;
};

TEST_F(Folding, TimeFoldsExactlyInSixtyFourBits) {
    // One hour is 3.6e18 fs and INT64_MAX about 9.22e18, so 2 hr still fits in the count while 2
    // hr * 2000 doesn't.
    const int64_t sec = 1000000000000000, hr = 3600 * sec;
    const int32_t T = VK_PHYSICAL, N = VK_DISCRETE;  // the kinds of the results
    // An integer divisor truncates: 1 hr / 7 is 514285714285714285, and seven times that falls 5
    // fs short of the hour. A real factor rounds with ties to even, so 1 fs * 0.5 gives 0 and 1 fs
    // * 1.5 gives 2. On overflow an integer factor wraps, with the expected count computed in
    // unsigned arithmetic to keep the test itself defined, while a real factor saturates to
    // INT64_MAX. A zero divisor, integer or real, is reported and gives a count of 1 without
    // stopping the run.
    const TimeRow rows[] = {
        {"10 sec + 1 fs", node(OP_ADD, count_leaf(10 * sec), count_leaf(1)), 10 * sec + 1, "", T},
        {"(10 sec + 1 fs) - 10 sec", node(OP_SUBTRACT, node(OP_ADD, count_leaf(10 * sec), count_leaf(1)),
                                          count_leaf(10 * sec)), 1, "", T},
        {"1 hr / 7", node(OP_DIVIDE, count_leaf(hr), int_leaf(7)), 514285714285714285, "", T},
        {"-(1 hr) / 7", node(OP_DIVIDE, leaf(count_leaf(hr)->leaf, true), int_leaf(7)), -514285714285714285, "", T},
        {"7 * (1 hr / 7)", node(OP_MULTIPLY, int_leaf(7), count_leaf(514285714285714285)), 3599999999999999995, "", T},
        {"(10 sec + 1 fs) * 3", node(OP_MULTIPLY, count_leaf(10 * sec + 1), int_leaf(3)), 30 * sec + 3, "", T},
        {"abs -(10 sec + 1 fs)", node(OP_ABS, leaf(count_leaf(10 * sec + 1)->leaf, true), nullptr), 10 * sec + 1, "", T},
        {"1.5 * 1 ns", node(OP_MULTIPLY, real_leaf(1.5), count_leaf(1000000)), 1500000, "", T},
        {"1 fs * 0.5", node(OP_MULTIPLY, count_leaf(1), real_leaf(0.5)), 0, "", T},
        {"1 fs * 1.5", node(OP_MULTIPLY, count_leaf(1), real_leaf(1.5)), 2, "", T},
        {"1 ns * 0.3333337", node(OP_MULTIPLY, count_leaf(1000000), real_leaf(0.3333337)), 333334, "", T},
        {"1 hr * 1.0e-3", node(OP_MULTIPLY, count_leaf(hr), real_leaf(1.0e-3)), 3600000000000000, "", T},
        {"1 ns / 2.9999", node(OP_DIVIDE, count_leaf(1000000), real_leaf(2.9999)), 333344, "", T},
        {"1 ns / 0.0", node(OP_DIVIDE, count_leaf(1000000), real_leaf(0.0)), 1, kDivide, T},
        {"1 ns / 0", node(OP_DIVIDE, count_leaf(1000000), int_leaf(0)), 1, kDivide, T},
        {"time'high + 1 fs", node(OP_ADD, count_leaf(INT64_MAX), count_leaf(1)), INT64_MIN, kOverflow, T},
        {"2 hr * 2000", node(OP_MULTIPLY, count_leaf(2 * hr), int_leaf(2000)), (int64_t)(uint64_t)(2 * hr * 2000ULL),
         kOverflow, T},
        {"1 hr * 1.0e10", node(OP_MULTIPLY, count_leaf(hr), real_leaf(1.0e10)), INT64_MAX, kOverflow, T},
        // Comparisons, quotients of two TIME values and positions are
        // integers; one beyond 32 bits is an overflow.
        {"10 sec + 1 fs > 10 sec", node(OP_GREATER, count_leaf(10 * sec + 1), count_leaf(10 * sec)), 1, "", N},
        {"10 sec + 1 fs = 10 sec", node(OP_EQUAL, count_leaf(10 * sec + 1), count_leaf(10 * sec)), 0, "", N},
        {"(10 sec + 1 fs) / 1 sec", node(OP_DIVIDE, count_leaf(10 * sec + 1), count_leaf(sec)), 10, "", N},
        {"(10 sec + 1 fs) / 10 sec", node(OP_DIVIDE, count_leaf(10 * sec + 1), count_leaf(10 * sec + 2)), 0, "", N},
        {"100 ns / 20 ns", node(OP_DIVIDE, count_leaf(100000000), count_leaf(20000000)), 5, "", N},
        {"1 hr / 1 fs", node(OP_DIVIDE, count_leaf(hr), count_leaf(1)), 0, kOverflow, N},
        {"time'pos(2147483647 fs)", leaf(make_attribute_name(time_type, ID_POS, count_leaf(INT32_MAX))), INT32_MAX, "", N},
        {"time'pos(10 sec)", leaf(make_attribute_name(time_type, ID_POS, count_leaf(10 * sec))), 0, kOverflow, N},
    };
    for (const TimeRow& row : rows) {
        Folded f = fold(row.tree);
        ASSERT_FALSE(f.fatal) << row.what;
        const value_t* v = value_of(f.tree);
        ASSERT_NE(nullptr, v) << row.what;
        EXPECT_EQ(row.kind, v->kind) << row.what;
        // An integer result is compared only when the row expects no message. In the overflow
        // rows, such as 1 hr / 1 fs, the 0 in value is a filler and just the kind and the message
        // are checked.
        if (row.kind == VK_PHYSICAL)
            EXPECT_EQ(row.value, v->physical) << row.what;
        else if (!*row.output)
            EXPECT_EQ(row.value, v->number) << row.what;
        EXPECT_EQ(row.output, f.output) << row.what;
    }
}

TEST_F(Folding, WholeTreesAndNegation) {
    // 2 + 3 * 4 is one literal leaf of 14.
    Folded f = fold(node(OP_ADD, int_leaf(2), node(OP_MULTIPLY, int_leaf(3), int_leaf(4))));
    ASSERT_NE(nullptr, value_of(f.tree));
    EXPECT_EQ(14, value_of(f.tree)->number);
    // The literal made by folding must carry the type of its operands, not merely the right
    // number.
    EXPECT_EQ(integer_type, value_of(f.tree)->type);

    // -(5) + 2 through a negated wrapper.
    expr_t* wrapper = node(OP_WRAPPER, int_leaf(5), nullptr);
    // The sign sits on the wrapper node and not on the leaf below it, so folding has to apply it
    // while removing the wrapper: -5 + 2 is -3.
    wrapper->negated = 1;
    f = fold(node(OP_ADD, wrapper, int_leaf(2)));
    EXPECT_EQ(-3, value_of(f.tree)->number);

    // Negating a constant never changes the constant itself.
    expr_t* five = int_leaf(5);
    // Keeps the symbol at hand for the last check. A constant symbol can be shared by several
    // leaves, so a sign written into its value would change the other uses as well.
    symbol_t* constant = five->leaf;
    five->negated = 1;
    // Adding 0 gives fold_expr an operator to evaluate, so the sign on the leaf shows up in a
    // computed value.
    f = fold(node(OP_ADD, five, int_leaf(0)));
    EXPECT_EQ(-5, value_of(f.tree)->number);
    EXPECT_EQ(5, reinterpret_cast<value_t*>(constant->payload)->number);

    // -integer'low is the literal 2147483648 negated: it wraps silently.
    f = fold(node(OP_ADD, fixture::leaf(int_leaf(INT32_MIN)->leaf, true), int_leaf(0)));
    EXPECT_EQ(INT32_MIN, value_of(f.tree)->number);
    EXPECT_EQ("", f.output);
}

TEST_F(Folding, PartlyStaticTreesKeepTheirShape) {
    symbol_t* x = fixture::object("x", SK_SIGNAL, integer_type);
    // X + (2 * 3): the right operand has leaves only and stays.
    expr_t* product = node(OP_MULTIPLY, int_leaf(2), int_leaf(3));
    expr_t* sum = node(OP_ADD, leaf(x), product);
    Folded f = fold(sum);
    // Pointers are compared, not contents: the root that can't be folded must be the same node,
    // with its children updated in place.
    EXPECT_EQ(sum, f.tree);
    EXPECT_EQ(product, sum->right);
    // X + (2 * 3 * 4): the right operand becomes the literal 24.
    sum = node(OP_ADD, leaf(x), node(OP_MULTIPLY, node(OP_MULTIPLY, int_leaf(2), int_leaf(3)), int_leaf(4)));
    f = fold(sum);
    ASSERT_NE(nullptr, value_of(sum->right));
    EXPECT_EQ(24, value_of(sum->right)->number);
    EXPECT_EQ(OP_LEAF, sum->left->op);

    // A mode bit makes a leaf not static.
    symbol_t* port = fixture::object("p", SK_CONSTANT, integer_type);
    // The symbol is of kind SK_CONSTANT, so the kind alone can't show that a leaf is static; the
    // lowest flag bit has to be tested too. With it set, the sum remains an OP_ADD.
    port->flags |= 1;
    f = fold(node(OP_ADD, leaf(port), int_leaf(1)));
    EXPECT_EQ(OP_ADD, f.tree->op);

    // A wrapper over a generic comes back as it is; only the sign moves down.
    symbol_t* g = fixture::object("g", SK_GENERIC, integer_type);
    expr_t* generic_leaf = leaf(g);
    expr_t* over = node(OP_WRAPPER, generic_leaf, nullptr);
    // The generic has no value to negate yet, so the sign must survive as a flag: the check looks
    // for it on the leaf under the returned wrapper.
    over->negated = 1;
    EXPECT_EQ(over, fold_expr(over));
    EXPECT_EQ(1, generic_leaf->negated);
}

TEST_F(Folding, ShiftsRotationsAndXnorAreNeverFolded) {
    // Both operands are constants, so nothing but the operator holds folding back. The count
    // INT32_MAX would be undefined as a C++ shift of a 32-bit value. Comparing the node and both
    // operand pointers shows that nothing was replaced.
    for (int32_t op : {OP_XNOR, OP_ROL, OP_ROR, OP_SLL, OP_SRL, OP_SLA, OP_SRA}) {
        expr_t* bits = array_leaf({1, 0, 1}, false);
        expr_t* huge = int_leaf(INT32_MAX);
        expr_t* e = node(op, bits, huge);
        Folded f = fold(e);
        EXPECT_EQ(e, f.tree) << op;
        EXPECT_EQ(bits, e->left) << op;
        EXPECT_EQ(huge, e->right) << op;
        EXPECT_EQ("", f.output) << op;
    }
}

TEST_F(Folding, ArraysStringsAndConcatenation) {
    // "ab" & 'c' gives three elements indexed 1 to 3, from the left bound
    // of STRING's index subtype POSITIVE.
    expr_t* c = leaf(constant_of(VK_DISCRETE, 0, 'c', find_in_scope(ident_scope(standard_package), ID_CHARACTER)));
    Folded f = fold(node(OP_CONCAT, string_leaf("ab"), c));
    const value_t* v = value_of(f.tree);
    ASSERT_NE(nullptr, v);
    // The text operand is spread into numbers, so the result is a VK_DISCRETE_ARRAY and no longer
    // a VK_STRING: 97, 98, 99 for "abc".
    ASSERT_EQ(VK_DISCRETE_ARRAY, v->kind);
    ASSERT_EQ(3, v->number);
    EXPECT_EQ(97, v->numbers[0]);
    EXPECT_EQ(99, v->numbers[2]);
    // The bounds are read from the type made for the result: it starts at 1 and, with three
    // elements, ends at 1 + 3 - 1 = 3.
    EXPECT_EQ(1, get_lower(v->type, nullptr));
    EXPECT_EQ(3, get_upper(v->type, nullptr));

    // Arrays of REAL concatenate into elements held as doubles.
    f = fold(node(OP_CONCAT, array_leaf({1.5}, true), array_leaf({2.5, 3.5}, true)));
    v = value_of(f.tree);
    ASSERT_EQ(VK_REAL_ARRAY, v->kind);
    ASSERT_EQ(3, v->number);
    EXPECT_DOUBLE_EQ(3.5, v->reals[2]);

    // Comparisons: texts byte by byte, arrays element by element, a proper
    // prefix first.
    struct Row {
        expr_t* tree;
        int32_t result;
    } rows[] = {
        {node(OP_LESS, string_leaf("abc"), string_leaf("abd")), 1},
        {node(OP_GREATER, string_leaf("ab\xe9"), string_leaf("abz")), 1},
        {node(OP_LESS, array_leaf({1, 2}, false), array_leaf({1, 2, 0}, false)), 1},
        {node(OP_EQUAL, array_leaf({1, 2}, false), array_leaf({1, 2}, false)), 1},
        {node(OP_GREATER_EQUAL, array_leaf({1, 3}, false), array_leaf({1, 2, 9}, false)), 1},
        {node(OP_NOT_EQUAL, array_leaf({1.5}, true), array_leaf({1.5}, true)), 0},
    };
    for (const Row& row : rows) {
        f = fold(row.tree);
        ASSERT_NE(nullptr, value_of(f.tree));
        EXPECT_EQ(row.result, value_of(f.tree)->number);
        // A comparison is BOOLEAN whatever its operands are, so the operand type mustn't be passed
        // on to the result.
        EXPECT_EQ(boolean_type, value_of(f.tree)->type);
    }

    // Logical operators on bit arrays of unequal length pad with 0.
    f = fold(node(OP_OR, array_leaf({1, 0}, false), array_leaf({0, 0, 1}, false)));
    v = value_of(f.tree);
    ASSERT_EQ(3, v->number);
    EXPECT_EQ(1, v->numbers[0]);
    EXPECT_EQ(0, v->numbers[2]);
}

TEST_F(Folding, RecordValuesAreLeftForRunTime) {
    // A value kind that an operator cannot fold leaves the node unfolded
    // instead of stopping the compile.
    symbol_t* r = constant_of(VK_RECORD, 0, 0, nullptr);
    // Two leaves share the one record symbol. Even a value compared with itself must not be folded
    // to TRUE; the same node has to come back without a message.
    expr_t* e = node(OP_EQUAL, leaf(r), leaf(r));
    Folded f = fold(e);
    EXPECT_FALSE(f.fatal);
    EXPECT_EQ(e, f.tree);
    EXPECT_EQ("", f.output);
}

TEST_F(Folding, RangesBecomeStaticWhenBothBoundsFold) {
    range_t* r = new_range();
    r->kind = RK_EXPR;
    r->left_expr = node(OP_ADD, int_leaf(1), int_leaf(1));
    r->right_expr = node(OP_MULTIPLY, int_leaf(4), int_leaf(2));
    r->direction = one_expr;
    // Works in place: the bounds 1 + 1 and 4 * 2 become the integers 2 and 8, and the kind changes
    // from RK_EXPR to RK_INTEGER, which tells readers to use left and right instead of the
    // expressions.
    fold_range(r);
    EXPECT_EQ(RK_INTEGER, r->kind);
    EXPECT_EQ(2, r->left);
    EXPECT_EQ(8, r->right);
}

// ---- attribute queries and values ----

range_t* int_range(int32_t left, int32_t right, bool ascending) {
    // The direction is an expression, the shared one_expr for ascending and zero_expr for
    // descending, so tests can compare it by pointer. The bounds are stored as given and never
    // swapped: 10 and 1 with ascending true make an empty range.
    range_t* r = new_range();
    r->kind = RK_INTEGER;
    r->left = left;
    r->right = right;
    r->left_real = left;
    r->right_real = right;
    r->direction = ascending ? one_expr : zero_expr;
    r->base = integer_type;
    return r;
}

symbol_t* int_subtype(int32_t left, int32_t right, bool ascending) {
    symbol_t* s = new_symbol(SK_SUBTYPE);
    // Slot 1 of a subtype's payload holds its base type and slot 2 its range, both as pointers
    // cast to word_t; the tests fill these slots by hand.
    s->payload[1] = reinterpret_cast<word_t>(integer_type);
    s->payload[2] = reinterpret_cast<word_t>(int_range(left, right, ascending));
    return s;
}

// Adds a default for the argument. The result is a symbol, not an expression: wrap it in leaf to
// fold it, or hand it straight to parse_range or attrib_type.
symbol_t* attribute_name(symbol_t* prefix, int32_t id, expr_t* argument = nullptr) {
    return make_attribute_name(prefix, id, argument);
}

TEST_F(Folding, AttributeQueries) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, get_length(integer_type, nullptr));
    EXPECT_EQ("Constraint C0031 : The length of types integer and real can not be computed\n",
              testing::internal::GetCapturedStdout());
    // Length is right - left + 1 for an ascending range: 10 for 1 to 10. For 10 to 1 that would be
    // -8, and the answer is 0. The full integer range has 2 ** 32 values and saturates to
    // INT32_MAX.
    EXPECT_EQ(10, get_length(int_subtype(1, 10, true), nullptr));
    EXPECT_EQ(0, get_length(int_subtype(10, 1, true), nullptr));
    EXPECT_EQ(INT32_MAX, get_length(int_subtype(INT32_MIN, INT32_MAX, true), nullptr));
    EXPECT_EQ(2, get_length(boolean_type, nullptr));
    EXPECT_EQ(0.0, get_lower(boolean_type, nullptr));
    EXPECT_EQ(1.0, get_upper(boolean_type, nullptr));
    EXPECT_EQ(1, get_direction(boolean_type, nullptr));
    EXPECT_EQ(0, get_direction(int_subtype(7, 0, false), nullptr));

    // A two-dimensional array: 'LEFT(2) is of the second index's base;
    // dimension 3 is reported.
    symbol_t* two = new_symbol(SK_CONSTRAINED_ARRAY);
    symbol_t* character = find_in_scope(ident_scope(standard_package), ID_CHARACTER);
    symbol_t* second = new_symbol(SK_SUBTYPE);
    second->payload[1] = reinterpret_cast<word_t>(character);
    range_t* chars = int_range(97, 99, true);
    // int_range sets the base to INTEGER. It is replaced here because the 'LEFT(2) check below
    // expects CHARACTER.
    chars->base = character;
    second->payload[2] = reinterpret_cast<word_t>(chars);
    // For a constrained array slot 1 is the number of dimensions, slot 2 the element type and slot
    // 4 the list of index subtypes, which must hold as many cells as slot 1 says.
    two->payload[1] = 2;
    two->payload[2] = reinterpret_cast<word_t>(bit_type);
    two->payload[4] = reinterpret_cast<word_t>(new_list_cell(int_subtype(0, 3, true), new_list_cell(second, nullptr)));
    EXPECT_EQ(character, attrib_type(attribute_name(two, ID_LEFT, int_leaf(2))));
    // Without an argument the attribute refers to the first dimension, whose base is INTEGER.
    EXPECT_EQ(integer_type, attrib_type(attribute_name(two, ID_LEFT)));
    testing::internal::CaptureStdout();
    index_subtype(two, int_leaf(3));
    EXPECT_EQ("Error C0030 : Invalid dimension in attribute\n", testing::internal::GetCapturedStdout());
    // The product of the index lengths: 0 to 3 has 4 values and 97 to 99 has 3, so 4 * 3 = 12.
    EXPECT_EQ(12, array_size(two));
}

TEST_F(Folding, RangeAttributes) {
    // Reversing swaps the bounds and flips the direction together: 1 to 8 becomes 8 downto 1. An
    // enumeration counts by position, so four literals reversed run from 3 down to 0.
    struct Row {
        const char* what;
        symbol_t* prefix;
        int32_t id;
        int32_t left, right;
        bool ascending;
    } rows[] = {
        {"subtype 1 to 8'REVERSE_RANGE", int_subtype(1, 8, true), ID_REVERSE_RANGE, 8, 1, false},
        {"subtype 1 to 8'RANGE", int_subtype(1, 8, true), ID_RANGE_ATTRIBUTE, 1, 8, true},
        {"BOOLEAN'RANGE", boolean_type, ID_RANGE_ATTRIBUTE, 0, 1, true},
        {"four literals'REVERSE_RANGE", fixture::enumeration("e4", {fixture::id("l0"), fixture::id("l1"), fixture::id("l2"), fixture::id("l3")}),
         ID_REVERSE_RANGE, 3, 0, false},
    };
    for (const Row& row : rows) {
        range_t* r = parse_range(new_range(), attribute_name(row.prefix, row.id));
        EXPECT_EQ(RK_INTEGER, r->kind) << row.what;
        EXPECT_EQ(row.left, r->left) << row.what;
        EXPECT_EQ(row.right, r->right) << row.what;
        EXPECT_EQ(row.ascending ? one_expr : zero_expr, r->direction) << row.what;
    }
    // An unconstrained prefix type: reported, and still a range over
    // S'LEFT and S'RIGHT.
    symbol_t* bits = find_in_scope(ident_scope(standard_package), ID_BIT_VECTOR);
    testing::internal::CaptureStdout();
    range_t* r = parse_range(new_range(), attribute_name(bits, ID_RANGE_ATTRIBUTE));
    EXPECT_EQ("Error C0001 : RANGE, and REVERSE_RANGE attributes can not have an unconstrained prefix\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(RK_EXPR, r->kind);
    // Each bound is a leaf over an attribute name symbol; slot 1 of its payload points to the
    // attribute, whose name tells 'LEFT from 'RIGHT.
    EXPECT_EQ(ID_LEFT, reinterpret_cast<symbol_t*>(r->left_expr->leaf->payload[1])->name);
    EXPECT_EQ(ID_RIGHT, reinterpret_cast<symbol_t*>(r->right_expr->leaf->payload[1])->name);
    EXPECT_EQ(0, r->direction->op);
    // 'REVERSE_RANGE of it: the bounds swapped and the direction inverted,
    // or the range would be empty.
    testing::internal::CaptureStdout();
    r = parse_range(new_range(), attribute_name(bits, ID_REVERSE_RANGE));
    // The text is dropped, but the capture still has to be ended before the next one can start.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ID_RIGHT, reinterpret_cast<symbol_t*>(r->left_expr->leaf->payload[1])->name);
    EXPECT_EQ(ID_LEFT, reinterpret_cast<symbol_t*>(r->right_expr->leaf->payload[1])->name);
    ASSERT_EQ(OP_NOT, r->direction->op);
    EXPECT_EQ(0, r->direction->left->op);
    // Another attribute where a range is needed.
    testing::internal::CaptureStdout();
    parse_range(new_range(), attribute_name(boolean_type, ID_LEFT));
    EXPECT_EQ("Error C0002 : Expecting a range\n", testing::internal::GetCapturedStdout());
}

TEST_F(Folding, AttributeValuesFold) {
    // A descending subtype, 7 downto 0, keeps 'LEFT apart from 'LOW and 'RIGHT apart from 'HIGH;
    // in an ascending one each pair would agree and a mix-up would go unseen.
    symbol_t* byte = int_subtype(7, 0, false);
    struct Row {
        const char* what;
        int32_t id;
        int32_t value;
        symbol_t* type;
    } rows[] = {
        {"'LEFT", ID_LEFT, 7, byte},
        {"'RIGHT", ID_RIGHT, 0, byte},
        {"'LOW", ID_LOW, 0, byte},
        {"'HIGH", ID_HIGH, 7, byte},
        {"'LENGTH", ID_LENGTH, 8, integer_type},
    };
    for (const Row& row : rows) {
        Folded f = fold(leaf(attribute_name(byte, row.id)));
        const value_t* v = value_of(f.tree);
        ASSERT_NE(nullptr, v) << row.what;
        EXPECT_EQ(row.value, v->number) << row.what;
        EXPECT_EQ(row.type, v->type) << row.what;
    }
    // 'POS, 'VAL, 'SUCC, 'PRED, 'LEFTOF, 'RIGHTOF of a static argument.
    symbol_t* colors = fixture::enumeration("rgb", {fixture::id("r"), fixture::id("g"), fixture::id("b")});
    // Positions run from 0 to 2 for the three literals, and the arguments are chosen so that each
    // result stays inside: 'SUCC(0) is 1, 'RIGHTOF(1) is 2.
    struct PosRow {
        const char* what;
        int32_t id;
        int32_t argument;
        int32_t value;
    } positions[] = {
        {"'POS(1)", ID_POS, 1, 1}, {"'VAL(2)", ID_VAL, 2, 2},     {"'SUCC(0)", ID_SUCC, 0, 1},
        {"'PRED(2)", ID_PRED, 2, 1}, {"'LEFTOF(1)", ID_LEFTOF, 1, 0}, {"'RIGHTOF(1)", ID_RIGHTOF, 1, 2},
    };
    for (const PosRow& row : positions) {
        Folded f = fold(leaf(attribute_name(colors, row.id, int_leaf(row.argument))));
        const value_t* v = value_of(f.tree);
        ASSERT_NE(nullptr, v) << row.what;
        EXPECT_EQ(row.value, v->number) << row.what;
        // 'POS leaves the enumeration and yields a universal integer; the other five attributes
        // stay in the prefix type.
        EXPECT_EQ(row.id == ID_POS ? univ_integer_type : colors, v->type) << row.what;
    }
    // A physical position is an integer count of base units, and back.
    Folded pos = fold(leaf(attribute_name(time_type, ID_POS, time_leaf(12e6))));
    const value_t* p = value_of(pos.tree);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(VK_DISCRETE, p->kind);
    EXPECT_EQ(12000000, p->number);
    Folded val = fold(leaf(attribute_name(time_type, ID_VAL, int_leaf(7))));
    const value_t* t = value_of(val.tree);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(VK_PHYSICAL, t->kind);
    EXPECT_EQ(7, t->physical);
    // 'STRUCTURE of an entity is TRUE; of a block its flag word.
    symbol_t* entity = new_symbol(SK_ENTITY);
    EXPECT_EQ(1, const_from_unit2(entity)->number);
    // A new block has its flag word still at 0, so the answer is FALSE.
    symbol_t* block = new_symbol(SK_BLOCK);
    EXPECT_EQ(0, const_from_unit2(block)->number);
    // A signal prefix with a non-static range gives no value.
    symbol_t* open_bits = fixture::object("ob", SK_SIGNAL, find_in_scope(ident_scope(standard_package), ID_BIT_VECTOR));
    // The signal's type is the unconstrained BIT_VECTOR, so there is no bound to read; callers
    // must be ready for nullptr.
    EXPECT_EQ(nullptr, const_left(open_bits, nullptr));
}

// A plain TEST, since these conversions need no types or scopes. saturate_to_int32 cuts towards
// zero, so -7.9 gives -7, unlike the rounding of OP_TO_INTEGER, and turns NaN into 0.
// wrap_to_int32 keeps the low 32 bits instead, so 2 ** 31 becomes INT32_MIN.
TEST(Saturation, DoublesOutsideTheIntegerRangeSaturate) {
    EXPECT_EQ(INT32_MAX, saturate_to_int32(1e300));
    EXPECT_EQ(INT32_MIN, saturate_to_int32(-1e300));
    EXPECT_EQ(0, saturate_to_int32(std::nan("")));
    EXPECT_EQ(-7, saturate_to_int32(-7.9));
    EXPECT_EQ(INT32_MIN, wrap_to_int32(2147483648LL));
}

}  // namespace
