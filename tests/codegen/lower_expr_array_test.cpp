// Array and composite expressions lowered and run natively: concatenation,
// element-wise logical operators, comparisons, shifts, indexed names,
// slices, record elements and calls passing arrays to unconstrained formals.
#include <gtest/gtest.h>

#include "call_resolution.h"
#include "lower_expr_run.h"
#include "objects.h"

using namespace expr_run;

namespace {

// Reads n consecutive bytes at the variable's address in the loaded image and widens them to int,
// so a failed comparison prints numbers rather than characters. The caller supplies n, because no
// length is checked here, and reads a case's result after its procedure has run.
std::vector<int> bytes_at(const LoadedImage& image, VariableSymbol* v, size_t n) {
  auto* p = static_cast<uint8_t*>(image.address(v));
  return std::vector<int>(p, p + n);
}

// The static local builds the unconstrained type on the first call and hands out the same symbol
// afterwards, so the types made by bits() share one base type.
symbol_t* bit_vector() {
  static symbol_t* t = unconstrained_of("bit_vector", bit_type);
  return t;
}
// Makes an unnamed constrained subtype of bit_vector. The bounds are given as written in VHDL:
// bits(0, 7) is 0 to 7 and bits(7, 0, false) is 7 downto 0, both of eight elements.
symbol_t* bits(int left, int right, bool ascending = true) {
  return array_of(nullptr, bit_type, {int_range(left, right, ascending)}, bit_vector());
}

// A slice keeps its prefix in word 0, the range in word 1 and its own array type in word 2. For a
// run-time slice the callers build that type from the same range object, so bounds and type cannot
// disagree.
symbol_t* slice(symbol_t* prefix, range_t* r, symbol_t* type) {
  symbol_t* s = new_symbol(SK_SLICE_NAME);
  set_word(s, 0, prefix);
  s->payload[1] = reinterpret_cast<word_t>(r);
  set_word(s, 2, type);
  return s;
}

// Builds a name with a single index. A name with more dimensions needs a longer chain of cells,
// which AliasesAndTwoDimensions links by hand.
symbol_t* indexed(symbol_t* prefix, expr_t* index) {
  symbol_t* s = new_symbol(SK_INDEXED_NAME);
  set_word(s, 0, prefix);
  auto* cell = new index_cell_t{index, nullptr};
  s->payload[1] = reinterpret_cast<word_t>(cell);
  return s;
}

// An alias of the object, with its own array subtype or none.
symbol_t* object_alias(symbol_t* object, symbol_t* type) {
  // Here word 1 is the type and word 2 the object, unlike slices and indexed names, which have
  // their prefix in word 0.
  symbol_t* a = new_symbol(SK_ALIAS);
  set_word(a, 1, type);
  set_word(a, 2, object);
  return a;
}

// A range whose bounds are the values of the expressions.
range_t* run_time_range(expr_t* left, expr_t* right) {
  range_t* r = new_range();
  r->kind = RK_EXPR;
  r->left_expr = left;
  r->right_expr = right;
  // The ranges made here run upwards: the tests use them for 2 to 4 and for 10 to 13.
  r->direction = one_expr;
  return r;
}

TEST(LowerExprArray, Concatenation) {
  Lowering l;
  symbol_t* a = l.byte_array_variable(bits(0, 2), {1, 0, 1});
  symbol_t* b = l.byte_array_variable(bits(0, 4), {0, 1, 1, 0, 0});
  // Three elements followed by five fill the eight of the target. The target's indexes 1 to 8
  // match neither operand, so elements have to be stored by position and not by index.
  auto both = l.assign(binary(OP_CONCAT, leaf(a), leaf(b)), bits(1, 8));
  // The left operand is one element, not an array: 1 in front of 1, 0, 1 gives 1, 1, 0, 1.
  auto with_element = l.assign(binary(OP_CONCAT, leaf(l.int_variable(1, bit_type)), leaf(a)), bits(1, 4));
  // A slice with run-time bounds makes the result's length a run-time value.
  symbol_t* v = l.byte_array_variable(bits(0, 7), {1, 0, 1, 1, 0, 0, 1, 0});
  // The bounds come from variables holding 2 and 4, so the slice of v is its elements 1, 1, 0.
  // Followed by 0, 1 they make the five expected bytes 1, 1, 0, 0, 1.
  range_t* r = run_time_range(leaf(l.int_variable(2)), leaf(l.int_variable(4)));
  symbol_t* dynamic_slice = slice(v, r, array_of(nullptr, bit_type, {r}, bit_vector()));
  auto dynamic = l.assign(binary(OP_CONCAT, leaf(dynamic_slice), leaf(l.byte_array_variable(bits(0, 1), {0, 1}))),
                          bits(0, 4));
  // Messages gathered while lowering are checked before an image is built from the result. The
  // text after the assertion is evaluated only on failure, so messages[0] is not read from an
  // empty list.
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  // The constructor runs the back end over what has been lowered so far, so the assign calls of a
  // test have to come before this line.
  LoadedImage image;
  // The list is filled while the image is assembled and patched, so this check has to follow the
  // constructor and precede the first run.
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(both.procedure);
  EXPECT_EQ(bytes_at(image, both.result, 8), (std::vector<int>{1, 0, 1, 0, 1, 1, 0, 0}));
  image.run(with_element.procedure);
  EXPECT_EQ(bytes_at(image, with_element.result, 4), (std::vector<int>{1, 1, 0, 1}));
  image.run(dynamic.procedure);
  EXPECT_EQ(bytes_at(image, dynamic.result, 5), (std::vector<int>{1, 1, 0, 0, 1}));
}

TEST(LowerExprArray, ElementWiseLogicalOperators) {
  Lowering l;
  // Position by position, a and b run through the four pairs 00, 01, 10 and 11, so each expected
  // vector below is the truth table of its operator read from left to right.
  symbol_t* a = l.byte_array_variable(bits(0, 3), {0, 0, 1, 1});
  symbol_t* b = l.byte_array_variable(bits(0, 3), {0, 1, 0, 1});
  struct Case {
    const char* what;
    Lowering::Case built;
    std::vector<int> expected;
  };
  // The last case nests operators, so intermediate arrays are combined: (a and b) is 0001, not a
  // is 1100, and their or is 1101.
  std::vector<Case> cases = {
      {"and", l.assign(binary(OP_AND, leaf(a), leaf(b)), bits(0, 3)), {0, 0, 0, 1}},
      {"or", l.assign(binary(OP_OR, leaf(a), leaf(b)), bits(0, 3)), {0, 1, 1, 1}},
      {"nand", l.assign(binary(OP_NAND, leaf(a), leaf(b)), bits(0, 3)), {1, 1, 1, 0}},
      {"nor", l.assign(binary(OP_NOR, leaf(a), leaf(b)), bits(0, 3)), {1, 0, 0, 0}},
      {"xor", l.assign(binary(OP_XOR, leaf(a), leaf(b)), bits(0, 3)), {0, 1, 1, 0}},
      {"xnor", l.assign(binary(OP_XNOR, leaf(a), leaf(b)), bits(0, 3)), {1, 0, 0, 1}},
      {"not", l.assign(unary_op(OP_NOT, leaf(a)), bits(0, 3)), {1, 1, 0, 0}},
      {"(a and b) or not a", l.assign(binary(OP_OR, binary(OP_AND, leaf(a), leaf(b)), unary_op(OP_NOT, leaf(a))),
                                      bits(0, 3)),
       {1, 1, 0, 1}},
  };
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  for (Case& c : cases) {
    image.run(c.built.procedure);
    EXPECT_EQ(bytes_at(image, c.built.result, 4), c.expected) << c.what;
  }
}

TEST(LowerExprArray, ComparisonsAndShifts) {
  Lowering l;
  // The operands pick out the rules of array ordering. Against larger, the first element decides
  // although a has more ones. Against shorter, the first three elements agree, so the longer array
  // is the greater one and the two are unequal.
  symbol_t* a = l.byte_array_variable(bits(0, 3), {0, 1, 1, 0});
  symbol_t* same = l.byte_array_variable(bits(0, 3), {0, 1, 1, 0});
  symbol_t* larger = l.byte_array_variable(bits(0, 3), {1, 0, 0, 0});
  symbol_t* shorter = l.byte_array_variable(bits(0, 2), {0, 1, 1});
  const std::pair<Lowering::Case, int> relations[] = {
      {l.assign(binary(OP_EQUAL, leaf(a), leaf(same)), boolean_type), 1},
      {l.assign(binary(OP_NOT_EQUAL, leaf(a), leaf(same)), boolean_type), 0},
      {l.assign(binary(OP_LESS, leaf(a), leaf(larger)), boolean_type), 1},
      {l.assign(binary(OP_GREATER_EQUAL, leaf(a), leaf(larger)), boolean_type), 0},
      {l.assign(binary(OP_EQUAL, leaf(a), leaf(shorter)), boolean_type), 0},
      {l.assign(binary(OP_GREATER, leaf(a), leaf(shorter)), boolean_type), 1},
  };
  // Worked on a = 0110: sll 1 drops the left element and fills with 0, giving 1100, and srl 1
  // gives 0011. Rotating left by 3 equals rotating right by 1, giving 0011. For larger = 1000, ror
  // 1 gives 0100.
  const std::pair<Lowering::Case, std::vector<int>> shifts[] = {
      {l.assign(binary(OP_SLL, leaf(a), leaf(l.int_variable(1))), bits(0, 3)), {1, 1, 0, 0}},
      {l.assign(binary(OP_SRL, leaf(a), leaf(l.int_variable(1))), bits(0, 3)), {0, 0, 1, 1}},
      {l.assign(binary(OP_ROL, leaf(a), leaf(l.int_variable(3))), bits(0, 3)), {0, 0, 1, 1}},
      {l.assign(binary(OP_ROR, leaf(larger), leaf(l.int_variable(1))), bits(0, 3)), {0, 1, 0, 0}},
  };
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  int n = 0;
  for (auto& r : relations) {
    image.run(r.first.procedure);
    // A boolean result occupies one byte, so a wider read would take in neighbouring data.
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(r.first.result)), r.second) << "relation " << n++;
  }
  n = 0;
  for (auto& s : shifts) {
    image.run(s.first.procedure);
    EXPECT_EQ(bytes_at(image, s.first.result, 4), s.second) << "shift " << n++;
  }
}

