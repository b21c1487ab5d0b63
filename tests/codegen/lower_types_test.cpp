// IR types of VHDL types: sizes, sharing of anonymous array types, padding
// of records, and types of one name in different packages kept apart.
#include "ir_types.h"
#include "lower_world.h"
#include "messages.h"

namespace {

// A null type stays null here, but bits() dereferences the result at once, so a test must catch a
// type that failed to lower before it asks for the size.
DataType* data(QualifiedType* q) { return q ? unqualified_data_type(q) : nullptr; }
long bits(QualifiedType* q) { return static_cast<long>(data(q)->get_bit_size().c_long_long()); }
// The cast result is tested first, so a type that is no integer type gives false and its sign is
// not asked for.
bool is_unsigned_byte(QualifiedType* q) {
  auto* i = ir_cast<IntegerType>(data(q));
  return i && bits(q) == 8 && !i->get_is_signed();
}

TEST(LowerTypes, ScalarTypesTable) {
  LowerWorld w;
  // The two enumeration rows stand on either side of the byte limit: 256 literals take positions 0
  // to 255 and fit in 8 bits, while a 257th literal has position 256 and moves the type to a
  // 32-bit word.
  struct Case {
    const char* what;
    symbol_t* type;
    long bit_size;
  } cases[] = {
      {"integer", integer_type, 32},
      {"real is single precision", real_type, 32},
      {"time is two words", time_type, 64},
      {"boolean", boolean_type, 8},
      {"character", standard("character"), 8},
      {"enumeration of 256 literals", enum_type("e256", 256), 8},
      {"enumeration of 257 literals", enum_type("e257", 257), 32},
      {"natural subtype", standard("natural"), 32},
  };
  for (const Case& c : cases) {
    QualifiedType* q = gen_suif_type(w.cx, c.type);
    ASSERT_NE(q, nullptr) << c.what;
    EXPECT_EQ(bits(q), c.bit_size) << c.what;
  }
  EXPECT_TRUE(w.messages.empty());
}

// In a signed byte position 200 would read back as -56 and compare below position 0. The wide
// enumeration may be signed because its positions stay far below 2^31.
TEST(LowerTypes, EnumerationBytesAreUnsignedSoPositionsAbove127StayPositive) {
  LowerWorld w;
  EXPECT_TRUE(is_unsigned_byte(gen_suif_type(w.cx, standard("character"))));
  EXPECT_TRUE(is_unsigned_byte(gen_suif_type(w.cx, enum_type("e256", 256))));
  auto* wide = ir_cast<IntegerType>(data(gen_suif_type(w.cx, enum_type("e257", 257))));
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(wide->get_is_signed());
}

TEST(LowerTypes, SubtypeSharesItsBaseType) {
  LowerWorld w;
  symbol_t* ulogic = enum_type("std_ulogic", 9);
  // The null range adds no constraint, so pointer equality is expected: the subtype must yield the
  // very type node of its parent, not an equal copy.
  symbol_t* logic = subtype("std_logic", ulogic, nullptr);
  EXPECT_EQ(gen_suif_type(w.cx, logic), gen_suif_type(w.cx, ulogic));
}

TEST(LowerTypes, AnonymousArraysShareByBaseBoundsAndDirection) {
  LowerWorld w;
  symbol_t* bit_vector = standard("bit_vector");
  // a and b are separate symbols with equal base, bounds and direction, so the shared result has
  // to come from a lookup by those properties and not by symbol.
  symbol_t* a = array_of(nullptr, bit_type, {int_range(0, 7)}, bit_vector);
  symbol_t* b = array_of(nullptr, bit_type, {int_range(0, 7)}, bit_vector);
  symbol_t* down = array_of(nullptr, bit_type, {int_range(7, 0, false)}, bit_vector);
  QualifiedType* qa = gen_suif_type(w.cx, a);
  EXPECT_EQ(qa, gen_suif_type(w.cx, b));
  // The other direction is cached under its own key; its layout (and so,
  // through the type builder, its IR node) is the same.
  EXPECT_EQ(gen_suif_type(w.cx, down), qa);
  // Three arrays were lowered but a and b fall on one key, which leaves two entries: 0 to 7 and 7
  // downto 0. The size is 8 elements of 8 bits, 64 in all.
  EXPECT_EQ(w.cx.ir_types().anonymous_array_count(), 2u);
  EXPECT_EQ(bits(qa), 64);
  EXPECT_TRUE(a->flags & kStaticArrayFlag);
  EXPECT_TRUE(down->flags & kStaticArrayFlag);
}

TEST(LowerTypes, AnonymousArraysOfSameNamedBasesStayApart) {
  LowerWorld w;
  // Two packages each declare "vec": one of bits, one of integers.
  symbol_t* vec_of_bits = unconstrained_of("vec", bit_type);
  // Both bases carry the same interned name but are different symbols. A cache keyed by the base's
  // name would hand the 64-bit array of bits to the integers, which need 8 * 32 = 256 bits.
  symbol_t* vec_of_ints = unconstrained_of("vec", integer_type);
  QualifiedType* bits_type = gen_suif_type(w.cx, array_of(nullptr, bit_type, {int_range(0, 7)}, vec_of_bits));
  QualifiedType* ints_type = gen_suif_type(w.cx, array_of(nullptr, integer_type, {int_range(0, 7)}, vec_of_ints));
  EXPECT_NE(bits_type, ints_type);
  EXPECT_EQ(bits(bits_type), 64);
  EXPECT_EQ(bits(ints_type), 256);
}

TEST(LowerTypes, RecordsOfOneNameInTwoPackagesStayApart) {
  LowerWorld w;
  QualifiedType* small = gen_suif_type(w.cx, record_of("pair", {{"a", bit_type}, {"b", bit_type}}));
  // The second record is lowered in the same context as the first, so a lookup by name alone would
  // return the 2 * 8 = 16 bits of the first where 2 * 32 = 64 are needed.
  QualifiedType* large = gen_suif_type(w.cx, record_of("pair", {{"a", integer_type}, {"b", integer_type}}));
  EXPECT_EQ(bits(small), 16);
  EXPECT_EQ(bits(large), 64);
}

TEST(LowerTypes, NullRangeKeepsOneElementAndTwoDimensionsReverseTheirBounds) {
  LowerWorld w;
  // The range 1 to 0 is ascending and so holds no element, yet the type still takes the 32 bits of
  // one integer.
  QualifiedType* null_array = gen_suif_type(w.cx, array_of(nullptr, integer_type, {int_range(1, 0)}));
  EXPECT_EQ(bits(null_array), 32);
  QualifiedType* matrix = gen_suif_type(w.cx, array_of("matrix", integer_type, {int_range(0, 2), int_range(0, 4)}));
  auto* m = ir_cast<MultiDimArrayType>(data(matrix));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->get_upper_bound_count(), 2);
  // Bound 0 comes from the last VHDL dimension (0 to 4) and bound 1 from the first (0 to 2). Code
  // that pairs dimensions with bounds has to count from opposite ends.
  EXPECT_EQ(get_int_constant_value(m->get_upper_bound(0)).c_int(), 4);
  EXPECT_EQ(get_int_constant_value(m->get_upper_bound(1)).c_int(), 2);
}

