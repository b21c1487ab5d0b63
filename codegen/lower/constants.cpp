// Static values: IR constants for scalars, initialised "_constvar%d"
// variables for TIME values, strings and arrays of numbers, and run-time
// stores for records and arrays of composites.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "expression_lowering.h"
#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "types.h"

// Rounds to the nearest whole count, halves away from zero, so 2.5 gives 3 and -2.5 gives -3, and
// returns the two's complement bits. The limits are tested first because llround has no defined
// result for a value outside the 64-bit range. The upper literal rounds to 2^63 as a double, so >=
// catches exactly the values too large to fit.
uint64_t time_count(double fs) {
  if (fs >= 9223372036854775807.0) return UINT64_C(0x7fffffffffffffff);
  if (fs <= -9223372036854775808.0) return UINT64_C(0x8000000000000000);
  return static_cast<uint64_t>(static_cast<int64_t>(std::llround(fs)));
}

// A physical value of TIME is a 64-bit count held in memory; one of any
// other physical type is a 32-bit count, held like an integer.
static bool is_time_value(const value_t* v) { return !v->type || ExpressionLowerer::is_time(v->type); }

namespace {
// Runs of equal elements at least this long become one repeated block.
constexpr long long kRepeatedRun = 11;
}  // namespace

// Builds initialised data and emits no statements. A null type falls back to the value's own.
// Records and arrays of composites have no block form here: they end in the error and a null
// result, which the caller must test.
ValueBlock* ExpressionLowerer::constant_block(value_t* v, symbol_t* type) {
  SuifEnv* env = cx_.env();
  if (!type) type = v->type;
  auto expression_block = [&](Expression* e) { return create_expression_value_block(env, e); };
  // Splits a 64-bit count into two 32-bit words, low word first. A count of 4294967301 (2^32 + 5)
  // puts 5 at `bit` and 1 at `bit + 32`.
  auto time_words = [&](MultiValueBlock* block, long long bit, uint64_t bits) {
    block->add_sub_block(IInteger(bit), expression_block(int_value(static_cast<int32_t>(bits & 0xffffffffu))));
    block->add_sub_block(IInteger(bit + 32), expression_block(int_value(static_cast<int32_t>(bits >> 32))));
  };
  switch (v->kind) {
  case VK_DISCRETE: {
    DataType* t = ir_data_type(type);
    return expression_block(cx_.typed_const(t ? t : int_type(), v->number));
  }
  case VK_PHYSICAL: {
    if (!is_time_value(v)) return expression_block(int_value(v->physical));
    MultiValueBlock* block = create_multi_value_block(env, cx_.runtime().time_type());
    time_words(block, 0, static_cast<uint64_t>(v->physical));
    return block;
  }
  case VK_REAL: return expression_block(real_value(v->real));
  case VK_STRING: {
    const char* text = v->text ? v->text : "";
    long long length = static_cast<long long>(strlen(text));
    DataType* byte = cx_.runtime().char_type();
    // The second argument is the highest index, not the length: "abc" gives 2, with characters at
    // bits 0, 8 and 16 and no terminator after them. An empty string still gets one element,
    // filled with zero below.
    ArrayType* chars = cx_.array_type(cx_.qualified(byte), length > 0 ? length - 1 : 0);
    MultiValueBlock* block = create_multi_value_block(env, chars);
    for (long long i = 0; i < length; ++i)
      block->add_sub_block(IInteger(8 * i), expression_block(cx_.typed_const(byte, text[i])));
    if (!length) block->add_sub_block(IInteger(0L), expression_block(cx_.typed_const(byte, 0)));
    return block;
  }
  case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY: {
    // The values are those of the innermost elements (an array of arrays
    // folds to one flat list).
    symbol_t* scalar = array_element(type);
    while (is_array(scalar)) scalar = array_element(scalar);
    bool reals = v->kind == VK_REAL_ARRAY;
    bool times = v->kind == VK_PHYSICAL_ARRAY && type_class(scalar) == kTimeClass;
    DataType* element = reals ? real_type() : times ? cx_.runtime().time_type() : ir_data_type(scalar);
    if (!element) element = int_type();
    // An empty array is given one element, so that the highest index, count - 1, does not go below
    // zero. The helpers below therefore test i against v->number and supply zero past the end.
    long long count = v->number > 0 ? v->number : 1;
    long long bits = element->get_bit_size().c_long_long();
    ArrayType* array = cx_.array_type(cx_.qualified(element), count - 1);
    MultiValueBlock* block = create_multi_value_block(env, array);
    // Selects the member of the value that holds the elements: `reals` when set, otherwise
    // `numbers`. Times are held as doubles too and become counts only through time_count.
    bool doubles = times || reals || v->kind == VK_PHYSICAL_ARRAY;
    // The bits of element i, for telling equal neighbours.
    auto bits_of = [&](long long i) {
      // Comparing bit patterns rather than values keeps 0.0 and -0.0 apart, so a run never
      // replaces one with the other.
      uint64_t held = 0;
      if (i >= v->number) return held;
      if (doubles)
        memcpy(&held, &v->reals[i], sizeof(double));
      else
        held = static_cast<uint32_t>(v->numbers[i]);
      return held;
    };
    // Makes one element as a block of its own, which the repeated block needs. A time becomes a
    // nested pair of words whose offsets start at 0, relative to the element.
    auto element_block = [&](long long i) -> ValueBlock* {
      bool present = i < v->number;
      if (times) {
        MultiValueBlock* words = create_multi_value_block(env, element);
        time_words(words, 0, time_count(present ? v->reals[i] : 0.0));
        return words;
      }
      if (doubles) return expression_block(real_value(present ? v->reals[i] : 0.0));
      return expression_block(cx_.typed_const(element, present ? v->numbers[i] : 0));
    };
    // A run of equal elements is one repeated block: an aggregate with
    // OTHERS over a large array costs one block, not one per element.
    for (long long i = 0; i < count;) {
      long long end = i + 1;
      while (end < count && bits_of(end) == bits_of(i)) ++end;
      // With 32-bit elements, 3 distinct values followed by 17 equal ones give three single blocks
      // and then one repeated block of 17 at bit 96. A run of 10 is still written out element by
      // element.
      if (end - i >= kRepeatedRun) {
        ArrayType* run = cx_.array_type(cx_.qualified(element), end - i - 1);
        block->add_sub_block(IInteger(bits * i),
                             create_repeat_value_block(env, static_cast<int>(end - i), element_block(i), run));
        i = end;
        continue;
      }
      // This loop moves i on to `end` itself, which is why the outer loop has no step.
      for (; i < end; ++i) {
        if (times)
          time_words(block, bits * i, time_count(i < v->number ? v->reals[i] : 0.0));
        else
          block->add_sub_block(IInteger(bits * i), element_block(i));
      }
    }
    return block;
  }
  default: cx_.error("C0034 : Internal error: const_value_block"); return nullptr;
  }
}

