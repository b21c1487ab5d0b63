// The shape of lowered expressions where running them needs the kernel or
// says too little: the entries called, the order of the short-circuit
// code, the actuals of calls, and the errors of bad names and actuals.
#include <gtest/gtest.h>

#include "call_resolution.h"
#include "expression_lowering.h"
#include "lower_expr_run.h"
#include "objects.h"
#include "types.h"

using namespace expr_run;

namespace {

// The rendered statements of a procedure whose body assigns the expression.
std::string shape(Lowering& l, expr_t* e, symbol_t* type) { return render(l.assign(e, type).procedure); }

// Each expression is lowered into a procedure of its own, and the rendered text must hold the
// named entry exactly once, so a missing call and a doubled one both fail.
TEST(LowerExprShape, EntriesOfArithmetic) {
  Lowering l;
  std::string real_power = shape(l, binary(OP_POWER, leaf(l.real_variable(2.0)), leaf(l.int_variable(3))), real_type);
  EXPECT_EQ(occurrences(real_power, "_exp_f"), 1u) << real_power;
  std::string int_power = shape(l, binary(OP_POWER, leaf(l.int_variable(2)), leaf(l.int_variable(3))), integer_type);
  EXPECT_EQ(occurrences(int_power, "_exp_i"), 1u) << int_power;
  std::string modulo = shape(l, binary(OP_MOD, leaf(l.int_variable(7)), leaf(l.int_variable(2))), integer_type);
  EXPECT_EQ(occurrences(modulo, "_mod"), 1u) << modulo;
  // abs of an integer never passes through the floating-point type.
  std::string magnitude = shape(l, unary_op(OP_ABS, leaf(l.int_variable(-3))), integer_type);
  EXPECT_EQ(occurrences(magnitude, "absolute_value"), 1u) << magnitude;
  EXPECT_EQ(occurrences(magnitude, "convert"), 0u) << magnitude;
  std::string scaled = shape(l, binary(OP_MULTIPLY, leaf(l.time_variable(5)), leaf(l.real_variable(2.5))), time_type);
  EXPECT_EQ(occurrences(scaled, "_tmul_r"), 1u) << scaled;
  std::string ratio = shape(l, binary(OP_DIVIDE, leaf(l.time_variable(5)), leaf(l.time_variable(1))), integer_type);
  EXPECT_EQ(occurrences(ratio, "_tdiv_t"), 1u) << ratio;
  // One Lowering serves all six expressions, so this single check covers the messages of every one
  // of them.
  EXPECT_TRUE(l.world.messages.empty());
}

// nand: the result is 1 first and 0 only after both operands were 1; the
// right operand is tested after the first branch.
TEST(LowerExprShape, ShortCircuitOrder) {
  Lowering l;
  std::string text = shape(l, binary(OP_NAND, leaf(l.int_variable(1, boolean_type)),
                                      leaf(l.int_variable(1, boolean_type))),
                           boolean_type);
  size_t first = text.find(":= 1");
  size_t branch = text.find("branch");
  // If no branch was found, branch + 1 wraps round to 0 and this search fails again, so the
  // assertion on second_branch covers a missing first branch too.
  size_t second_branch = text.find("branch", branch + 1);
  size_t last = text.find(":= 0");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second_branch, std::string::npos) << text;
  EXPECT_LT(first, branch) << text;
  EXPECT_LT(second_branch, last) << text;
  // Both branches skip the store of 0 to the same place, so one label is enough.
  EXPECT_EQ(occurrences(text, "label "), 1u) << text;
}

TEST(LowerExprShape, NowIsTheAddressOfTheKernelTime) {
  Lowering l;
  symbol_t* now = named(new_symbol(SK_SUBPROGRAM), "now");
  now->payload[5] = -1;
  set_word(now, 4, time_type);
  std::string text = shape(l, leaf(now), time_type);
  EXPECT_EQ(occurrences(text, "&_time_now"), 1u) << text;
  EXPECT_EQ(occurrences(text, "&_memcpy("), 1u) << text;
}

// A formal of mode in without an actual takes its default expression.
TEST(LowerExprShape, OpenInputTakesItsDefault) {
  Lowering l;
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "f");
  symbol_t* formal = object(SK_VARIABLE, "x", integer_type, 1);
  // Word 2 of a formal holds its default expression. 4242 occurs nowhere else in the input, so
  // finding it in the text shows that the default became the actual.
  formal->payload[2] = reinterpret_cast<word_t>(leaf(int_constant(4242)));
  f->payload[3] = reinterpret_cast<word_t>(cells({formal}));
  set_word(f, 4, integer_type);
  // No body of f is lowered here, so its procedure symbol is made and attached by hand before the
  // call is lowered.
  l.cx().objects().set_procedure(f, l.cx().new_procedure("_f"));
  // Word 1 of the call, the list of associations, is left unset, which is what leaves x open.
  symbol_t* call = new_symbol(SK_CALL);
  set_word(call, 0, f);
  std::string text = shape(l, leaf(call), integer_type);
  EXPECT_NE(text.find("4242"), std::string::npos) << text;
  EXPECT_TRUE(l.world.messages.empty());
}

