#include "expression_lowering.h"
#include "string_literals.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "constant_folding.h"
#include "design_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "static_values.h"
#include "types.h"

namespace {

bool is_logical(int32_t op) {
  return op == OP_AND || op == OP_OR || op == OP_NAND || op == OP_NOR || op == OP_XOR || op == OP_XNOR ||
         op == OP_NOT;
}

bool is_physical_non_time(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && base->kind == SK_PHYSICAL_TYPE && !ExpressionLowerer::is_time(base);
}

bool is_physical(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && base->kind == SK_PHYSICAL_TYPE;
}

// BOOLEAN, BIT and their subtypes: the operands of short-circuit code.
bool is_boolean_or_bit(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && (base == strip_subtypes(boolean_type) || base == strip_subtypes(bit_type));
}

}  // namespace

const char* relational_opcode(int32_t op) {
  switch (op) {
  case OP_EQUAL: return "is_equal_to";
  case OP_NOT_EQUAL: return "is_not_equal_to";
  case OP_LESS: return "is_less_than";
  case OP_LESS_EQUAL: return "is_less_than_or_equal_to";
  case OP_GREATER: return "is_greater_than";
  case OP_GREATER_EQUAL: return "is_greater_than_or_equal_to";
  default: return nullptr;
  }
}

ExpressionLowerer::ExpressionLowerer(LowerContext& context) : cx_(context) {}

// ---------------------------------------------------------------- facts of types

int ExpressionLowerer::type_class(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base) return kScalarClass;
  if (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY) {
    int element = type_class(array_element(base));
    if (element == kRealClass) return kRealArrayClass;
    if (element == kTimeClass) return kTimeArrayClass;
    return kArrayClass;
  }
  if (base->kind == SK_RECORD_TYPE) return kRecordClass;
  if (is_time(base)) return kTimeClass;
  symbol_t* root = element_base_type(base);
  if (root && root->name == ID_UNIVERSAL_REAL) return kRealClass;
  if (root && root->name == ID_STRING_LITERAL_TYPE) return kStringLiteralClass;
  return kScalarClass;
}

bool ExpressionLowerer::is_time(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && base->kind == SK_PHYSICAL_TYPE && base->name == ID_TIME;
}

bool ExpressionLowerer::is_array(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
}

bool ExpressionLowerer::is_composite(symbol_t* type) {
  int c = type_class(type);
  return c == kTimeClass || c >= kRealArrayClass;
}

DataType* ExpressionLowerer::ir_data_type(symbol_t* type) {
  QualifiedType* q = gen_suif_type(cx_, type);
  return q ? unqualified_data_type(q) : nullptr;
}

DataType* ExpressionLowerer::int_type() { return cx_.runtime().int_type(); }
DataType* ExpressionLowerer::real_type() { return cx_.runtime().float_type(); }
PointerType* ExpressionLowerer::pointer_to(Type* type) { return cx_.types()->get_pointer_type(cx_.qualified(type)); }
Expression* ExpressionLowerer::int_value(long long v) { return cx_.typed_const(int_type(), v); }

// Printed with 12 significant digits, as every real constant of the design.
Expression* ExpressionLowerer::real_value(double v) {
  char text[64];
  snprintf(text, sizeof text, "%.12g", v);
  return create_float_constant(cx_.env(), real_type(), String(text));
}

namespace {

// The operators whose result is computed while lowering when both operands
// are integer constants: a copy of a for-generate's body, whose parameter
// is a constant, then carries neither the arithmetic on it nor the checks
// that only test constants. Divisions stay: their failures are run-time
// events.
bool folds_when_constant(const std::string& opcode) {
  static const std::set<std::string> folded = {
      "add", "subtract", "multiply", "bitwise_and", "bitwise_or", "bitwise_xor",
      "is_equal_to", "is_not_equal_to", "is_less_than", "is_less_than_or_equal_to",
      "is_greater_than", "is_greater_than_or_equal_to", "logical_and", "logical_or", "minimum", "maximum"};
  return folded.count(opcode) != 0;
}

// The constant the folding table makes of `e`, which replaces it; `e`
// itself when the table is not there or leaves it.
Expression* folded(SuifEnv* env, Expression* e) {
  if (!env || !env->get_module_subsystem()->retrieve_module("constant_folding_table")) return e;
  Expression* result = get_fold_table(env)->fold(e);
  if (result != e) delete e;
  return result;
}

bool is_integer_constant(Expression* e) {
  return ir_cast<IntConstant>(e) && ir_cast<IntegerType>(e->get_result_type());
}

}  // namespace

