/*
 * Folds integer expression trees into constants through lookup tables. FoldTable::fold picks a
 * handler by the expression's class code; the handlers for unary and binary nodes fold the
 * operands first, read them as integers and pass them to the value handler of the opcode.
 * Arithmetic is done on IInteger values and cut to the result type's width afterwards. An
 * undetermined value means "cannot fold" and leaves the expression standing. The tables belong to
 * a module found by name in the environment, so it must be registered before fold_constants is
 * called, and they stay empty until initialize has run.
 */
#include "constant_folding.h"

#include "factory.h"
#include "opcode_names.h"

namespace {

// Registration and retrieval both use this name; get_fold_table casts whatever module it finds
// under it to FoldTable.
const char* const fold_table_name = "constant_folding_table";

// The value handlers' way to decline: constant_or_same sees a value that is not finite and keeps
// the expression.
IInteger undetermined() { return IInteger::undetermined(); }

IInteger reduce(const IInteger& v, const IInteger& n, bool s) { return reduce_to_width(v, n, s); }

bool either_undetermined(const IInteger& a, const IInteger& b) { return a.is_undetermined() || b.is_undetermined(); }

// ---------------------------------------------------------------- binary value handlers
IInteger fold_add(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a + b, n, s); }
// Like addition and multiplication, this has no test for unknown operands; it leaves them to
// IInteger's own arithmetic and to the reduction.
IInteger fold_subtract(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a - b, n, s); }
IInteger fold_multiply(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a * b, n, s); }

// A division by zero is never folded: its value has no machine form, and
// the run-time failure it stands for must not vanish.
IInteger fold_divide(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  // Only the divisor is tested here, whereas the floor and ceiling forms also test for unknown
  // operands because they go on to inspect the remainder's sign.
  if (b.is_zero()) return undetermined();
  return reduce(a / b, n, s);
}

// Exact floor and ceiling of a / b, for negative quotients too.
IInteger fold_divfloor(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  if (b.is_zero() || either_undetermined(a, b)) return undetermined();
  IInteger q = a / b;
  IInteger r = a % b;
  // The quotient is cut toward zero, so it is one too high when the remainder is not zero and its
  // sign differs from the divisor's. For -7 / 2, q is -3 and r is -1, which gives -4; for 7 / 2, r
  // is 1 and q stays 3.
  if (!r.is_zero() && (r.is_negative() != b.is_negative())) q -= IInteger(1);
  return reduce(q, n, s);
}

IInteger fold_divceil(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  if (b.is_zero() || either_undetermined(a, b)) return undetermined();
  IInteger q = a / b;
  IInteger r = a % b;
  // The mirror case: a quotient cut toward zero is one too low when remainder and divisor have the
  // same sign. For 7 / 2, q is 3 and r is 1, which gives 4; for -7 / 2, r is -1 and q stays -3.
  if (!r.is_zero() && (r.is_negative() == b.is_negative())) q += IInteger(1);
  return reduce(q, n, s);
}

IInteger fold_remainder(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  return reduce(a % b, n, s);
}

IInteger fold_and(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a & b, n, s); }
IInteger fold_or(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a | b, n, s); }
IInteger fold_xor(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(a ^ b, n, s); }
// The complement of a non-negative exact integer is negative, and the reduction brings it back
// into range: 12 and 10 give 8, whose complement is -9, which is 247 in 8 unsigned bits.
IInteger fold_nand(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(~(a & b), n, s); }
IInteger fold_nor(const IInteger& a, const IInteger& b, const IInteger& n, bool s) { return reduce(~(a | b), n, s); }

// Shifts by amounts past the exact bound come back undetermined from the
// integer itself, so they stay unfolded.
IInteger fold_left_shift(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  return reduce(a.shift_left(b), n, s);
}
IInteger fold_right_shift(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  return reduce(a.shift_right(b), n, s);
}

