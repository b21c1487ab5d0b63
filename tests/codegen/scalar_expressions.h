/*
 * Lowers expression trees to IR by recursion: value() walks the operators and leaf() ends the walk
 * at a constant or a stored object. Conditions and assignments go through value(), while
 * addresses, times and strings take paths of their own that accept only a few forms. The VHDL type
 * passed down decides the IR type of constants, and where it is missing the first leaf of the
 * operand supplies it. A null result means that nothing was built, and callers test for it before
 * they use an operand. The lowering context supplies the storage of objects and receives errors,
 * new globals and finished statements.
 */
#pragma once
// A stand-in for the expression lowering in tests of statements, waits and
// processes: scalar leaves, arithmetic and relations only, as simple IR that
// the test interpreter runs. Literals, constants and generics fold to
// constants; variables, loop parameters and signals are loaded from their
// storage; the logical, arithmetic and relational operators map to IR
// opcodes.
#include <cmath>
#include <cstdint>
#include <memory>

#include "definitions.h"
#include "expression_lowering.h"
#include "expressions.h"
#include "factory.h"
#include "folding.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "predefined.h"
#include "static_values.h"
#include "string_literals.h"
#include "types.h"

class ScalarExpressions : public ExpressionLowerer {
public:
  explicit ScalarExpressions(LowerContext& context) : ExpressionLowerer(context), cx_(context) {}
  Expression* value(expr_t* e, symbol_t* type) override;
  Expression* assigned_value(expr_t* e, symbol_t* type) override { return value(e, type); }
  Expression* condition(expr_t* e) override;
  Expression* signal_value_address(symbol_t* name) override;
  Expression* time_address(expr_t* e) override;
  void assign_variable(symbol_t* target, expr_t* value) override;
  Expression* string_argument(expr_t* e) override;
  Expression* instance_name() override;

  // Has the shape of a factory function, so a test can hand it over where an ExpressionLowerer is
  // to be created. The caller owns the result.
  static std::unique_ptr<ExpressionLowerer> make(LowerContext& context) {
    return std::make_unique<ScalarExpressions>(context);
  }

private:
  Expression* leaf(symbol_t* s, symbol_t* type);
  // Held by reference, so the context must outlive this object.
  LowerContext& cx_;
};

namespace scalar_expressions_detail {

// Null means that the operator is not arithmetic; value() relies on this to reach its error
// branch.
inline const char* arithmetic_opcode(int32_t op) {
  switch (op) {
  case OP_ADD: return "add";
  case OP_SUBTRACT: return "subtract";
  case OP_MULTIPLY: return "multiply";
  case OP_DIVIDE: return "divide";
  case OP_AND: return "logical_and";
  case OP_OR: return "logical_or";
  case OP_XOR: return "bitwise_xor";
  default: return nullptr;
  }
}

// The VHDL type of an operand: that of its first leaf.
inline symbol_t* operand_type(expr_t* e) {
  while (e && e->op != OP_LEAF) e = e->left ? e->left : e->right;
  // The walk prefers the left side, so for (a + 1) = b the type is that of a. It gives null when
  // the chain ends without a leaf.
  return e ? ident_type(e->leaf) : nullptr;
}

}  // namespace scalar_expressions_detail


// A null symbol gives null without a message. Each case that cannot be lowered breaks out of the
// switch to the one error at the end.
inline Expression* ScalarExpressions::leaf(symbol_t* s, symbol_t* type) {
  if (!s) return nullptr;
  switch (s->kind) {
  case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC: {
    auto* v = reinterpret_cast<value_t*>(s->payload);
    // The type asked for by the context wins over the constant's own, so a literal takes the type
    // of the place it is used in. Only discrete values can be folded here.
    QualifiedType* ir = gen_suif_type(cx_, type ? type : v->type);
    if (!ir || v->kind != VK_DISCRETE) break;
    return cx_.typed_const(unqualified_data_type(ir), v->number);
  }
  case SK_VARIABLE: case SK_SIGNAL: {
    VariableSymbol* found = cx_.objects().variable(s);
    if (!found) break;
    return cx_.load(found);
  }
  default: break;
  }
  cx_.error("C0034 : Internal error: expression");
  return nullptr;
}

inline Expression* ScalarExpressions::value(expr_t* e, symbol_t* type) {
  if (!e) return nullptr;
  Expression* result = nullptr;
  if (e->op == OP_LEAF) {
    result = leaf(e->leaf, type);
  } else if (e->op == OP_WRAPPER) {
    result = value(e->left, type);
  } else if (e->op == OP_NOT) {
    // The single operand may hang on either side of the node.
    Expression* operand = value(e->left ? e->left : e->right, type);
    if (!operand) return nullptr;
    result = create_unary_expression(cx_.env(), operand->get_result_type(), IdString("logical_not"), operand);
  } else if (const char* relation = relational_opcode(e->op)) {
    // The type passed in belongs to the result of the comparison, not to its operands. In a < 5
    // the literal must take the type of a, so both sides are lowered with the type found on the
    // left.
    symbol_t* operands = scalar_expressions_detail::operand_type(e->left);
    Expression* left = value(e->left, operands);
    Expression* right = value(e->right, operands);
    if (!left || !right) return nullptr;
    // Both operands need one IR type, and the left one decides it.
    right = convert_if_needed(right, left->get_result_type());
    DataType* boolean = unqualified_data_type(gen_suif_type(cx_, boolean_type));
    result = create_binary_expression(cx_.env(), boolean, IdString(relation), left, right);
  } else if (const char* arithmetic = scalar_expressions_detail::arithmetic_opcode(e->op)) {
    // Unlike a relation, arithmetic has operands of the result's type, so the requested type is
    // passed on; the left operand's type serves only when none was given.
    symbol_t* operands = type ? type : scalar_expressions_detail::operand_type(e->left);
    Expression* left = value(e->left, operands);
    Expression* right = value(e->right, operands);
    if (!left || !right) return nullptr;
    right = convert_if_needed(right, left->get_result_type());
    result = create_binary_expression(cx_.env(), left->get_result_type(), IdString(arithmetic), left, right);
  } else {
    cx_.error("C0034 : Internal error: expression");
    return nullptr;
  }
  // The sign applies to the whole node and so comes last: a negated a + b becomes -(a + b), not -a
  // + b.
  if (result && e->negated)
    result = create_unary_expression(cx_.env(), result->get_result_type(), IdString("negate"), result);
  return result;
}