Expression* ExpressionLowerer::binary(const char* opcode, DataType* type, Expression* a, Expression* b) {
  Expression* e = create_binary_expression(cx_.env(), type, IdString(opcode), a, b);
  if (is_integer_constant(a) && is_integer_constant(b) && ir_cast<IntegerType>(type) && folds_when_constant(opcode))
    return folded(cx_.env(), e);
  return e;
}

Expression* ExpressionLowerer::unary(const char* opcode, DataType* type, Expression* a) {
  return create_unary_expression(cx_.env(), type, IdString(opcode), a);
}

Expression* ExpressionLowerer::add(Expression* a, Expression* b) {
  return binary("add", a->get_result_type(), a, b);
}

Expression* ExpressionLowerer::multiply(Expression* a, Expression* b) {
  return binary("multiply", a->get_result_type(), a, convert(b, a->get_result_type()));
}

Expression* ExpressionLowerer::convert(Expression* e, DataType* type) {
  if (!e) return nullptr;
  Expression* c = convert_if_needed(e, type);
  return c != e && is_integer_constant(e) && ir_cast<IntegerType>(type) ? folded(cx_.env(), c) : c;
}

// Word 0 (low) or 1 (high) of the TIME value at the address.
Expression* ExpressionLowerer::time_word(Expression* address, int word) {
  Expression* words = convert(address, pointer_to(int_type()));
  if (word) words = add(words, int_value(4));
  return cx_.builder().load(words);
}

Expression* ExpressionLowerer::call_value(const char* entry, DataType* type, std::vector<Expression*> arguments) {
  // A choice whose condition is known (an index range's direction written
  // in its subtype): the chosen value alone, with no run-time choice.
  if (strcmp(entry, "_select_int") == 0 && arguments.size() == 3)
    if (auto* known = ir_cast<IntConstant>(arguments[0])) {
      bool first = known->get_value().c_long_long() != 0;
      delete arguments[0];
      delete arguments[first ? 2 : 1];
      return arguments[first ? 1 : 2];
    }
  CallExpression* call = create_call_expression(cx_.env(), type, cx_.runtime().callee(entry));
  for (Expression* a : arguments) call->append_argument(a);
  return call;
}

// ---------------------------------------------------------------- dispatch

