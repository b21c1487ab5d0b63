// Signal-information layouts: the requirement-code tables, block sizes and
// offsets of scalar, array and record signals, and the IR record of a
// block, which must have the layout's size for every code.
#include "design_lowering.h"
#include "ir_types.h"
#include "kernel_abi.h"
#include "lower_world.h"
#include "sinfo_layout.h"
#include "types.h"

namespace {

using namespace kernel_abi;

// Reads an emitted table back out of its initial value, one integer per sub-block in the
// iterator's order, so that a whole table can be compared in one check. The sub-block cast is
// unchecked, so this suits only flat tables whose entries are integer constants.
std::vector<int> table_values(VariableSymbol* table) {
  std::vector<int> values;
  auto* block = ir_cast<MultiValueBlock>(table->get_definition()->get_initial_value());
  for (auto& sub : block->get_sub_block_iterator())
    values.push_back(get_int_constant_value(static_cast<ExpressionValueBlock*>(sub.second)->get_expression()).c_int());
  return values;
}

// A name that is not found stays null through the cast, which lets the caller assert on it. The
// cast does not check the symbol's kind, so the name has to be that of a variable.
VariableSymbol* global(LowerWorld& w, const char* name) {
  return static_cast<VariableSymbol*>(w.cx.design_file_block()->get_symbol_table()->lookup(IdString(name)));
}

TEST(LowerSinfo, RequirementTablesMatchTheKernelsAndAreEmitted) {
  LowerWorld w;
  init_sinfo_tables(w.cx);
  const SinfoTables& t = sinfo_tables();
  // A code is a set of three bits, so 0 to 7 covers every combination. In the layouts below, bit 1
  // brings a flags byte, bit 4 a last value and bit 2 a further 16 bytes.
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(t.size[code], kSinfoSizeTable[code]) << code;
    EXPECT_EQ(t.flags_off[code], kSinfoFlagsOffTable[code]) << code;
    EXPECT_EQ(t.last_active[code], kSinfoLastActiveTable[code]) << code;
    EXPECT_EQ(t.last_event[code], kSinfoLastEventTable[code]) << code;
  }
  struct Emitted {
    const char* name;
    const int32_t* expected;
  } emitted[] = {{"_sinfo_size_table", kSinfoSizeTable},
                 {"_sinfo_flags_off_table", kSinfoFlagsOffTable},
                 {"_sinfo_last_active_table", kSinfoLastActiveTable},
                 {"_sinfo_last_event_table", kSinfoLastEventTable}};
  for (const Emitted& e : emitted) {
    VariableSymbol* table = global(w, e.name);
    ASSERT_NE(table, nullptr) << e.name;
    // The kernel's table is a bare pointer without a length, so the 8 entries are spelled out
    // here. Comparing whole vectors also catches an emitted table with too many or too few
    // entries.
    EXPECT_EQ(table_values(table), std::vector<int>(e.expected, e.expected + 8)) << e.name;
  }
}

