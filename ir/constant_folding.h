#pragma once
// Constant folding: an integer-valued binary or unary expression whose
// operands are integer constants becomes one IntConstant holding the result,
// computed exactly and then reduced to the width and signedness of the
// expression's result type, as the target's fixed-width arithmetic would.
//
// The folder is the module "constant_folding_table" with three handler
// tables: value handlers for binary and for unary operators (keyed by the
// operator name) and expression handlers (keyed by exact class code).
// Handlers can be registered or replaced at any time.
#include <unordered_map>

#include "ir_nodes.h"
#include "suif_env.h"

using BinaryFoldHandler = IInteger (*)(const IInteger& left, const IInteger& right, const IInteger& bit_size,
                                       bool is_signed);
using UnaryFoldHandler = IInteger (*)(const IInteger& operand, const IInteger& bit_size, bool is_signed);
using ExpressionFoldHandler = Expression* (*)(Expression* expression);

class FoldTable : public Module {
public:
  FoldTable(SuifEnv* env, const char* name);
  // Registers the standard handlers.
  void initialize() override;

  void set_binary_handler(IdString opcode, BinaryFoldHandler handler);
  void set_unary_handler(IdString opcode, UnaryFoldHandler handler);
  void set_expression_handler(uint32_t class_code, ExpressionFoldHandler handler);

  // The handler's result; undetermined when the operator has no handler.
  IInteger fold_binary(IdString opcode, const IInteger& left, const IInteger& right, const IInteger& bit_size,
                       bool is_signed);
  IInteger fold_unary(IdString opcode, const IInteger& operand, const IInteger& bit_size, bool is_signed);
  // Null for null; the handler of the expression's exact class, or the
  // expression itself when there is none.
  Expression* fold(Expression* expression);

private:
  std::unordered_map<IdString, BinaryFoldHandler> binary_handlers_;
  std::unordered_map<IdString, UnaryFoldHandler> unary_handlers_;
  std::unordered_map<uint32_t, ExpressionFoldHandler> expression_handlers_;
};

// Registers the module once per environment.
void init_constant_folding(SuifEnv* env);
// The environment's table; "No constant folding table registered" when
// there is none.
FoldTable* get_fold_table(SuifEnv* env);
// Folds with the current environment's table. The result is the expression
// (perhaps with folded operands) or a new IntConstant; in the second case
// the expression passed in is left as it was, for the caller to dispose of.
Expression* fold_constants(Expression* expression);