TEST(LowerExprShape, ErrorsOfNamesAndActuals) {
  struct Case {
    const char* what;
    int formal_kind;
    // 1 is in, 2 is out and 3 is inout.
    uint32_t mode;
    // The name counts: an out formal called value accepts the actuals that are refused for x.
    const char* formal_name;
    bool signal_actual;
    bool expression_actual;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {"expression to out", SK_VARIABLE, 2, "x", false, true,
       "C0153 : Formal parameters of mode INOUT or OUT can not be associated with expression actuals"},
      {"expression to an out formal named value", SK_VARIABLE, 2, "value", false, true, nullptr},
      {"variable to a signal formal", SK_SIGNAL, 1, "s", false, false,
       "C0152 : Signal formals must be associated with signal actuals"},
      {"signal to an out variable", SK_VARIABLE, 2, "x", true, false,
       "C0151 : Variable formals of mode INOUT or OUT can not be associated with signal actuals"},
      {"signal to an out variable named value", SK_VARIABLE, 2, "value", true, false, nullptr},
      {"variable to inout", SK_VARIABLE, 3, "x", false, false, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh Lowering for each case keeps its messages apart from those of the case before.
    Lowering l;
    symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "p");
    symbol_t* formal = object(c.formal_kind, c.formal_name, integer_type, c.mode);
    f->payload[3] = reinterpret_cast<word_t>(cells({formal}));
    set_word(f, 4, integer_type);
    l.cx().objects().set_procedure(f, l.cx().new_procedure("_p"));
    symbol_t* actual = c.signal_actual ? object(SK_SIGNAL, "s", integer_type) : l.int_variable(1);
    // A bare signal object has no storage yet, so a global is made and registered for it before
    // the call is lowered.
    if (c.signal_actual) l.cx().objects().set_variable(actual, l.cx().new_global("_s", gen_suif_type(l.cx(), integer_type)));
    // Adding 1 turns the name into an expression, which no longer denotes an object that an out
    // formal could write to.
    symbol_t* association = c.expression_actual
                                ? expression_association(binary(OP_ADD, leaf(actual), leaf(int_constant(1))), integer_type)
                                : name_association(actual, integer_type);
    symbol_t* call = new_symbol(SK_CALL);
    set_word(call, 0, f);
    call->payload[1] = reinterpret_cast<word_t>(cells({association}));
    shape(l, leaf(call), integer_type);
    // The whole vector is compared, so an extra message fails as well. In the other arm
    // messages[0] is read only when the expectation fails, that is, when there is at least one
    // message.
    if (c.message)
      EXPECT_EQ(l.world.messages, std::vector<std::string>{c.message}) << c.what;
    else
      EXPECT_TRUE(l.world.messages.empty()) << c.what << ": " << l.world.messages[0];
  }
}

TEST(LowerExprShape, BadNamesAndOperators) {
  Lowering l;
  symbol_t* all = new_symbol(SK_SELECTED_NAME);
  set_word(all, 0, l.int_variable(3));  // .all of an integer
  // 99 is no operator the lowering handles, so it ends in the internal error.
  expr_t* odd = binary(99, leaf(l.int_variable(1)), leaf(l.int_variable(2)));
  l.procedure([&] {
    EXPECT_EQ(l.x.lower_value(leaf(all)), nullptr);
    EXPECT_EQ(l.x.lower_value(odd), nullptr);
  });
  // The messages come in the order of the two calls: the first failure returns null and does not
  // stop the second expression from being lowered.
  EXPECT_EQ(l.world.messages, (std::vector<std::string>{"C0027 : ALL may only appear in the selected name of an access type",
                                                        "C0034 : Internal error: gen_suif_expr"}));
}

// The text of a report reaches the kernel as a STRING value: data, then
// direction, left, right and length as words; a literal is 1 to its length.
TEST(LowerExprShape, StringArgumentIsAStringValue) {
  Lowering l;
  symbol_t* text = new_symbol(SK_CONSTANT);
  auto* v = reinterpret_cast<value_t*>(text->payload);
  v->kind = VK_STRING;
  v->text = const_cast<char*>("hello");
  v->type = string_type;
  // Bounds 0 to 4 are inclusive and give five 4-byte words, the 20 bytes that memcpy_stmt copies
  // below.
  VariableSymbol* copy = l.cx().new_global("_copy", l.cx().qualified(l.cx().types()->get_array_type_from_bounds(
                                                       l.cx().qualified(l.x.int_type()), IInteger(0L), IInteger(4L))));
  l.cx().define_global(copy, nullptr);
  ProcedureDefinition* p = l.procedure([&] {
    // The value is used as the source address of the copy; the copy goes to a global so that the
    // test can read it after the procedure has run.
    Expression* value = l.x.string_argument(leaf(text));
    l.x.memcpy_stmt(l.cx().builder().sym_addr(copy), value, l.x.int_value(20));
  });
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(p);
  auto* words = static_cast<int32_t*>(image.address(copy));
  const char* data = reinterpret_cast<const char*>(static_cast<uintptr_t>(words[0]));
  EXPECT_EQ(std::string(data, 5), "hello");
  // For hello the range ascends from 1 to 5, so direction and left are 1, right is 5 and the
  // length is 5 - 1 + 1 = 5.
  EXPECT_EQ(words[1], 1);
  EXPECT_EQ(words[2], 1);
  EXPECT_EQ(words[3], 5);
  EXPECT_EQ(words[4], 5);
}

}  // namespace