// Block layouts of the edge cases, with the IR record of each block checked to
// have the same size.
TEST(LowerSinfo, BlockLayoutsAndTheirIrRecordsAgree) {
  LowerWorld w;
  init_sinfo_tables(w.cx);
  symbol_t* std_logic = subtype("std_logic", enum_type("std_ulogic", 9), nullptr);
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 3)}, standard("bit_vector"));
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  // The sizes follow from alignment. An integer with code 5 has a flags byte, padding up to 4 and
  // a 4-byte value, which makes 8. The pair with code 5 has a header byte, a at 1 to 2 and b at 4
  // to 11, which makes 12. With code 2 the header and both fields take 16 bytes each, which makes
  // 48.
  struct Case {
    const char* what;
    symbol_t* type;
    int code;
    int size;
  } cases[] = {
      {"std_logic code 7", std_logic, 7, 24}, {"std_logic code 5", std_logic, 5, 2},
      {"std_logic code 1", std_logic, 1, 1},  {"integer code 4", integer_type, 4, 4},
      {"integer code 5", integer_type, 5, 8}, {"integer code 3", integer_type, 3, 20},
      {"bit_vector(0 to 3) code 1", nibble, 1, 5}, {"bit_vector(0 to 3) code 7", nibble, 7, 20 + 4 * 24},
      {"record {bit; integer} code 5", pair, 5, 12}, {"record {bit; integer} code 2", pair, 2, 48},
  };
  for (const Case& c : cases) {
    // The size is worked out twice, by the layout and by the IR record, and both are held to the
    // same number. If they differed, offsets taken from the layout would miss the fields of the
    // record.
    EXPECT_EQ(sinfo_layout(w.cx, c.type).size[c.code], c.size) << c.what;
    QualifiedType* block = get_requirement_type(w.cx, c.type, c.code);
    ASSERT_NE(block, nullptr) << c.what;
    EXPECT_EQ(byte_size(block), c.size) << c.what;
  }
  // Code 0 asks for nothing, so there is no block type at all. Callers must expect null here
  // rather than an empty record.
  EXPECT_EQ(get_requirement_type(w.cx, integer_type, 0), nullptr);
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerSinfo, LastValueOfAScalarFollowsTheHeaderAtTheValuesAlignment) {
  LowerWorld w;
  symbol_t* std_logic = enum_type("std_ulogic", 9);
  for (int code : {5, 7}) {
    // The requirement type comes back qualified, so the qualifiers are stripped before the cast to
    // a struct can succeed.
    auto* block = ir_cast<StructType>(unqualified_data_type(get_requirement_type(w.cx, std_logic, code)));
    FieldSymbol* last = w.cx.builder().find_field(block, IdString("last_value"));
    // The IR keeps field offsets in bits and the layout function answers in bytes, hence the
    // division by 8.
    EXPECT_EQ(get_int_constant_value(last->get_bit_offset()).c_int() / 8, sinfo_last_value_offset(code, 1)) << code;
  }
  auto* block = ir_cast<StructType>(unqualified_data_type(get_requirement_type(w.cx, integer_type, 5)));
  FieldSymbol* last = w.cx.builder().find_field(block, IdString("last_value"));
  // The second argument is 4 for an integer where the one-byte enumeration passes 1. With code 5
  // the integer therefore starts at byte 4 of its 8-byte block, not directly after the flags byte.
  EXPECT_EQ(get_int_constant_value(last->get_bit_offset()).c_int() / 8, sinfo_last_value_offset(5, 4));
}

TEST(LowerSinfo, ElementOffsetsOfArraysAndRecords) {
  LowerWorld w;
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 3)}, standard("bit_vector"));
  symbol_t* code1 = object(SK_SIGNAL, "s", nibble, requirement_flags(1));
  EXPECT_EQ(sinfo_array_element_offset(w.cx, code1, nibble, 0), 1);
  // One header byte and then one byte per element puts element 3 at 1 + 3 * 1 = 4.
  EXPECT_EQ(sinfo_array_element_offset(w.cx, code1, nibble, 3), 4);
  const SinfoLayout& layout = sinfo_layout(w.cx, nibble);
  ASSERT_NE(layout.table, nullptr);
  // The offsets are held both in the layout and in an emitted table. They have to agree entry by
  // entry, or offsets found at compile time and at run time would name different elements.
  EXPECT_EQ(table_values(layout.table), layout.offsets);

  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  symbol_t* code5 = object(SK_SIGNAL, "r", pair, requirement_flags(5));
  EXPECT_EQ(sinfo_record_element_offset(w.cx, code5, pair, name_id("a")), 1);
  // Field a takes bytes 1 and 2, a flags byte and a one-byte last value. The next free byte is 3,
  // and b moves up to 4 for its integer.
  EXPECT_EQ(sinfo_record_element_offset(w.cx, code5, pair, name_id("b")), 4);
}