TEST(LowerTypes, RecordFieldsAreAlignedAndPadded) {
  LowerWorld w;
  QualifiedType* char_int = gen_suif_type(w.cx, record_of("ci", {{"c", bit_type}, {"i", integer_type}}));
  QualifiedType* int_char = gen_suif_type(w.cx, record_of("ic", {{"i", integer_type}, {"c", bit_type}}));
  // The byte ends at bit 8 and the integer starts at the next word boundary, bit 32, so the record
  // ends at 64.
  EXPECT_EQ(bits(char_int), 64);
  EXPECT_EQ(bits(int_char), 64);
  auto* padded = static_cast<StructType*>(data(int_char));
  FieldSymbol* fill = w.cx.builder().find_field(padded, IdString("_fill"));
  ASSERT_NE(fill, nullptr);
  // The integer takes bits 0 to 31 and the byte 32 to 39; the filler starts at 40 and its 3 bytes
  // bring the record to 64 bits.
  EXPECT_EQ(get_int_constant_value(fill->get_bit_offset()).c_int(), 40);
  EXPECT_EQ(byte_size(fill->get_type()), 3);
  // Only padding at the end gets a field of its own; the gap between c and i shows in the offset
  // of i alone.
  EXPECT_EQ(w.cx.builder().find_field(static_cast<StructType*>(data(char_int)), IdString("_fill")), nullptr);
}

TEST(LowerTypes, UnconstrainedArrayIsADataPointerAndBoundsRecords) {
  LowerWorld w;
  QualifiedType* string = gen_suif_type(w.cx, string_type);
  auto* record = ir_cast<StructType>(data(string));
  ASSERT_NE(record, nullptr);
  // The 160 bits cover the data pointer and the bounds and no elements, so the size does not
  // depend on the length of a string.
  EXPECT_EQ(bits(string), 160);
  EXPECT_NE(w.cx.builder().find_field(record, IdString("data")), nullptr);
  EXPECT_NE(w.cx.builder().find_field(record, IdString("info")), nullptr);
  EXPECT_FALSE(string_type->flags & kStaticArrayFlag);
}

// Only a damaged design file holds a universal type the lowering does not
// know: the run stops with the damaged-file error.
TEST(LowerTypes, UnknownUniversalTypeIsADamagedDesignFile) {
  LowerWorld w;
  symbol_t* odd = new_symbol(SK_UNIVERSAL_TYPE);
  odd->name = 400;
  // The fatal error arrives as a C++ exception, which lets the test program carry on with its
  // other tests.
  EXPECT_THROW(gen_suif_type(w.cx, odd), fatal_exit);
}

}  // namespace
