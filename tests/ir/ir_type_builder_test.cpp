// The type builder: sharing of types, where they live, record layout and
// its failure messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ir_fatal_catcher.h"
#include "ir_world.h"

namespace {

// ---------------------------------------------------------------- sharing
struct SharingCase {
  // Labels the row in failure output, since every row runs through the same two expectations.
  const char* what;
  // Runs first, in a fresh world. Whatever types it creates are still there when `second` runs in
  // the same world.
  std::function<Type*(IrWorld&)> first;
  std::function<Type*(IrWorld&)> second;
  // Compares addresses, not structure: true means the second request must hand back the very
  // object the first one got.
  bool same;
};

// Each row makes two requests in one world and checks whether the builder answers the second with
// the first one's type. The rows marked true also show what a match leaves out. The procedure type
// is found again although the last argument changes from 0 to 32, and the default integer is the
// signed 32-bit word of the target block even when asked for with false.
TEST(IrTypeBuilder, SharingTable) {
  const std::vector<SharingCase> cases = {
      {"int 32 signed twice", [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, true); },
       [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, true); }, true},
      {"int 32 signed vs unsigned", [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, true); },
       [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, false); }, false},
      {"int alignment differs", [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, true); },
       [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 16, true); }, false},
      {"default int ignores flag", [](IrWorld& w) { return w.types->get_default_integer_type(false); },
       [](IrWorld& w) { return w.types->get_integer_type(IInteger(32), 32, true); }, true},
      {"boolean 8 twice", [](IrWorld& w) { return w.types->get_boolean_type(IInteger(8), 8); },
       [](IrWorld& w) { return w.types->get_default_boolean_type(); }, true},
      {"boolean 8 vs 32", [](IrWorld& w) { return w.types->get_boolean_type(IInteger(8), 8); },
       [](IrWorld& w) { return w.types->get_boolean_type(IInteger(32), 32); }, false},
      {"float and 32-bit floating point", [](IrWorld& w) { return w.types->get_float_type(); },
       [](IrWorld& w) { return w.types->get_floating_point_type(IInteger(32), 32); }, true},
      {"float vs double", [](IrWorld& w) { return w.types->get_float_type(); },
       [](IrWorld& w) { return w.types->get_double_type(); }, false},
      {"void twice", [](IrWorld& w) { return w.types->get_void_type(); },
       [](IrWorld& w) { return w.types->get_void_type(); }, true},
      {"label twice", [](IrWorld& w) { return w.types->get_label_type(); },
       [](IrWorld& w) { return w.types->get_label_type(); }, true},
      {"pointer to data type and to its qualified form",
       [](IrWorld& w) { return w.types->get_pointer_type(w.int32()); },
       [](IrWorld& w) { return w.types->get_pointer_type(w.q(w.int32())); }, true},
      {"cached pointer answers a sized request",
       [](IrWorld& w) { return w.types->get_pointer_type(w.int32()); },
       [](IrWorld& w) { return w.types->get_sized_pointer_type(IInteger(64), 64, w.int32()); }, true},
      {"reference twice", [](IrWorld& w) { return w.types->get_reference_type(w.int32()); },
       [](IrWorld& w) { return w.types->get_reference_type(w.int32()); }, true},
      {"array 0..9 twice", [](IrWorld& w) { return w.types->get_array_type_from_bounds(w.q(w.int32()), 0, 9); },
       [](IrWorld& w) { return w.types->get_array_type_from_bounds(w.q(w.int32()), 0, 9); }, true},
      {"array 0..9 vs 1..10", [](IrWorld& w) { return w.types->get_array_type_from_bounds(w.q(w.int32()), 0, 9); },
       [](IrWorld& w) { return w.types->get_array_type_from_bounds(w.q(w.int32()), 1, 10); }, false},
      {"array bound loads a variable: a new type each time",
       [](IrWorld& w) {
         // Both lambdas of this row work in one world, so the second one adds its variable to the
         // same procedure table under another name.
         VariableSymbol* n = w.var("n");
         // The upper bound is a load and not a constant, so the bounds can't be matched by value
         // as they are for 0..9.
         return w.types->get_array_type(w.q(w.int32()), w.constant(0), w.load(n));
       },
       [](IrWorld& w) {
         VariableSymbol* n = w.var("m");
         return w.types->get_array_type(w.q(w.int32()), w.constant(0), w.load(n));
       },
       false},
      {"qualified twice", [](IrWorld& w) { return w.types->get_qualified_type(w.int32()); },
       [](IrWorld& w) { return w.types->to_qualified_type(w.q(w.int32())); }, true},
      {"const qualification differs from the plain form",
       [](IrWorld& w) { return w.types->get_qualified_type(w.int32()); },
       [](IrWorld& w) { return w.types->get_qualified_type_with(w.int32(), IdString("const")); }, false},
      {"const twice", [](IrWorld& w) { return w.types->get_qualified_type_with(w.int32(), IdString("const")); },
       [](IrWorld& w) { return w.types->add_qualification(w.q(w.int32()), IdString("const")); }, true},
      {"procedure type twice",
       [](IrWorld& w) { return w.types->get_c_procedure_type(w.int32(), {w.q(w.int32())}, false, false, 0); },
       [](IrWorld& w) { return w.types->get_c_procedure_type(w.int32(), {w.q(w.int32())}, false, false, 32); },
       true},
      {"procedure type other arguments",
       [](IrWorld& w) { return w.types->get_c_procedure_type(w.int32(), {w.q(w.int32())}, false, false, 0); },
       [](IrWorld& w) { return w.types->get_c_procedure_type(w.int32(), {}, false, false, 0); }, false},
      {"group type twice",
       [](IrWorld& w) {
         // This request names its field "a" and the next one passes no names. They still share one
         // type, so field names play no part in the match and the first request decides which
         // names the type carries.
         return w.types->get_group_type({w.file_set->get_external_symbol_table()}, {IdString("a")},
                                        {w.q(w.int32())});
       },
       [](IrWorld& w) {
         return w.types->get_group_type({w.file_set->get_external_symbol_table()}, {}, {w.q(w.int32())});
       },
       true},
  };
  // A new world for each row keeps types made by earlier rows from answering later requests, which
  // would hide a type that should have been new.
  for (const SharingCase& c : cases) {
    IrWorld world;
    // The order matters: `second` has to find what `first` left in the tables and caches.
    Type* a = c.first(world);
    Type* b = c.second(world);
    // Two null results would compare equal and let a row with `same` set pass, so null is ruled
    // out first.
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(a == b, c.same) << c.what;
  }
}