TEST(LowerExprArray, IndexedNamesSlicesAndRecordElements) {
  Lowering l;
  // Integers 10, 11, ... at indexes 8 to 15, ascending and descending.
  symbol_t* up_type = array_of(nullptr, integer_type, {int_range(8, 15)});
  // The same eight values are stored in both arrays, but index 11 is position 11 - 8 = 3 in the
  // ascending one and 15 - 11 = 4 in the descending one. The elements read are therefore 13 and
  // 14.
  symbol_t* down_type = array_of(nullptr, integer_type, {int_range(15, 8, false)});
  auto words = [&](symbol_t* type) {
    // Offsets in a value block count bits, so the 32-bit element i starts at 32 * i. The values go
    // in by position, whatever the direction of the type.
    MultiValueBlock* block = create_multi_value_block(l.cx().env(), l.x.ir_data_type(type));
    for (int i = 0; i < 8; ++i) block->add_sub_block(IInteger(32L * i), l.int_block(l.x.int_type(), 10 + i));
    return l.variable(type, block);
  };
  symbol_t* up = words(up_type);
  symbol_t* down = words(down_type);
  auto up_element = l.assign(leaf(indexed(up, leaf(l.int_variable(11)))), integer_type);
  auto down_element = l.assign(leaf(indexed(down, leaf(l.int_variable(11)))), integer_type);
  // Element 1 of a run-time slice 10 to 13 of up: up(11).
  range_t* r = run_time_range(leaf(l.int_variable(10)), leaf(l.int_variable(13)));
  // A slice keeps the index values of its prefix. Index 11 is looked up against the run-time left
  // bound 10, which gives position 1 of the slice and so the value 13.
  symbol_t* view = slice(up, r, array_of(nullptr, integer_type, {r}, nullptr));
  auto dynamic_element = l.assign(leaf(indexed(view, leaf(l.int_variable(11)))), integer_type);
  // A static slice 9 to 10 assigned whole.
  symbol_t* pair_type = array_of(nullptr, integer_type, {int_range(9, 10)});
  // Here the bounds are known while lowering and two whole elements are copied: up(9) = 11 and
  // up(10) = 12.
  auto static_slice = l.assign(leaf(slice(up, int_range(9, 10), pair_type)), pair_type);
  // A record element of TIME type in arithmetic.
  symbol_t* record = record_of("stamp", {{"count", integer_type}, {"at", time_type}});
  MultiValueBlock* block = create_multi_value_block(l.cx().env(), l.x.ir_data_type(record));
  // The layout is written out in bits: count at 0, then the TIME element as its low word at 32 and
  // its high word at 64. The record thus holds count 5 and a time of 1000.
  block->add_sub_block(IInteger(0L), l.int_block(l.x.int_type(), 5));
  block->add_sub_block(IInteger(32L), l.int_block(l.x.int_type(), 1000));
  block->add_sub_block(IInteger(64L), l.int_block(l.x.int_type(), 0));
  symbol_t* stamp = l.variable(record, block);
  // A selected name has the record object in word 0 and the identifier of the element in word 1,
  // with the flag set for a name that carries such a suffix.
  symbol_t* at = new_symbol(SK_SELECTED_NAME);
  set_word(at, 0, stamp);
  at->payload[1] = name_id("at");
  at->flags |= SF_NAME_SUFFIX;
  // 1000 + 24 = 1024. Reading the result as 64 bits also checks that the high word came out as
  // zero.
  auto later = l.assign(binary(OP_ADD, leaf(at), leaf(time_constant(24))), time_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(up_element.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(up_element.result)), 13);
  image.run(down_element.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(down_element.result)), 14);
  image.run(dynamic_element.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(dynamic_element.result)), 13);
  image.run(static_slice.procedure);
  EXPECT_EQ(static_cast<int32_t*>(image.address(static_slice.result))[0], 11);
  EXPECT_EQ(static_cast<int32_t*>(image.address(static_slice.result))[1], 12);
  image.run(later.procedure);
  EXPECT_EQ(*static_cast<int64_t*>(image.address(later.result)), 1024);
}

