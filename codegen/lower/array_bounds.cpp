// Range bounds, and the bounds, lengths and element counts of array values:
// constants where the type is static, loads of the `_uvect_t` bounds
// records where it is not.
#include <cmath>

#include "driver.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "types.h"

// ---------------------------------------------------------------- ranges

// The left or right bound of a range: a constant of a static bound, else
// the bound expression's value (integer ranges in 32-bit integers).
Expression* ExpressionLowerer::range_bound(range_t* r, bool right) {
  if (!r) return nullptr;
  expr_t* bound = right ? r->right_expr : r->left_expr;
  double real = right ? r->right_real : r->left_real;
  switch (r->kind) {
  case RK_INTEGER: return int_value(right ? r->right : r->left);
  case RK_REAL: case RK_PHYSICAL: return real_value(range_bound_as_double(r, !right));
  case RK_REAL_EXPR: return bound ? lower_value(bound) : real_value(real);
  case RK_EXPR: return convert(lower_value(bound), int_type());
  default:
    cx_.error(right ? "C0034 : Internal error: suif_range_right" : "C0034 : Internal error: suif_range_left");
    return nullptr;
  }
}

Expression* ExpressionLowerer::range_left(range_t* r) { return range_bound(r, false); }
Expression* ExpressionLowerer::range_right(range_t* r) { return range_bound(r, true); }

Expression* ExpressionLowerer::range_direction(range_t* r) {
  DataType* byte = cx_.runtime().char_type();
  if (!r || static_direction(r)) return cx_.typed_const(byte, !r || range_ascending(r) ? 1 : 0);
  Expression* d = lower_value(r->direction);
  return d ? convert(binary("is_not_equal_to", int_type(), d, cx_.typed_const(d->get_result_type(), 0)), byte)
           : nullptr;
}

Expression* ExpressionLowerer::range_low(range_t* r) {
  if (!r || !static_direction(r)) {
    cx_.error("C0034 : Internal error: suif_range_low");
    return nullptr;
  }
  return range_ascending(r) ? range_left(r) : range_right(r);
}

Expression* ExpressionLowerer::range_high(range_t* r) {
  if (!r || !static_direction(r)) {
    cx_.error("C0034 : Internal error: suif_range_high");
    return nullptr;
  }
  return range_ascending(r) ? range_right(r) : range_left(r);
}

// (ascending ? right - left : left - right) + 1, never below 0.
Expression* ExpressionLowerer::range_length(range_t* r) {
  if (!r) return nullptr;
  if (r->kind == RK_INTEGER && static_direction(r)) return int_value(::range_length(r));
  return range_length(r, convert(range_left(r), int_type()), convert(range_right(r), int_type()));
}

// The same of bounds already lowered (each is used once more: a call in a
// bound runs once).
Expression* ExpressionLowerer::range_length(range_t* r, Expression* left, Expression* right) {
  if (!r || !left || !right) {
    delete left;
    delete right;
    return nullptr;
  }
  if (r->kind == RK_INTEGER && static_direction(r)) {
    delete left;
    delete right;
    return int_value(::range_length(r));
  }
  left = pin(left);
  right = pin(right);
  Expression* span;
  if (static_direction(r)) {
    span = range_ascending(r) ? binary("subtract", int_type(), right, left)
                              : binary("subtract", int_type(), left, right);
  } else {
    Expression* up = binary("subtract", int_type(), clone_expression(right), clone_expression(left));
    Expression* down = binary("subtract", int_type(), left, right);
    span = call_value("_select_int", int_type(), {convert(range_direction(r), int_type()), up, down});
  }
  span = pin(binary("add", int_type(), span, int_value(1)));
  // A null range has length 0.
  return call_value("_select_int", int_type(),
                    {binary("is_greater_than", int_type(), clone_expression(span), int_value(0)), span, int_value(0)});
}

// ---------------------------------------------------------------- array values

bool ExpressionLowerer::is_static_array(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base || base->kind != SK_CONSTRAINED_ARRAY) return false;
  gen_suif_type(cx_, base);
  return (base->flags & kStaticArrayFlag) != 0;
}

int ExpressionLowerer::element_bytes(symbol_t* array) {
  symbol_t* element = array_element(strip_subtypes(array));
  QualifiedType* q = gen_suif_type(cx_, element);
  return q ? byte_size(q) : 0;
}

Expression* ExpressionLowerer::element_pointer(Expression* address, symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_ACCESS_TYPE) return convert(address, ir_data_type(base));
  while (is_array(base)) base = strip_subtypes(array_element(base));
  return convert(address, pointer_to(ir_data_type(base)));
}

Expression* ExpressionLowerer::array_data(Expression* v, symbol_t* type) {
  if (!v) return nullptr;
  if (is_static_array(type)) return element_pointer(v, type);
  return element_pointer(cx_.builder().load_field(v, IdString("data")), type);
}