// Checks the parent of types that have no base type. They belong to no procedure, so they sit in
// the outermost table, where the whole file set can share them.
TEST(IrTypeBuilder, ScalarTypesLiveInTheExternalTable) {
  IrWorld world;
  BasicSymbolTable* external = world.file_set->get_external_symbol_table();
  EXPECT_EQ(world.int32()->get_parent(), external);
  EXPECT_EQ(world.types->get_void_type()->get_parent(), external);
  EXPECT_EQ(world.types->get_label_type()->get_parent(), external);
  // Scalars from the builder carry no name, which is why hand-made types elsewhere in these tests
  // pass an empty IdString to look like them.
  EXPECT_TRUE(world.int32()->get_name().is_empty());
}

TEST(IrTypeBuilder, DerivedTypesLiveInTheTableOfTheirBase) {
  IrWorld world;
  // A record type of the procedure: its qualified, pointer and array forms
  // go to the procedure's table.
  StructType* record = create_struct_type(&world.env, IInteger(32), 32, IdString("r"), true, nullptr);
  // The record has to be in a table before anything is derived from it. The builder places derived
  // types by the parent of their base and stops with a fatal error when there is none.
  world.proc_table()->append_symbol_table_object(record);
  QualifiedType* q = world.types->get_qualified_type(record);
  EXPECT_EQ(q->get_parent(), world.proc_table());
  EXPECT_EQ(world.types->get_pointer_type(record)->get_parent(), world.proc_table());
  EXPECT_EQ(world.types->get_array_type_from_bounds(q, 0, 1)->get_parent(), world.proc_table());
  // The base remembers its plain qualified form, so a repeated request needs no search of the
  // table.
  EXPECT_EQ(record->get_qualified_type_cache(), q);
  // The pointer cache sits on the qualified type, not on the record. The pointer requested through
  // the bare record above must therefore be the same object as the one requested through q.
  EXPECT_EQ(q->get_pointer_type_cache(), world.types->get_pointer_type(q));
}