// A rotation to the left by b within n bits. An amount or value that is not
// a known constant, or a width that is not a plain number, leaves the
// expression unfolded.
IInteger fold_rotate(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  // With no bits to rotate the value comes back as it is, even an undetermined one. The test also
  // has to precede the remainder by n below.
  if (n.is_zero()) return a;
  if (either_undetermined(a, b) || !a.is_finite() || !b.is_finite()) return undetermined();
  // Both shift counts used below lie between 0 and n, so bounding n by max_shift bounds them too.
  if (!n.is_finite() || n.is_negative() || n > IInteger(IInteger::max_shift)) return undetermined();
  IInteger r = b % n;
  // The remainder takes the sign of b, so a negative amount is moved into 0 to n - 1: -3 within 8
  // bits becomes 5, and a rotation right by 3 is done as one left by 5.
  if (r.is_negative()) r += n;
  IInteger one(1);
  IInteger low_count = n - r;
  IInteger top_mask = (one.shift_left(r) - one).shift_left(low_count);
  IInteger low_mask = one.shift_left(low_count) - one;
  // The top r bits move to the bottom and the rest move up by r. With n = 8, a = 150 and r = 3,
  // the masks are 224 and 31: 128 shifted right by 5 is 4, 22 shifted left by 3 is 176, and
  // together they give 180.
  return reduce((a & top_mask).shift_right(low_count) | (a & low_mask).shift_left(r), n, s);
}

IInteger truth(bool holds, const IInteger& n, bool s) { return reduce(IInteger(holds ? 1 : 0), n, s); }

// The op argument is written in terms of the handler's own parameters a and b. Both operands must
// be known, also for the logical pair: zero "and" an unknown value stays unfolded.
#define COMPARISON_HANDLER(name, op)                                                  \
  IInteger name(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {    \
    if (either_undetermined(a, b)) return undetermined();                             \
    return truth(op, n, s);                                                           \
  }
COMPARISON_HANDLER(fold_is_equal_to, a == b)
COMPARISON_HANDLER(fold_is_not_equal_to, !(a == b))
COMPARISON_HANDLER(fold_is_less_than, a < b)
COMPARISON_HANDLER(fold_is_less_than_or_equal_to, a <= b)
COMPARISON_HANDLER(fold_is_greater_than, a > b)
COMPARISON_HANDLER(fold_is_greater_than_or_equal_to, a >= b)
COMPARISON_HANDLER(fold_logical_and, !a.is_zero() && !b.is_zero())
COMPARISON_HANDLER(fold_logical_or, !a.is_zero() || !b.is_zero())
#undef COMPARISON_HANDLER

IInteger fold_minimum(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  if (either_undetermined(a, b)) return undetermined();
  return reduce(b < a ? b : a, n, s);
}
IInteger fold_maximum(const IInteger& a, const IInteger& b, const IInteger& n, bool s) {
  if (either_undetermined(a, b)) return undetermined();
  return reduce(a < b ? b : a, n, s);
}

// ---------------------------------------------------------------- unary value handlers
IInteger fold_negate(const IInteger& a, const IInteger& n, bool s) {
  // An undetermined operand is handed back before any arithmetic or reduction; the other unary
  // handlers that reduce do the same.
  return a.is_undetermined() ? a : reduce(-a, n, s);
}
// Not reduced; 0 for every value but 0, which has no inverse.
IInteger fold_invert(const IInteger& a, const IInteger&, bool) {
  if (a.is_undetermined() || a.is_zero()) return undetermined();
  return IInteger(0);
}
IInteger fold_absolute_value(const IInteger& a, const IInteger& n, bool s) {
  return a.is_undetermined() ? a : reduce(a.abs(), n, s);
}
IInteger fold_bitwise_not(const IInteger& a, const IInteger& n, bool s) {
  return a.is_undetermined() ? a : reduce(~a, n, s);
}
IInteger fold_logical_not(const IInteger& a, const IInteger& n, bool s) {
  return a.is_undetermined() ? a : truth(a.is_zero(), n, s);
}
IInteger fold_convert(const IInteger& a, const IInteger& n, bool s) {
  return a.is_undetermined() ? a : reduce(a, n, s);
}

// ---------------------------------------------------------------- expression handlers
Expression* fold_constant(Expression* expression) { return expression; }

// The value of an operand: an integer constant read at its own type's width
// (signed only for a signed integer type), anything else undetermined.
IInteger operand_value(const Expression* operand) {
  // Float constants and operands that did not fold end here as undetermined.
  const IntConstant* constant = ir_cast<IntConstant>(operand);
  if (!constant) return undetermined();
  const DataType* type = constant->get_result_type();
  if (!type) return constant->get_value();
  const IntegerType* integer = ir_cast<IntegerType>(type);
  // Boolean and pointer constants are read as unsigned here, while foldable_result reports those
  // types as signed when they are the result.
  return reduce_to_width(constant->get_value(), type->get_bit_size(), integer && integer->get_is_signed());
}

// The signedness of a result type that folding handles: integer types by
// their flag, booleans and pointers as signed. False for any other type.
bool foldable_result(const DataType* type, bool* is_signed) {
  // The output flag is written only when the answer is true, so callers set it beforehand.
  if (!type) return false;
  uint32_t code = type->get_class_code();
  if (IntegerType::is_kind_of(code)) {
    *is_signed = static_cast<const IntegerType*>(type)->get_is_signed();
    return true;
  }
  if (BooleanType::is_kind_of(code) || PointerType::is_kind_of(code)) {
    *is_signed = true;
    return true;
  }
  return false;
}

// Only finite values become constants: an infinity has no machine form.
Expression* constant_or_same(Expression* expression, const IInteger& value) {
  if (!value.is_finite()) return expression;
  // This builds a new node and leaves the old one alone; putting the new one in its place is up to
  // the caller.
  return create_int_constant(get_suif_env(), expression->get_result_type(), value);
}

Expression* fold_binary_expression(Expression* expression) {
  FoldTable* table = get_fold_table(get_suif_env());
  BinaryExpression* binary = static_cast<BinaryExpression*>(expression);
  bool is_signed = false;
  // Returning here also skips the operands, so constants below a node with, say, a floating-point
  // result are not folded through it.
  if (!foldable_result(binary->get_result_type(), &is_signed)) return expression;
  // Operands are replaced in place, so the tree can change even when this node stays: (2 + 3) * x
  // becomes 5 * x and the same node is returned.
  Expression* source1 = table->fold(binary->get_source1());
  if (source1 != binary->get_source1()) binary->set_source1(source1);
  Expression* source2 = table->fold(binary->get_source2());
  if (source2 != binary->get_source2()) binary->set_source2(source2);
  // The sources are fetched again because folding may just have replaced them. In (2 + 3) * 4 the
  // left one now reads as 5, and the result is 20. The width and signedness passed are those of
  // the result type, also for comparisons.
  IInteger result = table->fold_binary(binary->get_opcode(), operand_value(binary->get_source1()),
                                       operand_value(binary->get_source2()),
                                       binary->get_result_type()->get_bit_size(), is_signed);
  return constant_or_same(expression, result);
}

// The same steps as for a binary node, with one operand.
Expression* fold_unary_expression(Expression* expression) {
  FoldTable* table = get_fold_table(get_suif_env());
  UnaryExpression* unary = static_cast<UnaryExpression*>(expression);
  bool is_signed = false;
  if (!foldable_result(unary->get_result_type(), &is_signed)) return expression;
  Expression* source = table->fold(unary->get_source());
  if (source != unary->get_source()) unary->set_source(source);
  IInteger result = table->fold_unary(unary->get_opcode(), operand_value(unary->get_source()),
                                      unary->get_result_type()->get_bit_size(), is_signed);
  return constant_or_same(expression, result);
}

} // namespace