// A(3) of an alias A of B addresses B(11), in either direction; element
// (1, 2) of a two-dimensional array is its sixth, row by row.
TEST(LowerExprArray, AliasesAndTwoDimensions) {
  Lowering l;
  symbol_t* up = l.byte_array_variable(bits(8, 15), {0, 0, 0, 1, 0, 0, 0, 0});        // B(11) = 1
  symbol_t* down = l.byte_array_variable(bits(15, 8, false), {0, 0, 0, 0, 1, 0, 0, 0});  // B(11) = 1
  // Indexes the alias with a variable holding 3, so the change from alias index to object position
  // has to work on a run-time value.
  auto alias = [&](symbol_t* object, symbol_t* type) {
    symbol_t* a = object_alias(object, type);
    return leaf(indexed(a, leaf(l.int_variable(3))));
  };
  // The alias 0 to 7 puts index 3 at position 3, which is where 11 lies in 8 to 15.
  auto ascending = l.assign(alias(up, bits(0, 7)), bit_type);
  // The alias 7 downto 0 puts index 3 at position 7 - 3 = 4, which is where 11 lies in 15 downto
  // 8.
  auto descending = l.assign(alias(down, bits(7, 0, false)), bit_type);
  // Without a type of its own the alias takes the object's index range, so the element is asked
  // for as 11 and not as 3.
  auto untyped = l.assign(leaf(indexed(object_alias(up, nullptr), leaf(l.int_variable(11)))), bit_type);
  symbol_t* grid_type = array_of(nullptr, integer_type, {int_range(0, 1), int_range(0, 2)});
  MultiValueBlock* block = create_multi_value_block(l.cx().env(), l.x.ir_data_type(grid_type));
  for (int i = 0; i < 6; ++i) block->add_sub_block(IInteger(32L * i), l.int_block(l.x.int_type(), 100 + i));
  symbol_t* grid = l.variable(grid_type, block);
  symbol_t* element = new_symbol(SK_INDEXED_NAME);
  set_word(element, 0, grid);
  // The cells are linked with the first dimension in front. For (1, 2) in a grid of 2 by 3 the
  // position is 1 * 3 + 2 = 5, which holds 105.
  element->payload[1] = reinterpret_cast<word_t>(
      new index_cell_t{leaf(l.int_variable(1)), new index_cell_t{leaf(l.int_variable(2)), nullptr}});
  auto cell = l.assign(leaf(element), integer_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // The three names reach an element set to 1 whose neighbours are 0, so a position that is off by
  // one shows up as 0.
  for (auto* c : {&ascending, &descending, &untyped}) {
    image.run(c->procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(c->result)), 1);
  }
  image.run(cell.procedure);
  EXPECT_EQ(*static_cast<int32_t*>(image.address(cell.result)), 105);
}

