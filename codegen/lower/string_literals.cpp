/*
 * Each text becomes two global constants, the characters and an array value that points at them,
 * and callers get the address of the second. One entry point builds a new pair on every call, the
 * other first looks the text up in a map kept in the context.
 */
#include "string_literals.h"

#include "definitions.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_utils.h"
#include "lower_context.h"

namespace {

VariableSymbol* string_constant(LowerContext& cx, const std::string& text) {
  // The characters, with a terminating NUL so that even the empty text has
  // storage.
  DataType* character = cx.runtime().char_type();
  long count = static_cast<long>(text.size()) + 1;
  // The bound is the highest index, not the count: "ab" has count 3 with its NUL, so the bound is
  // 2.
  ArrayType* chars_type = cx.array_type(cx.qualified(character), count - 1);
  VariableSymbol* chars = cx.new_global(cx.definitions().next_constant_name(), cx.qualified(chars_type));
  MultiValueBlock* chars_block = create_multi_value_block(cx.env(), chars_type);
  for (long i = 0; i < count; ++i) {
    // Bytes from 128 up become negative here, 0xE9 giving -23.
    int c = i < count - 1 ? static_cast<signed char>(text[static_cast<size_t>(i)]) : 0;
    chars_block->add_sub_block(IInteger(8 * i), create_expression_value_block(cx.env(), cx.typed_const(character, c)));
  }
  cx.define_global(chars, chars_block);

  // The array value: five words, the direction word's low byte 1 (ascending).
  DataType* word = cx.runtime().int_type();
  ArrayType* value_type = cx.array_type(cx.qualified(word), 4);
  VariableSymbol* value = cx.new_global(cx.definitions().next_constant_name(), cx.qualified(value_type));
  MultiValueBlock* block = create_multi_value_block(cx.env(), value_type);
  int length = static_cast<int>(text.size());
  block->add_sub_block(IInteger(0L), create_expression_value_block(
                                         cx.env(), convert_if_needed(cx.builder().sym_addr(chars),
                                                                     cx.runtime().void_pointer_type())));
  // The length leaves out the NUL: "ab" gives 1, 1, 2, 2, and the empty text 1, 1, 0, 0, a null
  // range.
  const int words[] = {1, 1, length, length};
  // Offsets are in bits; the pointer fills the first 32, so these words start at 32, 64, 96 and
  // 128.
  for (int i = 0; i < 4; ++i)
    block->add_sub_block(IInteger(32L * (i + 1)), create_expression_value_block(cx.env(), cx.int_const(words[i])));
  cx.define_global(value, block);
  return value;
}

}  // namespace

Expression* string_literal(LowerContext& cx, const std::string& text) {
  return cx.builder().sym_addr(string_constant(cx, text));
}

Expression* shared_string_literal(LowerContext& cx, const std::string& text) {
  // A first lookup creates a null slot, and the reference lets the assignment below fill it for
  // later calls.
  VariableSymbol*& value = cx.place_name_constants[text];
  if (!value) value = string_constant(cx, text);
  return cx.builder().sym_addr(value);
}