// ---------------------------------------------------------------- the table
FoldTable::FoldTable(SuifEnv* env, const char* name) : Module(env, name) {
  // Room for growth, not a limit on the number of handlers.
  binary_handlers_.reserve(100);
  unary_handlers_.reserve(100);
  expression_handlers_.reserve(100);
}

void FoldTable::initialize() {
  Module::initialize();
  set_binary_handler(k_add, fold_add);
  set_binary_handler(k_subtract, fold_subtract);
  set_binary_handler(k_multiply, fold_multiply);
  set_binary_handler(k_divide, fold_divide);
  set_binary_handler(IdString("divfloor"), fold_divfloor);
  set_binary_handler(IdString("divceil"), fold_divceil);
  set_binary_handler(k_remainder, fold_remainder);
  set_binary_handler(k_bitwise_and, fold_and);
  set_binary_handler(k_bitwise_or, fold_or);
  set_binary_handler(k_bitwise_nand, fold_nand);
  set_binary_handler(k_bitwise_nor, fold_nor);
  set_binary_handler(k_bitwise_xor, fold_xor);
  set_binary_handler(k_left_shift, fold_left_shift);
  set_binary_handler(k_right_shift, fold_right_shift);
  set_binary_handler(k_rotate, fold_rotate);
  set_binary_handler(k_is_equal_to, fold_is_equal_to);
  set_binary_handler(k_is_not_equal_to, fold_is_not_equal_to);
  set_binary_handler(k_is_less_than, fold_is_less_than);
  set_binary_handler(k_is_less_than_or_equal_to, fold_is_less_than_or_equal_to);
  set_binary_handler(k_is_greater_than, fold_is_greater_than);
  set_binary_handler(k_is_greater_than_or_equal_to, fold_is_greater_than_or_equal_to);
  set_binary_handler(k_logical_and, fold_logical_and);
  set_binary_handler(k_logical_or, fold_logical_or);
  set_binary_handler(k_minimum, fold_minimum);
  set_binary_handler(k_maximum, fold_maximum);
  set_unary_handler(k_negate, fold_negate);
  set_unary_handler(k_invert, fold_invert);
  set_unary_handler(k_absolute_value, fold_absolute_value);
  set_unary_handler(k_bitwise_not, fold_bitwise_not);
  set_unary_handler(k_logical_not, fold_logical_not);
  set_unary_handler(k_convert, fold_convert);
  // These opcodes share the conversion handler: the operand is read at its own type's width, then
  // reduced to the result's, so 300 taken to 8 unsigned bits gives 44.
  set_unary_handler(k_treat_as, fold_convert);
  set_unary_handler(k_copy, fold_convert);
  set_expression_handler(IntConstant::CODE, fold_constant);
  set_expression_handler(FloatConstant::CODE, fold_constant);
  set_expression_handler(UnaryExpression::CODE, fold_unary_expression);
  set_expression_handler(BinaryExpression::CODE, fold_binary_expression);
}

