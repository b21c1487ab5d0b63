// Attribute names lowered and run natively: the bounds of array values
// known only at run time, the signal attributes read from a signal's
// information block, 'VAL of TIME, and the errors of signal attributes of
// other objects.
#include <gtest/gtest.h>

#include <cstring>

#include "design_lowering.h"
#include "lower_expr_run.h"
#include "objects.h"

using namespace expr_run;

namespace {

// An attribute name of a predefined attribute, as the analyzer makes it.
symbol_t* attribute_name(symbol_t* prefix, int32_t id, symbol_t* result_type, expr_t* parameter = nullptr) {
  symbol_t* attribute = new_symbol(SK_ATTRIBUTE);
  attribute->name = id;
  attribute->flags |= SF_LANGUAGE_ATTR;
  attribute->payload[2] = reinterpret_cast<word_t>(result_type);
  symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
  node->payload[0] = reinterpret_cast<word_t>(prefix);
  node->payload[1] = reinterpret_cast<word_t>(attribute);
  node->payload[3] = reinterpret_cast<word_t>(parameter);
  return node;
}

// A signal of the type with the requirement code, declared as the design
// lowering declares signals.
symbol_t* signal_of(Lowering& l, symbol_t* type, int code) {
  symbol_t* s = object(SK_SIGNAL, "sig", type, requirement_flags(code));
  declare_global_object(l.cx(), s, type);
  return s;
}

TEST(LowerAttributes, BoundsOfAnArrayWhoseBoundsAreKnownAtRunTime) {
  Lowering l;
  // bit_vector(left to right) with bounds from variables: the value is a
  // bounds record, here holding (9 downto 4).
  range_t* r = new_range();
  r->kind = RK_EXPR;
  r->left_expr = leaf(l.int_variable(9));
  r->right_expr = leaf(l.int_variable(4));
  r->direction = zero_expr;
  symbol_t* type = array_of(nullptr, bit_type, {r}, standard("bit_vector"));
  DataType* ir = unqualified_data_type(gen_suif_type(l.cx(), type));
  MultiValueBlock* block = create_multi_value_block(l.cx().env(), ir);
  block->add_sub_block(IInteger(0L), l.int_block(l.x.int_type(), 0));
  block->add_sub_block(IInteger(32L), l.int_block(l.cx().runtime().char_type(), 0));
  block->add_sub_block(IInteger(64L), l.int_block(l.x.int_type(), 9));
  block->add_sub_block(IInteger(96L), l.int_block(l.x.int_type(), 4));
  block->add_sub_block(IInteger(128L), l.int_block(l.x.int_type(), 6));
  symbol_t* v = l.variable(type, block);
  struct Case {
    const char* what;
    int32_t id;
    symbol_t* type;
    int expected;
  };
  const Case cases[] = {
      {"'LEFT", ID_LEFT, integer_type, 9},   {"'RIGHT", ID_RIGHT, integer_type, 4},
      {"'HIGH", ID_HIGH, integer_type, 9},   {"'LOW", ID_LOW, integer_type, 4},
      {"'LENGTH", ID_LENGTH, integer_type, 6}, {"'ASCENDING", ID_ASCENDING, boolean_type, 0},
  };
  std::vector<Lowering::Case> built;
  for (const Case& c : cases) built.push_back(l.assign(leaf(attribute_name(v, c.id, c.type, one_expr)), c.type));
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(image.loaded());
  for (size_t i = 0; i < built.size(); ++i) {
    image.run(built[i].procedure);
    int got = cases[i].type == boolean_type ? *static_cast<uint8_t*>(image.address(built[i].result))
                                            : *static_cast<int32_t*>(image.address(built[i].result));
    EXPECT_EQ(got, cases[i].expected) << cases[i].what;
  }
}

// The flags byte, the time stamps and the last value sit where the kernel
// writes them for each requirement code; 'EVENT and 'ACTIVE are BOOLEAN
// values 0 or 1 whatever bit of the flags byte they test.
TEST(LowerAttributes, SignalAttributesReadTheBlockTheKernelWrites) {
  Lowering l;
  symbol_t* rec = record_of("pair", {{"a", integer_type}, {"b", bit_type}});
  struct Case {
    const char* what;
    symbol_t* type;
    int code;
    int32_t id;
    int offset;      // where the test writes into the block
    uint32_t value;  // what it writes there
    int expected;
  };
  const Case cases[] = {
      {"bit'EVENT, code 1", bit_type, 1, ID_EVENT, 0, 2, 1},
      {"bit'ACTIVE, code 1, event only", bit_type, 1, ID_ACTIVE, 0, 2, 0},
      {"integer'ACTIVE, code 7", integer_type, 7, ID_ACTIVE, 0, 3, 1},
      {"record'EVENT, code 3", rec, 3, ID_EVENT, 0, 2, 1},
      {"integer'LAST_VALUE, code 7", integer_type, 7, ID_LAST_VALUE, 20, 1234, 1234},
      {"integer'LAST_VALUE, code 4", integer_type, 4, ID_LAST_VALUE, 0, 77, 77},
      {"bit'LAST_VALUE, code 5", bit_type, 5, ID_LAST_VALUE, 1, 1, 1},
  };
  std::vector<Lowering::Case> built;
  std::vector<symbol_t*> signals;
  for (const Case& c : cases) {
    signals.push_back(signal_of(l, c.type, c.code));
    symbol_t* result = c.id == ID_LAST_VALUE ? c.type : boolean_type;
    built.push_back(l.assign(leaf(attribute_name(signals.back(), c.id, result)), result));
  }
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(image.loaded());
  for (size_t i = 0; i < built.size(); ++i) {
    auto* block = static_cast<uint8_t*>(image.address(l.cx().objects().sinfo(signals[i])));
    if (cases[i].type == bit_type || cases[i].id != ID_LAST_VALUE)
      block[cases[i].offset] = static_cast<uint8_t>(cases[i].value);
    else
      memcpy(block + cases[i].offset, &cases[i].value, 4);
    image.run(built[i].procedure);
    int got = cases[i].id == ID_LAST_VALUE && cases[i].type == integer_type
                  ? *static_cast<int32_t*>(image.address(built[i].result))
                  : *static_cast<uint8_t*>(image.address(built[i].result));
    EXPECT_EQ(got, cases[i].expected) << cases[i].what;
  }
}

// A port of an instance reaches its signal through a descriptor: the
// block is the descriptor's `sinfo`, whatever variable holds the
// descriptor's address.
TEST(LowerAttributes, EventOfASignalBehindADescriptorReadsTheDescriptorsBlock) {
  Lowering l;
  symbol_t* port = object(SK_SIGNAL, "port", bit_type, requirement_flags(3) | 0x800000);
  VariableSymbol* holder = l.cx().new_global("_test_sd", l.cx().qualified(l.cx().runtime().void_pointer_type()));
  l.cx().define_global(holder, nullptr);
  l.cx().objects().set_variable(port, holder);
  auto event = l.assign(leaf(attribute_name(port, ID_EVENT, boolean_type)), boolean_type);
  auto active = l.assign(leaf(attribute_name(port, ID_ACTIVE, boolean_type)), boolean_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(image.loaded());
  uint8_t block[20] = {2};  // event, not active
  uint32_t descriptor[7] = {0, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)), 0, 0, 0, 3};
  auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(descriptor));
  memcpy(image.address(holder), &address, 4);
  image.run(event.procedure);
  image.run(active.procedure);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(event.result)), 1);
  EXPECT_EQ(*static_cast<uint8_t*>(image.address(active.result)), 0);
}

TEST(LowerAttributes, ValOfTimeExtendsTheSignIntoTheHighWord) {
  Lowering l;
  auto negative = l.assign(leaf(attribute_name(time_type, ID_VAL, time_type, leaf(l.int_variable(-5)))), time_type);
  auto positive = l.assign(leaf(attribute_name(time_type, ID_VAL, time_type, leaf(l.int_variable(7)))), time_type);
  ASSERT_TRUE(l.world.messages.empty()) << l.world.messages[0];
  LoadedImage image;
  ASSERT_TRUE(image.loaded());
  for (auto& c : {std::make_pair(negative, -5LL), std::make_pair(positive, 7LL)}) {
    image.run(c.first.procedure);
    int64_t got;
    memcpy(&got, image.address(c.first.result), 8);
    EXPECT_EQ(got, c.second);
  }
}

TEST(LowerAttributes, SignalAttributeOfAVariableIsReported) {
  Lowering l;
  symbol_t* v = l.int_variable(3);
  l.assign(leaf(attribute_name(v, ID_EVENT, boolean_type)), boolean_type);
  ASSERT_EQ(l.world.messages.size(), 1u);
  EXPECT_EQ(l.world.messages[0], "C0003 : Invalid attribute for a non-signal object");
}

}  // namespace
