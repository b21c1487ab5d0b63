// Aggregates built element by element and run natively, the messages of
// aggregates that cannot be built, and the static default values of types.
#include <gtest/gtest.h>

#include <cstring>

#include "default_values.h"
#include "ident_table.h"
#include "lower_expr_run.h"

using namespace expr_run;

namespace {

// One association: its choices (none for a positional one) and its value.
struct Association {
  std::vector<choice_t*> choices;
  expr_t* value;
};

// The kind alone carries the meaning here, so the expression and range stay null. The link to the
// next choice is filled in by aggregate().
choice_t* others() { return new choice_t{CHOICE_OTHERS, nullptr, nullptr, nullptr, nullptr}; }
choice_t* index_choice(int index) { return new choice_t{CHOICE_SIMPLE, int_constant(index), nullptr, nullptr, nullptr}; }
// The direction is passed apart from the bounds, so a null range can be written: 5, 4 with
// ascending true covers no index.
choice_t* range_choice(int left, int right, bool ascending) {
  return new choice_t{CHOICE_RANGE, nullptr, int_range(left, right, ascending), nullptr, nullptr};
}
// The element symbol is a new one without a type, not one taken from the record, so the name is
// what ties the choice to an element.
choice_t* element_choice(const char* name) {
  return new choice_t{CHOICE_SIMPLE, object(SK_RECORD_ELEMENT, name, nullptr), nullptr, nullptr, nullptr};
}

// Builds the symbol the lowering expects: word 0 holds the type, word 1 the head of a linked list
// of elements, each with its own list of choices. The type may be null at first, as long as it is
// set before the aggregate is lowered.
expr_t* aggregate(symbol_t* type, std::vector<Association> associations) {
  symbol_t* a = new_symbol(SK_AGGREGATE);
  set_word(a, 0, type);
  aggregate_element_t* first = nullptr;
  aggregate_element_t** tail = &first;
  for (Association& association : associations) {
    choice_t* choices = nullptr;
    // Choices are prepended, so walking them backwards keeps the written order: for {1, 6} the 6
    // is linked first and the 1 ends up in front of it.
    for (auto c = association.choices.rbegin(); c != association.choices.rend(); ++c) {
      (*c)->next = choices;
      choices = *c;
    }
    *tail = new aggregate_element_t{choices, association.value, nullptr, nullptr};
    // The tail is the address of the last link, so the first element needs no special case and the
    // elements keep their order, which positional associations depend on.
    tail = &(*tail)->next;
  }
  set_word(a, 1, first);
  return leaf(a);
}

// The symbol is created once and shared, so the constrained arrays built on it in different tests
// have the same base type.
symbol_t* bit_vector() {
  static symbol_t* t = unconstrained_of("bit_vector", bit_type);
  return t;
}

// T has to match the stored width of an element, int32_t for integers and uint8_t for bits. The
// values are widened to int so that both kinds compare with the same expected vectors.
template <typename T>
std::vector<int> values_at(const LoadedImage& image, VariableSymbol* v, size_t n) {
  auto* p = static_cast<T*>(image.address(v));
  return std::vector<int>(p, p + n);
}

// The value is a function because its operands are variables of a Lowering, which has to exist
// before they can be made.
struct ArrayCase {
  const char* name;
  symbol_t* type;
  std::function<expr_t*(Lowering&)> value;
  // Listed in storage order, which starts at the left bound: in a 7 downto 0 array the first entry
  // belongs to index 7.
  std::vector<int> bytes;  // the expected elements
};

TEST(LowerAggregates, ArrayAggregatesStoreTheirChoices) {
  Lowering l;
  // Eight integers indexed 0 to 7, not an eight-bit integer, which is why the results are read
  // back as int32_t.
  symbol_t* int8 = array_of("int8", integer_type, {int_range(0, 7)});
  symbol_t* down = array_of(nullptr, bit_type, {int_range(7, 0, false)}, bit_vector());
  symbol_t* up = array_of(nullptr, bit_type, {int_range(0, 7)}, bit_vector());
  // Run-time values, so that no aggregate folds to a constant.
  auto one = [](Lowering& l) { return leaf(l.int_variable(1, bit_type)); };
  auto zero = [](Lowering& l) { return leaf(l.int_variable(0, bit_type)); };
  std::vector<ArrayCase> cases = {
      {"positional then others", int8,
       [](Lowering& l) {
         // The two positional values take indexes 0 and 1, and others fills the remaining six.
         return aggregate(nullptr, {{{}, leaf(l.int_variable(1))}, {{}, leaf(l.int_variable(2))},
                                    {{others()}, leaf(l.int_variable(0))}});
       },
       {1, 2, 0, 0, 0, 0, 0, 0}},
      {"descending index", down,
       [&](Lowering& l) { return aggregate(nullptr, {{{index_choice(7)}, one(l)}, {{others()}, zero(l)}}); },
       {1, 0, 0, 0, 0, 0, 0, 0}},
      {"descending range in a descending array", down,
       [&](Lowering& l) { return aggregate(nullptr, {{{range_choice(4, 2, false)}, one(l)}, {{others()}, zero(l)}}); },
       {0, 0, 0, 1, 1, 1, 0, 0}},
      {"ascending range", up,
       [&](Lowering& l) { return aggregate(nullptr, {{{range_choice(2, 4, true)}, one(l)}, {{others()}, zero(l)}}); },
       {0, 0, 1, 1, 1, 0, 0, 0}},
      {"descending range in an ascending array", up,
       [&](Lowering& l) { return aggregate(nullptr, {{{range_choice(4, 2, false)}, one(l)}, {{others()}, zero(l)}}); },
       {0, 0, 1, 1, 1, 0, 0, 0}},
      {"null range", up,
       [&](Lowering& l) { return aggregate(nullptr, {{{range_choice(5, 4, true)}, one(l)}, {{others()}, zero(l)}}); },
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"choice list", up,
       [&](Lowering& l) {
         // Both choices belong to one association, so the same value is stored at 1 and at 6.
         return aggregate(nullptr, {{{index_choice(1), index_choice(6)}, one(l)}, {{others()}, zero(l)}});
       },
       {0, 1, 0, 0, 0, 0, 1, 0}},
      // A formal associated slice by slice: each range takes a whole array.
      {"range choices of arrays", down,
       [&](Lowering& l) {
         // The source is indexed 3 downto 0 even when it fills 7 downto 4, so elements pair up by
         // position, left to left, and not by index.
         symbol_t* nibble = array_of(nullptr, bit_type, {int_range(3, 0, false)}, bit_vector());
         // The low slice is written first to show that placement follows the range. Index 7 is
         // stored at offset 0, so 3 downto 0 lands at offsets 4 to 7 as 0 0 1 0, and 7 downto 4 at
         // offsets 0 to 3 as 1 1 0 1.
         return aggregate(nullptr, {{{range_choice(3, 0, false)}, leaf(l.byte_array_variable(nibble, {0, 0, 1, 0}))},
                                    {{range_choice(7, 4, false)}, leaf(l.byte_array_variable(nibble, {1, 1, 0, 1}))}});
       },
       {1, 1, 0, 1, 0, 0, 1, 0}},
  };
  // Kept parallel to cases: entry i holds the procedure and the result variable of case i.
  std::vector<Lowering::Case> built;
  for (ArrayCase& c : cases) {
    expr_t* value = c.value(l);
    // The lambdas create their aggregates with a null type. Word 0 is set to the type of the
    // target here, and this must come before assign lowers the value.
    value->leaf->payload[0] = reinterpret_cast<word_t>(c.type);
    built.push_back(l.assign(value, c.type));
  }
  // The streamed operand is evaluated only when the assertion fails, so messages[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (size_t i = 0; i < cases.size(); ++i) {
    image.run(built[i].procedure);
    // All the targets have eight elements, but those of int8 are four bytes wide and the bits one
    // byte, so the reading type is chosen per case.
    std::vector<int> got = cases[i].type == int8 ? values_at<int32_t>(image, built[i].result, 8)
                                                 : values_at<uint8_t>(image, built[i].result, 8);
    EXPECT_EQ(got, cases[i].bytes) << cases[i].name;
  }
}