// Records compare element by element, whatever their filler bytes hold.
TEST(LowerExprArray, RecordEquality) {
  Lowering l;
  symbol_t* record = record_of("pair", {{"flag", bit_type}, {"count", integer_type}});
  // The flag takes the first byte and the count starts at bit 32. The filler goes into the byte at
  // bit 8, which belongs to neither element.
  auto pair = [&](int flag, int count, int filler) {
    MultiValueBlock* block = create_multi_value_block(l.cx().env(), l.x.ir_data_type(record));
    block->add_sub_block(IInteger(0L), l.int_block(l.cx().runtime().char_type(), flag));
    block->add_sub_block(IInteger(8L), l.int_block(l.cx().runtime().char_type(), filler));
    block->add_sub_block(IInteger(32L), l.int_block(l.x.int_type(), count));
    return l.variable(record, block);
  };
  symbol_t* a = pair(1, 7, 0);
  // The first and last cases differ from a in the filler alone (55 and 9 against 0) and must still
  // count as equal. A comparison of the raw bytes would get both wrong.
  const std::pair<Lowering::Case, int> cases[] = {
      {l.assign(binary(OP_EQUAL, leaf(a), leaf(pair(1, 7, 55))), boolean_type), 1},
      {l.assign(binary(OP_EQUAL, leaf(a), leaf(pair(0, 7, 0))), boolean_type), 0},
      {l.assign(binary(OP_NOT_EQUAL, leaf(a), leaf(pair(1, 8, 0))), boolean_type), 1},
      {l.assign(binary(OP_NOT_EQUAL, leaf(a), leaf(pair(1, 7, 9))), boolean_type), 0},
  };
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  int n = 0;
  for (auto& c : cases) {
    image.run(c.first.procedure);
    EXPECT_EQ(*static_cast<uint8_t*>(image.address(c.first.result)), c.second) << n++;
  }
}