Expression* ExpressionLowerer::lower(Expression* target, expr_t* e, symbol_t** type_out, int mode) {
  if (!e) return target;
  symbol_t* type = nullptr;
  Expression* result = nullptr;
  int operand_mode = is_logical(e->op) ? 2 : 1;
  switch (e->op) {
  case OP_LEAF: result = leaf(target, e, &type, mode); break;
  case OP_WRAPPER:
    result = lower(target, e->left ? e->left : e->right, &type, mode);
    break;
  case OP_AND: case OP_OR: case OP_NAND: case OP_NOR: case OP_XOR: case OP_XNOR: {
    symbol_t* right_type = nullptr;
    Expression* l = lower(nullptr, e->left, &type, operand_mode);
    if (is_array(type)) {
      // The result has the bounds of the left operand: it shapes the loop.
      symbol_t* left_shape = last_array_type_;
      Expression* left_value = last_array_value_;
      lower(nullptr, e->right, &right_type, operand_mode);
      last_array_type_ = left_shape;
      last_array_value_ = left_value;
      result = mode == 2 ? nullptr : array_logical(target, strip_subtypes(type), e, &type);
      break;
    }
    if (e->op != OP_XOR && e->op != OP_XNOR && is_boolean_or_bit(type)) {
      if (!l) return target;
      result = short_circuit(e, l, type);
      break;
    }
    Expression* r = lower(nullptr, e->right, &right_type, operand_mode);
    if (!l || !r) return target;
    DataType* t = l->get_result_type();
    bool inverted = e->op == OP_NAND || e->op == OP_NOR || e->op == OP_XNOR;
    const char* opcode = e->op == OP_AND || e->op == OP_NAND ? "bitwise_and"
                         : e->op == OP_OR || e->op == OP_NOR ? "bitwise_or"
                                                             : "bitwise_xor";
    result = binary(opcode, t, l, convert(r, t));
    if (inverted) result = unary("logical_not", t, result);
    break;
  }
  case OP_NOT: {
    Expression* operand = lower(nullptr, e->left ? e->left : e->right, &type, 2);
    if (is_array(type)) {
      result = mode == 2 ? nullptr : array_logical(target, strip_subtypes(type), e, &type);
      break;
    }
    if (!operand) return target;
    result = unary("logical_not", operand->get_result_type(), operand);
    break;
  }
  case OP_ABS: result = abs_op(e, &type); break;
  case OP_POWER: {
    symbol_t* right_type = nullptr;
    Expression *l, *r;
    if (!operands(e, &l, &type, &r, &right_type)) return target;
    bool real = type_class(type) == kRealClass;
    result = call_value(real ? "_exp_f" : "_exp_i", l->get_result_type(), {l, convert(r, int_type())});
    break;
  }
  case OP_MULTIPLY: result = multiply_op(target, e, &type); break;
  case OP_DIVIDE: result = divide_op(target, e, &type); break;
  case OP_MOD: case OP_REM: {
    symbol_t* right_type = nullptr;
    Expression *l, *r;
    if (!operands(e, &l, &type, &r, &right_type)) return target;
    r = remainder_divisor(convert(r, int_type()), e->right);
    result = call_value(e->op == OP_MOD ? "_mod" : "_rem", l->get_result_type(), {convert(l, int_type()), r});
    result = convert(result, l->get_result_type());
    break;
  }
  case OP_ADD: case OP_SUBTRACT: result = add_op(target, e, &type); break;
  case OP_CONCAT: result = concatenation(target, e, &type); break;
  case OP_EQUAL: case OP_NOT_EQUAL: case OP_LESS: case OP_LESS_EQUAL: case OP_GREATER: case OP_GREATER_EQUAL: {
    symbol_t* right_type = nullptr;
    Expression *l, *r;
    if (!operands(e, &l, &type, &r, &right_type)) return target;
    result = relation(e->op, l, type, r, right_type);
    type = boolean_type;
    break;
  }
  case OP_ROL: case OP_ROR: case OP_SLL: case OP_SRL: case OP_SLA: case OP_SRA:
    result = shift(target, e, &type);
    break;
  case OP_TO_INTEGER: case OP_TO_REAL: {
    Expression* operand = lower(nullptr, e->left ? e->left : e->right, &type);
    if (!operand) return target;
    DataType* to = e->op == OP_TO_INTEGER ? int_type() : real_type();
    if (e->op == OP_TO_INTEGER && type_class(type) == kRealClass) operand = integer_range_checked(operand);
    // Floating point to integer rounds to the nearest integer. The value
    // is of the target's class: reported as the operand's type, a REAL
    // operand would make an INTEGER result be read as a float.
    result = convert(operand, to);
    type = e->op == OP_TO_INTEGER ? ::integer_type : ::real_type;
    break;
  }
  default:
    cx_.error("C0034 : Internal error: gen_suif_expr");
    return target;
  }
  if (result && e->negated) {
    if (type_class(type) == kTimeClass)
      result = checked_time_negation(e->op == OP_LEAF ? nullptr : target, result, e);
    else
      result = checked_sign_change("negate", result);
  }
  if (type_out) *type_out = type;
  if (mode == 2 && result && is_array(type)) {
    // An array operand of an element loop is evaluated here, once and in
    // its turn: a call's result is held, so that the loop indexes the
    // value rather than calling again for each element.
    result = pin(pin_array_pointer(pin_call_result(result), type));
    // The last array operand lowered, a leaf or not (`not (a & b)`),
    // shapes the element loop.
    last_array_type_ = type;
    last_array_value_ = result;
  }
  lowered_[e] = result;
  // The type as lowering reported it: a conversion or a slice of computed
  // bounds has other bounds, or another form, than its name's type.
  lowered_type_[e] = type;
  return result;
}

Expression* ExpressionLowerer::leaf(Expression* target, expr_t* e, symbol_t** type_out, int mode) {
  symbol_t* s = e->leaf;
  if (!s) {
    cx_.error("C0034 : Internal error: gen_suif_expr");
    return target;
  }
  // A negated leaf is built without the target: the negation comes after.
  if (is_std_logic_call(s)) return std_logic_call(e->negated ? nullptr : target, s, mode, type_out);
  return ident(e->negated ? nullptr : target, s, type_out);
}

// ---------------------------------------------------------------- logical operators

