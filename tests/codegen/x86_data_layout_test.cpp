// Global data layout after the kernel table, initial values, addresses in
// data and the templates that follow the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstring>
#include <iterator>

#include "scratch_dir.h"
#include "suif_asmutl/asm_output.h"
#include "suif_asmutl/data_layout.h"
#include "x86/templates.h"
#include "x86_encoder_world.h"

using namespace enc_test;

namespace {

std::vector<std::pair<uint32_t, Symbol*>> g_relocs;
std::vector<uint32_t> g_rebase;

DataType* data_type(Type* t) { return ir_cast<DataType>(unqualify(t)); }

// A definition is made only when init is given, and alignment, in bits, has no effect without it.
// The symbol joins the file block's table here, so the order of the calls is the order in which
// the layout test expects the addresses.
VariableSymbol* variable(const char* name, int bits, ValueBlock* init = nullptr, int alignment = 32) {
  auto* var = create_variable_symbol(world().env, get_qualified_type_of(int_type(bits)), name, false);
  world().file_block->get_symbol_table()->add_symbol(var);
  if (init) var->set_definition(create_variable_definition(world().env, var, alignment, init, false));
  return var;
}

// The constant's type sets how many bytes the block yields: int_block(5, 8) gives the single byte
// 05, int_block(7) gives 07 00 00 00.
ValueBlock* int_block(long v, int bits = 32) {
  return create_expression_value_block(world().env,
                                       create_int_constant(world().env, data_type(int_type(bits)), IInteger(v)));
}

TEST(X86DataLayout, VariablesInitialValuesAndTemplates) {
  world();
  auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  auto* memcpy_entry = create_procedure_symbol(world().env, type, "_memcpy", false, nullptr);
  world().file_set->get_external_symbol_table()->add_symbol(memcpy_entry);

  VariableSymbol* a = variable("a", 32);
  VariableSymbol* b = variable("b", 32);
  VariableSymbol* c = variable("c", 8);
  VariableSymbol* e = variable("e", 32, int_block(0x11223344), 64);
  VariableSymbol* d = variable("d", 32);
  VariableSymbol* h = variable("h", 16, int_block(-2, 16), 16);

  ScratchDir scratch;
  std::string code = asm386::make_scratch_file(scratch.path(), "code");
  asm386::asm_begin(code.c_str(), nullptr, world().file_set);
  asm386::layout_globals(world().file_block);
  asm386::asm_end();

  struct Case { VariableSymbol* v; int offset; };
  // Data starts at 0x100, behind the 256 bytes of the kernel table. The one-byte c ends at 0x109,
  // and the 64-bit alignment of e moves it up to the next multiple of 8, 0x110; d and h then
  // follow without gaps, so h ends at 0x11A.
  const Case cases[] = {{a, 0x100}, {b, 0x104}, {c, 0x108}, {e, 0x110}, {d, 0x114}, {h, 0x118}};
  for (const Case& k : cases) EXPECT_EQ(asm386::get_asm_addr(k.v), k.offset) << k.v->get_name().c_str();
  // The data ends on a page boundary: the code starts on a page of its own.
  EXPECT_EQ(asm386::g_data_size, 0x1000);
  // 0x1000 is the first byte after the data, where the first built-in template is expected; its
  // bytes are compared at that offset below.
  EXPECT_EQ(asm386::get_asm_addr(memcpy_entry), 0x1000);

  std::ifstream in(code, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This has to be an assertion that stops the test: the iterators and the memcmp below reach to
  // the end of the first template and would run past a shorter vector.
  ASSERT_GE(bytes.size(), 0x1000u + x86::kBuiltinTemplates[0].size);
  // Eight zeros are c and the seven bytes of padding before e; then comes e with its lowest byte
  // first, four zeros for d, and -2 as the 16-bit FE FF.
  EXPECT_EQ(hex(std::vector<uint8_t>(bytes.begin() + 0x108, bytes.begin() + 0x11A)),
            "00 00 00 00 00 00 00 00 44 33 22 11 00 00 00 00 FE FF");
  EXPECT_TRUE(std::all_of(bytes.begin() + 0x11A, bytes.begin() + 0x1000, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(0, memcmp(&bytes[0x1000], x86::kBuiltinTemplates[0].bytes, x86::kBuiltinTemplates[0].size));
  EXPECT_EQ(bytes.size() % 16, 0u);
}

TEST(X86DataLayout, KernelTableEntriesGetTheirWordOffsets) {
  world();
  auto* type = create_c_procedure_type(world().env, nullptr, false, false, 0, emptyIdString);
  world().file_set->get_external_symbol_table()->append_symbol_table_object(type);
  struct Case { const char* name; int offset; };
  // Each offset is four times a word index: _halt is word 3, _writef2 word 35, _image_f word 47
  // and _vital_CD word 58 of the table's 64 words.
  const Case cases[] = {{"_halt", 12}, {"_writef2", 140}, {"_image_f", 188}, {"_vital_CD", 232}};
  std::vector<Symbol*> symbols;
  for (const Case& c : cases) {
    auto* symbol = create_procedure_symbol(world().env, type, c.name, false, nullptr);
    world().file_set->get_external_symbol_table()->add_symbol(symbol);
    symbols.push_back(symbol);
  }
  ScratchDir scratch;
  std::string code = asm386::make_scratch_file(scratch.path(), "code");
  asm386::asm_begin(code.c_str(), nullptr, world().file_set);
  EXPECT_EQ(asm386::code_file_length(), 256);
  asm386::asm_end();
  for (size_t i = 0; i < symbols.size(); ++i) EXPECT_EQ(asm386::get_asm_addr(symbols[i]), cases[i].offset);
}

TEST(X86DataLayout, FloatInitialiserOfSixtyFourBitsFails) {
  world();
  auto* var = create_variable_symbol(world().env, get_qualified_type_of(float_type(64)), "f64", false);
  auto* block = create_expression_value_block(
      world().env, create_float_constant(world().env, data_type(float_type(64)), String("1.5")));
  var->set_definition(create_variable_definition(world().env, var, 64, block, false));
  // The variable is not entered in a symbol table but handed straight to alloc_sym_table, so the
  // failure comes from its initial value and not from a whole layout run.
  EXPECT_EQ(failure_of([var] { asm386::alloc_sym_table(var, false); }), "dump_init_float : unexpected size");
}

// The bytes of a block written at the start of the data.
std::string dumped(ValueBlock* block, long* bits) {
  ScratchDir scratch;
  std::string code = asm386::make_scratch_file(scratch.path(), "code");
  asm386::asm_begin(code.c_str(), nullptr, world().file_set);
  *bits = asm386::dump_init_block(0, block);
  // Read before asm_end, so that anything asm_end still appends stays out of the returned bytes.
  long length = asm386::code_file_length();
  asm386::asm_end();
  std::ifstream in(code, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first 256 bytes are the kernel table; the block starts right behind them.
  return hex(std::vector<uint8_t>(bytes.begin() + 256, bytes.begin() + length));
}

ValueBlock* repeat(int count, ValueBlock* element) {
  return create_repeat_value_block(world().env, count, element, data_type(int_type(32)));
}

// A repeated block of constants is made once and copied; fewer than
// eleven copies, or copies holding addresses, are written one by one.
// Either way the bytes are the elements' in turn.
TEST(X86DataLayout, RepeatedBlocksGiveEachCopy) {
  world();
  struct Case {
    ValueBlock* block;
    long bits;
    std::string bytes;
  };
  std::string eleven_words, twelve_pairs;
  for (int i = 0; i < 11; ++i) eleven_words += std::string(i ? " " : "") + "07 00 00 00";
  for (int i = 0; i < 12; ++i) twelve_pairs += std::string(i ? " " : "") + "FE FF FE FF FE FF";
  // The bits are count times element size: 11 * 32 = 352, and 12 * (3 * 16) = 576 for the nested
  // case. A count of 3 stays below the limit for copying, while 11 is the first to reach it.
  const Case cases[] = {
      {repeat(3, int_block(5, 8)), 24, "05 05 05"},
      {repeat(11, int_block(7)), 352, eleven_words},
      // A repeat of a repeat: the inner one is copied into the outer's.
      {repeat(12, repeat(3, int_block(-2, 16))), 576, twelve_pairs},
      {repeat(11, int_block(0, 8)), 88, "00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    long bits = 0;
    EXPECT_EQ(dumped(c.block, &bits), c.bytes);
    EXPECT_EQ(bits, c.bits);
  }
}

// The copy path checks its leaves' sizes as the direct writer does.
TEST(X86DataLayout, RepeatedFloatOfSixtyFourBitsFailsWhenCopied) {
  world();
  auto* element = create_expression_value_block(
      world().env, create_float_constant(world().env, data_type(float_type(64)), String("1.5")));
  long bits = 0;
  // Eleven is the smallest count that takes the copy path, so the message names cpy_init_float and
  // not the direct writer's dump_init_float.
  EXPECT_EQ(failure_of([&] { dumped(repeat(11, element), &bits); }), "cpy_init_float : unexpected size");
}

}  // namespace