// An array of static bounds at a fixed address, read as an unconstrained
// array, has one view in initialised data shared by every such reading:
// its data is the array's address, its bounds those of the array's type.
// An array in a frame has a view of its own per reading, filled at run time.
TEST(LowerExprArray, ViewsOfArraysAtFixedAddressesAreSharedConstants) {
  Lowering l;
  LowerContext& cx = l.cx();
  symbol_t* down = bits(7, 0, false);
  symbol_t* up = bits(2, 5);
  symbol_t* global = l.byte_array_variable(down, {1, 0, 1, 0, 1, 0, 1, 0});
  symbol_t* other = l.byte_array_variable(up, {1, 1, 0, 0});
  ProcedureDefinition* procedure = cx.new_procedure("_views");
  // to_uvect is called directly below, without Lowering::assign, so the test opens the procedure
  // itself to give the statements it may append a place to go.
  cx.begin_procedure(procedure);
  symbol_t* local = object(SK_VARIABLE, "local", down);
  // This array is a local of the open procedure, so its address is not known until the procedure
  // runs. The other two arrays are globals.
  cx.objects().set_variable(local, cx.new_local("local", gen_suif_type(cx, down)));
  // Converts the array's address to an unconstrained view and returns the variable that holds the
  // view, or null when the result is not simply the address of a symbol.
  auto view_of = [&](symbol_t* array, symbol_t* type) {
    auto* view = ir_cast<SymbolAddressExpression>(
        l.x.to_uvect(cx.builder().sym_addr(cx.objects().variable(array)), type, bit_vector()));
    return view ? ir_cast<VariableSymbol>(view->get_symbol()) : nullptr;
  };
  auto* body = static_cast<StatementList*>(procedure->get_body());
  VariableSymbol* first = view_of(global, down);
  VariableSymbol* second = view_of(global, down);
  VariableSymbol* third = view_of(other, up);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_NE(third, first);
  // Three views have been made without adding a statement, which shows that they need no code at
  // run time. This has to be checked before the local array is viewed, since that does add
  // statements.
  EXPECT_EQ(body->get_statement_count(), 0);
  VariableSymbol* own = view_of(local, down);
  VariableSymbol* own_again = view_of(local, down);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own_again, own);
  // The frame array's view belongs to the procedure's own symbol table, so it lives in the frame
  // beside the array it describes.
  EXPECT_EQ(own->get_symbol_table(), procedure->get_symbol_table());
  EXPECT_GT(body->get_statement_count(), 0);
  // The procedure is not run. It is still completed, because LoadedImage puts everything lowered
  // through the pipeline.
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();

  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  struct Expected {
    VariableSymbol* view;
    symbol_t* array;
    std::vector<int32_t> bounds;  // direction, left, right, length
  };
  // No procedure is run before these words are read, so they must come from initialised data. For
  // 7 downto 0 they are direction 0, left 7, right 0, length 8, and for 2 to 5 they are 1, 2, 5,
  // 4.
  for (const Expected& e : {Expected{first, global, {0, 7, 0, 8}}, Expected{third, other, {1, 2, 5, 4}}}) {
    auto* words = static_cast<uint32_t*>(image.address(e.view));
    // Word 0 of a view is a 32-bit address, so the host pointer is narrowed before the two are
    // compared.
    EXPECT_EQ(words[0], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.address(cx.objects().variable(e.array)))));
    EXPECT_EQ(std::vector<int32_t>(words + 1, words + 5), e.bounds);
  }
}