// BOOLEAN and BIT and/or: the right side is lowered after the branch that
// the left side decides, so that none of its statements run when the left
// side alone gives the result.
Expression* ExpressionLowerer::short_circuit(expr_t* e, Expression* l, symbol_t* left_type) {
  DataType* t = ir_data_type(left_type);
  VariableSymbol* result = cx_.new_tmp(cx_.qualified(t));
  CodeLabelSymbol* done = cx_.new_label();
  bool is_and = e->op == OP_AND || e->op == OP_NAND;
  bool inverted = e->op == OP_NAND || e->op == OP_NOR;
  // and: 0 unless both are 1; or: 1 unless both are 0.
  int decided = is_and ? 0 : 1;
  int first = inverted ? !decided : decided;
  cx_.append_stmt(cx_.builder().store_var(result, cx_.typed_const(t, first)));
  auto branch_when_decided = [&](Expression* operand) {
    operand = convert(operand, t);
    Expression* test = is_and ? unary("logical_not", t, operand)
                              : binary("is_not_equal_to", int_type(), operand, cx_.typed_const(t, 0));
    cx_.append_stmt(create_branch_statement(cx_.env(), cx_.decision(test), done));
  };
  symbol_t* ignored = nullptr;
  branch_when_decided(l);
  Expression* r = lower(nullptr, e->right, &ignored, 1);
  if (!r) return nullptr;
  branch_when_decided(r);
  cx_.append_stmt(cx_.builder().store_var(result, cx_.typed_const(t, !first)));
  cx_.append_stmt(create_label_location_statement(cx_.env(), done));
  return cx_.load(result);
}

// ---------------------------------------------------------------- arithmetic

Expression* ExpressionLowerer::abs_op(expr_t* e, symbol_t** type_out) {
  Expression* operand = lower(nullptr, e->left ? e->left : e->right, type_out);
  if (!operand) return nullptr;
  if (type_class(*type_out) == kTimeClass) {
    // TIME'LOW is the one value whose magnitude does not fit.
    operand = pin(operand);
    halt_if_time_low(clone_expression(operand));
    return abs_time(operand);
  }
  // Integers stay in integer arithmetic: every 32-bit magnitude is exact.
  return checked_sign_change("absolute_value", operand);
}

// |t| of a TIME at an address, without a branch: with m the sign of t
// spread over both words (all ones when t is negative, else zero),
// |t| = (t xor m) - m.
Expression* ExpressionLowerer::abs_time(Expression* time) {
  time = pin(time);
  VariableSymbol* sign = cx_.new_tmp(cx_.qualified(int_type()));
  Expression* negative = binary("is_less_than", int_type(), time_word(clone_expression(time), 1), int_value(0));
  cx_.append_stmt(cx_.builder().store_var(sign, unary("negate", int_type(), negative)));
  auto time_tmp = [&](Expression* low, Expression* high) {
    VariableSymbol* tmp = cx_.new_tmp(cx_.qualified(cx_.runtime().time_type()));
    Expression* words = convert(cx_.builder().sym_addr(tmp), pointer_to(int_type()));
    cx_.append_stmt(cx_.builder().store(clone_expression(words), low));
    cx_.append_stmt(cx_.builder().store(add(words, int_value(4)), high));
    return cx_.builder().sym_addr(tmp);
  };
  Expression* flipped = time_tmp(binary("bitwise_xor", int_type(), time_word(clone_expression(time), 0), cx_.load(sign)),
                                 binary("bitwise_xor", int_type(), time_word(time, 1), cx_.load(sign)));
  Expression* mask = time_tmp(cx_.load(sign), cx_.load(sign));
  return time_call(nullptr, "_tsub", flipped, mask);
}

// A call of a TIME arithmetic entry with (result address, a, b); the
// result goes to the target, or to a new temporary. Returns its address.
Expression* ExpressionLowerer::time_call(Expression* target, const char* entry, Expression* a, Expression* b) {
  if (!target) target = cx_.builder().sym_addr(cx_.new_tmp(cx_.qualified(cx_.runtime().time_type())));
  Expression* result = pin(target);
  cx_.append_stmt(cx_.call_entry(entry, {clone_expression(result), a, b}));
  return result;
}

// Both operands of a two-operand node with their types; false when one
// could not be lowered.
bool ExpressionLowerer::operands(expr_t* e, Expression** l, symbol_t** left_type, Expression** r,
                                 symbol_t** right_type) {
  *l = lower(nullptr, e->left, left_type);
  *r = lower(nullptr, e->right, right_type);
  return *l && *r;
}

