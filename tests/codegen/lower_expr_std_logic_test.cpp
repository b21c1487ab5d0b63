// std_logic operators and conversions lowered to table lookups and run
// natively, against the IEEE 1164 truth tables.
#include <gtest/gtest.h>

#include "call_resolution.h"
#include "design_reader.h"
#include "lower_expr_run.h"
#include "runtime_decls.h"
#include "types.h"

using namespace expr_run;

namespace {

// The index of a character here is the byte that stands for the value in the lowered code: '0' is
// 2, '1' is 3 and 'H' is 7.
const char kValues[] = "UX01ZWLH-";

// Rows by left operand, columns by right operand (IEEE 1164).
const char* const kAnd[9] = {"UU0UUU0UU", "UX0XXX0XX", "000000000", "UX01XX01X", "UX0XXX0XX",
                             "UX0XXX0XX", "000000000", "UX01XX01X", "UX0XXX0XX"};
// '1' and 'H' decide an or whatever the other operand is, even 'U', just as '0' and 'L' decide an
// and.
const char* const kOr[9] = {"UUU1UUU1U", "UXX1XXX1X", "UX01XX01X", "111111111", "UXX1XXX1X",
                            "UXX1XXX1X", "UX01XX01X", "111111111", "UXX1XXX1X"};
const char* const kXor[9] = {"UUUUUUUUU", "UXXXXXXXX", "UX01XX01X", "UX10XX10X", "UXXXXXXXX",
                             "UXXXXXXXX", "UX01XX01X", "UX10XX10X", "UXXXXXXXX"};
// Indexed by position. It also turns the results of and, or and xor into those of nand, nor and
// xnor.
const char kNot[] = "UX10XX10X";

// c must be one of the nine characters of kValues; for others strchr gives null and the difference
// means nothing.
int position(char c) { return static_cast<int>(strchr(kValues, c) - kValues); }

struct StdLogic {
  // Members are initialized in the order they are declared: the types need the world that Lowering
  // sets up, and vector needs std_ulogic.
  Lowering l;
  symbol_t* std_ulogic = enum_type("std_ulogic", 9);
  // Indices 0 to 80 give 81 elements, one for each pair of the nine values.
  symbol_t* vector = array_of(nullptr, std_ulogic, {int_range(0, 80)}, unconstrained_of("std_ulogic_vector", std_ulogic));