// Array types of constant bounds are found through an index of the
// external table: a type appended there by other code than the builder is
// found all the same, the first of equal types wins as a walk of the table
// would give, and a table that starts over is not answered from the old one.
TEST(IrTypeBuilder, ConstantArraysAreFoundWhoeverAppendedThem) {
  IrWorld world;
  BasicSymbolTable* external = world.file_set->get_external_symbol_table();
  QualifiedType* element = world.q(world.int32());
  // Asking for this array first gives the index a reason to read the table before the hand-made
  // types arrive.
  ArrayType* made = world.types->get_array_type_from_bounds(element, 0, 7);
  // Another writer appends an equal type and a new one after the index saw the table.
  ArrayType* equal = create_array_type(&world.env, IInteger(8 * 32), 32, element, world.constant(0),
                                       world.constant(7), IdString());
  // `equal` matches `made` in element, bounds, size and alignment, but stands later in the table.
  // It must not replace `made` as the answer for 0..7.
  external->append_symbol_table_object(equal);
  // Bounds 2..4 give three elements of 32 bits, hence a size of 96. No request has asked for these
  // bounds yet, so this object is the only one that can answer them.
  ArrayType* foreign = create_array_type(&world.env, IInteger(3 * 32), 32, element, world.constant(2),
                                         world.constant(4), IdString());
  external->append_symbol_table_object(foreign);
  // Adds 200 more arrays, 100..100 up to 100..299, so the look-ups below run against a table that
  // has grown well past its state at the first request.
  for (int i = 0; i < 200; ++i) world.types->get_array_type_from_bounds(element, 100, 100 + i);
  // `made` was appended before `equal`, so the earlier of the two equal types has to come back.
  EXPECT_EQ(world.types->get_array_type_from_bounds(element, 0, 7), made);
  // Getting `foreign` itself, and not a new 2..4 array, shows that the index picked up an entry
  // the builder did not append.
  EXPECT_EQ(world.types->get_array_type_from_bounds(element, 2, 4), foreign);
  EXPECT_EQ(world.types->get_array_type_from_bounds(element, 100, 150),
            world.types->get_array_type_from_bounds(element, 100, 150));
  // Only the upper bound differs from `made`, so a match on element and lower bound alone would
  // fail here.
  EXPECT_NE(world.types->get_array_type_from_bounds(element, 0, 8), made);
}

// The enumeration has the size, alignment, signedness and empty name that int32() asks for. Only
// its class tells it apart, so the search for integers has to check the exact class.
TEST(IrTypeBuilder, EnumerationNeverAnswersAnIntegerRequest) {
  IrWorld world;
  EnumeratedType* e = create_enumerated_type(&world.env, IInteger(32), 32, true, IdString());
  world.file_set->get_external_symbol_table()->append_symbol_table_object(e);
  // Both sides are cast to the common base so that the comparison is about the identity of the two
  // objects.
  EXPECT_NE(static_cast<Type*>(world.int32()), static_cast<Type*>(e));
}

TEST(IrTypeBuilder, SmallestIntegerTypeIsTheFirstOfTheSmallestSize) {
  // Without a target block no 32-bit word type is made by the constructor, so the external table
  // holds no integer type at first and the answer is null.
  IrWorld world(false);
  EXPECT_EQ(world.types->get_smallest_integer_type(), nullptr);
  world.int32();
  // The unsigned 8-bit type is requested before the signed one. Both have the smallest size, so
  // the tie goes to the earlier entry and signedness doesn't count.
  IntegerType* first8 = world.uint8();
  world.int8();
  EXPECT_EQ(world.types->get_smallest_integer_type(), first8);
}

// The defaults are read from the target block at the time of the request. An untouched world
// answers with an 8-bit boolean and a 32-bit word, so 32 and 16 bits here can only come from the
// two setters.
TEST(IrTypeBuilder, DefaultsComeFromTheTargetBlock) {
  IrWorld world;
  BooleanType* b = create_boolean_type(&world.env, IInteger(32), 32, IdString());
  world.file_set->get_external_symbol_table()->append_symbol_table_object(b);
  world.target->set_boolean_type(b);
  IntegerType* word = world.types->get_integer_type(IInteger(16), 16, true);
  world.target->set_word_type(word);
  EXPECT_EQ(world.types->get_default_boolean_type(), b);
  EXPECT_EQ(world.types->get_default_integer_type(true), word);
}

