// The IR builder: typed loads and stores with their checks, field access,
// constants and arithmetic, records, and constant values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ir_builder.h"
#include "ir_fatal_catcher.h"
#include "ir_world.h"
#include "opcode_names.h"

namespace {

struct BuilderWorld : IrWorld {
  // The builder takes the file's symbol table, which is available because the base class is
  // constructed before this member is initialised.
  IrBuilder builder{file->get_symbol_table()};
  StructType* record = nullptr;
  VariableSymbol* r = nullptr; // a variable of the record type

  BuilderWorld() {
    record = builder.new_struct_type(IdString("rec"));
    builder.add_field(record, IdString("a"), q(uint8()));
    builder.add_field(record, IdString("b"), q(int32()));
    builder.add_field(record, IdString("a"), q(int32())); // a second "a"
    // The variable is made after the fields were added, so its type is already complete in the
    // tests that use it.
    r = builder.new_var(IdString("r"), q(record), false);
  }
};

// The constant has the type int32, the same as variable i, so the first store is accepted. The
// statement is not put into any list, so the test deletes it, and the constant goes with it as its
// child.
TEST(IrBuilder, StoreVarChecksTheTypes) {
  BuilderWorld w;
  VariableSymbol* i = w.builder.new_var(IdString("i"), w.q(w.int32()), false);
  StoreVariableStatement* s = w.builder.store_var(i, w.builder.int_const(3));
  EXPECT_EQ(s->get_destination(), i);
  EXPECT_EQ(s->get_value()->get_parent(), s);
  delete_ir_object(s);
  VariableSymbol* u = w.builder.new_var(IdString("u"), w.q(w.uint8()), false);
  // An int32 constant does not fit a uint8 variable even though 3 is in range. The builder
  // compares types, inserts no conversion and fails the check, so callers must convert first.
  EXPECT_EQ(fatal_message([&] { w.builder.store_var(u, w.builder.int_const(3)); }), "assertion failed");
}

TEST(IrBuilder, LoadsAndStoresThroughAddresses) {
  BuilderWorld w;
  // A load of the record yields a LoadExpression typed with the record.
  LoadExpression* whole = w.builder.load(w.builder.sym_addr(w.r));
  EXPECT_EQ(whole->get_result_type(), w.record);
  delete_ir_object(whole);
  // Field "a" is the first of the two fields named "a".
  FieldAccessExpression* a = w.builder.field_addr(w.builder.sym_addr(w.r), IdString("a"));
  EXPECT_EQ(a->get_field(), w.builder.find_field(w.record, IdString("a")));
  // The two fields named a differ in type, uint8 then int32, so the base type shows which of them
  // the lookup picked.
  EXPECT_EQ(a->get_field()->get_type()->get_base_type(), w.uint8());
  // The address of a field is typed as a pointer to the field's type. Comparing the pointers works
  // because the type table hands out one shared pointer type for each target type.
  EXPECT_EQ(a->get_result_type(), w.types->get_pointer_type(w.uint8()));
  delete_ir_object(a);
  LoadExpression* b = w.builder.load_field(w.builder.sym_addr(w.r), IdString("b"));
  EXPECT_EQ(b->get_result_type(), w.int32());
  // The loaded value b becomes a child of this store, so it is not deleted on its own and goes
  // away with the statement.
  StoreStatement* st = w.builder.store_field(w.builder.sym_addr(w.r), IdString("b"), b);
  EXPECT_EQ(st->get_value(), b);
  EXPECT_EQ(ir_cast<FieldAccessExpression>(st->get_destination_address())->get_field()->get_name(), IdString("b"));
  delete_ir_object(st);
  LoadVariableExpression* lv = w.builder.load_var(w.r);
  EXPECT_EQ(lv->get_result_type(), w.record);
  delete_ir_object(lv);
}

// All of these misuses end in the same fatal text, so the description in each case is what tells a
// failing one apart. The actions take the world as a parameter because each runs in a new one.
TEST(IrBuilder, CheckFailures) {
  struct Case {
    const char* what;
    std::function<void(BuilderWorld&)> action;
  };
  const std::vector<Case> cases = {
      {"field the record lacks", [](BuilderWorld& w) { w.builder.field_addr(w.builder.sym_addr(w.r), IdString("z")); }},
      {"field of a non-pointer", [](BuilderWorld& w) { w.builder.field_addr(w.builder.int_const(1), IdString("a")); }},
      {"field of a pointer to an integer",
       [](BuilderWorld& w) {
         // The address is a pointer, so the first requirement of a field access is met. The check
         // that fails is that the pointer must lead to a record.
         VariableSymbol* i = w.builder.new_var(IdString("i"), w.q(w.int32()), false);
         w.builder.field_addr(w.builder.sym_addr(i), IdString("a"));
       }},
      {"load of a non-pointer", [](BuilderWorld& w) { w.builder.load(w.builder.int_const(1)); }},
      {"store of a mismatching value",
       [](BuilderWorld& w) { w.builder.store_field(w.builder.sym_addr(w.r), IdString("a"), w.builder.int_const(1)); }},
      {"add of a record value",
       [](BuilderWorld& w) { w.builder.add(w.builder.load_var(w.r), w.builder.int_const(1)); }},
      {"multiply with an untyped operand",
       [](BuilderWorld& w) {
         // Made directly through the create function with a null type, because the builder's own
         // int_const always returns a typed constant.
         w.builder.multiply(w.builder.int_const(1), create_int_constant(&w.env, nullptr, IInteger(2)));
       }},
  };
  for (const Case& c : cases) {
    BuilderWorld w;
    EXPECT_EQ(fatal_message([&] { c.action(w); }), "assertion failed") << c.what;
  }
}

TEST(IrBuilder, Arithmetic) {
  BuilderWorld w;
  Expression* f = create_float_constant(&w.env, w.types->get_float_type(), String("1.5"));
  BinaryExpression* m = w.builder.multiply(w.builder.int_const(2), f);
  EXPECT_EQ(m->get_opcode(), k_multiply);
  // The result type comes from the left operand, so int32 times a float constant is typed int32.
  // The builder does not promote operands to a common type.
  EXPECT_EQ(m->get_result_type(), w.int32());
  delete_ir_object(m);
  BinaryExpression* a = w.builder.add(w.builder.sym_addr(w.r), w.builder.int_const(4));
  EXPECT_EQ(a->get_opcode(), k_add);
  // Adding an integer to an address keeps a pointer type, so the sum can be used as an address
  // again.
  EXPECT_TRUE(PointerType::is_kind_of(a->get_result_type()->get_class_code()));
  delete_ir_object(a);
  UnaryExpression* c = w.builder.convert(w.builder.int_const(1), w.uint8());
  EXPECT_EQ(c->get_opcode(), k_convert);
  EXPECT_EQ(c->get_result_type(), w.uint8());
  delete_ir_object(c);
}

TEST(IrBuilder, CharacterConstants) {
  BuilderWorld w;
  IntConstant* c = w.builder.char_const(static_cast<char>(0x80));
  // The byte is taken as signed, 128 - 256 = -128, although the builder's character type is the
  // unsigned uint8.
  EXPECT_EQ(c->get_value().to_string(), "-128");
  EXPECT_EQ(c->get_result_type(), w.types->get_smallest_integer_type());
  EXPECT_EQ(w.builder.char_type(), w.uint8());
  delete_ir_object(c);
}

// The character type is remembered process-wide; a new environment must
// not get the type of one that is gone.
TEST(IrBuilder, CharacterTypeOfANewEnvironment) {
  IntegerType* first = nullptr;
  {
    BuilderWorld w;
    // Only checked for null. Once the inner world is gone this pointer is dangling and must not be
    // dereferenced.
    first = w.builder.char_type();
    ASSERT_NE(first, nullptr);
  }
  BuilderWorld w;
  IntegerType* again = w.builder.char_type();
  ASSERT_NE(again, nullptr);
  // Comparing the new pointer with the old one would prove nothing, because a new type may be
  // allocated at the same address. The parent shows that the type belongs to the table of the
  // present world.
  EXPECT_EQ(again->get_parent(), w.file_set->get_external_symbol_table());
}

TEST(IrBuilder, StructTypes) {
  BuilderWorld w;
  StructType* s1 = w.builder.new_struct_type(IdString("s"));
  StructType* s2 = w.builder.new_struct_type(IdString("s"));
  // A name does not identify a record: each call makes a new type, even for a name already present
  // in the same table.
  EXPECT_NE(s1, s2);
  EXPECT_EQ(s1->get_parent(), w.file->get_symbol_table());
  EXPECT_EQ(s2->get_parent(), w.file->get_symbol_table());
  // A record without fields can still be laid out: its alignment is a whole
  // number of bytes.
  EXPECT_GE(s1->get_bit_alignment(), 8);
  EXPECT_EQ(s1->get_bit_alignment() % 8, 0);
  // Fields of 8, 32 and 8 bits.
  w.builder.add_field(s1, IdString("x"), w.q(w.uint8()));
  w.builder.add_field(s1, IdString("y"), w.q(w.int32()));
  w.builder.add_field(s1, IdString("z"), w.q(w.uint8()));
  // x takes bits 0 to 7, y is aligned to 32 and takes 32 to 63, and z takes 64 to 71, which makes
  // 72. The size is not rounded up to a multiple of the alignment, which is that of the widest
  // field, 32.
  EXPECT_EQ(s1->get_bit_size().to_string(), "72");
  EXPECT_EQ(s1->get_bit_alignment(), 32);
}

// The constant is created with the raw number, and get_int_constant_value fits it to the width and
// sign of its type when it is read: -1 in unsigned 8 bits is 256 - 1 = 255, and 200 in signed 8
// bits is 200 - 256 = -56.
TEST(IrBuilder, ConstantValues) {
  BuilderWorld w;
  struct Case {
    const char* what;
    long value;
    DataType* type;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"in range", 5, w.int32(), "5"},
      {"-1 as unsigned 8", -1, w.uint8(), "255"},
      {"200 as signed 8", 200, w.int8(), "-56"},
      {"boolean reads unsigned", -1, w.types->get_boolean_type(IInteger(8), 8), "255"},
  };
  for (const Case& c : cases) {
    IntConstant* k = create_int_constant(&w.env, c.type, IInteger(c.value));
    EXPECT_EQ(get_int_constant_value(k).to_string(), c.expected) << c.what;
    delete_ir_object(k);
  }
  // Null and expressions that are not integer constants are answered with an undetermined value
  // and no fatal error, so callers can pass any expression and test the result.
  EXPECT_TRUE(get_int_constant_value(nullptr).is_undetermined());
  LoadExpression* l = w.builder.load(w.builder.sym_addr(w.r));
  EXPECT_TRUE(get_int_constant_value(l).is_undetermined());
  delete_ir_object(l);
  EXPECT_EQ(w.builder.integer_const(IInteger(7))->get_result_type(), w.int32());
}

} // namespace
