#pragma once
// What statement and wait lowering take from expression, name and
// assignment lowering. The full lowering of expressions, names, attributes
// and assignments plugs in here; `ScalarExpressions` covers scalar leaves,
// arithmetic and relations, which is what processes, loops, case and wait
// statements need of it.
#include <vector>

#include "ir_nodes.h"
#include "records.h"
#include "statement_records.h"

class LowerContext;

// The IR comparison opcode of a relational operator code, null for any
// other code.
const char* relational_opcode(int32_t op);

// A static TIME value (a double count of femtoseconds) as the signed 64-bit
// count generated code holds. Counts past 64 bits saturate: TIME'HIGH,
// 2^63 as a double, is the largest count.
uint64_t time_count(double fs);

class ExpressionLowering {
public:
  virtual ~ExpressionLowering() = default;
  // The value of a scalar expression of the VHDL type.
  virtual Expression* value(expr_t* e, symbol_t* type) = 0;
  // The value of a scalar expression given to an object of the subtype
  // (assigned or initial): checked against the subtype's range where the
  // lowering checks values.
  virtual Expression* assigned_value(expr_t* e, symbol_t* type) { return value(e, type); }
  // A condition: a BOOLEAN expression as an IR value (0 false).
  virtual Expression* condition(expr_t* e) = 0;
  // The address of the value of the signal (or signal part) a name denotes;
  // null when the name denotes no signal.
  virtual Expression* signal_value_address(symbol_t* name) = 0;
  // The address of a TIME value (a wait's timeout).
  virtual Expression* time_address(expr_t* e) = 0;
  // A variable assignment of the value to the target name.
  virtual void assign_variable(symbol_t* target, expr_t* value) = 0;
  // A STRING argument of a kernel entry from an expression (a report text).
  virtual Expression* string_argument(expr_t* e) = 0;
  // The instance-name string of the current place.
  virtual Expression* instance_name() = 0;
  // Lowers a statement whose kind the statement lowering leaves to the
  // signal assignment, subprogram and block lowering; false when it cannot.
  virtual bool other_statement(stmt_t* statement) = 0;
};

// Scalar expressions: literals, constants and generics fold to constants;
// variables, loop parameters and signals are loaded from their storage;
// the logical, arithmetic and relational operators map to IR opcodes.
class ScalarExpressions : public ExpressionLowering {
public:
  explicit ScalarExpressions(LowerContext& context) : cx_(context) {}
  Expression* value(expr_t* e, symbol_t* type) override;
  Expression* condition(expr_t* e) override;
  Expression* signal_value_address(symbol_t* name) override;
  Expression* time_address(expr_t* e) override;
  void assign_variable(symbol_t* target, expr_t* value) override;
  Expression* string_argument(expr_t* e) override;
  Expression* instance_name() override;
  bool other_statement(stmt_t*) override { return false; }

private:
  Expression* leaf(symbol_t* s, symbol_t* type);
  LowerContext& cx_;
};
