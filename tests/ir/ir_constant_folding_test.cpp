// Constant folding: the value handlers through whole expressions, width
// reduction, operands of other types, and the cases that must stay
// unfolded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir_fatal_catcher.h"
#include "ir_world.h"
#include "opcode_names.h"

namespace {

// Result types a table row can name without holding a pointer. The type objects come from an
// IrWorld, and each row gets its world only when it runs, so the row keeps this tag and type_of
// resolves it then.
enum class ResultType { i32, u32, i8, u8, b8, f32 };

// Each enumerator returns from inside the switch, so the nullptr below it is reached only by a
// value outside the enumeration.
DataType* type_of(IrWorld& w, ResultType t) {
  switch (t) {
  case ResultType::i32: return w.int32();
  case ResultType::u32: return w.types->get_integer_type(IInteger(32), 32, false);
  case ResultType::i8: return w.int8();
  case ResultType::u8: return w.uint8();
  case ResultType::b8: return w.types->get_boolean_type(IInteger(8), 8);
  case ResultType::f32: return w.types->get_float_type();
  }
  return nullptr;
}

// The type here is that of the result only. Both operands are made by w.constant without a type
// argument, so a u8 row does not narrow 200 or 100 before the addition; the wrap happens on the
// sum.
struct BinaryCase {
  const char* opcode;
  long a, b;
  ResultType type;
  const char* expected; // "unfolded" when the expression must stay
};

// Success and refusal are told apart by pointer: a refused fold hands back the very expression
// passed in, a successful one a separate constant whose value is compared as decimal text.
TEST(IrConstantFolding, BinaryTable) {
  // Results wrap to the width and sign of the result type: 200 + 100 = 300 is 300 - 256 = 44 in 8
  // bits, and 100 + 100 = 200 is -56 as i8. Plain division truncates toward zero, so -7 / 2 is -3,
  // while an arithmetic right shift of -7 by 1 rounds down to -4. A negative shift count shifts
  // the other way: 8 shifted left by -2 is 2. Rotation counts are taken modulo the width: 0x81
  // rotated by 9 in 8 bits equals rotation by 1, giving 3, and by -1 gives 0xC0, or 192.
  const std::vector<BinaryCase> cases = {
      {"add", 200, 100, ResultType::u8, "44"},
      {"add", 200, 100, ResultType::i8, "44"},
      {"add", 100, 100, ResultType::i8, "-56"},
      {"add", 2147483647, 1, ResultType::i32, "-2147483648"},
      {"subtract", 0, 1, ResultType::u32, "4294967295"},
      {"multiply", 65536, 65536, ResultType::i32, "0"},
      {"multiply", -3, 7, ResultType::i32, "-21"},
      {"divide", -7, 2, ResultType::i32, "-3"},
      {"divide", 7, -2, ResultType::i32, "-3"},
      {"remainder", -7, 2, ResultType::i32, "-1"},
      {"remainder", 7, -2, ResultType::i32, "1"},
      {"divfloor", 7, 2, ResultType::i32, "3"},
      {"divceil", 7, 2, ResultType::i32, "4"},
      {"divfloor", -7, 2, ResultType::i32, "-4"},
      {"divceil", -7, 2, ResultType::i32, "-3"},
      {"divceil", 6, 2, ResultType::i32, "3"},
      {"bitwise_and", 12, 10, ResultType::i32, "8"},
      {"bitwise_or", 12, 10, ResultType::i32, "14"},
      {"bitwise_xor", 12, 10, ResultType::i32, "6"},
      {"bitwise_nand", 12, 10, ResultType::u8, "247"},
      {"bitwise_nor", 12, 10, ResultType::i32, "-15"},
      {"left_shift", 1, 31, ResultType::i32, "-2147483648"},
      {"left_shift", 1, 32, ResultType::i32, "0"},
      {"left_shift", 8, -2, ResultType::i32, "2"},
      {"right_shift", -8, 1, ResultType::i32, "-4"},
      {"right_shift", -7, 1, ResultType::i32, "-4"},
      {"right_shift", 1, -3, ResultType::i32, "8"},
      {"rotate", 0x81, 1, ResultType::u8, "3"},
      {"rotate", 0x81, -1, ResultType::u8, "192"},
      {"rotate", 0x81, 9, ResultType::u8, "3"},
      {"is_equal_to", 3, 3, ResultType::b8, "1"},
      {"is_not_equal_to", 3, 3, ResultType::b8, "0"},
      {"is_less_than", -1, 0, ResultType::b8, "1"},
      {"is_less_than_or_equal_to", 1, 0, ResultType::b8, "0"},
      {"is_greater_than", 1, 0, ResultType::b8, "1"},
      {"is_greater_than_or_equal_to", 0, 0, ResultType::b8, "1"},
      {"logical_and", 2, 0, ResultType::b8, "0"},
      {"logical_or", 2, 0, ResultType::b8, "1"},
      {"minimum", 3, 5, ResultType::i32, "3"},
      {"maximum", 3, 5, ResultType::i32, "5"},
      // Never folded: a division or remainder by zero, a shift past every
      // sane width, an operator without a handler, a floating result.
      {"divide", 5, 0, ResultType::i32, "unfolded"},
      {"divide", 0, 0, ResultType::i32, "unfolded"},
      {"remainder", 5, 0, ResultType::i32, "unfolded"},
      {"divfloor", 5, 0, ResultType::i32, "unfolded"},
      {"divceil", 5, 0, ResultType::i32, "unfolded"},
      {"left_shift", 1, 2147483647, ResultType::i32, "unfolded"},
      {"right_shift", 1, -2147483647, ResultType::i32, "unfolded"},
      {"no_such_operator", 1, 2, ResultType::i32, "unfolded"},
      {"add", 1, 2, ResultType::f32, "unfolded"},
  };
  for (const BinaryCase& c : cases) {
    // A new world for each row keeps types, symbols and constants of one case from reaching the
    // next.
    IrWorld w;
    DataType* type = type_of(w, c.type);
    BinaryExpression* e =
        create_binary_expression(&w.env, type, IdString(c.opcode), w.constant(c.a), w.constant(c.b));
    Expression* folded = fold_constants(e);
    std::string what = std::string(c.opcode) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")";
    if (std::string(c.expected) == "unfolded") {
      // Comparing addresses is stricter than comparing contents: an equal copy of the expression
      // would fail here.
      EXPECT_EQ(folded, e) << what;
    } else {
      IntConstant* k = ir_cast<IntConstant>(folded);
      // A failed ASSERT leaves the whole test function, so the rows after it are not run. It has
      // to come first because the checks below dereference k.
      ASSERT_NE(k, nullptr) << what;
      EXPECT_EQ(k->get_value().to_string(), c.expected) << what;
      // The constant must carry the same type object the expression was created with, not merely
      // one of equal width.
      EXPECT_EQ(k->get_result_type(), type) << what;
      EXPECT_EQ(k->get_parent(), nullptr) << what;
      // The input is left alone for the caller.
      EXPECT_EQ(e->get_source1()->get_parent(), e) << what;
      // The constant has no parent and is not part of e, so the two are deleted separately.
      delete_ir_object(k);
    }
    delete_ir_object(e);
  }
}

// Same layout as BinaryCase with one operand; "unfolded" has the same meaning.
struct UnaryCase {
  const char* opcode;
  long a;
  ResultType type;
  const char* expected;
};

// The unary rows follow the same wrapping rule. Negating -2147483648 gives 2147483648, which does
// not fit in i32 and wraps back to -2147483648. Negating 1 as u8 gives 256 - 1 = 255, and
// converting 300 to u8 gives 44. Logical_not looks only at zero or nonzero, so 7 becomes 0.
TEST(IrConstantFolding, UnaryTable) {
  const std::vector<UnaryCase> cases = {
      {"negate", 5, ResultType::i32, "-5"},
      {"negate", -2147483647 - 1, ResultType::i32, "-2147483648"},
      {"negate", 1, ResultType::u8, "255"},
      {"absolute_value", -5, ResultType::i32, "5"},
      {"bitwise_not", 0, ResultType::u8, "255"},
      {"bitwise_not", 0, ResultType::i32, "-1"},
      {"logical_not", 0, ResultType::b8, "1"},
      {"logical_not", 7, ResultType::b8, "0"},
      {"convert", 300, ResultType::u8, "44"},
      {"treat_as", -1, ResultType::u32, "4294967295"},
      {"copy", 5, ResultType::i8, "5"},
      {"invert", 1, ResultType::i32, "0"},
      {"invert", 0, ResultType::i32, "unfolded"},
      {"negate", 1, ResultType::f32, "unfolded"},
  };
  for (const UnaryCase& c : cases) {
    IrWorld w;
    DataType* type = type_of(w, c.type);
    UnaryExpression* e = create_unary_expression(&w.env, type, IdString(c.opcode), w.constant(c.a));
    Expression* folded = fold_constants(e);
    std::string what = std::string(c.opcode) + "(" + std::to_string(c.a) + ")";
    if (std::string(c.expected) == "unfolded") {
      EXPECT_EQ(folded, e) << what;
    } else {
      IntConstant* k = ir_cast<IntConstant>(folded);
      ASSERT_NE(k, nullptr) << what;
      // Only the value is compared here; BinaryTable also checks the type, the parent and the
      // untouched input.
      EXPECT_EQ(k->get_value().to_string(), c.expected) << what;
      delete_ir_object(k);
    }
    delete_ir_object(e);
  }
}

// The sum 255 + 1 = 256 fits the int32 result, so nothing wraps afterwards. Had the operand
// entered as -1, the result would be 0, which makes the two readings easy to tell apart.
TEST(IrConstantFolding, OperandsAreReadAtTheirOwnWidth) {
  IrWorld w;
  // -1 held in an unsigned 8-bit constant enters as 255.
  BinaryExpression* e = create_binary_expression(&w.env, w.int32(), k_add, w.constant(-1, w.uint8()), w.constant(1));
  IntConstant* k = ir_cast<IntConstant>(fold_constants(e));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->get_value().to_string(), "256");
}