// A later call for the same key replaces the earlier handler, and a null handler switches folding
// off for that key, since the lookups treat it like a missing entry.
void FoldTable::set_binary_handler(IdString opcode, BinaryFoldHandler handler) { binary_handlers_[opcode] = handler; }
void FoldTable::set_unary_handler(IdString opcode, UnaryFoldHandler handler) { unary_handlers_[opcode] = handler; }
void FoldTable::set_expression_handler(uint32_t class_code, ExpressionFoldHandler handler) {
  expression_handlers_[class_code] = handler;
}

IInteger FoldTable::fold_binary(IdString opcode, const IInteger& left, const IInteger& right,
                                const IInteger& bit_size, bool is_signed) {
  auto found = binary_handlers_.find(opcode);
  if (found == binary_handlers_.end() || !found->second) return undetermined();
  return found->second(left, right, bit_size, is_signed);
}

IInteger FoldTable::fold_unary(IdString opcode, const IInteger& operand, const IInteger& bit_size, bool is_signed) {
  auto found = unary_handlers_.find(opcode);
  if (found == unary_handlers_.end() || !found->second) return undetermined();
  return found->second(operand, bit_size, is_signed);
}

// The lookup is by exact class code, without trying base classes, so a class derived from
// BinaryExpression needs its own entry. An expression without a handler comes back unchanged and
// its operands are not visited.
Expression* FoldTable::fold(Expression* expression) {
  if (!expression) return nullptr;
  auto found = expression_handlers_.find(expression->get_class_code());
  if (found == expression_handlers_.end() || !found->second) return expression;
  return found->second(expression);
}

// ---------------------------------------------------------------- registration
void init_constant_folding(SuifEnv* env) {
  env->require_module("syntaxnodes");
  env->require_module("typebuilder");
  // Makes a repeated call harmless: a second table would not carry handlers that were set on the
  // first.
  if (env->get_module_subsystem()->is_available(fold_table_name)) return;
  env->get_module_subsystem()->register_module(new FoldTable(env, fold_table_name));
}

FoldTable* get_fold_table(SuifEnv* env) {
  Module* module = env ? env->get_module_subsystem()->retrieve_module(fold_table_name) : nullptr;
  // A null environment ends here as well. Callers use the returned table without testing it.
  if (!module) ir_fatal_error(nullptr, "No constant folding table registered");
  return static_cast<FoldTable*>(module);
}

// The result may be a different node from the argument, and nothing here links it into the
// argument's parent, so callers must store what is returned.
Expression* fold_constants(Expression* expression) { return get_fold_table(get_suif_env())->fold(expression); }