TEST(LowerAggregates, TwoDimensionalOthersFillsEveryRow) {
  Lowering l;
  // Three rows of four columns, stored row by row: element (1, 2) is at 1 * 4 + 2 = 6, the place
  // of the 9 in the expected values.
  symbol_t* grid = array_of("grid", integer_type, {int_range(0, 2), int_range(0, 3)});
  symbol_t* seven = l.int_variable(7);
  symbol_t* nine = l.int_variable(9);
  // (1 => (2 => 9, others => 7), others => (others => 7))
  expr_t* row = aggregate(grid, {{{index_choice(2)}, leaf(nine)}, {{others()}, leaf(seven)}});
  // The nested aggregates carry the type of the whole grid, not a row type, so the nesting depth
  // tells which index a choice applies to. The outer others stands for rows 0 and 2.
  expr_t* value = aggregate(grid, {{{index_choice(1)}, row}, {{others()}, aggregate(grid, {{{others()}, leaf(seven)}})}});
  auto built = l.assign(value, grid);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(built.procedure);
  EXPECT_EQ(values_at<int32_t>(image, built.result, 12), (std::vector<int>{7, 7, 7, 7, 7, 7, 9, 7, 7, 7, 7, 7}));
}

TEST(LowerAggregates, RecordAggregateByNamePositionAndOthers) {
  Lowering l;
  // Three integers lie next to each other without filler, so the record can be read back as an
  // array of three int32_t.
  symbol_t* record = record_of("triple", {{"a", integer_type}, {"b", integer_type}, {"c", integer_type}});
  auto named_and_others =
      l.assign(aggregate(record, {{{element_choice("b")}, leaf(l.int_variable(1))}, {{others()}, leaf(l.int_variable(0))}}),
               record);
  auto positional = l.assign(aggregate(record, {{{}, leaf(l.int_variable(4))}, {{}, leaf(l.int_variable(5))},
                                                {{element_choice("c")}, leaf(l.int_variable(6))}}),
                             record);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(named_and_others.procedure);
  EXPECT_EQ(values_at<int32_t>(image, named_and_others.result, 3), (std::vector<int>{0, 1, 0}));
  image.run(positional.procedure);
  EXPECT_EQ(values_at<int32_t>(image, positional.result, 3), (std::vector<int>{4, 5, 6}));
}

