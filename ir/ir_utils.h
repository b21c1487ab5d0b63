#pragma once
// Free functions over the IR shared by the front end, the IR builder, the
// lowering passes and the back end: copying expressions that already have a
// parent, adding conversions, stripping qualifications, comparing types
// structurally, finding enclosing symbol tables, looking names up through
// them, making symbols with fresh names, describing nested arrays and
// finding the target information block.
#include "counted_string.h"
#include "ir_nodes.h"
#include "suif_env.h"

// ---------------------------------------------------------------- expressions
// A deep copy.
Expression* clone_expression(const Expression* expression);
// The expression itself when it has no parent, else a copy, so that a node
// never gets two parents. The argument must not be null.
Expression* clone_if_attached(Expression* expression);
// The expression itself when its result type is `type` (same node), else a
// new "convert" of it to `type`.
Expression* convert_if_needed(Expression* expression, DataType* type);

// ---------------------------------------------------------------- types
// Follows base_type while the node is a QualifiedType; null stays null.
Type* unqualified_type(Type* type);
// The same, but the result must be a DataType ("assertion failed" if not).
DataType* unqualified_data_type(Type* type);
// The same, null when the result is not a DataType.
DataType* strip_to_data_type(Type* type);
// The data type under a variable's or field's qualified type.
DataType* symbol_data_type(const VariableSymbol* symbol);

// A pair of types assumed equal while recursive group types are compared.
struct AssumedTypePair {
  const Type* first;
  const Type* second;
  const AssumedTypePair* next;
};
// Structural equality; names are compared too.
bool types_equal(const Type* a, const Type* b, const AssumedTypePair* assumed = nullptr);

// ---------------------------------------------------------------- tables and names
// The table of a FileBlock, ProcedureDefinition or ScopeStatement, else null.
SymbolTable* own_symbol_table(AnnotableObject* node);
// The symbol table whose scope holds the node, or null.
SymbolTable* nearest_symbol_table(AnnotableObject* node);
// The table's explicit super scope, or else the table around its owner.
SymbolTable* enclosing_symbol_table(SymbolTable* table);
// Looks the name up in the table and then its enclosing tables; the first
// variable (parameters and fields included), respectively procedure, wins.
VariableSymbol* lookup_var(SymbolTable* table, const String& name);
ProcedureSymbol* lookup_proc(SymbolTable* table, const String& name);
// The first object of the table's object list with that name.
SymbolTableObject* find_symbol_by_name(SymbolTable* table, const String& name);

// Symbols named base0, base1, ... (the first name free in the node's
// nearest table). Null, and nothing made, when the node has no table.
VariableSymbol* new_unique_var(SuifEnv* env, AnnotableObject* node, QualifiedType* type, const String& base_name);
CodeLabelSymbol* new_unique_label(SuifEnv* env, AnnotableObject* node, const String& base_name);
CodeLabelSymbol* new_temp_label(SuifEnv* env, AnnotableObject* node); // base "suif_tmp"
// A label with the empty name and the environment's label type.
CodeLabelSymbol* new_anonymous_label(SymbolTable* table);

// ---------------------------------------------------------------- arrays
// One record per array level of a (possibly nested) array type.
class ArrayDims {
public:
  explicit ArrayDims(DataType* array_type);
  ~ArrayDims();
  ArrayDims(const ArrayDims&) = delete;
  ArrayDims& operator=(const ArrayDims&) = delete;

  DataType* get_array_type() const { return array_type_; }
  DataType* get_element_type() const { return element_type_; }
  const ArrayDims* get_inner() const { return inner_; }
  int get_dimensions() const { return dimensions_; }
  int get_dimensions_below() const { return dimensions_below_; }
  DataType* innermost_element_type() const;

private:
  DataType* array_type_;
  DataType* element_type_ = nullptr;
  ArrayDims* inner_ = nullptr;
  int dimensions_ = 0;
  int dimensions_below_ = 0;
};

// ---------------------------------------------------------------- target
// The first information block of the file set block with exactly this
// class code, or null (also without a file set block).
GlobalInformationBlock* find_information_block(SuifEnv* env, uint32_t class_code);
TargetInformationBlock* get_target_information_block(SuifEnv* env);