namespace {
const char* const kBoundFields[] = {"direction", "left", "right", "length"};

// The index constraint of a dimension (from 0) of a constrained array
// subtype when it states its direction, null otherwise (a range taken from
// an attribute or a type mark, whose direction is known only at run time).
range_t* directed_constraint(symbol_t* type, int dimension) {
  symbol_t* array = strip_subtypes(type);
  if (!array || array->kind != SK_CONSTRAINED_ARRAY) return nullptr;
  list_cell_t* cell = array_indexes(array);
  for (int d = 0; cell && d < dimension; ++d) cell = cell->next;
  if (!cell || !cell->elem || cell->elem->kind != SK_SUBTYPE) return nullptr;
  range_t* r = subtype_constraint(cell->elem);
  return r && r->direction && static_direction(r) ? r : nullptr;
}
}

// Field f (direction, left, right, length) of dimension n of the array
// value: a constant for a static type, else a load from the value's
// bounds record n - 1.
Expression* ExpressionLowerer::array_bound(Expression* v, symbol_t* type, int n, int f) {
  if (is_static_array(type)) {
    delete v;
    range_t* r = index_range(type, n - 1);
    // A dimension the type does not have (an aggregate nested deeper than
    // its type): the design file is damaged.
    if (!r) damaged_design_file();
    switch (f) {
    case 0: return cx_.typed_const(cx_.runtime().char_type(), range_ascending(r) ? 1 : 0);
    case 1: return int_value(::range_left(r));
    case 2: return int_value(::range_right(r));
    default: return int_value(::range_length(r));
    }
  }
  // A subtype whose index range is written with its direction (`L_LEFT
  // downto 0`) has that direction whatever its bounds.
  if (f == 0)
    if (range_t* r = directed_constraint(type, n - 1)) {
      delete v;
      return cx_.typed_const(cx_.runtime().char_type(), range_ascending(r) ? 1 : 0);
    }
  Expression* info = add(convert(cx_.builder().field_addr(v, IdString("info")), pointer_to(cx_.runtime().array_info_type())),
                         int_value(16 * (n - 1)));
  return cx_.builder().load_field(info, IdString(kBoundFields[f]));
}

Expression* ExpressionLowerer::array_direction(Expression* v, symbol_t* type, int n) { return array_bound(v, type, n, 0); }
Expression* ExpressionLowerer::array_left(Expression* v, symbol_t* type, int n) { return array_bound(v, type, n, 1); }
Expression* ExpressionLowerer::array_right(Expression* v, symbol_t* type, int n) { return array_bound(v, type, n, 2); }
Expression* ExpressionLowerer::array_length(Expression* v, symbol_t* type, int n) { return array_bound(v, type, n, 3); }

// The low (or high) bound: left or right by the direction, chosen at run
// time when the type is not static.
Expression* ExpressionLowerer::array_low_or_high(Expression* v, symbol_t* type, int n, bool high) {
  if (is_static_array(type)) {
    delete v;
    range_t* r = index_range(type, n - 1);
    return int_value(range_ascending(r) != high ? ::range_left(r) : ::range_right(r));
  }
  v = pin(v);
  Expression* ascending = array_bound(clone_expression(v), type, n, 0);
  Expression* left = array_bound(clone_expression(v), type, n, 1);
  Expression* right = array_bound(v, type, n, 2);
  return call_value("_select_int", int_type(), {convert(ascending, int_type()), high ? right : left, high ? left : right});
}

Expression* ExpressionLowerer::array_low(Expression* v, symbol_t* type, int n) { return array_low_or_high(v, type, n, false); }
Expression* ExpressionLowerer::array_high(Expression* v, symbol_t* type, int n) { return array_low_or_high(v, type, n, true); }

Expression* ExpressionLowerer::array_element_count(Expression* v, symbol_t* type, int dims) {
  if (dims <= 0 || dims > array_dimensions(type)) dims = array_dimensions(type);
  if (is_static_array(type)) {
    delete v;
    long long count = 1;
    for (int d = 0; d < dims; ++d) count *= ::range_length(index_range(type, d));
    return int_value(count);
  }
  if (v) {
    v = pin(v);
    Expression* count = array_length(clone_expression(v), type, 1);
    for (int d = 2; d <= dims; ++d) count = binary("multiply", int_type(), count, array_length(clone_expression(v), type, d));
    delete v;
    return count;
  }
  symbol_t* base = strip_subtypes(type);
  if (!base || base->kind != SK_CONSTRAINED_ARRAY) {
    cx_.error("C0034 : Internal error: array_tau_expr");
    return int_value(0);
  }
  Expression* count = nullptr;
  list_cell_t* indexes = array_indexes(base);
  for (int d = 0; indexes && d < dims; indexes = indexes->next, ++d) {
    range_t* r = subtype_constraint(indexes->elem);
    Expression* length = range_length(r);
    if (!length) continue;
    count = count ? binary("multiply", int_type(), count, length) : length;
  }
  return count ? count : int_value(0);
}

Expression* ExpressionLowerer::array_byte_size(Expression* v, symbol_t* type) {
  return binary("multiply", int_type(), int_value(element_bytes(type)), array_element_count(v, type));
}
