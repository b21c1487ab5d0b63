// Signal-information layouts: the requirement-code tables, block sizes and
// offsets of scalar, array and record signals, and the IR record of a
// block, which must have the layout's size for every code.
#include "ir_types.h"
#include "kernel_abi.h"
#include "lower_world.h"
#include "sinfo_layout.h"

namespace {

using namespace kernel_abi;

std::vector<int> table_values(VariableSymbol* table) {
  std::vector<int> values;
  auto* block = ir_cast<MultiValueBlock>(table->get_definition()->get_initial_value());
  for (auto& sub : block->get_sub_block_iterator())
    values.push_back(get_int_constant_value(static_cast<ExpressionValueBlock*>(sub.second)->get_expression()).c_int());
  return values;
}

VariableSymbol* global(LowerWorld& w, const char* name) {
  return static_cast<VariableSymbol*>(w.cx.design_file_block()->get_symbol_table()->lookup(IdString(name)));
}

TEST(LowerSinfo, RequirementTablesMatchTheKernelsAndAreEmitted) {
  LowerWorld w;
  init_sinfo_tables(w.cx);
  const SinfoTables& t = sinfo_tables();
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
    EXPECT_EQ(table_values(table), std::vector<int>(e.expected, e.expected + 8)) << e.name;
  }
}

// The spec's block layouts, with the IR record of each block checked to
// have the same size.
TEST(LowerSinfo, BlockLayoutsAndTheirIrRecordsAgree) {
  LowerWorld w;
  init_sinfo_tables(w.cx);
  symbol_t* std_logic = subtype("std_logic", enum_type("std_ulogic", 9), nullptr);
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 3)}, standard("bit_vector"));
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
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
    EXPECT_EQ(sinfo_layout(w.cx, c.type).size[c.code], c.size) << c.what;
    QualifiedType* block = get_requirement_type(w.cx, c.type, c.code);
    ASSERT_NE(block, nullptr) << c.what;
    EXPECT_EQ(byte_size(block), c.size) << c.what;
  }
  EXPECT_EQ(get_requirement_type(w.cx, integer_type, 0), nullptr);
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerSinfo, LastValueOfAScalarFollowsTheHeaderAtTheValuesAlignment) {
  LowerWorld w;
  symbol_t* std_logic = enum_type("std_ulogic", 9);
  for (int code : {5, 7}) {
    auto* block = ir_cast<StructType>(unqualified_data_type(get_requirement_type(w.cx, std_logic, code)));
    FieldSymbol* last = w.cx.builder().find_field(block, IdString("last_value"));
    EXPECT_EQ(get_int_constant_value(last->get_bit_offset()).c_int() / 8, sinfo_last_value_offset(code, 1)) << code;
  }
  auto* block = ir_cast<StructType>(unqualified_data_type(get_requirement_type(w.cx, integer_type, 5)));
  FieldSymbol* last = w.cx.builder().find_field(block, IdString("last_value"));
  EXPECT_EQ(get_int_constant_value(last->get_bit_offset()).c_int() / 8, sinfo_last_value_offset(5, 4));
}

TEST(LowerSinfo, ElementOffsetsOfArraysAndRecords) {
  LowerWorld w;
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 3)}, standard("bit_vector"));
  symbol_t* code1 = object(SK_SIGNAL, "s", nibble, requirement_flags(1));
  EXPECT_EQ(sinfo_array_element_offset(w.cx, code1, nibble, 0), 1);
  EXPECT_EQ(sinfo_array_element_offset(w.cx, code1, nibble, 3), 4);
  const SinfoLayout& layout = sinfo_layout(w.cx, nibble);
  ASSERT_NE(layout.table, nullptr);
  EXPECT_EQ(table_values(layout.table), layout.offsets);

  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  symbol_t* code5 = object(SK_SIGNAL, "r", pair, requirement_flags(5));
  EXPECT_EQ(sinfo_record_element_offset(w.cx, code5, pair, name_id("a")), 1);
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
  EXPECT_EQ(get_requirement_type(w.cx, pair, 1), flags_only);
}

TEST(LowerSinfo, SameNamedTypesOfTwoPackagesGetTheirOwnLayoutsAndTables) {
  LowerWorld w;
  symbol_t* small = record_of("pair", {{"a", bit_type}, {"b", bit_type}});
  symbol_t* large = record_of("pair", {{"a", integer_type}, {"b", integer_type}});
  const SinfoLayout& s = sinfo_layout(w.cx, small);
  const SinfoLayout& l = sinfo_layout(w.cx, large);
  EXPECT_EQ(s.size[4], 2);
  EXPECT_EQ(l.size[4], 8);
  ASSERT_NE(s.table, l.table);
  EXPECT_STRNE(s.table->get_name().c_str(), l.table->get_name().c_str());
}

}  // namespace