// A one-dimensional array value of a type without static bounds whose
// element count is known (a folded value, a positional aggregate) runs
// from the left bound of the index subtype in its direction.
symbol_t* ExpressionLowerer::counted_array_type(symbol_t* type, long long count) {
  symbol_t* base = strip_subtypes(type);
  // An array of arrays is left alone because its folded values are counted by innermost element,
  // so the count would not be the length of its outer dimension.
  if (!is_array(base) || is_static_array(type) || array_dimensions(base) != 1 || is_array(array_element(base)))
    return type;
  symbol_t* unconstrained = base->kind == SK_UNCONSTRAINED_ARRAY ? base : array_unconstrained(base);
  if (!unconstrained) return type;
  return index_left_array(array_element(base), unconstrained, count);
}

// With a target, the value is written there and the target is returned. Without one, a scalar
// comes back as a value, and a TIME, string, array or record as an address. After an error the
// target comes back unchanged, possibly null.
Expression* ExpressionLowerer::constant(Expression* target, value_t* v, symbol_t* symbol) {
  if (!v) {
    cx_.error("C0034 : Internal error: suif_const");
    return target;
  }
  Expression* result = nullptr;
  switch (v->kind) {
  case VK_DISCRETE: {
    DataType* t = ir_data_type(v->type);
    result = cx_.typed_const(t ? t : int_type(), v->number);
    break;
  }
  case VK_REAL: result = real_value(v->real); break;
  case VK_PHYSICAL:
    if (!is_time_value(v)) {
      result = int_value(v->physical);
      break;
    }
    [[fallthrough]];
  case VK_STRING: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY: {
    ValueBlock* block = constant_block(v);
    if (!block) return target;
    VariableSymbol* constvar = make_constvar(cx_.qualified(block->get_type()), block);
    result = cx_.builder().sym_addr(constvar);
    // Strings and arrays are handed on as a pointer to their first element, while a TIME keeps the
    // pointer to its whole block.
    if (v->kind != VK_PHYSICAL) result = convert(result, pointer_to(unqualified_data_type(
                                                      ir_cast<ArrayType>(block->get_type())->get_element_type())));
    if (target) {
      memcpy_stmt(clone_expression(target), result, int_value(byte_size(block->get_type())));
      return target;
    }
    return result;
  }
  case VK_RECORD: case VK_COMPOSITE_ARRAY: {
    Expression* at = target;
    if (!at) at = cx_.builder().sym_addr(setup_tmp(v->type));
    // The address is used twice, by the stores and as the result, so it is pinned before it is
    // cloned.
    at = pin(at);
    store_constant(clone_expression(at), v);
    return at;
  }
  default: cx_.error("C0034 : Internal error: suif_const"); return target;
  }
  (void)symbol;
  // Only scalars get this far; the other kinds have already returned.
  if (target) {
    cx_.append_stmt(cx_.builder().store(convert(clone_expression(target), pointer_to(result->get_result_type())), result));
    return target;
  }
  return result;
}