// -t is 0 - t, into the target or a new temporary.
Expression* ExpressionLowerer::negate_time(Expression* target, Expression* time) {
  VariableSymbol* zero = cx_.new_tmp(cx_.qualified(cx_.runtime().time_type()));
  Expression* zero_words = convert(cx_.builder().sym_addr(zero), pointer_to(int_type()));
  cx_.append_stmt(cx_.builder().store(zero_words, int_value(0)));
  cx_.append_stmt(cx_.builder().store(add(clone_expression(zero_words), int_value(4)), int_value(0)));
  return time_call(target, "_tsub", cx_.builder().sym_addr(zero), time);
}

Expression* ExpressionLowerer::multiply_op(Expression* target, expr_t* e, symbol_t** type_out) {
  symbol_t *left_type = nullptr, *right_type = nullptr;
  Expression *l, *r;
  if (!operands(e, &l, &left_type, &r, &right_type)) return nullptr;
  int cl = type_class(left_type), cr = type_class(right_type);
  *type_out = is_physical(right_type) ? right_type : left_type;
  if (cl == kScalarClass && cr == kRealClass && !is_physical(left_type)) *type_out = right_type;
  if (cl == kTimeClass || cr == kTimeClass) {
    Expression* time = cl == kTimeClass ? l : r;
    Expression* other = cl == kTimeClass ? r : l;
    bool real = (cl == kTimeClass ? cr : cl) == kRealClass;
    *type_out = cl == kTimeClass ? left_type : right_type;
    if (real) return time_call(target, "_tmul_r", time, convert(other, real_type()));
    return checked_time_product(target, time, convert(other, int_type()), cl == kTimeClass ? e->right : e->left);
  }
  if (cl == kRealClass && cr == kScalarClass) r = convert(r, real_type());
  if (cl == kScalarClass && cr == kRealClass) l = convert(l, real_type());
  Expression* product = checked_arithmetic("multiply", l, r);
  if ((is_physical_non_time(left_type) && cr == kRealClass) || (cl == kRealClass && is_physical_non_time(right_type)))
    product = convert(product, int_type());
  return product;
}

Expression* ExpressionLowerer::divide_op(Expression* target, expr_t* e, symbol_t** type_out) {
  symbol_t *left_type = nullptr, *right_type = nullptr;
  Expression *l, *r;
  if (!operands(e, &l, &left_type, &r, &right_type)) return nullptr;
  int cl = type_class(left_type), cr = type_class(right_type);
  *type_out = is_physical(left_type) && is_physical(right_type) ? integer_type : left_type;
  if (cr == kTimeClass) return call_value("_tdiv_t", int_type(), {l, checked_divisor(r, kTimeClass, e->right)});
  if (cl == kTimeClass) {
    bool real = cr == kRealClass;
    if (real) return time_call(target, "_tdiv_r", l, checked_divisor(convert(r, real_type()), kRealClass, e->right));
    return checked_time_quotient(target, l, convert(r, int_type()), e->right);
  }
  bool scaled = is_physical_non_time(left_type) && cr == kRealClass;
  if (scaled) l = convert(l, real_type());
  if (cl == kRealClass && cr == kScalarClass) r = convert(r, real_type());
  if (cr == kRealClass) r = checked_divisor(r, kRealClass, e->right);
  Expression* quotient = checked_arithmetic("divide", l, r);
  return scaled ? convert(quotient, int_type()) : quotient;
}

Expression* ExpressionLowerer::add_op(Expression* target, expr_t* e, symbol_t** type_out) {
  symbol_t* right_type = nullptr;
  Expression *l, *r;
  if (!operands(e, &l, type_out, &r, &right_type)) return nullptr;
  if (type_class(*type_out) == kTimeClass) return checked_time_sum(target, e, l, r);
  return checked_arithmetic(e->op == OP_ADD ? "add" : "subtract", l, r);
}

// ---------------------------------------------------------------- relations