TEST(LowerAggregates, AggregatesThatCannotBeBuiltAreReported) {
  Lowering l;
  symbol_t* record = record_of("duo", {{"a", integer_type}, {"b", integer_type}});
  // Neither a choice nor others covers element b, which makes the aggregate incomplete.
  l.assign(aggregate(record, {{{element_choice("a")}, leaf(l.int_variable(1))}}), record);
  ASSERT_EQ(l.world.messages.size(), 1u);
  EXPECT_EQ(l.world.messages[0], "C0036 : Unassociated record element");
  // An unconstrained aggregate stored through an unconstrained target.
  l.world.messages.clear();
  // The procedure is opened by hand because the target is a temporary of the unconstrained type
  // itself. With no bounds on either side, others has no length to fill.
  l.cx().begin_procedure(l.cx().new_procedure("_ambiguous"));
  l.x.store_value(l.cx().builder().sym_addr(l.cx().new_tmp(gen_suif_type(l.cx(), bit_vector()))), bit_vector(),
                  aggregate(bit_vector(), {{{others()}, leaf(l.int_variable(0, bit_type))}}));
  l.cx().end_procedure();
  ASSERT_EQ(l.world.messages.size(), 1u);
  EXPECT_EQ(l.world.messages[0], "C0155 : Ambiguous aggregate type");
}

