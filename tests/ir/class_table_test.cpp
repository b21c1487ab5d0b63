// The class catalogue against the golden class table: names, codes, bases
// and factory slots, the kind tests over every pair of classes, and the
// construction of every class.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ir_nodes.h"
#include "opcode_names.h"

namespace {

// Compares the catalogue returned by ir_class_table() with a literal copy, then uses that copy as
// an independent answer for the kind tests. derives() climbs the golden base names while
// ir_is_kind_of works on codes, so agreement over the pairs shows that the numbers encode the
// inheritance tree. Two later tests expand ir_classes.def themselves: they define IR_CLASS,
// include the list and then undefine the macros, which lets them name the real C++ types. The
// remaining tests pin the interning order and the spelling of the operator names. A new class
// needs a golden row here and a change to the counts of 109.
struct GoldenClass {
  const char* name;
  uint32_t code;
  // The direct base alone; derives() reaches the further ancestors by looking each base up in
  // turn.
  const char* base;
  int slot;
};

// Rows stand in ascending code order and are compared by index, so a row in the wrong place fails
// even when its contents are right. A code is its base's code with one more field filled in: Type
// 0x04100000, DataType 0x04108000, IntegerType 0x04108300, EnumeratedType 0x04108304. Slots follow
// an order of their own, as 31 for IntegerType, 33 for EnumeratedType and 32 for FloatingPointType
// show. AnnotableObject is the root: it appears as a base but has no row.
const GoldenClass golden[] = {
    {"SymbolTableObject", 0x04000000, "AnnotableObject", 1},
    {"Type", 0x04100000, "SymbolTableObject", 2},
    {"QualifiedType", 0x04104000, "Type", 3},
    {"DataType", 0x04108000, "Type", 4},
    {"VoidType", 0x04108100, "DataType", 29},
    {"BooleanType", 0x04108200, "DataType", 30},
    {"IntegerType", 0x04108300, "DataType", 31},
    {"EnumeratedType", 0x04108304, "IntegerType", 33},
    {"FloatingPointType", 0x04108400, "DataType", 32},
    {"PointerType", 0x04108500, "DataType", 34},
    {"ReferenceType", 0x04108600, "DataType", 35},
    {"ArrayType", 0x04108700, "DataType", 36},
    {"MultiDimArrayType", 0x04108800, "DataType", 37},
    {"GroupType", 0x04108900, "DataType", 38},
    {"StructType", 0x04108904, "GroupType", 39},
    {"UnionType", 0x04108908, "GroupType", 40},
    {"ProcedureType", 0x0410c000, "Type", 5},
    {"CProcedureType", 0x0410c100, "ProcedureType", 41},
    {"LabelType", 0x04110000, "Type", 6},
    {"Symbol", 0x04200000, "SymbolTableObject", 7},
    {"VariableSymbol", 0x04204000, "Symbol", 8},
    {"ParameterSymbol", 0x04204100, "VariableSymbol", 9},
    {"FieldSymbol", 0x04204200, "VariableSymbol", 42},
    {"NestingVariableSymbol", 0x04204300, "VariableSymbol", 43},
    {"ProcedureSymbol", 0x04208000, "Symbol", 10},
    {"CodeLabelSymbol", 0x0420c000, "Symbol", 11},
    {"IrOpnd", 0x04300000, "SymbolTableObject", 101},
    {"OpndVar", 0x04304000, "IrOpnd", 102},
    {"OpndReg", 0x04308000, "IrOpnd", 103},
    {"OpndImmedInteger", 0x0430c000, "IrOpnd", 104},
    {"OpndImmedString", 0x04310000, "IrOpnd", 105},
    {"OpndAddrSym", 0x04314000, "IrOpnd", 106},
    {"OpndAddrExp", 0x04318000, "IrOpnd", 107},
    {"ScopedObject", 0x08000000, "AnnotableObject", 12},
    {"ExecutionObject", 0x08100000, "ScopedObject", 13},
    {"Statement", 0x08104000, "ExecutionObject", 14},
    {"StatementList", 0x08104100, "Statement", 16},
    {"EvalStatement", 0x08104200, "Statement", 44},
    {"CallStatement", 0x08104300, "Statement", 45},
    {"IfStatement", 0x08104400, "Statement", 46},
    {"WhileStatement", 0x08104500, "Statement", 47},
    {"DoWhileStatement", 0x08104600, "Statement", 48},
    {"ForStatement", 0x08104700, "Statement", 49},
    {"ScopeStatement", 0x08104800, "Statement", 50},
    {"VaStartStatement", 0x08104900, "Statement", 51},
    {"VaStartOldStatement", 0x08104a00, "Statement", 52},
    {"VaEndStatement", 0x08104b00, "Statement", 53},
    {"StoreStatement", 0x08104c00, "Statement", 54},
    {"StoreVariableStatement", 0x08104d00, "Statement", 55},
    {"ReturnStatement", 0x08104e00, "Statement", 56},
    {"JumpStatement", 0x08104f00, "Statement", 57},
    {"JumpIndirectStatement", 0x08105000, "Statement", 58},
    {"BranchStatement", 0x08105100, "Statement", 59},
    {"MultiWayBranchStatement", 0x08105200, "Statement", 60},
    {"LabelLocationStatement", 0x08105300, "Statement", 61},
    {"MarkStatement", 0x08105400, "Statement", 62},
    {"CForStatement", 0x08105500, "Statement", 81},
    {"Expression", 0x08108000, "ExecutionObject", 15},
    {"Constant", 0x08108100, "Expression", 17},
    {"IntConstant", 0x08108104, "Constant", 18},
    {"FloatConstant", 0x08108108, "Constant", 19},
    {"CStringConstant", 0x0810810c, "Constant", 93},
    {"BinaryExpression", 0x08108200, "Expression", 63},
    {"UnaryExpression", 0x08108300, "Expression", 64},
    {"SelectExpression", 0x08108400, "Expression", 65},
    {"MultiDimArrayExpression", 0x08108500, "Expression", 66},
    {"ArrayReferenceExpression", 0x08108600, "Expression", 67},
    {"FieldAccessExpression", 0x08108700, "Expression", 68},
    {"VaArgExpression", 0x08108800, "Expression", 69},
    {"LoadExpression", 0x08108900, "Expression", 70},
    {"LoadVariableExpression", 0x08108a00, "Expression", 71},
    {"SymbolAddressExpression", 0x08108b00, "Expression", 72},
    {"LoadValueBlockExpression", 0x08108c00, "Expression", 73},
    {"CallExpression", 0x08108d00, "Expression", 82},
    {"CExpression", 0x08108e00, "Expression", 83},
    {"BitSizeOfExpression", 0x08108f00, "Expression", 84},
    {"ByteSizeOfExpression", 0x08109000, "Expression", 85},
    {"BitAlignmentOfExpression", 0x08109100, "Expression", 86},
    {"ByteAlignmentOfExpression", 0x08109200, "Expression", 87},
    {"BitOffsetOfExpression", 0x08109300, "Expression", 88},
    {"ByteOffsetOfExpression", 0x08109400, "Expression", 89},
    {"ScAndExpression", 0x08109500, "Expression", 90},
    {"ScOrExpression", 0x08109600, "Expression", 91},
    {"ScSelectExpression", 0x08109700, "Expression", 92},
    {"AnyBody", 0x0810c000, "ExecutionObject", 94},
    {"InstrList", 0x0810c100, "AnyBody", 95},
    {"Cfg", 0x0810c200, "AnyBody", 108},
    {"ValueBlock", 0x08200000, "ScopedObject", 20},
    {"ExpressionValueBlock", 0x08204000, "ValueBlock", 74},
    {"MultiValueBlock", 0x08208000, "ValueBlock", 75},
    {"RepeatValueBlock", 0x0820c000, "ValueBlock", 76},
    {"UndefinedValueBlock", 0x08210000, "ValueBlock", 77},
    {"VariableDefinition", 0x08300000, "ScopedObject", 21},
    {"ProcedureDefinition", 0x08400000, "ScopedObject", 22},
    {"DefinitionBlock", 0x08500000, "ScopedObject", 23},
    {"FileBlock", 0x08600000, "ScopedObject", 24},
    {"Instr", 0x08700000, "ScopedObject", 96},
    {"InstrAlm", 0x08704000, "Instr", 97},
    {"InstrCti", 0x08704100, "InstrAlm", 98},
    {"InstrLabel", 0x08708000, "Instr", 99},
    {"InstrDot", 0x0870c000, "Instr", 100},
    {"CfgNode", 0x08800000, "ScopedObject", 109},
    {"SymbolTable", 0x0c000000, "AnnotableObject", 25},
    {"BasicSymbolTable", 0x0c100000, "SymbolTable", 26},
    {"GroupSymbolTable", 0x0c104000, "BasicSymbolTable", 78},
    {"GlobalInformationBlock", 0x10000000, "AnnotableObject", 27},
    {"TargetInformationBlock", 0x10100000, "GlobalInformationBlock", 79},
    {"CInformationBlock", 0x10200000, "GlobalInformationBlock", 80},
    {"FileSetBlock", 0x14000000, "AnnotableObject", 28},
};

TEST(ClassTable, EqualsTheGoldenTable) {
  const auto& table = ir_class_table();
  // ASSERT ends the test on a size mismatch, because the loop runs to table.size() and could
  // otherwise index past the end of golden.
  ASSERT_EQ(table.size(), sizeof golden / sizeof golden[0]);
  for (size_t i = 0; i < table.size(); ++i) {
    // Puts the class name into the failure output, which would otherwise show two differing values
    // without saying which row they belong to.
    SCOPED_TRACE(golden[i].name);
    // STREQ compares characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(table[i].name, golden[i].name);
    EXPECT_EQ(table[i].code, golden[i].code);
    EXPECT_STREQ(table[i].base, golden[i].base);
    EXPECT_EQ(table[i].slot, golden[i].slot);
  }
}

// The set drops duplicates, so 109 distinct integers whose smallest is 1 and largest is 109 leave
// no room for a gap. That no slot is used twice follows together with the table size checked in
// the test above.
TEST(ClassTable, SlotsAreOneToOneHundredAndNine) {
  std::set<int> slots;
  for (const auto& info : ir_class_table()) slots.insert(info.slot);
  EXPECT_EQ(slots.size(), 109u);
  EXPECT_EQ(*slots.begin(), 1);
  EXPECT_EQ(*slots.rbegin(), 109);
}

// True when class a is class b or derives from it, following the golden
// base column.
bool derives(const std::string& a, const std::string& b, const std::map<std::string, std::string>& base_of) {
  // Compares before it climbs, so a class counts as a kind of itself. For EnumeratedType and Type
  // it visits EnumeratedType, IntegerType, DataType and then Type, and returns true. at() throws
  // for a name without a row, so a misspelt base fails the test instead of passing for a root.
  for (std::string c = a; c != "AnnotableObject"; c = base_of.at(c))
    if (c == b) return true;
  // The root ends the climb without being compared, so a question about AnnotableObject itself
  // would get false. The test does not ask it, since that name has no golden row.
  return false;
}

TEST(KindTests, HoldExactlyWhereOneClassDerivesFromTheOther) {
  std::map<std::string, std::string> base_of;
  for (const auto& g : golden) base_of[g.name] = g.base;
  int checked = 0;
  for (const auto& a : golden)
    for (const auto& b : golden) {
      // The first code is the class being classified and the second the possible base. The loops
      // try both (a, b) and (b, a), so a relation that wrongly held in both directions would fail
      // for one of them.
      EXPECT_EQ(ir_is_kind_of(a.code, b.code), derives(a.name, b.name, base_of)) << a.name << " kind of " << b.name;
      ++checked;
    }
  // Pins the number of golden rows: 109 rows give 11881 pairs. The size comparison with the
  // catalogue would not notice a class dropped from both tables, but this count does.
  EXPECT_EQ(checked, 109 * 109);
}

// The class on the left is the possible base here and the argument is the code being classified,
// the reverse of the argument order of ir_is_kind_of.
TEST(KindTests, NamedEdgeCases) {
  EXPECT_TRUE(IntegerType::is_kind_of(EnumeratedType::CODE));
  EXPECT_FALSE(EnumeratedType::is_kind_of(IntegerType::CODE));
  EXPECT_FALSE(DataType::is_kind_of(QualifiedType::CODE));
  // ProcedureType 0x0410c000 contains the bits of DataType 0x04108000, so a test that merely
  // looked for DataType's set bits would wrongly accept it. The whole field has to be compared
  // under the level's mask: c000 is not 8000.
  EXPECT_FALSE(DataType::is_kind_of(ProcedureType::CODE));
  EXPECT_TRUE(Type::is_kind_of(QualifiedType::CODE));
  EXPECT_TRUE(Type::is_kind_of(DataType::CODE));
  EXPECT_TRUE(Type::is_kind_of(ProcedureType::CODE));
  EXPECT_TRUE(InstrAlm::is_kind_of(InstrCti::CODE));
  EXPECT_FALSE(InstrCti::is_kind_of(InstrAlm::CODE));
  EXPECT_TRUE(IrOpnd::is_kind_of(OpndAddrExp::CODE));
  EXPECT_TRUE(Cfg::is_kind_of(Cfg::CODE));
  // InstrList 0x0810c100 and Cfg 0x0810c200 are siblings under AnyBody and differ in their fourth
  // field.
  EXPECT_FALSE(InstrList::is_kind_of(Cfg::CODE));
}

// Each level adds six bits to the mask, from the top down, and the lowest two bits stay outside
// all five. To test for a base, a code is cut down with the base's mask: EnumeratedType 0x04108304
// under the level 4 mask 0xffffff00 gives 0x04108300, which is IntegerType.
TEST(ClassCodes, LevelMasks) {
  EXPECT_EQ(ir_level_mask(1), 0xfc000000u);
  EXPECT_EQ(ir_level_mask(2), 0xfff00000u);
  EXPECT_EQ(ir_level_mask(3), 0xffffc000u);
  EXPECT_EQ(ir_level_mask(4), 0xffffff00u);
  EXPECT_EQ(ir_level_mask(5), 0xfffffffcu);
  // The final 04 of 0x04108304 lies in the fifth field, hence level 5. FileSetBlock 0x14000000 has
  // nothing set below the top six bits, hence level 1.
  EXPECT_EQ(ir_code_level(EnumeratedType::CODE), 5);
  EXPECT_EQ(ir_code_level(FileSetBlock::CODE), 1);
}

// Every class constructs with its own code, detached and without
// annotations, and deletes cleanly; its class name is its catalogue name.
TEST(ClassTable, EveryClassConstructsWithItsCode) {
  // Counts the expansions, so that a catalogue that expanded to nothing or lost a row cannot pass
  // unnoticed.
  int made = 0;
// The body becomes one block per catalogue row, with N used as a type and #N as its spelling. The
// braces give each row its own node variable. Both routes to the name are checked: the static one
// through N and the lookup by the code that the object reports.
#define IR_CLASS(N, B, code, slot, lower)                               \
  {                                                                     \
    N* node = new N();                                                  \
    EXPECT_EQ(node->get_class_code(), static_cast<uint32_t>(code)) << #N; \
    EXPECT_EQ(node->get_parent(), nullptr) << #N;                       \
    EXPECT_EQ(node->num_annotes(), 0) << #N;                            \
    EXPECT_STREQ(N::get_class_name().c_str(), #N);                      \
    EXPECT_EQ(std::string(ir_class_name(node->get_class_code())), #N);  \
    delete_ir_object(node);                                             \
    ++made;                                                             \
  }
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  EXPECT_EQ(made, 109);
}

TEST(ClassNames, InternedInSlotOrderBeforeTheOperatorNames) {
  // The map sorts by slot, so the order of the rows in ir_classes.def does not matter to the check
  // that follows.
  std::map<int, int> sequence_by_slot;
#define IR_CLASS(N, B, code, slot, lower) sequence_by_slot[slot] = N::get_class_name().entry()->sequence_number;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  // Starting from 0 requires the first sequence number to be at least 1. The comparison is strict,
  // so two classes sharing one interned entry would fail too.
  int previous = 0;
  for (const auto& entry : sequence_by_slot) {
    EXPECT_GT(entry.second, previous) << "slot " << entry.first;
    previous = entry.second;
  }
  const IdString* const* names = opcode_name_list();
  // previous still holds the number of the last class name, so the first operator name must come
  // after slot 109. An operator name that had been interned earlier, for example by a static
  // IdString elsewhere, would have a lower number and fail here.
  for (int i = 0; i < opcode_name_count; ++i) {
    EXPECT_GT(names[i]->entry()->sequence_number, previous) << names[i]->c_str();
    previous = names[i]->entry()->sequence_number;
  }
}

TEST(OpcodeNames, FixedListInOrder) {
  // The order counts as well as the spelling, because the lists are compared position by position.
  const char* expected[] = {"add", "subtract", "multiply", "divide", "remainder", "bitwise_and", "bitwise_or",
      "bitwise_nand", "bitwise_nor", "bitwise_xor", "left_shift", "right_shift", "rotate", "is_equal_to",
      "is_not_equal_to", "is_less_than", "is_less_than_or_equal_to", "is_greater_than",
      "is_greater_than_or_equal_to", "logical_and", "logical_or", "maximum", "minimum", "negate", "invert",
      "absolute_value", "bitwise_not", "logical_not", "convert", "treat_as", "copy", "select", "array_reference",
      "field_access", "extract_fields", "set_fields", "extract_elements", "set_elements", "bit_size_of",
      "byte_size_of", "bit_alignment_of", "byte_alignment_of", "bit_offset_of", "byte_offset_of", "va_start",
      "va_start_old", "va_arg", "va_end", "sc_and", "sc_or", "sc_select", "load", "const", "volatile",
      "branch_if_false", "branch_if_true"};
  // Equal lengths are required before the loop, which runs to opcode_name_count and reads expected
  // at the same index.
  ASSERT_EQ(sizeof expected / sizeof expected[0], static_cast<size_t>(opcode_name_count));
  for (int i = 0; i < opcode_name_count; ++i) EXPECT_STREQ(opcode_name_list()[i]->c_str(), expected[i]);
  // An operator built from the interned text is the global by handle.
  EXPECT_EQ(IdString("add"), k_add);
}

} // namespace