Expression* ExpressionLowerer::relation(int op, Expression* l, symbol_t* left_type, Expression* r,
                                        symbol_t* right_type) {
  DataType* boolean = ir_data_type(boolean_type);
  if (is_array(left_type)) {
    l = pin_array_pointer(pin_call_result(l), left_type);
    r = pin_array_pointer(pin_call_result(r), right_type);
    Expression* left_length = array_length(clone_expression(l), left_type, 1);
    Expression* right_length = array_length(clone_expression(r), right_type, 1);
    if (array_dimensions(left_type) > 1) shaped_lengths(l, left_type, r, right_type, &left_length, &right_length);
    if (Expression* equal = short_array_equality(op, l, left_type, r, right_type, left_length, right_length)) {
      delete left_length;
      delete right_length;
      return convert(equal, boolean);
    }
    VariableSymbol* result = cx_.new_tmp(cx_.qualified(int_type()));
    CallStatement* call =
        cx_.call_entry("_array_cmp", {int_value(op), array_data(l, left_type), left_length,
                                      array_data(r, right_type), right_length, int_value(element_bytes(left_type))});
    call->set_destination(result);
    cx_.append_stmt(call);
    return convert(cx_.load(result), boolean);
  }
  if (type_class(left_type) == kTimeClass) return convert(time_relation(op, l, r), boolean);
  if (type_class(left_type) == kRecordClass) {
    Expression* equal = record_equal(l, r, strip_subtypes(left_type));
    return convert(op == OP_EQUAL ? equal : unary("logical_not", equal->get_result_type(), equal), boolean);
  }
  if (type_class(left_type) == kRealClass) r = convert(r, real_type());
  r = convert(r, l->get_result_type());
  return convert(binary(relational_opcode(op), int_type(), l, r), boolean);
}

// `=` or `/=` of two arrays whose lengths are known here and whose bytes
// fit in a few words (a std_logic_vector of up to 16 elements): the bytes
// compared a word at a time in the generated code, where a call of the
// kernel's comparison would cost more than the comparison itself. The bytes
// are compared as the kernel compares them. Null when it does not apply.
Expression* ExpressionLowerer::short_array_equality(int op, Expression* l, symbol_t* left_type, Expression* r,
                                                    symbol_t* right_type, Expression* left_length,
                                                    Expression* right_length) {
  constexpr long long kMostBytes = 16;
  if (op != OP_EQUAL && op != OP_NOT_EQUAL) return nullptr;
  auto* left_known = ir_cast<IntConstant>(left_length);
  auto* right_known = ir_cast<IntConstant>(right_length);
  if (!left_known || !right_known) return nullptr;
  long long length = left_known->get_value().c_long_long();
  long long bytes = length * element_bytes(left_type);
  if (length < 0 || element_bytes(left_type) <= 0 || bytes > kMostBytes) return nullptr;
  if (length != right_known->get_value().c_long_long()) {
    delete l;
    delete r;
    return int_value(op == OP_NOT_EQUAL);
  }
  Expression* left_data = array_data(l, left_type);
  Expression* right_data = array_data(r, right_type);
  Expression* equal = nullptr;
  for (long long at = 0; at < bytes;) {
    DataType* chunk = bytes - at >= 4 ? int_type() : static_cast<DataType*>(cx_.runtime().char_type());
    auto load = [&](Expression* data) {
      Expression* address = convert(clone_expression(data), pointer_to(chunk));
      if (at) address = add(address, int_value(at));
      return cx_.builder().load(address);
    };
    Expression* same = binary("is_equal_to", int_type(), load(left_data), load(right_data));
    equal = equal ? binary("logical_and", int_type(), equal, same) : same;
    at += bytes - at >= 4 ? 4 : 1;
  }
  delete left_data;
  delete right_data;
  if (!equal) equal = int_value(1);
  return op == OP_EQUAL ? equal : unary("logical_not", int_type(), equal);
}

// The lengths a multi-dimensional array equality compares: the counts of
// scalar elements, which the row-major data holds one after another, the
// right one made -1 (no count) when the two shapes differ in a dimension.
void ExpressionLowerer::shaped_lengths(Expression* l, symbol_t* left_type, Expression* r, symbol_t* right_type,
                                       Expression** left_length, Expression** right_length) {
  delete *left_length;
  delete *right_length;
  Expression* same_shape = nullptr;
  for (int d = 1; d <= array_dimensions(left_type); ++d) {
    Expression* same = binary("is_equal_to", int_type(), array_length(clone_expression(l), left_type, d),
                              array_length(clone_expression(r), right_type, d));
    same_shape = same_shape ? binary("logical_and", int_type(), same_shape, same) : same;
  }
  *left_length = array_element_count(clone_expression(l), left_type);
  Expression* count = array_element_count(clone_expression(r), right_type);
  if (auto* known = ir_cast<IntConstant>(same_shape)) {
    bool same = known->get_value().c_long_long() != 0;
    delete same_shape;
    if (!same) delete count;
    *right_length = same ? count : int_value(-1);
    return;
  }
  *right_length = call_value("_select_int", int_type(), {same_shape, count, int_value(-1)});
}