  StdLogic() {
    if (!std_logic_library_id) std_logic_library_id = name_id("stdlogic");
  }
  symbol_t* function(int32_t name, int params, symbol_t* type) {
    symbol_t* f = new_symbol(SK_SUBPROGRAM);
    f->name = name;
    // The library and the name id identify the function. No procedure is attached, because its
    // calls become table lookups rather than calls of a body.
    f->library = std_logic_library_id;
    ListBuilder formals;
    for (int i = 0; i < params; ++i) formals.add(object(SK_VARIABLE, i ? "r" : "l", type, 1));
    f->payload[3] = reinterpret_cast<word_t>(formals.head);
    set_word(f, 4, type);
    return f;
  }
  expr_t* call(symbol_t* f, std::initializer_list<symbol_t*> actuals) {
    ListBuilder list;
    for (symbol_t* a : actuals) list.add(name_association(a, ident_type(a)));
    symbol_t* c = new_symbol(SK_CALL);
    set_word(c, 0, f);
    c->payload[1] = reinterpret_cast<word_t>(list.head);
    return leaf(c);
  }
};

TEST(LowerExprStdLogic, VectorOperatorsFollowTheTruthTables) {
  StdLogic s;
  std::vector<int> left, right;
  // Element k pairs left value k / 9 with right value k % 9; k = 30 is '1' with '1'.
  for (int a = 0; a < 9; ++a)
    for (int b = 0; b < 9; ++b) {
      left.push_back(a);
      right.push_back(b);
    }
  symbol_t* a = s.l.byte_array_variable(s.vector, left);
  symbol_t* b = s.l.byte_array_variable(s.vector, right);
  struct Op {
    int32_t name;
    const char* const* table;
    bool inverted;
  };
  const Op ops[] = {{ID_AND, kAnd, false}, {ID_NAND, kAnd, true}, {ID_OR, kOr, false},
                    {ID_NOR, kOr, true},   {ID_XOR, kXor, false}, {ID_XNOR, kXor, true}};
  std::vector<Lowering::Case> built;
  for (const Op& op : ops) built.push_back(s.l.assign(s.call(s.function(op.name, 2, s.vector), {a, b}), s.vector));
  ASSERT_TRUE(s.l.world.messages.empty()) << s.l.world.messages[0];
  // All six procedures are lowered before the image is made, so one image holds them; built keeps
  // the order of ops.
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (size_t i = 0; i < built.size(); ++i) {
    image.run(built[i].procedure);
    auto* got = static_cast<uint8_t*>(image.address(built[i].result));
    for (int k = 0; k < 81; ++k) {
      int expected = position(ops[i].table[k / 9][k % 9]);
      // For nand of '1' and '1' the table gives '1', position 3, and kNot[3] is '0', so 2 is
      // expected.
      if (ops[i].inverted) expected = position(kNot[expected]);
      EXPECT_EQ(got[k], expected) << "op " << i << ": " << kValues[k / 9] << ", " << kValues[k % 9];
    }
  }
}

TEST(LowerExprStdLogic, ScalarLookupsAndConversions) {
  StdLogic s;
  symbol_t* not_f = s.function(ID_NOT, 1, s.std_ulogic);
  symbol_t* and_f = s.function(ID_AND, 2, s.std_ulogic);
  symbol_t* to_x01 = s.function(std_logic_name_base + 2, 1, s.std_ulogic);
  symbol_t* is_x = s.function(std_logic_name_base + 1, 1, s.std_ulogic);
  std::vector<Lowering::Case> nots, x01s, is_xs;
  for (int v = 0; v < 9; ++v) {
    symbol_t* value = s.l.int_variable(v, s.std_ulogic);
    nots.push_back(s.l.assign(s.call(not_f, {value}), s.std_ulogic));
    x01s.push_back(s.l.assign(s.call(to_x01, {value}), s.std_ulogic));
    is_xs.push_back(s.l.assign(s.call(is_x, {value}), boolean_type));
  }
  // A weak 'H' counts as '1' here: row 3, column 7 of kAnd is '1'.
  auto both = s.l.assign(s.call(and_f, {s.l.int_variable(position('1'), s.std_ulogic),
                                        s.l.int_variable(position('H'), s.std_ulogic)}),
                         s.std_ulogic);
  // A std_logic call as the actual of another: not ('1' and 'H') = '0'.
  expr_t* inner = s.call(and_f, {s.l.int_variable(position('1'), s.std_ulogic),
                                 s.l.int_variable(position('H'), s.std_ulogic)});
  // The outer call is built by hand because StdLogic::call takes only symbols as actuals, while
  // this actual is an expression.
  symbol_t* outer = new_symbol(SK_CALL);
  set_word(outer, 0, not_f);
  outer->payload[1] = reinterpret_cast<word_t>(cells({expression_association(inner, s.std_ulogic)}));
  auto nested = s.l.assign(leaf(outer), s.std_ulogic);
  ASSERT_TRUE(s.l.world.messages.empty()) << s.l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // Indexed by position like kNot: 'L' becomes '0', 'H' becomes '1', and 'U' becomes 'X' instead
  // of staying 'U'.
  const char x01[] = "XX01XX01X";
  for (int v = 0; v < 9; ++v) {
    image.run(nots[v].procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(nots[v].result)), position(kNot[v])) << kValues[v];
    image.run(x01s[v].procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(x01s[v].result)), position(x01[v])) << kValues[v];
    image.run(is_xs[v].procedure);
    // The weak values 'L' and 'H' count as known, like '0' and '1'.
    bool unknown = strchr("UXZW-", kValues[v]) != nullptr;
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(is_xs[v].result)), unknown ? 1 : 0) << kValues[v];
  }
  image.run(nested.procedure);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(nested.result)), position('0'));
  image.run(both.procedure);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(both.result)), position('1'));
}

}  // namespace
