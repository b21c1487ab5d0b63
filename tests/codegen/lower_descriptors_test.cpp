// Static values of signal information: the time stamps of every block of a
// signal start at -1 (no activity, no event yet), every other byte at 0.
#include <map>

#include "ir_types.h"
#include "kernel_abi.h"
#include "lower_world.h"
#include "signal_descriptors.h"
#include "sinfo_layout.h"
#include "types.h"

namespace {

using namespace kernel_abi;

// The 32-bit words the block sets, by byte offset.
std::map<int, int> words_of(ValueBlock* value) {
  std::map<int, int> words;
  auto* block = ir_cast<MultiValueBlock>(value);
  if (!block) return words;
  for (auto& sub : block->get_sub_block_iterator())
    words[static_cast<int>(sub.first.c_long_long() / 8)] =
        get_int_constant_value(static_cast<ExpressionValueBlock*>(sub.second)->get_expression()).c_int();
  return words;
}

// Both words of a time stamp at each offset.
std::map<int, int> stamps_at(std::initializer_list<int> offsets) {
  std::map<int, int> words;
  for (int at : offsets) words[at] = words[at + 4] = -1;
  return words;
}

TEST(LowerDescriptors, TimeStampsOfEveryBlockStartAtMinusOne) {
  LowerWorld w;
  init_sinfo_tables(w.cx);
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(0, 1)}, standard("bit_vector"));
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  const SinfoLayout& array = sinfo_layout(w.cx, nibble);
  const SinfoLayout& record = sinfo_layout(w.cx, pair);
  struct Case {
    const char* what;
    symbol_t* type;
    int code;
    std::map<int, int> words;
  } cases[] = {
      // Flags at 0, last activity at 4, last event at 12.
      {"integer code 3", integer_type, 3, stamps_at({4, 12})},
      {"integer code 7", integer_type, 7, stamps_at({4, 12})},
      {"integer code 2", integer_type, 2, stamps_at({0, 8})},
      // The array's own header, then each element's block.
      {"bit_vector(0 to 1) code 3", nibble, 3,
       stamps_at({4, 12, array.offsets[8 + 3] + 4, array.offsets[8 + 3] + 12,
                  array.offsets[8 + 3] + array.offsets[3] + 4, array.offsets[8 + 3] + array.offsets[3] + 12})},
      {"record {bit; integer} code 6", pair, 6,
       stamps_at({0, 8, record.offsets[0 * 8 + 6], record.offsets[0 * 8 + 6] + 8, record.offsets[1 * 8 + 6],
                  record.offsets[1 * 8 + 6] + 8})},
  };
  for (const Case& c : cases) {
    ValueBlock* block = sinfo_initial_block(w.cx, c.type, c.code);
    ASSERT_NE(block, nullptr) << c.what;
    EXPECT_EQ(words_of(block), c.words) << c.what;
  }
  // Without time stamps the block stays all zero.
  for (int code : {1, 4, 5}) EXPECT_EQ(sinfo_initial_block(w.cx, integer_type, code), nullptr) << code;
  EXPECT_TRUE(w.messages.empty());
}

}  // namespace