// Records are equal when every element is; the filler between elements
// plays no part.
Expression* ExpressionLowerer::record_equal(Expression* l, Expression* r, symbol_t* record) {
  l = pin(l);
  r = pin(r);
  PointerType* pointer = pointer_to(ir_data_type(record));
  Expression* all = nullptr;
  for (list_cell_t* cell = record_elements(record); cell; cell = cell->next) {
    symbol_t* type = name_type(cell->elem);
    IdString field(LowerContext::name_of(cell->elem).c_str());
    auto element = [&](Expression* base) -> Expression* {
      Expression* at = cx_.builder().field_addr(convert(clone_expression(base), pointer), field);
      return is_composite(type) ? at : cx_.builder().load(at);
    };
    Expression* equal = relation(OP_EQUAL, element(l), type, element(r), type);
    all = all ? binary("logical_and", int_type(), all, equal) : equal;
  }
  delete l;
  delete r;
  return all ? all : int_value(1);
}

// TIME values are signed 64-bit counts: the high words compare signed, the
// low words unsigned (a low word of 2^31 or more is a large count, not a
// negative one).
Expression* ExpressionLowerer::time_relation(int op, Expression* l, Expression* r) {
  l = pin(l);
  r = pin(r);
  DataType* unsigned_int = cx_.types()->get_integer_type(IInteger(32L), 32, false);
  auto low = [&](Expression* a) { return convert(time_word(clone_expression(a), 0), unsigned_int); };
  auto high = [&](Expression* a) { return time_word(clone_expression(a), 1); };
  auto cmp = [&](const char* opcode, Expression* a, Expression* b) { return binary(opcode, int_type(), a, b); };
  auto both = [&](const char* opcode, Expression* a, Expression* b) { return binary(opcode, int_type(), a, b); };
  Expression* result = nullptr;
  switch (op) {
  case OP_EQUAL:
    result = both("logical_and", cmp("is_equal_to", low(l), low(r)), cmp("is_equal_to", high(l), high(r)));
    break;
  case OP_NOT_EQUAL:
    result = both("logical_or", cmp("is_not_equal_to", low(l), low(r)), cmp("is_not_equal_to", high(l), high(r)));
    break;
  default: {
    bool less = op == OP_LESS || op == OP_LESS_EQUAL;
    const char* strict = less ? "is_less_than" : "is_greater_than";
    Expression* same_high = cmp("is_equal_to", high(l), high(r));
    Expression* low_part = cmp(relational_opcode(op), low(l), low(r));
    result = both("logical_or", both("logical_and", same_high, low_part), cmp(strict, high(l), high(r)));
    break;
  }
  }
  delete l;
  delete r;
  return result;
}

// ---------------------------------------------------------------- the interface of statements

Expression* ExpressionLowerer::value(expr_t* e, symbol_t* type) {
  symbol_t* saved = current_target_type_;
  if (type) current_target_type_ = type;
  Expression* v = lower(nullptr, e);
  current_target_type_ = saved;
  if (v && type && !is_composite(type)) v = convert(v, ir_data_type(type));
  return v;
}

Expression* ExpressionLowerer::lower_condition(expr_t* e) {
  Expression* v = lower(nullptr, e);
  if (!v) return nullptr;
  return binary("is_not_equal_to", int_type(), v, cx_.typed_const(v->get_result_type(), 0));
}

Expression* ExpressionLowerer::condition(expr_t* e) { return lower_condition(e); }

Expression* ExpressionLowerer::lower_address(expr_t* e) {
  symbol_t* type = nullptr;
  Expression* v = lower(nullptr, e, &type);
  if (!v || is_composite(type)) return v;
  VariableSymbol* tmp = setup_tmp(type);
  cx_.append_stmt(cx_.builder().store_var(tmp, convert(v, unqualified_data_type(tmp->get_type()))));
  return cx_.builder().sym_addr(tmp);
}

Expression* ExpressionLowerer::signal_value_address(symbol_t* name) {
  if (is_implicit_signal_attribute(name)) return name_address(name);
  symbol_t* signal = object_of_name(name);
  if (!signal || signal->kind != SK_SIGNAL) return nullptr;
  return name_address(name);
}

Expression* ExpressionLowerer::time_address(expr_t* e) { return lower_address(e); }