// An array copy checks the lengths unless both are the same constant.
TEST(LowerAggregates, ArrayCopiesCheckLengthsThatMayDiffer) {
  Lowering l;
  symbol_t* four = array_of(nullptr, bit_type, {int_range(0, 3)}, bit_vector());
  // The contents are left out because this test inspects the rendered code and runs nothing.
  symbol_t* source = l.byte_array_variable(array_of(nullptr, bit_type, {int_range(0, 7)}, bit_vector()), {});
  // Source and target use the same type symbol, so both lengths are the constant 4 and no check is
  // needed.
  symbol_t* same = l.byte_array_variable(four, {1, 0, 1, 0});
  range_t* r = new_range();
  r->kind = RK_EXPR;
  r->left_expr = leaf(int_constant(0));
  // The variable holds 3, which would give four elements, but the bound is not a constant, so the
  // length has to be compared at run time.
  r->right_expr = leaf(l.int_variable(3));
  r->direction = one_expr;
  symbol_t* dynamic_slice = new_symbol(SK_SLICE_NAME);
  set_word(dynamic_slice, 0, source);
  dynamic_slice->payload[1] = reinterpret_cast<word_t>(r);
  // The type of the slice uses the same range object as the slice itself, so its length also
  // depends on the variable.
  set_word(dynamic_slice, 2, array_of(nullptr, bit_type, {r}, bit_vector()));
  auto checked = l.assign(leaf(dynamic_slice), four);
  auto unchecked = l.assign(leaf(same), four);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  // The length check is the halt of reason 4 (the slice of the checked
  // copy has a bounds check of its own).
  EXPECT_EQ(occurrences(render(checked.procedure), ", 4, 0)"), 1u) << render(checked.procedure);
  EXPECT_EQ(occurrences(render(unchecked.procedure), "_halt"), 0u) << render(unchecked.procedure);
}

// ---------------------------------------------------------------- allocators

symbol_t* allocator(symbol_t* designated, expr_t* initial) {
  symbol_t* access = named(new_symbol(SK_ACCESS_TYPE), nullptr);
  set_word(access, 1, designated);
  symbol_t* a = new_symbol(SK_ALLOCATOR);
  set_word(a, 1, access);
  set_word(a, 2, initial);
  return a;
}

TEST(LowerAggregates, AllocatorsFillOneBlockEach) {
  Lowering l;
  symbol_t* int_access = named(new_symbol(SK_ACCESS_TYPE), "int_ptr");
  set_word(int_access, 1, integer_type);
  symbol_t* bv_access = named(new_symbol(SK_ACCESS_TYPE), "bv_ptr");
  // The designated type has no bounds, so a value of this access type points to a record that
  // carries them along with the elements.
  set_word(bv_access, 1, bit_vector());
  auto integer = l.assign(leaf(allocator(integer_type, leaf(l.int_variable(5)))), int_access);
  // The bounds 0 to 3 of this initial value become those of the allocated object.
  symbol_t* bits = l.byte_array_variable(array_of(nullptr, bit_type, {int_range(0, 3)}, bit_vector()), {0, 1, 0, 1});
  auto vector = l.assign(leaf(allocator(bit_vector(), leaf(bits))), bv_access);
  // new bit_vector(2 to 5): the subtype's bounds and default elements.
  auto defaulted =
      l.assign(leaf(allocator(array_of(nullptr, bit_type, {int_range(2, 5)}, bit_vector()), nullptr)), bv_access);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];

  image.run(integer.procedure);
  // The image gives the address of the access variable, so one dereference yields the pointer to
  // the allocated integer.
  auto* object = *static_cast<int32_t**>(image.address(integer.result));
  EXPECT_EQ(*object, 5);
  _deallocate(static_cast<void**>(image.address(integer.result)));

  // The record {data, direction, left, right, length} and then the elements.
  for (auto& c : {vector, defaulted}) image.run(c.procedure);
  // Reading the record as 32-bit words relies on four-byte pointers: word 0 is the data pointer.
  auto* record = *static_cast<int32_t**>(image.address(vector.result));
  // Five words of four bytes make 20, so the elements start right behind the record, in the same
  // block.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(record[0]), reinterpret_cast<uint8_t*>(record) + 20);
  // The direction is a single byte in its word, so the other three bytes are masked off before
  // comparing. The values read ascending, 0 to 3, length 4.
  EXPECT_EQ((std::vector<int>{record[1] & 0xff, record[2], record[3], record[4]}), (std::vector<int>{1, 0, 3, 4}));
  auto* elements = reinterpret_cast<uint8_t*>(record[0]);
  EXPECT_EQ(std::vector<int>(elements, elements + 4), (std::vector<int>{0, 1, 0, 1}));
  record = *static_cast<int32_t**>(image.address(defaulted.result));
  EXPECT_EQ((std::vector<int>{record[2], record[3], record[4]}), (std::vector<int>{2, 5, 4}));
  elements = reinterpret_cast<uint8_t*>(record[0]);
  EXPECT_EQ(std::vector<int>(elements, elements + 4), (std::vector<int>{0, 0, 0, 0}));
  // DEALLOCATE releases the one block and nulls the access value.
  _deallocate(static_cast<void**>(image.address(vector.result)));
  EXPECT_EQ(*static_cast<void**>(image.address(vector.result)), nullptr);
}