// Tries the variable once as the amount and once as the value. The fold runs inside fatal_message
// so that a fatal error shows up as a differing message, while the inner check makes sure the same
// expression comes back.
TEST(IrConstantFolding, RotateByAVariableAmountStaysUnfolded) {
  IrWorld w;
  VariableSymbol* n = w.var("n");
  BinaryExpression* e = create_binary_expression(&w.env, w.uint8(), k_rotate, w.constant(0x81), w.load(n));
  EXPECT_EQ(fatal_message([&] { EXPECT_EQ(fold_constants(e), e); }), "<no error>");
  BinaryExpression* v = create_binary_expression(&w.env, w.uint8(), k_rotate, w.load(n), w.constant(1));
  EXPECT_EQ(fatal_message([&] { EXPECT_EQ(fold_constants(v), v); }), "<no error>");
}

// A partly constant tree: x keeps the outer addition from folding, yet 6 * 7 below it is replaced
// by 42 in the outer expression's first operand.
TEST(IrConstantFolding, InnerOperandsFoldInPlace) {
  IrWorld w;
  VariableSymbol* x = w.var("x");
  BinaryExpression* inner = create_binary_expression(&w.env, w.int32(), k_multiply, w.constant(6), w.constant(7));
  BinaryExpression* outer = create_binary_expression(&w.env, w.int32(), k_add, inner, w.load(x));
  EXPECT_EQ(fold_constants(outer), outer);
  IntConstant* k = ir_cast<IntConstant>(outer->get_source1());
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->get_value().to_string(), "42");
  EXPECT_EQ(k->get_parent(), outer);
  // The replaced multiplication is detached but still alive, so nobody above it owns it any more
  // and the test deletes it.
  EXPECT_EQ(inner->get_parent(), nullptr);
  delete_ir_object(inner);
  // A floating result type leaves even foldable operands alone.
  BinaryExpression* inner2 = create_binary_expression(&w.env, w.int32(), k_add, w.constant(1), w.constant(2));
  BinaryExpression* real =
      create_binary_expression(&w.env, w.types->get_float_type(), k_add, inner2, w.constant(3));
  EXPECT_EQ(fold_constants(real), real);
  // 1 + 2 would fold by itself; finding the same inner2 pointer shows that folding did not descend
  // below the float addition.
  EXPECT_EQ(real->get_source1(), inner2);
}

