// Run-time checks of generated code: an index, a slice, an array length, a
// scalar value outside its subtype or an integer result outside INTEGER
// stops the design through the kernel's _halt entry. Checks whose outcome
// is known when the code is generated are left out.
#include <climits>

#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "payload_access.h"
#include "static_values.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "types.h"

void ExpressionLowerer::halt_call(int reason) {
  cx_.append_stmt(cx_.call_entry("_halt", {instance_name(), int_value(reason),
                                           int_value(cx_.current_statement ? cx_.current_statement->line : 0)}));
}

Expression* ExpressionLowerer::heap_block(Expression* bytes) {
  PointerType* vp = cx_.runtime().void_pointer_type();
  VariableSymbol* block = cx_.new_tmp(cx_.qualified(vp));
  cx_.append_stmt(cx_.builder().store_var(block, call_value("_getmem", vp, {convert(bytes, int_type())})));
  halt_if(binary("is_equal_to", int_type(), convert(cx_.load(block), int_type()), int_value(0)),
          kernel_abi::kHaltOutOfMemory);
  return cx_.load(block);
}

void ExpressionLowerer::halt_if(Expression* failed, int reason) {
  // A condition that folded to false: the check cannot fail.
  if (ir_cast<IntConstant>(failed) && get_int_constant_value(failed).is_zero()) {
    delete failed;
    return;
  }
  cx_.push_if(failed);
  halt_call(reason);
  cx_.pop_if();
}