// ---------------------------------------------------------------- default values

// The bytes of a static value block, laid out as the assembler lays it.
std::string block_text(ValueBlock* block) {
  // Constants become plain numbers, composite blocks {offset:value ...} and repetitions
  // count*value, so a nested block can be compared as one string.
  std::string text;
  if (auto* e = ir_cast<ExpressionValueBlock>(block)) {
    if (auto* i = ir_cast<IntConstant>(e->get_expression())) return std::to_string(i->get_value().c_long_long());
    if (auto* f = ir_cast<FloatConstant>(e->get_expression())) return std::string(f->get_value().c_str());
  }
  if (auto* m = ir_cast<MultiValueBlock>(block)) {
    for (int i = 0; i < m->get_sub_block_count(); ++i) {
      // Offsets count bits: the second 32-bit word of a block shows up as 32.
      auto sub = m->get_sub_block(i);
      text += (text.empty() ? "" : " ") + std::to_string(sub.first.c_long_long()) + ":" + block_text(sub.second);
    }
    return "{" + text + "}";
  }
  if (auto* r = ir_cast<RepeatValueBlock>(block))
    return std::to_string(r->get_repetition_count()) + "*" + block_text(r->get_repeated_block());
  // An unhandled kind of block or constant ends here, and the comparison fails with a visible
  // mark.
  return "?";
}

TEST(LowerAggregates, DefaultValueBlocksHoldTheLeftmostValue) {
  LowerWorld w;
  symbol_t* universal_real = named(new_symbol(SK_UNIVERSAL_TYPE), nullptr);
  // The symbol is made without a name and then given the predefined identifier, which marks it as
  // universal real.
  universal_real->name = ID_UNIVERSAL_REAL;
  symbol_t* character = standard("character");
  struct Case {
    const char* name;
    symbol_t* type;
    // The time value is split into a low word of 0 and a high word of -2147483648, together the
    // smallest 64-bit integer. In the first record the character at bit 32 is followed by zero
    // bytes at 40, 48 and 56, which round the size up to 64 bits. A null range still yields one
    // repetition, not zero.
    std::string block;
  } cases[] = {
      {"bit", bit_type, "0"},
      {"range 10 downto 5", subtype("small", integer_type, int_range(10, 5, false)), "10"},
      {"range 5 to 10", subtype("up", integer_type, int_range(5, 10)), "5"},
      {"time", time_type, "{0:0 32:-2147483648}"},
      {"universal real", universal_real, "-3.4e+38"},
      {"record with filler", record_of("cb", {{"i", integer_type}, {"c", character}}), "{0:-2147483648 32:0 40:0 48:0 56:0}"},
      {"record aligned", record_of("ci", {{"c", character}, {"i", integer_type}}), "{0:0 32:-2147483648}"},
      {"four integers", array_of("four", integer_type, {int_range(1, 4)}), "4*-2147483648"},
      {"null range", array_of("none", integer_type, {int_range(1, 0)}), "1*-2147483648"},
  };
  for (const Case& c : cases) {
    ValueBlock* block = default_init_block(w.cx, c.type);
    // Stops the test on a null block, which block_text could not describe.
    ASSERT_NE(block, nullptr) << c.name;
    EXPECT_EQ(block_text(block), c.block) << c.name;
  }
  EXPECT_TRUE(w.messages.empty());
}

}  // namespace