TEST(LowerSinfo, OneTypeWithTwoCodesGetsTwoBlockRecords) {
  LowerWorld w;
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  QualifiedType* flags_only = get_requirement_type(w.cx, pair, 1);
  QualifiedType* everything = get_requirement_type(w.cx, pair, 7);
  EXPECT_NE(flags_only, everything);
  EXPECT_EQ(byte_size(flags_only), sinfo_layout(w.cx, pair).size[1]);
  EXPECT_EQ(byte_size(everything), sinfo_layout(w.cx, pair).size[7]);
  // Asking again for the same type and code must return the same object, so the record is kept per
  // pair of type and code and not rebuilt.
  EXPECT_EQ(get_requirement_type(w.cx, pair, 1), flags_only);
}

TEST(LowerSinfo, SameNamedTypesOfTwoPackagesGetTheirOwnLayoutsAndTables) {
  LowerWorld w;
  symbol_t* small = record_of("pair", {{"a", bit_type}, {"b", bit_type}});
  symbol_t* large = record_of("pair", {{"a", integer_type}, {"b", integer_type}});
  // This reference is still read after the next call has added a second layout, so stored layouts
  // must not move when another one is made.
  const SinfoLayout& s = sinfo_layout(w.cx, small);
  const SinfoLayout& l = sinfo_layout(w.cx, large);
  // Code 4 has no header byte, so the size is just the sum of the values: 2 * 1 here and 2 * 4 for
  // the integers.
  EXPECT_EQ(s.size[4], 2);
  EXPECT_EQ(l.size[4], 8);
  ASSERT_NE(s.table, l.table);
  // Both records are called pair, so a table name built from the type's name alone would clash in
  // the one design file.
  EXPECT_STRNE(s.table->get_name().c_str(), l.table->get_name().c_str());
}

}  // namespace