// Takes ownership of `address`: each case either builds it into a store or deletes it, so a caller
// that still needs it must pass a clone. Nested records and arrays recurse down to scalars or
// initialised blocks.
void ExpressionLowerer::store_constant(Expression* address, value_t* v) {
  switch (v->kind) {
  case VK_DISCRETE: case VK_REAL: {
    Expression* c = constant(nullptr, v);
    cx_.append_stmt(cx_.builder().store(convert(address, pointer_to(c->get_result_type())), c));
    return;
  }
  case VK_PHYSICAL: case VK_STRING: case VK_REAL_ARRAY: case VK_DISCRETE_ARRAY: case VK_PHYSICAL_ARRAY:
    // constant() copies through a clone and returns the target itself, so deleting the result
    // frees `address`.
    delete constant(address, v);
    return;
  case VK_RECORD: {
    address = pin(address);
    symbol_t* record = strip_subtypes(v->type);
    list_cell_t* element = record_elements(record);
    // For composites, `numbers` holds pointers to the element values, not integers. They pair with
    // the record's fields by position, and the loop ends at the shorter of the two.
    auto** values = reinterpret_cast<value_t**>(v->numbers);
    for (int i = 0; i < v->number && element; ++i, element = element->next) {
      Expression* base = convert(clone_expression(address), pointer_to(ir_data_type(record)));
      store_constant(cx_.builder().field_addr(base, IdString(LowerContext::name_of(element->elem).c_str())), values[i]);
    }
    delete address;
    return;
  }
  case VK_COMPOSITE_ARRAY: {
    address = pin(address);
    auto** values = reinterpret_cast<value_t**>(v->numbers);
    int bytes = element_bytes(v->type);
    // A byte pointer makes the added offset count bytes: with 12-byte elements, element 3 is
    // stored at offset 36.
    PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
    for (int i = 0; i < v->number; ++i)
      store_constant(add(convert(clone_expression(address), byte_pointer), int_value(i * bytes)), values[i]);
    delete address;
    return;
  }
  default: cx_.error("C0034 : Internal error: store_const"); delete address; return;
  }
}
