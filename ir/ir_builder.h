#pragma once
// The construction layer through which the front end builds statements and
// expressions: typed loads and stores of variables, memory and record
// fields, symbol addresses, constants, arithmetic, conversions, variables
// and record types. Loads and stores check that the types they combine
// agree ("assertion failed" otherwise). Every node returned is new and
// detached; expressions passed in become owned by the node built from them.
#include "ir_nodes.h"
#include "suif_env.h"
#include "type_builder.h"

class IrBuilder {
public:
  // `symbol_table` receives the variables and record types made here.
  explicit IrBuilder(SymbolTable* symbol_table);

  IntegerType* default_int_type();
  // The smallest integer type, cached process-wide on first success.
  IntegerType* char_type();
  QualifiedType* get_qualified_type(Type* type);
  PointerType* get_pointer_type(Type* type);
  // The target of an (unqualified) pointer type, else null.
  Type* pointee_type(Type* type);
  bool types_match(Type* a, Type* b);

  VariableSymbol* new_var(IdString name, QualifiedType* type, bool is_address_taken);
  StructType* new_struct_type(IdString name);
  FieldSymbol* add_field(GroupType* group, IdString name, QualifiedType* field_type);
  FieldSymbol* find_field(GroupType* group, IdString name);

  SymbolAddressExpression* sym_addr(Symbol* symbol);
  FieldAccessExpression* field_addr(Expression* base_address, IdString field_name);
  LoadExpression* load(Expression* address);
  LoadVariableExpression* load_var(VariableSymbol* variable);
  LoadExpression* load_field(Expression* base_address, IdString field_name);
  // The address comes first here; the statement stores the value first.
  StoreStatement* store(Expression* address, Expression* value);
  StoreVariableStatement* store_var(VariableSymbol* variable, Expression* value);
  StoreStatement* store_field(Expression* base_address, IdString field_name, Expression* value);

  IntConstant* integer_const(const IInteger& value);
  IntConstant* int_const(int value);
  IntConstant* char_const(char c); // sign-extended from 8 bits
  BinaryExpression* binary(IdString opcode, DataType* result_type, Expression* source1, Expression* source2);
  // Typed like the first operand; both must be integer, floating-point or
  // pointer valued.
  BinaryExpression* multiply(Expression* a, Expression* b);
  BinaryExpression* add(Expression* a, Expression* b);
  UnaryExpression* convert(Expression* expression, DataType* type);

  SymbolTable* get_symbol_table() const { return symbol_table_; }

private:
  // The type builder; a builder made without one stops at first use.
  TypeBuilder* types();

  SymbolTable* symbol_table_;
  SuifEnv* env_;
  TypeBuilder* type_builder_;
};

// The value reduced to the type's bit size: signed for a signed integer
// type, unsigned otherwise (also for a null or non-integer type).
IInteger fit_value_to_type(DataType* type, const IInteger& value);
// The fitted value of an IntConstant; undetermined for anything else.
IInteger get_int_constant_value(Expression* expression);