TEST(IrConstantFolding, ExpressionsWithoutHandlers) {
  IrWorld w;
  LoadExpression* l = create_load_expression(&w.env, w.int32(), w.load(w.var("x")));
  EXPECT_EQ(fold_constants(l), l);
  // Null comes back as null only because this world has a fold table; NoTableRegistered shows the
  // same call failing without one.
  EXPECT_EQ(fold_constants(nullptr), nullptr);
  IntConstant* k = w.constant(3);
  EXPECT_EQ(fold_constants(k), k);
}

TEST(IrConstantFolding, HandlersCanBeReplaced) {
  IrWorld w;
  FoldTable* table = get_fold_table(&w.env);
  // The replacement multiplies instead of adding, so 3 and 4 give 12 rather than 7 and the result
  // proves which handler ran.
  table->set_binary_handler(k_add, [](const IInteger& a, const IInteger& b, const IInteger&, bool) { return a * b; });
  EXPECT_EQ(table->fold_binary(k_add, IInteger(3), IInteger(4), IInteger(32), true).to_string(), "12");
  // At table level an unknown opcode yields an undetermined value, not a fatal error. The divfloor
  // check after it shows that replacing one handler left another in place.
  EXPECT_TRUE(table->fold_unary(IdString("frobnicate"), IInteger(1), IInteger(32), true).is_undetermined());
  EXPECT_EQ(table->fold_binary(IdString("divfloor"), IInteger(7), IInteger(2), IInteger(32), true).to_string(), "3");
}

// The table is looked up before the expression is examined, since even a null expression ends in
// the fatal error.
TEST(IrConstantFolding, NoTableRegistered) {
  SuifEnv env;
  set_suif_env(&env);
  EXPECT_EQ(fatal_message([] { fold_constants(nullptr); }), "No constant folding table registered");
  // The environment is a local of this test, so the global pointer to it has to be cleared before
  // it goes out of scope.
  set_suif_env(nullptr);
}

} // namespace