namespace {

// The meaning of the second word depends on the kind: a list of indexes, the range of a slice, or
// the identifier of a selected field.
symbol_t* name_of_kind(int32_t kind, symbol_t* prefix, const void* second) {
  symbol_t* n = new_symbol(kind);
  set_word(n, 0, prefix);
  set_word(n, 1, second);
  return n;
}

// Appending through a pointer to the last link keeps the indexes in source order, which matters
// for arrays of several dimensions. An empty list gives null.
index_cell_t* indexes(std::initializer_list<int> values) {
  index_cell_t* head = nullptr;
  index_cell_t** tail = &head;
  for (int v : values) {
    *tail = new index_cell_t{leaf(int_constant(v)), nullptr};
    tail = &(*tail)->next;
  }
  return head;
}

TEST(LowerSinfo, StaticOffsetsOfSubElementBlocks) {
  LowerWorld w;
  symbol_t* down = array_of(nullptr, bit_type, {int_range(7, 0, false)}, standard("bit_vector"));
  symbol_t* up = array_of(nullptr, bit_type, {int_range(0, 7)}, standard("bit_vector"));
  symbol_t* grid = array_of("grid", bit_type, {int_range(0, 2), int_range(0, 1)});
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  // Code 1: a one-byte header, then one flags byte per bit element.
  symbol_t* d = object(SK_SIGNAL, "d", down, requirement_flags(1));
  symbol_t* u = object(SK_SIGNAL, "u", up, requirement_flags(1));
  symbol_t* g = object(SK_SIGNAL, "g", grid, requirement_flags(1));
  symbol_t* r = object(SK_SIGNAL, "r", pair, requirement_flags(5));
  // Positions count from the left bound, whatever the direction: d(5) in 7 downto 0 is 7 - 5 = 2,
  // and the slice from 4 starts at 7 - 4 = 3. In the 3 by 2 grid the last index varies fastest, so
  // g(2, 1) is 2 * 2 + 1 = 5.
  struct Case {
    const char* what;
    symbol_t* name;
    int offset;
  } cases[] = {
      {"the signal itself", d, 0},
      {"d(5) is position 2", name_of_kind(SK_INDEXED_NAME, d, indexes({5})), 1 + 2},
      {"u(5) is position 5", name_of_kind(SK_INDEXED_NAME, u, indexes({5})), 1 + 5},
      {"g(2, 1) is position 5", name_of_kind(SK_INDEXED_NAME, g, indexes({2, 1})), 1 + 5},
      {"g(1, 0) is position 2", name_of_kind(SK_INDEXED_NAME, g, indexes({1, 0})), 1 + 2},
      {"d(4 downto 2) starts at position 3", name_of_kind(SK_SLICE_NAME, d, int_range(4, 2, false)), 1 + 3},
      {"r.b", name_of_kind(SK_SELECTED_NAME, r, reinterpret_cast<void*>(static_cast<intptr_t>(name_id("b")))), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(sinfo_offset_of_name(w.cx, c.name), c.offset) << c.what;
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerSinfo, NonStaticIndexHasNoStaticOffset) {
  LowerWorld w;
  symbol_t* up = array_of(nullptr, bit_type, {int_range(0, 7)}, standard("bit_vector"));
  symbol_t* u = object(SK_SIGNAL, "u", up, requirement_flags(1));
  symbol_t* i = object(SK_VARIABLE, "i", integer_type);
  index_cell_t* dynamic = new index_cell_t{leaf(i), nullptr};
  // The result 0 is also the valid offset of a whole signal, so only the message tells the two
  // cases apart.
  EXPECT_EQ(sinfo_offset_of_name(w.cx, name_of_kind(SK_INDEXED_NAME, u, dynamic)), 0);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0034 : Internal error: inner_sinfo_offset");
}

}  // namespace

namespace {

TEST(LowerSinfo, AssignmentAddressesOfASignal) {
  LowerWorld w;
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 3)}, standard("bit_vector"));
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  struct Case {
    const char* what;
    symbol_t* signal;
    // Expected address of the flags. It is null without a block, and the converted address of the
    // whole block when code 4 leaves the flags out.
    const char* baseflag;
  } cases[] = {
      {"scalar with flags", object(SK_SIGNAL, "s", bit_type, requirement_flags(1)), "&_sinfo_#S_"},
      {"array with flags", object(SK_SIGNAL, "v", nibble, requirement_flags(1)), "&_sinfo_#S_->_array"},
      {"record with last value", object(SK_SIGNAL, "r", pair, requirement_flags(5)), "&_sinfo_#S_->_record"},
      {"record with last value only", object(SK_SIGNAL, "q", pair, requirement_flags(4)), "(convert &_sinfo_#S_)"},
      {"no requirements", object(SK_SIGNAL, "n", bit_type, kSignalRead), "0"},
  };
  LowerRenderer r;
  for (const Case& c : cases) {
    declare_global_object(w.cx, c.signal, ident_type(c.signal));
    std::string baseflag = r.expr(baseflag_of(w.cx, c.signal));
    // The signal-information record's name keeps its identity after "_sinfo_".
    size_t id = baseflag.find("_sinfo_0x");
    // Seven characters skip "_sinfo_" and the next ten are 0x with eight digits, which differ from
    // run to run.
    if (id != std::string::npos) baseflag.replace(id + 7, 10, "#");
    EXPECT_EQ(baseflag, c.baseflag) << c.what;
    EXPECT_EQ(r.expr(address2_of(w.cx, c.signal)), "(convert &_#S_)") << c.what;
  }
  // Only the signal marked as read has a dependency list. The first signal carries requirement
  // flags alone and gets a null address.
  EXPECT_EQ(r.expr(t_depends_address(w.cx, cases[4].signal)), "(convert &_n_t_depends)");
  EXPECT_EQ(r.expr(t_depends_address(w.cx, cases[0].signal)), "0");
  EXPECT_TRUE(w.messages.empty());
}

}  // namespace