// The size is the element count times the element size, with the count being upper - lower + 1.
// For -3..3 that is 7 x 32 = 224. For 5..0 the formula gives -4 elements, and the size stops at 0
// instead of going negative.
TEST(IrTypeBuilder, ArraySizes) {
  struct Case {
    long lower, upper;
    const char* size;
  };
  const std::vector<Case> cases = {{0, 9, "320"}, {1, 1, "32"}, {1, 0, "0"}, {5, 0, "0"}, {-3, 3, "224"}};
  IrWorld world;
  for (const Case& c : cases) {
    ArrayType* a = world.types->get_array_type_from_bounds(world.q(world.int32()), c.lower, c.upper);
    EXPECT_EQ(a->get_bit_size().to_string(), c.size) << c.lower << ".." << c.upper;
    // The array takes the alignment of its element, even when it has no elements.
    EXPECT_EQ(a->get_bit_alignment(), 32);
  }
  VariableSymbol* n = world.var("n");
  ArrayType* open = world.types->get_array_type(world.q(world.int32()), world.constant(0), world.load(n));
  // With a variable as upper bound there is no count to compute. The type is still made, but its
  // size is marked undetermined, so callers have to test for that before using the number.
  EXPECT_TRUE(open->get_bit_size().is_undetermined());
}

TEST(IrTypeBuilder, MultiDimArrays) {
  IrWorld world;
  // The bounds pair up by position: the first dimension is 0..3 and the second 1..2.
  std::vector<Expression*> lower = {world.constant(0), world.constant(1)};
  std::vector<Expression*> upper = {world.constant(3), world.constant(2)};
  MultiDimArrayType* m = world.types->get_multi_dim_array_type(world.q(world.uint8()), lower, upper);
  EXPECT_EQ(m->get_bit_size().to_string(), "64"); // 4 x 2 x 8
  EXPECT_EQ(m->get_lower_bound_count(), 2);
  // New bound nodes with the same values are built for the second request. Getting `m` back shows
  // that the bounds are compared by value and not by node.
  std::vector<Expression*> lower2 = {world.constant(0), world.constant(1)};
  std::vector<Expression*> upper2 = {world.constant(3), world.constant(2)};
  EXPECT_EQ(world.types->get_multi_dim_array_type(world.q(world.uint8()), lower2, upper2), m);
  // Two lower bounds against one upper bound make the count check fail before any type is made.
  std::vector<Expression*> two = {world.constant(0), world.constant(1)};
  std::vector<Expression*> one = {world.constant(3)};
  EXPECT_EQ(fatal_message([&] {
              world.types->get_sized_multi_dim_array_type(IInteger(8), 8, world.q(world.uint8()), two, one);
            }),
            "inconsistent numbers of bounds in multi dimensioned array");
  // The failed call did not take over the bounds, so they still belong to the test and are deleted
  // here.
  for (Expression* e : two) delete_ir_object(e);
  for (Expression* e : one) delete_ir_object(e);
}

// ---------------------------------------------------------------- layout
struct FieldSpec {
  // Size of the signed integer type used for the field. The alignment is given separately because
  // the builder treats the two as independent.
  int bits;
  int alignment;
};

struct LayoutCase {
  const char* what;
  std::vector<FieldSpec> fields;
  // Expected bit offsets, one for each entry of `fields` and in the same order.
  std::vector<int> offsets;
  // Expected size in bits without padding at the end, so it need not be a multiple of the
  // alignment.
  int size;
  int alignment;
};

