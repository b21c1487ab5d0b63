// Run-time checks of generated code: an index, a slice bound or a value
// outside its range stops the design through the kernel's _halt entry.
#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "types.h"

void ExpressionLowerer::halt_call(int reason) {
  cx_.append_stmt(cx_.call_entry("_halt", {instance_name(), int_value(reason),
                                           int_value(cx_.current_statement ? cx_.current_statement->line : 0)}));
}

namespace {

long long constant_of(Expression* e, bool* known) {
  if (!ir_cast<IntConstant>(e)) {
    *known = false;
    return 0;
  }
  return get_int_constant_value(e).c_long_long();
}

}  // namespace

void ExpressionLowerer::check_slice(Expression* first, Expression* count, Expression* length) {
  if (!first || !count || !length) {
    delete first;
    delete count;
    delete length;
    return;
  }
  bool known = true;
  long long f = constant_of(first, &known), c = constant_of(count, &known), n = constant_of(length, &known);
  if (known && (c <= 0 || (f >= 0 && f + c <= n))) {
    delete first;
    delete count;
    delete length;
    return;
  }
  count = pin(count);
  length = pin(length);
  DataType* word = cx_.types()->get_integer_type(IInteger(32L), 32, false);
  Expression* last = binary("subtract", int_type(), binary("add", int_type(), clone_expression(first), clone_expression(count)),
                            int_value(1));
  cx_.push_if(binary("is_less_than", int_type(), int_value(0), count));
  cx_.push_if(binary("logical_or", int_type(),
                     binary("is_less_than_or_equal_to", int_type(), convert(clone_expression(length), word),
                            convert(first, word)),
                     binary("is_less_than_or_equal_to", int_type(), convert(length, word), convert(last, word))));
  halt_call(kHaltSliceRange);
  cx_.pop_if();
  cx_.pop_if();
}

Expression* ExpressionLowerer::checked_position(Expression* position, Expression* length, int reason) {
  if (!position || !length) {
    delete length;
    return position;
  }
  if (ir_cast<IntConstant>(position) && ir_cast<IntConstant>(length)) {
    long long p = get_int_constant_value(position).c_long_long();
    long long n = get_int_constant_value(length).c_long_long();
    if (p >= 0 && p < n) {
      delete length;
      return position;
    }
  }
  position = pin(position);
  // Unsigned, a negative position is above every length.
  DataType* word = cx_.types()->get_integer_type(IInteger(32L), 32, false);
  cx_.push_if(binary("is_less_than_or_equal_to", int_type(), convert(length, word),
                     convert(clone_expression(position), word)));
  halt_call(reason);
  cx_.pop_if();
  return position;
}

bool ExpressionLowerer::index_known_in_range(expr_t* index, range_t* range) {
  while (index && index->op == OP_WRAPPER) index = index->left ? index->left : index->right;
  if (!index || !range || range->kind == RK_EXPR || !static_direction(range)) return false;
  auto low = [](range_t* r) { return range_ascending(r) ? ::range_left(r) : ::range_right(r); };
  auto high = [](range_t* r) { return range_ascending(r) ? ::range_right(r) : ::range_left(r); };
  if (is_static_expr(index)) {
    auto value = static_cast<long long>(static_value(index));
    return value >= low(range) && value <= high(range);
  }
  if (index->op != OP_LEAF || !index->leaf) return false;
  symbol_t* s = index->leaf;
  if (s->kind != SK_VARIABLE && s->kind != SK_CONSTANT && s->kind != SK_GENERIC) return false;
  range_t* own = static_subtype_range(ident_type(s));
  if (!own || !static_direction(own)) return false;
  // A null subtype range has no value at all.
  if (low(own) > high(own)) return true;
  return low(own) >= low(range) && high(own) <= high(range);
}