inline Expression* ScalarExpressions::condition(expr_t* e) { return value(e, boolean_type); }

inline Expression* ScalarExpressions::signal_value_address(symbol_t* name) {
  symbol_t* signal = object_of_name(name);
  // Only a whole signal has an address here. An element or slice names an object other than
  // itself, so it gives null, and no error is reported.
  if (!signal || signal->kind != SK_SIGNAL || signal != name) return nullptr;
  VariableSymbol* found = cx_.objects().variable(signal);
  if (!found) return nullptr;
  return cx_.builder().sym_addr(found);
}

inline Expression* ScalarExpressions::time_address(expr_t* e) {
  if (e && e->op == OP_LEAF && e->leaf) {
    symbol_t* s = e->leaf;
    if (s->kind == SK_VARIABLE || s->kind == SK_SIGNAL) {
      VariableSymbol* found = cx_.objects().variable(s);
      // A variable or signal without storage matches no later case and ends in the error below.
      if (found) return cx_.builder().sym_addr(found);
    }
    if (s->kind == SK_CONSTANT || s->kind == SK_PRIMARY_UNIT || s->kind == SK_SECONDARY_UNIT) {
      // A static time: the femtosecond count as a signed 64-bit integer,
      // low word first.
      double fs = static_value(e);
      // The count is split into two 32-bit words at bit offsets 0 and 32. For example 10000000000
      // is 2 * 2^32 + 1410065408, so the low word is 1410065408 and the high word 2. A low word of
      // 2^31 or more becomes a negative int with the same bits.
      uint64_t count = time_count(fs);
      DataType* time = cx_.runtime().time_type();
      // Every call defines a new global, even for a time that was lowered before.
      VariableSymbol* constant =
          cx_.new_global(cx_.definitions().next_constant_name(), cx_.qualified(time));
      MultiValueBlock* block = create_multi_value_block(cx_.env(), time);
      block->add_sub_block(IInteger(0L), create_expression_value_block(
                                             cx_.env(), cx_.int_const(static_cast<int>(count & 0xffffffffu))));
      block->add_sub_block(IInteger(32L),
                           create_expression_value_block(cx_.env(), cx_.int_const(static_cast<int>(count >> 32))));
      cx_.define_global(constant, block);
      return cx_.builder().sym_addr(constant);
    }
  }
  cx_.error("C0034 : Internal error: expression");
  return nullptr;
}

inline void ScalarExpressions::assign_variable(symbol_t* target, expr_t* e) {
  VariableSymbol* found = cx_.objects().variable(target);
  if (!found) {
    cx_.error("C0034 : Internal error: expression");
    return;
  }
  VariableSymbol* variable = found;
  // Lowering with the target's type gives literals that type at once; the conversion to the
  // variable's storage type follows at the store. If no value could be built, no statement is
  // appended.
  Expression* v = value(e, ident_type(target));
  if (!v) return;
  cx_.append_stmt(cx_.builder().store_var(variable, convert_if_needed(v, unqualified_data_type(variable->get_type()))));
}

inline Expression* ScalarExpressions::string_argument(expr_t* e) {
  // A string literal: its text, or the positions of its characters; no
  // report text passes the null pointer.
  while (e && e->op == OP_WRAPPER) e = e->left;
  if (e && e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CONSTANT) {
    auto* v = reinterpret_cast<value_t*>(e->leaf->payload);
    if (v->kind == VK_STRING && v->text) return string_literal(cx_, v->text);
    // The numbers pointer may be null only for an empty array, which gives an empty string.
    // Otherwise each number is taken as a character code.
    if (v->kind == VK_DISCRETE_ARRAY && (v->numbers || v->number == 0)) {
      std::string text;
      for (int32_t i = 0; i < v->number; ++i) text += static_cast<char>(v->numbers[i]);
      return string_literal(cx_, text);
    }
  }
  // A missing expression is no error, but an unsupported one is. Both yield a null pointer
  // constant, so the call being built still has its argument.
  if (e) cx_.error("C0034 : Internal error: expression");
  return cx_.typed_const(cx_.runtime().void_pointer_type(), 0);
}

inline Expression* ScalarExpressions::instance_name() { return message_instance_name_literal(cx_); }