// add_field rounds the current record size up to the alignment of the new field, places the field
// there and grows the record. For "8, 32, 8" the first field is at 0, the second moves from 8 to
// 32 and ends at 64, and the third is at 64 and ends at 72. The size stays 72 and is not rounded
// up to 96. The record's alignment is the largest one among its fields.
TEST(IrTypeBuilder, RecordLayoutTable) {
  const std::vector<LayoutCase> cases = {
      {"8, 32, 8", {{8, 8}, {32, 32}, {8, 8}}, {0, 32, 64}, 72, 32},
      {"32, 8", {{32, 32}, {8, 8}}, {0, 32}, 40, 32},
      {"8, 16, 8", {{8, 8}, {16, 16}, {8, 8}}, {0, 16, 32}, 40, 16},
      {"8, 64", {{8, 8}, {64, 64}}, {0, 64}, 128, 64},
      {"three bytes", {{8, 8}, {8, 8}, {8, 8}}, {0, 8, 16}, 24, 8},
      {"no fields", {}, {}, 0, 8},
  };
  for (const LayoutCase& c : cases) {
    IrWorld world;
    // Size 0 and alignment 8 are the starting values for add_field, and also what the row without
    // fields expects to find unchanged.
    StructType* record = create_struct_type(&world.env, IInteger(0), 8, IdString("r"), true, nullptr);
    world.proc_table()->append_symbol_table_object(record);
    std::vector<FieldSymbol*> fields;
    for (const FieldSpec& f : c.fields) {
      IntegerType* t = world.types->get_integer_type(IInteger(f.bits), f.alignment, true);
      fields.push_back(world.types->add_field(record, IdString(), world.q(t)));
    }
    // The offsets are read only after all fields are in, so a later add_field that moved an
    // earlier field would show up. The cast relies on each offset being an integer constant, which
    // holds because all sizes here are known.
    for (size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(static_cast<IntConstant*>(fields[i]->get_bit_offset())->get_value().to_string(),
                std::to_string(c.offsets[i]))
          << c.what << " field " << i;
    EXPECT_EQ(record->get_bit_size().to_string(), std::to_string(c.size)) << c.what;
    EXPECT_EQ(record->get_bit_alignment(), c.alignment) << c.what;
  }
}

TEST(IrTypeBuilder, NestedRecordsAndArrays) {
  IrWorld world;
  // inner = {a: 8 bits, b: 32 bits} -> size 64, alignment 32
  StructType* inner = create_struct_type(&world.env, IInteger(0), 8, IdString("inner"), true, nullptr);
  world.proc_table()->append_symbol_table_object(inner);
  // `inner` gets all its fields before it is used in `outer`, because adding it there reads its
  // size and alignment at that moment.
  world.types->add_field(inner, IdString("a"), world.q(world.uint8()));
  FieldSymbol* b = world.types->add_field(inner, IdString("b"), world.q(world.int32()));
  // outer = {c: 8 bits, d: inner, e: array 0..2 of 8 bits}
  StructType* outer = create_struct_type(&world.env, IInteger(0), 8, IdString("outer"), true, nullptr);
  world.proc_table()->append_symbol_table_object(outer);
  world.types->add_field(outer, IdString("c"), world.q(world.uint8()));
  // c ends at 8 and `inner` needs alignment 32, so d covers bits 32 to 95.
  FieldSymbol* d = world.types->add_field(outer, IdString("d"), world.q(inner));
  ArrayType* bytes = world.types->get_array_type_from_bounds(world.q(world.uint8()), 0, 2);
  // Three bytes with alignment 8 follow d directly: e starts at 96, and the record ends at 96 + 24
  // = 120.
  FieldSymbol* e = world.types->add_field(outer, IdString("e"), world.q(bytes));
  auto offset = [](FieldSymbol* f) { return static_cast<IntConstant*>(f->get_bit_offset())->get_value().to_string(); };
  EXPECT_EQ(inner->get_bit_size().to_string(), "64");
  EXPECT_EQ(offset(d), "32");
  EXPECT_EQ(offset(e), "96");
  EXPECT_EQ(outer->get_bit_size().to_string(), "120");
  EXPECT_EQ(outer->get_bit_alignment(), 32);
  // Finding fields by offset, through the nesting.
  EXPECT_EQ(world.types->find_field_at(outer, IInteger(40)), d);
  // Offset 64 is 64 - 32 = 32 within d, which is where b begins. The innermost search goes on into
  // the nested record, while find_field_at stops at the field of `outer` itself.
  EXPECT_EQ(world.types->find_innermost_field_at(outer, IInteger(64)), b);
  // Offset 104 is 8 bits into e, the start of its second element, so the search also steps through
  // the array to the element type.
  EXPECT_EQ(world.types->find_innermost_type_at(outer, IInteger(104)), world.uint8());
  // Offset 40 is 8 within d, just past a and before b. The innermost search answers null there and
  // does not fall back to d.
  EXPECT_EQ(world.types->find_innermost_field_at(outer, IInteger(40)), nullptr); // gap inside inner
  EXPECT_EQ(world.types->find_field_at(outer, IInteger(8)), nullptr);            // gap after c
  EXPECT_EQ(world.types->find_field_of_type(outer, inner), d);
}

TEST(IrTypeBuilder, UnionFields) {
  IrWorld world;
  // The widest member stands between two smaller ones, so neither the first nor the last member
  // alone would give the expected size and alignment.
  UnionType* u = world.types->get_union_type({world.file_set->get_external_symbol_table()}, {},
                                             {world.q(world.uint8()), world.q(world.int32()),
                                              world.q(world.types->get_integer_type(IInteger(16), 16, true))});
  EXPECT_EQ(u->get_bit_size().to_string(), "32");
  EXPECT_EQ(u->get_bit_alignment(), 32);
  // The members are fields in the group's own symbol table. All of them start at 0, as they
  // overlap.
  for (SymbolTableObject* o : u->get_group_symbol_table()->get_symbol_table_object_iterator())
    EXPECT_EQ(static_cast<IntConstant*>(static_cast<FieldSymbol*>(o)->get_bit_offset())->get_value().to_string(),
              "0");
}

TEST(IrTypeBuilder, EmptyGroupHasAByteAlignment) {
  IrWorld world;
  GroupType* g = world.types->get_group_type({world.file_set->get_external_symbol_table()}, {}, {});
  // Only a lower limit is checked: the alignment must be at least one byte although no field
  // contributes one.
  EXPECT_GE(g->get_bit_alignment(), 8);
  EXPECT_EQ(g->get_bit_size().to_string(), "0");
}

// ---------------------------------------------------------------- failures
TEST(IrTypeBuilder, FailureMessages) {
  // Each action has to end in a fatal error, and its text is compared character for character.
  // Scalars and labels report the same missing block or table in different words and spacing, so a
  // message can't be reused from one row to the next.
  struct Case {
    const char* what;
    std::function<void(IrWorld&)> action;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no file set block, scalar",
       [](IrWorld& w) {
         // Only the link from the environment is cut. The block itself lives on in
         // `world.file_set` and is linked again after the check.
         w.env.set_file_set_block(nullptr);
         w.types->get_integer_type(IInteger(8), 8, true);
       },
       "fileset block not attached to suifenv"},
      {"no external table, scalar",
       [](IrWorld& w) {
         // Here the file set block stays attached but loses its external table, which brings the
         // request to the second of the two checks.
         delete_ir_object(w.file_set->get_external_symbol_table());
         w.types->get_void_type();
       },
       "external_symbol table  not attached"},
      {"no file set block, label",
       [](IrWorld& w) {
         w.env.set_file_set_block(nullptr);
         w.types->get_label_type();
       },
       "file set block not attached to suifenv"},
      {"no external table, label",
       [](IrWorld& w) {
         delete_ir_object(w.file_set->get_external_symbol_table());
         w.types->get_label_type();
       },
       "external_symbol table not attached"},
      {"pointer to a detached type",
       [](IrWorld& w) {
         IntegerType* loose = create_integer_type(&w.env, IInteger(8), 8, true, IdString());
         // The qualified type is built with the plain factory function. Going through
         // get_qualified_type would fail earlier, with the message of the next row.
         w.types->get_pointer_type(create_qualified_type(&w.env, loose, IdString()));
       },
       "reference type not attached"},
      {"qualified form of a detached type",
       [](IrWorld& w) { w.types->get_qualified_type(create_integer_type(&w.env, IInteger(8), 8, true, IdString())); },
       "Base type not attached to a symbol table"},
  };
  for (const Case& c : cases) {
    // The actions damage their world, so each row gets its own.
    IrWorld world;
    FileSetBlock* file_set = world.file_set;
    EXPECT_EQ(fatal_message([&] { c.action(world); }), c.message) << c.what;
    // Undoes the rows that cleared the link, so that the world is torn down with its file set
    // block attached to the environment again.
    world.env.set_file_set_block(file_set);
  }
}

// The environment has no type builder because init_typebuilder was not called on it. The access
// functions must notice this before they look at their argument, which is why null can be passed
// as the type.
TEST(IrTypeBuilder, AccessFunctionsWithoutABuilder) {
  SuifEnv env;
  // get_pointer_type_to receives no environment here, so it depends on the current one being set.
  set_suif_env(&env);
  EXPECT_EQ(fatal_message([] { get_pointer_type_to(nullptr); }),
            "initialization error in typebuilder call init_typebuilder\n");
  EXPECT_EQ(fatal_message([&] { get_label_type_of(&env); }),
            "initialization error in typebuilder call init_typebuilder\n");
  // `env` is a local object, so the global pointer is cleared before it goes out of scope.
  set_suif_env(nullptr);
}

TEST(IrTypeBuilder, RegistrationHappensOnce) {
  IrWorld world;
  // The constructor of IrWorld has already registered a builder. A second call must keep that one,
  // or `world.types` and every other stored pointer to it would no longer be the registered
  // builder.
  init_typebuilder(&world.env);
  EXPECT_EQ(get_type_builder(&world.env), world.types);
  EXPECT_STREQ(type_builder_name()->c_str(), "TypeBuilder");
}

} // namespace