// Whether the value is a name of a part of the object (a slice, an
// element, the whole, through aliases and qualified expressions), so that
// its elements are read from the object's own storage.
static bool names_part_of(expr_t* e, symbol_t* object) {
  while (e && e->op == OP_WRAPPER && !e->negated) e = e->left ? e->left : e->right;
  if (!e || e->op != OP_LEAF || !e->leaf || !object) return false;
  switch (e->leaf->kind) {
  case SK_VARIABLE: case SK_ALIAS: case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME:
  case SK_ATTRIBUTE_NAME:
    return object_of_name(e->leaf) == object;
  default:
    return false;
  }
}

// Whether the name is that of the object an access value designates
// (p.all), through aliases.
static bool names_designated_object(symbol_t* name) {
  while (name && name->kind == SK_ALIAS) name = alias_name(name);
  return name && name->kind == SK_SELECTED_NAME && !(name->flags & SF_NAME_SUFFIX);
}

void ExpressionLowerer::assign_variable(symbol_t* target, expr_t* e) {
  symbol_t* type = name_type(target);
  Expression* address = name_address(target);
  if (!address || !type) return;
  symbol_t* saved = current_target_type_;
  current_target_type_ = type;
  if (!is_composite(type)) {
    Expression* v = range_checked(lower(nullptr, e), type, e);
    if (v) cx_.append_stmt(cx_.builder().store(address, convert(v, ir_data_type(type))));
    current_target_type_ = saved;
    return;
  }
  symbol_t* value_type = nullptr;
  Expression* v = lower(nullptr, e, &value_type);
  current_target_type_ = saved;
  if (!v) return;
  if (type_class(type) == kTimeClass || type_class(type) == kRecordClass) {
    if (type_class(type) == kTimeClass) v = range_checked(v, type, e);
    memcpy_stmt(address, v, int_value(byte_size(gen_suif_type(cx_, type))));
    return;
  }
  // A variable parameter of an unconstrained type keeps its actual's bounds
  // and storage, and so does the object an access value designates (its
  // allocator gave it its bounds): the value is copied into them.
  symbol_t* object = object_of_name(target);
  bool parameter = object && object->kind == SK_VARIABLE && (object->flags & kInterfaceObject);
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY && !is_constrained_type(type) && !parameter &&
      !names_designated_object(target)) {
    adopt_array(address, v, value_type ? value_type : type);
    return;
  }
  if (names_part_of(e, object)) {
    // A part of the target's own array (an overlapping slice): the whole
    // value is taken first, so no element is read after it was written.
    v = pin(pin_array_pointer(pin_call_result(v), value_type));
    VariableSymbol* copy = tmp_like(clone_expression(v), value_type, value_type);
    copy_array(cx_.builder().sym_addr(copy), value_type, v, value_type);
    v = cx_.builder().sym_addr(copy);
  }
  copy_array(address, type, v, value_type);
}

// An object of an unconstrained array type (a constant whose value comes
// from a call) takes the bounds of its initial value and storage of its
// own for a copy of the elements.
void ExpressionLowerer::adopt_array(Expression* record, Expression* v, symbol_t* value_type) {
  v = pin(pin_array_pointer(pin_call_result(v), value_type));
  record = pin(record);
  for (int d = 1; d <= array_dimensions(value_type); ++d)
    store_bounds(clone_expression(record), d, array_direction(clone_expression(v), value_type, d),
                 array_left(clone_expression(v), value_type, d), array_right(clone_expression(v), value_type, d),
                 array_length(clone_expression(v), value_type, d));
  Expression* bytes = pin(array_byte_size(clone_expression(v), value_type));
  store_data(clone_expression(record), heap_block(clone_expression(bytes)));
  memcpy_stmt(cx_.builder().load_field(record, IdString("data")), array_data(v, value_type), bytes);
}

Expression* ExpressionLowerer::string_argument(expr_t* e) {
  if (!e) return cx_.typed_const(cx_.runtime().void_pointer_type(), 0);
  // The text as a STRING value: the address of its bounds record.
  symbol_t* type = nullptr;
  Expression* v = lower(nullptr, e, &type);
  if (!v) return cx_.typed_const(cx_.runtime().void_pointer_type(), 0);
  if (is_static_array(type)) v = to_uvect(v, type, string_type);
  return convert(v, cx_.runtime().void_pointer_type());
}

Expression* ExpressionLowerer::instance_name() { return message_instance_name_literal(cx_); }