// f(v, n) = 0 when n = 0, else f("0000", n - 1) + v(n - 1): each level
// passes its own local array to the unconstrained formal and reads its own
// formal after the inner call returns. f("1111", 4) is 1; a view of the
// actual shared between the levels would make it 0.
TEST(LowerExprArray, RecursiveCallWithUnconstrainedFormal) {
  Lowering l;
  LowerContext& cx = l.cx();
  symbol_t* quad = bits(0, 3);
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "f");
  symbol_t* v = object(SK_VARIABLE, "v", bit_vector(), 1 | 0x10000);
  symbol_t* n = object(SK_VARIABLE, "n", integer_type, 1);
  // The subprogram symbol carries its formals as a list in word 3 and its result type in word 4.
  // The order of the list matches the parameters declared below.
  f->payload[3] = reinterpret_cast<word_t>(cells({v, n}));
  set_word(f, 4, integer_type);
  // The procedure and its parameters: the view's address, then n.
  std::list<QualifiedType*> params = {cx.qualified(l.x.pointer_to(l.x.ir_data_type(bit_vector()))),
                                      cx.qualified(l.x.int_type())};
  CProcedureType* type = cx.types()->get_c_procedure_type(l.x.int_type(), params, false, false, 32);
  ProcedureSymbol* symbol = create_procedure_symbol(cx.env(), type, IdString("_f"), true, nullptr);
  cx.env()->get_file_set_block()->get_external_symbol_table()->add_symbol(symbol);
  // The definition is assembled by hand because f takes parameters and returns a value, and
  // Lowering::procedure makes neither.
  ProcedureDefinition* body = create_procedure_definition(
      cx.env(), symbol, create_statement_list(cx.env()),
      create_basic_symbol_table(cx.env(), cx.design_file_block()->get_symbol_table()), create_definition_block(cx.env()));
  symbol->set_definition(body);
  cx.design_file_block()->get_definition_block()->append_procedure_definition(body);
  const char* names[] = {"v", "n"};
  auto it = params.begin();
  // Walks the formals and the parameter types in step. The comparison formal == n picks the name:
  // 0 for v and 1 for n.
  for (symbol_t* formal : {v, n}) {
    ParameterSymbol* p = create_parameter_symbol(cx.env(), *it++, IdString(names[formal == n]), false);
    body->get_symbol_table()->add_symbol(p);
    body->append_formal_parameter(p);
    // Ties the VHDL formal to the parameter, so that leaf(n) and v(n - 1) in the body read what
    // the caller passed.
    cx.objects().set_variable(formal, p);
  }
  // Registered before the body is lowered, because the body itself contains a call of f.
  cx.objects().set_procedure(f, body);

  cx.begin_procedure(body);
  symbol_t* zero = int_constant(0);
  // The branch for n = 0 returns at once and ends the recursion. It also keeps v(n - 1) from being
  // read with index -1.
  cx.push_if(l.x.condition(binary(OP_EQUAL, leaf(n), leaf(zero))));
  cx.append_stmt(create_return_statement(cx.env(), cx.int_const(0)));
  cx.pop_if();
  symbol_t* local = object(SK_VARIABLE, "local", quad);
  cx.objects().set_variable(local, cx.new_local("local", gen_suif_type(cx, quad)));
  value_t zeros{};
  // A constant of four discrete elements. It points at the array none, which is alive while
  // store_constant reads it on the next lines.
  zeros.kind = VK_DISCRETE_ARRAY;
  zeros.number = 4;
  int32_t none[4] = {0, 0, 0, 0};
  zeros.numbers = none;
  zeros.type = quad;
  l.x.store_constant(cx.builder().sym_addr(cx.objects().variable(local)), &zeros);
  expr_t* n_minus_1 = binary(OP_SUBTRACT, leaf(n), leaf(int_constant(1)));
  // The local array is passed as a named object and n - 1 as a computed value, so the two kinds of
  // association are used in one call.
  list_cell_t* actuals = cells({name_association(local, quad), expression_association(n_minus_1, integer_type)});
  symbol_t* inner = new_symbol(SK_CALL);
  set_word(inner, 0, f);
  inner->payload[1] = reinterpret_cast<word_t>(actuals);
  // The inner result is stored in t before v(n - 1) is lowered, which fixes the order: the formal
  // is read after the inner call has returned.
  VariableSymbol* t = cx.new_local("t", cx.qualified(l.x.int_type()));
  cx.append_stmt(cx.builder().store_var(t, l.x.lower_value(leaf(inner))));
  Expression* own = l.x.lower_value(leaf(indexed(v, binary(OP_SUBTRACT, leaf(n), leaf(int_constant(1))))));
  // The element of v is a bit held in a byte, so it is widened to an integer before it is added to
  // t.
  cx.append_stmt(create_return_statement(
      cx.env(), l.x.binary("add", l.x.int_type(), cx.load(t), l.x.convert(own, l.x.int_type()))));
  cx.end_procedure();

  // The caller: f(ones, 4).
  symbol_t* ones = l.byte_array_variable(quad, {1, 1, 1, 1});
  symbol_t* top = new_symbol(SK_CALL);
  set_word(top, 0, f);
  top->payload[1] = reinterpret_cast<word_t>(
      cells({name_association(ones, quad), expression_association(leaf(int_constant(4)), integer_type)}));
  auto result = l.assign(leaf(top), integer_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(errors().empty()) << errors()[0];
  image.run(result.procedure);
  // The outermost call adds v(3) = 1 from its own 1111. The levels with n = 3, 2 and 1 add zeros
  // from their local arrays and n = 0 returns 0, so the sum is 1.
  EXPECT_EQ(*static_cast<int32_t*>(image.address(result.result)), 1);
}

}  // namespace