namespace {

// Positions compared unsigned: a negative one is above every length.
DataType* unsigned_word(LowerContext& cx) { return cx.types()->get_integer_type(IInteger(32L), 32, false); }


// A value outside low .. high (low <= high), tested with one unsigned
// compare: below low, x - low wraps above high - low.
Expression* outside_bounds(ExpressionLowerer& x, LowerContext& cx, Expression* value, long long low, long long high) {
  DataType* word = unsigned_word(cx);
  Expression* offset = low ? x.binary("subtract", x.int_type(), value, x.int_value(low)) : value;
  return x.binary("is_less_than", x.int_type(), cx.typed_const(word, high - low), x.convert(offset, word));
}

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
  DataType* word = unsigned_word(cx_);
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

// A non-null slice runs in the direction of its prefix's index range; one
// written the other way is an error (a null one is not).
void ExpressionLowerer::check_slice_direction(Expression* slice_direction, Expression* prefix_direction,
                                              Expression* count) {
  bool directions_known = true, count_known = true;
  long long s = constant_of(slice_direction, &directions_known), p = constant_of(prefix_direction, &directions_known);
  long long c = constant_of(count, &count_known);
  if ((directions_known && (s != 0) == (p != 0)) || (count_known && c <= 0)) {
    delete slice_direction;
    delete prefix_direction;
    delete count;
    return;
  }
  cx_.push_if(binary("is_less_than", int_type(), int_value(0), count));
  cx_.push_if(binary("is_not_equal_to", int_type(), binary("is_not_equal_to", int_type(), convert(slice_direction, int_type()), int_value(0)),
                     binary("is_not_equal_to", int_type(), convert(prefix_direction, int_type()), int_value(0))));
  halt_call(kHaltSliceRange);
  cx_.pop_if();
  cx_.pop_if();
}

Expression* ExpressionLowerer::checked_position(Expression* position, Expression* length, int reason) {
  if (!position || !length) {
    delete length;
    return position;
  }
  bool known = true;
  long long p = constant_of(position, &known), n = constant_of(length, &known);
  if (known && p >= 0 && p < n) {
    delete length;
    return position;
  }
  position = pin(position);
  DataType* word = unsigned_word(cx_);
  cx_.push_if(binary("is_less_than_or_equal_to", int_type(), convert(length, word),
                     convert(clone_expression(position), word)));
  halt_call(reason);
  cx_.pop_if();
  return position;
}

// Opens an if whose branch stops the design with the reason when the
// counts differ; false (nothing opened) when either count is unknown or
// both are the same constant.
bool ExpressionLowerer::open_length_check(Expression* source_count, Expression* target_count, int reason) {
  bool known = true;
  long long a = source_count ? constant_of(source_count, &known) : 0;
  long long b = target_count ? constant_of(target_count, &known) : 0;
  if (!source_count || !target_count || (known && a == b)) {
    delete source_count;
    delete target_count;
    return false;
  }
  cx_.push_if(binary("is_not_equal_to", int_type(), source_count, target_count));
  halt_call(reason);
  return true;
}

bool ExpressionLowerer::begin_length_check(Expression* source_count, Expression* target_count) {
  if (!open_length_check(source_count, target_count, kHaltLengthMismatch)) return false;
  cx_.push_else();
  return true;
}

void ExpressionLowerer::check_association_length(Expression* source_count, Expression* target_count) {
  if (open_length_check(source_count, target_count, kHaltLengthMismatch | kernel_abi::kHaltEndsProcess)) cx_.pop_if();
}

void ExpressionLowerer::check_copied_back(symbol_t* actual_name, symbol_t* formal) {
  symbol_t* type = name_type(actual_name);
  if (!type || is_composite(type) || is_time(type)) return;
  range_t* actual = static_subtype_range(type);
  range_t* given = static_subtype_range(ident_type(formal));
  if (!actual || actual->kind != RK_INTEGER) return;
  auto low = [](range_t* r) { return range_ascending(r) ? ::range_left(r) : ::range_right(r); };
  auto high = [](range_t* r) { return range_ascending(r) ? ::range_right(r) : ::range_left(r); };
  // A formal whose subtype lies inside the actual's gives no other value.
  if (given && given->kind == RK_INTEGER && static_direction(given) && low(given) >= low(actual) &&
      high(given) <= high(actual))
    return;
  Expression* address = name_address(actual_name);
  if (!address) return;
  delete range_checked(cx_.builder().load(convert(address, pointer_to(ir_data_type(type)))), type, nullptr);
}

namespace {

expr_t* unwrapped(expr_t* e) {
  while (e && e->op == OP_WRAPPER && !e->negated) e = e->left ? e->left : e->right;
  return e;
}

// Objects whose array bounds never change once they exist; a designated
// object's may.
bool has_fixed_bounds(const symbol_t* object) {
  return object && (object->kind == SK_VARIABLE || object->kind == SK_CONSTANT || object->kind == SK_SIGNAL ||
                    object->kind == SK_GENERIC || object->kind == SK_ALIAS);
}

bool is_bound_attribute(int id) {
  return id == ID_LEFT || id == ID_RIGHT || id == ID_LOW || id == ID_HIGH || id == ID_LENGTH;
}

// Whether two expressions give the same value wherever both are evaluated
// in one activation: the same literals, constants and generics, and the
// same bounds of the same objects, combined by the same operators.
bool same_fixed_value(expr_t* a, expr_t* b) {
  a = unwrapped(a);
  b = unwrapped(b);
  if (!a || !b) return !a && !b;
  if (a->op != b->op || a->negated != b->negated) return false;
  if (a->op != OP_LEAF) return same_fixed_value(a->left, b->left) && same_fixed_value(a->right, b->right);
  double x = 0, y = 0;
  if (leaf_value(a, &x) && leaf_value(b, &y)) return x == y;
  symbol_t *s = a->leaf, *t = b->leaf;
  if (!s || !t) return false;
  // A constant whose value is computed at run time is a read-only variable.
  if (s == t && s->kind != SK_ATTRIBUTE_NAME)
    return s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL ||
           (s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY));
  if (s->kind != SK_ATTRIBUTE_NAME || t->kind != SK_ATTRIBUTE_NAME) return false;
  symbol_t *attribute = attribute_name_attribute(s), *other = attribute_name_attribute(t);
  return attribute && other && attribute->name == other->name && is_bound_attribute(attribute->name) &&
         name_prefix(s) == name_prefix(t) && has_fixed_bounds(name_prefix(s)) &&
         same_fixed_value(attribute_name_parameter(s), attribute_name_parameter(t));
}

// One bound of a range: a number, or an expression whose value is fixed.
struct Bound {
  expr_t* e = nullptr;
  bool known = false;
  double number = 0;
};

Bound bound_of(const range_t* r, bool left) {
  Bound b;
  if (r->kind == RK_INTEGER) {
    b.known = true;
    b.number = static_cast<double>(left ? r->left : r->right);
  } else if (r->kind == RK_EXPR) {
    b.e = left ? r->left_expr : r->right_expr;
    b.known = leaf_value(unwrapped(b.e), &b.number);
  }
  return b;
}

bool same_bound(const Bound& a, const Bound& b) {
  if (a.known || b.known) return a.known && b.known && a.number == b.number;
  return a.e && b.e && same_fixed_value(a.e, b.e);
}

// Two ranges that hold the same values: the same bounds and direction, or
// (directions known) the same low and high bounds.
bool same_values(const range_t* a, const range_t* b) {
  if (a->kind == RK_REAL || b->kind == RK_REAL) return false;
  bool a_static = static_direction(a), b_static = static_direction(b);
  if (a_static && b_static) {
    bool up = range_ascending(a), b_up = range_ascending(b);
    return same_bound(bound_of(a, up), bound_of(b, b_up)) && same_bound(bound_of(a, !up), bound_of(b, !b_up));
  }
  return same_bound(bound_of(a, true), bound_of(b, true)) && same_bound(bound_of(a, false), bound_of(b, false)) &&
         same_fixed_value(a->direction, b->direction);
}

// The index range of one dimension of an array type as declared: static,
// or the expressions of its bounds.
range_t* declared_index_range(symbol_t* type, int dimension) {
  symbol_t* array = base_type_of(type);
  if (!array || array->kind != SK_CONSTRAINED_ARRAY) return nullptr;
  list_cell_t* cell = array_indexes(array);
  for (int d = 0; cell && d < dimension; ++d) cell = cell->next;
  for (symbol_t* t = cell ? cell->elem : nullptr; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
    if (range_t* r = subtype_constraint(t)) return r;
  return nullptr;
}

// A bound that is an attribute LEFT, RIGHT, LOW or HIGH of an object: the
// object, the attribute and the dimension it names (from 0).
symbol_t* bound_object(expr_t* e, int* id, int* dimension) {
  e = unwrapped(e);
  if (!e || e->op != OP_LEAF || e->negated || !e->leaf || e->leaf->kind != SK_ATTRIBUTE_NAME) return nullptr;
  symbol_t* attribute = attribute_name_attribute(e->leaf);
  symbol_t* object = name_prefix(e->leaf);
  if (!attribute || !has_fixed_bounds(object)) return nullptr;
  expr_t* which = attribute_name_parameter(e->leaf);
  double number = 1;
  if (which && !leaf_value(unwrapped(which), &number)) return nullptr;
  *id = attribute->name;
  *dimension = static_cast<int>(number) - 1;
  return object;
}

}  // namespace

bool ExpressionLowerer::index_over_own_range(expr_t* index, symbol_t* prefix, int dimension) {
  index = unwrapped(index);
  if (!index || index->op != OP_LEAF || !index->leaf || index->negated || !has_fixed_bounds(prefix)) return false;
  const range_t* loop = cx_.loop_range(index->leaf);
  if (!loop) return false;
  // A loop over an object's 'RANGE or 'REVERSE_RANGE (its 'LEFT and 'RIGHT
  // either way round), or from its 'LOW to its 'HIGH or back, runs over
  // that object's index range.
  if (loop->kind == RK_EXPR) {
    int left = 0, right = 0, left_dimension = -1, right_dimension = -1;
    symbol_t* object = bound_object(loop->left_expr, &left, &left_dimension);
    if (object && object == bound_object(loop->right_expr, &right, &right_dimension) &&
        left_dimension == right_dimension &&
        ((left == ID_LEFT && right == ID_RIGHT) || (left == ID_RIGHT && right == ID_LEFT) ||
         (left == ID_LOW && right == ID_HIGH) || (left == ID_HIGH && right == ID_LOW))) {
      if (object == prefix) return left_dimension == dimension;
      loop = declared_index_range(name_type(object), left_dimension);
      if (!loop) return false;
    }
  }
  // Else the loop's range must hold the values of the prefix's declared
  // index range: `for i in 0 to n - 1` over an object of `(n - 1 downto 0)`.
  const range_t* own = declared_index_range(name_type(prefix), dimension);
  return own && same_values(loop, own);
}

bool ExpressionLowerer::index_known_in_range(expr_t* index, range_t* range) {
  // A negated wrapper (-1) is the negation of what it holds.
  index = unwrapped(index);
  if (index && index->op == OP_WRAPPER) return false;
  if (!index || !range || range->kind == RK_EXPR || !static_direction(range)) return false;
  auto low = [](range_t* r) { return range_ascending(r) ? ::range_left(r) : ::range_right(r); };
  auto high = [](range_t* r) { return range_ascending(r) ? ::range_right(r) : ::range_left(r); };
  double number = 0;
  if (leaf_value(index, &number)) {
    auto value = static_cast<long long>(number);
    return value >= low(range) && value <= high(range);
  }
  if (index->op != OP_LEAF || !index->leaf || index->negated) return false;
  symbol_t* s = index->leaf;
  // Objects whose value was checked against their subtype when it was
  // given: not so an out or inout formal (its mode is in the low bits),
  // which starts with its actual's value.
  if ((s->kind != SK_VARIABLE && s->kind != SK_CONSTANT && s->kind != SK_GENERIC) || (s->flags & 7) > 1) return false;
  range_t* own = static_subtype_range(ident_type(s));
  if (!own || !static_direction(own)) return false;
  // A null subtype range has no value at all.
  if (low(own) > high(own)) return true;
  return low(own) >= low(range) && high(own) <= high(range);
}

Expression* ExpressionLowerer::assigned_value(expr_t* e, symbol_t* type) {
  Expression* v = range_checked(value(e, type), type, e);
  if (cx_.driving_port_subtype() && !is_composite(type)) v = range_checked(v, cx_.driving_port_subtype(), e);
  return v;
}

namespace {

// The range of a discrete subtype whose bounds read generics (those of a
// shared body are known only in the instance's context); null for any
// other subtype.
range_t* generic_subtype_range(symbol_t* type) {
  for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
    if (range_t* r = subtype_constraint(t))
      return r->kind == RK_EXPR && static_direction(r) && is_static_expr(r->left_expr) && is_static_expr(r->right_expr)
                 ? r
                 : nullptr;
  return nullptr;
}

}  // namespace

Expression* ExpressionLowerer::generic_range_checked(Expression* v, range_t* r) {
  bool up = range_ascending(r);
  Expression* low = convert(lower_value(up ? r->left_expr : r->right_expr), int_type());
  Expression* high = convert(lower_value(up ? r->right_expr : r->left_expr), int_type());
  if (!low || !high) {
    delete low;
    delete high;
    return v;
  }
  v = pin(v);
  Expression* value = pin(convert(clone_expression(v), int_type()));
  halt_if(binary("logical_or", int_type(), binary("is_less_than", int_type(), clone_expression(value), low),
                 binary("is_less_than", int_type(), high, value)),
          kHaltValueRange);
  return v;
}

Expression* ExpressionLowerer::range_checked(Expression* v, symbol_t* type, expr_t* source, bool from_position) {
  range_t* r = v && type ? static_subtype_range(type) : nullptr;
  // The run-time check of a range read from generics compares 32-bit
  // integers: it serves integer and enumeration subtypes, not REAL or
  // physical ones.
  if (!r && v && type && !FloatingPointType::is_kind_of(v->get_result_type()->get_class_code()) &&
      !is_time(type) && !(base_type_of(type) && base_type_of(type)->kind == SK_PHYSICAL_TYPE))
    if (range_t* g = generic_subtype_range(type)) return generic_range_checked(v, g);
  if (!r || !static_direction(r)) return v;
  Expression* failed = nullptr;
  if (r->kind == RK_INTEGER) {
    long long low = range_ascending(r) ? ::range_left(r) : ::range_right(r);
    long long high = range_ascending(r) ? ::range_right(r) : ::range_left(r);
    symbol_t* base = base_type_of(type);
    bool every_value = (low <= INT_MIN && high >= INT_MAX) ||
                       (!from_position && base && base->kind == SK_ENUM_TYPE && low == 0 &&
                        high == enum_literal_count(base) - 1);
    if (every_value || (source && index_known_in_range(source, r))) return v;
    v = pin(v);
    failed = outside_bounds(*this, cx_, convert(clone_expression(v), int_type()), low, high);
  } else if (r->kind == RK_REAL) {
    double low = range_ascending(r) ? r->left_real : r->right_real;
    double high = range_ascending(r) ? r->right_real : r->left_real;
    // REAL is held in single precision: bounds past its range take every value.
    if (low <= -3.0e38 && high >= 3.0e38) return v;
    double number = 0;
    if (leaf_value(source, &number) && number >= low && number <= high) return v;
    v = pin(v);
    DataType* t = v->get_result_type();
    failed = binary("logical_or", int_type(), binary("is_less_than", int_type(), clone_expression(v), convert(real_value(low), t)),
                    binary("is_less_than", int_type(), convert(real_value(high), t), clone_expression(v)));
  } else if (r->kind == RK_PHYSICAL && is_time(type)) {
    return time_range_checked(v, r);
  } else {
    return v;
  }
  halt_if(failed, kHaltValueRange);
  return v;
}

// A TIME at an address against a subtype's bounds, which are counts of
// femtoseconds; a bound at the end of TIME's range needs no test.
Expression* ExpressionLowerer::time_range_checked(Expression* time, range_t* r) {
  int64_t low = range_ascending(r) ? r->left_physical : r->right_physical;
  int64_t high = range_ascending(r) ? r->right_physical : r->left_physical;
  if (low > high || (low == INT64_MIN && high == INT64_MAX)) return time;
  time = pin(time);
  Expression* failed = nullptr;
  if (low != INT64_MIN) failed = time_relation(OP_LESS, clone_expression(time), time_constant(low));
  if (high != INT64_MAX) {
    Expression* above = time_relation(OP_LESS, time_constant(high), clone_expression(time));
    failed = failed ? binary("logical_or", int_type(), failed, above) : above;
  }
  halt_if(failed, kHaltValueRange);
  return time;
}

Expression* ExpressionLowerer::integer_range_checked(Expression* real) {
  real = pin(real);
  DataType* t = real->get_result_type();
  // -2^31 and 2^31 are exact in single precision; the largest value below
  // 2^31 there rounds into range.
  const double limit = 2147483648.0;
  cx_.push_if(binary("logical_or", int_type(),
                     binary("is_less_than", int_type(), clone_expression(real), convert(real_value(-limit), t)),
                     binary("is_less_than_or_equal_to", int_type(), convert(real_value(limit), t),
                            clone_expression(real))));
  halt_call(kHaltValueRange);
  cx_.pop_if();
  return real;
}

// A REAL value held in a variable (a temporary when it is not a load of
// one already), which rounds it to its single precision; `bits` receives
// the variable's stored 32-bit pattern read as an integer. Integer
// instructions test that pattern more cheaply than a floating compare.
Expression* ExpressionLowerer::held_real(Expression* real, Expression** bits) {
  auto* load = ir_cast<LoadVariableExpression>(real);
  VariableSymbol* held = load ? load->get_source() : nullptr;
  if (!held) {
    held = cx_.new_tmp(cx_.qualified(real->get_result_type()));
    cx_.append_stmt(cx_.builder().store_var(held, real));
    real = cx_.load(held);
  }
  *bits = create_load_expression(cx_.env(), int_type(), cx_.builder().sym_addr(held));
  return real;
}

// A REAL result held in its own precision: one beyond the largest value
// (an infinity) is an overflow. Constant operands fold into a constant,
// which is known now. The held word is an infinity when its exponent bits
// are all ones and its fraction is zero. A NaN is not an infinity (nor was
// it beyond the largest value to a compare of magnitudes).
Expression* ExpressionLowerer::finite_checked(Expression* real) {
  if (ir_cast<Constant>(real)) return real;
  Expression* bits = nullptr;
  real = held_real(real, &bits);
  cx_.push_if(binary("is_equal_to", int_type(), binary("bitwise_and", int_type(), bits, int_value(0x7fffffff)),
                     int_value(0x7f800000)));
  halt_call(kHaltValueRange);
  cx_.pop_if();
  return real;
}

namespace {

// A value the checks read more than once: kept when it is a constant or a
// load of a variable or of a fixed address, else computed once into a
// temporary.
bool is_simple(Expression* e) {
  if (ir_cast<Constant>(e) || ir_cast<LoadVariableExpression>(e)) return true;
  auto* load = ir_cast<LoadExpression>(e);
  return load && ir_cast<SymbolAddressExpression>(load->get_source_address());
}

bool is_word_integer(DataType* t) {
  auto* integer = ir_cast<IntegerType>(t);
  return integer && integer->get_is_signed() && byte_size(t) == 4;
}

}  // namespace

Expression* ExpressionLowerer::checked_sign_change(const char* opcode, Expression* v) {
  DataType* t = v->get_result_type();
  if (!is_word_integer(t) || ir_cast<IntConstant>(v)) return unary(opcode, t, v);
  v = pin(v);
  cx_.push_if(binary("is_equal_to", int_type(), clone_expression(v), int_value(INT_MIN)));
  halt_call(kHaltValueRange);
  cx_.pop_if();
  return unary(opcode, t, v);
}

Expression* ExpressionLowerer::checked_arithmetic(const char* opcode, Expression* l, Expression* r) {
  DataType* t = l->get_result_type();
  r = convert(r, t);
  if (ir_cast<FloatingPointType>(t)) return finite_checked(binary(opcode, t, l, r));
  if (!is_word_integer(t)) return binary(opcode, t, l, r);
  auto once = [&](Expression* e) {
    if (is_simple(e)) return e;
    VariableSymbol* tmp = cx_.new_tmp(cx_.qualified(e->get_result_type()));
    cx_.append_stmt(cx_.builder().store_var(tmp, e));
    return cx_.load(tmp);
  };
  l = once(pin(l));
  r = once(pin(r));
  auto test = [&](const char* code, Expression* a, long long b) { return binary(code, int_type(), a, int_value(b)); };
  const std::string code = opcode;
  Expression* failed = nullptr;
  Expression* constant = ir_cast<IntConstant>(r) ? r : code == "add" && ir_cast<IntConstant>(l) ? l : nullptr;
  if (constant && (code == "add" || code == "subtract")) {
    // One bound for the other operand: it must leave room for the constant.
    long long c = get_int_constant_value(constant).c_long_long();
    if (code == "subtract") c = -c;
    Expression* other = constant == r ? l : r;
    if (c > 0) failed = binary("is_less_than", int_type(), int_value(INT_MAX - c), clone_expression(other));
    if (c < 0) failed = test("is_less_than", clone_expression(other), INT_MIN - c);
  } else if (code == "add" || code == "subtract") {
    // The processor's overflow flag of the sum or difference.
    failed = binary(code == "add" ? "add_overflows" : "subtract_overflows", int_type(), clone_expression(l),
                    clone_expression(r));
  } else if (code == "divide") {
    // The one quotient that does not fit: INTEGER'LOW / -1.
    if (!ir_cast<IntConstant>(r) || get_int_constant_value(r).c_long_long() == -1)
      failed = binary("logical_and", int_type(), test("is_equal_to", clone_expression(l), INT_MIN),
                      test("is_equal_to", clone_expression(r), -1));
  } else {
    // A constant factor bounds the other one; else the multiply's overflow
    // flag tells.
    Expression* factor = ir_cast<IntConstant>(r) ? r : ir_cast<IntConstant>(l) ? l : nullptr;
    Expression* other = factor == r ? l : r;
    if (factor) {
      long long c = get_int_constant_value(factor).c_long_long();
      if (c == 0 || c == 1) {
        failed = nullptr;
      } else if (c == -1) {
        failed = test("is_equal_to", clone_expression(other), INT_MIN);
      } else {
        long long high = c > 0 ? INT_MAX / c : INT_MIN / c;
        long long low = c > 0 ? INT_MIN / c : INT_MAX / c;
        failed = outside_bounds(*this, cx_, clone_expression(other), low, high);
      }
    } else {
      // The processor's overflow flag of the product.
      failed = binary("multiply_overflows", int_type(), clone_expression(l), clone_expression(r));
    }
  }
  if (failed) halt_if(failed, kHaltValueRange);
  return binary(opcode, t, l, r);
}

// ---------------------------------------------------------------- TIME results

namespace {

// The value of an operand that is a literal or constant, known when the
// code is generated; a generic is not, its instances may differ.
bool known_value(expr_t* e, double* v) {
  while (e && e->op == OP_WRAPPER && !e->negated) e = e->left ? e->left : e->right;
  return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CONSTANT && leaf_value(e, v);
}

// The sign of a known operand: -1, 0 or 1; 2 when it is known only at run time.
int static_sign(expr_t* e) {
  double v = 0;
  if (!known_value(e, &v)) return 2;
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

Expression* ExpressionLowerer::is_time_low(Expression* time) {
  return binary("logical_and", int_type(),
                binary("is_equal_to", int_type(), time_word(clone_expression(time), 1), int_value(INT_MIN)),
                binary("is_equal_to", int_type(), time_word(time, 0), int_value(0)));
}

void ExpressionLowerer::halt_if_time_low(Expression* time, Expression* also) {
  Expression* low = is_time_low(pin(time));
  cx_.push_if(also ? binary("logical_and", int_type(), also, low) : low);
  halt_call(kHaltValueRange);
  cx_.pop_if();
}

Expression* ExpressionLowerer::checked_time_negation(Expression* target, Expression* time, expr_t* e) {
  double v = 0;
  // TIME'LOW is the one value without a negation; a static operand is known.
  if (!known_value(e, &v) || v >= 9.2e18 || v <= -9.2e18) {
    time = pin(time);
    halt_if_time_low(clone_expression(time));
  }
  return negate_time(target, time);
}

// A TIME result into the target, or the result's own temporary when there
// is no target. The checked operations compute into a temporary first, so
// that a target that is also an operand is read before it is written.
Expression* ExpressionLowerer::time_result_into(Expression* target, Expression* result) {
  if (!target) return result;
  target = pin(target);
  for (int word : {0, 1}) {
    Expression* at = convert(clone_expression(target), pointer_to(int_type()));
    if (word) at = add(at, int_value(4));
    cx_.append_stmt(cx_.builder().store(at, time_word(clone_expression(result), word)));
  }
  delete result;
  return target;
}

Expression* ExpressionLowerer::checked_time_sum(Expression* target, expr_t* e, Expression* l, Expression* r) {
  bool sum = e->op == OP_ADD;
  l = pin(l);
  r = pin(r);
  Expression* result = time_call(nullptr, sum ? "_tadd" : "_tsub", clone_expression(l), clone_expression(r));
  auto high = [&](Expression* time) { return time_word(clone_expression(time), 1); };
  auto flip = [&](Expression* word) { return binary("bitwise_xor", int_type(), word, int_value(-1)); };
  auto negative = [&](Expression* word) { return binary("is_less_than", int_type(), word, int_value(0)); };
  // The second addend's sign (for a difference, that of the negated
  // subtrahend) when it is known, else the first's.
  int sign = static_sign(e->right);
  Expression* other = l;
  if (sign == 2) {
    sign = sum ? static_sign(e->left) : 2;
    other = r;
  } else if (!sum) {
    sign = -sign;
  }
  Expression* failed = nullptr;
  if (sign == 1)  // a positive addend: the other one not negative, the result negative
    failed = negative(binary("bitwise_and", int_type(), flip(high(other)), high(result)));
  else if (sign == -1)  // a negative addend: the other one negative, the result not
    failed = negative(binary("bitwise_and", int_type(), high(other), flip(high(result))));
  else if (sign == 2)
    // Overflow when the operands' signs (the result's sign for a
    // difference) agree and the result's sign differs.
    failed = negative(binary("bitwise_and", int_type(), binary("bitwise_xor", int_type(), high(l), high(result)),
                             binary("bitwise_xor", int_type(), high(sum ? r : l), high(sum ? result : r))));
  if (failed) halt_if(failed, kHaltValueRange);
  delete l;
  delete r;
  return time_result_into(target, result);
}

namespace {

long long factor_value(expr_t* e, bool* known) {
  double v = 0;
  *known = known_value(e, &v);
  return *known ? static_cast<long long>(v) : 0;
}

bool power_of_two(unsigned long long u) { return u && !(u & (u - 1)); }

}  // namespace

Expression* ExpressionLowerer::time_constant(long long value) {
  VariableSymbol* tmp = cx_.new_tmp(cx_.qualified(cx_.runtime().time_type()));
  Expression* words = convert(cx_.builder().sym_addr(tmp), pointer_to(int_type()));
  auto bits = static_cast<unsigned long long>(value);
  cx_.append_stmt(cx_.builder().store(clone_expression(words), int_value(static_cast<int>(bits & 0xffffffffu))));
  cx_.append_stmt(cx_.builder().store(add(words, int_value(4)), int_value(static_cast<int>(bits >> 32))));
  return cx_.builder().sym_addr(tmp);
}

// The product is made in extended floating point, exact for every result
// inside 64 bits; one outside is stored as TIME'LOW's bit pattern. That
// pattern is a true product only when the factor is a power of two (or its
// negation, -1 aside) and the time is TIME'LOW divided by it.
Expression* ExpressionLowerer::checked_time_product(Expression* target, Expression* time, Expression* factor,
                                                    expr_t* factor_expr) {
  bool known = false;
  long long c = factor_value(factor_expr, &known);
  if (known && (c == 0 || c == 1)) return time_call(target, "_tmul_i", time, factor);
  time = pin(time);
  factor = pin(factor);
  Expression* result = time_call(nullptr, "_tmul_i", clone_expression(time), clone_expression(factor));
  if (known) {
    unsigned long long magnitude = c < 0 ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    if (c == -1 || !power_of_two(magnitude)) {
      halt_if_time_low(clone_expression(result));
    } else {
      Expression* exact = time_constant(LLONG_MIN / c);
      halt_if_time_low(clone_expression(result), time_relation(OP_NOT_EQUAL, exact, clone_expression(time)));
    }
  } else {
    cx_.push_if(is_time_low(clone_expression(result)));
    Expression* magnitude = unary("absolute_value", int_type(), clone_expression(factor));
    VariableSymbol* m = cx_.new_tmp(cx_.qualified(int_type()));
    cx_.append_stmt(cx_.builder().store_var(m, magnitude));
    Expression* not_power =
        binary("is_not_equal_to", int_type(),
               binary("bitwise_and", int_type(), cx_.load(m), binary("subtract", int_type(), cx_.load(m), int_value(1))),
               int_value(0));
    Expression* quotient = time_call(nullptr, "_tdiv_i", time_constant(LLONG_MIN), clone_expression(factor));
    Expression* failed = binary("logical_or", int_type(),
                                binary("logical_or", int_type(),
                                       binary("is_equal_to", int_type(), clone_expression(factor), int_value(-1)),
                                       not_power),
                                time_relation(OP_NOT_EQUAL, quotient, clone_expression(time)));
    halt_if(failed, kHaltValueRange);
    cx_.pop_if();
  }
  delete time;
  delete factor;
  return time_result_into(target, result);
}

namespace {

// The integer operand of a conversion of an integer to a floating type,
// else null.
Expression* converted_integer(Expression* e) {
  auto* conversion = ir_cast<UnaryExpression>(e);
  if (!conversion || conversion->get_opcode() != IdString("convert")) return nullptr;
  if (!ir_cast<FloatingPointType>(e->get_result_type())) return nullptr;
  Expression* source = conversion->get_source();
  return ir_cast<IntegerType>(source->get_result_type()) ? source : nullptr;
}

}  // namespace

// A zero divisor stops the design the way an integer division by zero
// does: an integer division by zero is made on purpose, so the fault
// reports the same text at the same place and ends the process. The zero
// goes through a variable so that the quotient is never folded.
Expression* ExpressionLowerer::checked_divisor(Expression* divisor, int divisor_class, expr_t* divisor_expr) {
  double v = 0;
  bool known = known_value(divisor_expr, &v);
  if (known && v != 0) return divisor;
  // An integer made REAL is zero when the integer is: the integer is held
  // and tested, and the quotient divides by its conversion, with no
  // floating store and reload for the test.
  Expression* integer = divisor_class == kRealClass ? converted_integer(divisor) : nullptr;
  if (integer) {
    auto* conversion = static_cast<UnaryExpression*>(divisor);
    integer = pin(conversion->set_source(nullptr));
    conversion->set_source(integer);
  } else {
    divisor = pin(divisor);
  }
  Expression* zero = nullptr;
  if (!known) {
    if (integer)
      zero = binary("is_equal_to", int_type(), clone_expression(integer), int_value(0));
    else if (divisor_class == kTimeClass)
      zero = binary("is_equal_to", int_type(),
                    binary("bitwise_or", int_type(), time_word(clone_expression(divisor), 0),
                           time_word(clone_expression(divisor), 1)),
                    int_value(0));
    else if (divisor_class == kRealClass) {
      // 0.0 and -0.0: every bit but the sign is clear.
      Expression* bits = nullptr;
      divisor = held_real(divisor, &bits);
      zero = binary("is_equal_to", int_type(), binary("bitwise_and", int_type(), bits, int_value(0x7fffffff)),
                    int_value(0));
    }
    else
      zero = binary("is_equal_to", int_type(), clone_expression(divisor), int_value(0));
    cx_.push_if(zero);
  }
  VariableSymbol* held_zero = cx_.new_tmp(cx_.qualified(int_type()));
  cx_.append_stmt(cx_.builder().store_var(held_zero, int_value(0)));
  VariableSymbol* quotient = cx_.new_tmp(cx_.qualified(int_type()));
  cx_.append_stmt(cx_.builder().store_var(quotient, binary("divide", int_type(), int_value(1), cx_.load(held_zero))));
  if (zero) cx_.pop_if();
  return divisor;
}

// The divisor of mod and rem: a zero stops the design at the expression's
// line; -1 is replaced by 1, which gives the same result, 0, where the
// routines' division of INTEGER'LOW by -1 would fault.
Expression* ExpressionLowerer::remainder_divisor(Expression* divisor, expr_t* divisor_expr) {
  divisor = checked_divisor(divisor, kScalarClass, divisor_expr);
  double v = 0;
  if (known_value(divisor_expr, &v) && v != -1) return divisor;
  VariableSymbol* held = cx_.new_tmp(cx_.qualified(int_type()));
  cx_.append_stmt(cx_.builder().store_var(held, divisor));
  cx_.push_if(binary("is_equal_to", int_type(), cx_.load(held), int_value(-1)));
  cx_.append_stmt(cx_.builder().store_var(held, int_value(1)));
  cx_.pop_if();
  return cx_.load(held);
}

// TIME'LOW / -1 is the one quotient outside TIME's range.
Expression* ExpressionLowerer::checked_time_quotient(Expression* target, Expression* time, Expression* divisor,
                                                     expr_t* divisor_expr) {
  divisor = checked_divisor(divisor, kScalarClass, divisor_expr);
  bool known = false;
  long long c = factor_value(divisor_expr, &known);
  if (!known || c == -1) {
    time = pin(time);
    divisor = pin(divisor);
    halt_if_time_low(clone_expression(time),
                     known ? nullptr : binary("is_equal_to", int_type(), clone_expression(divisor), int_value(-1)));
  }
  return time_call(target, "_tdiv_i", time, divisor);
}
