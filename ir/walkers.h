#pragma once
// Walkers for the two lowering passes. Both descend depth first, in field
// order, through the same fields of the same classes, dispatching on the
// exact class code; every child walk's result is stored back into the
// field, list cell or vector entry it came from, so a handler can replace
// the node it was given. They differ in the classes handed to handlers:
// - FlattenWalker hands statement lists to handle_statement_list and walks
//   through ifs, loops and field accesses;
// - DoLowerWalker hands ifs, while, do-while and C-style for loops and field
//   accesses to the lowering handlers, which walk the children themselves.
#include "ir_nodes.h"

class IrLoweringWalker {
public:
  virtual ~IrLoweringWalker() = default;

  // The body, then the procedure's symbol table, then its definition block
  // (nested procedures included).
  void walk_procedure_definition(ProcedureDefinition* definition);
  // Null for null; the statement itself or its handler's replacement.
  Statement* walk_statement(AnnotableObject* parent, Statement* statement);
  Expression* walk_expression(AnnotableObject* parent, Expression* expression);
  // Only a table of exact class BasicSymbolTable is entered.
  void walk_symbol_table(SymbolTable* table);
  void walk_definition_block(DefinitionBlock* block);
  // Expression and repeat blocks only.
  void walk_value_block(ValueBlock* block);
  // Array bounds, field offsets and nesting expressions.
  void walk_table_object(SymbolTableObject* object);

protected:
  // The hooks; by default each walks the node's children.
  virtual Statement* visit_statement_list(AnnotableObject* parent, StatementList* list);
  virtual Statement* visit_if(AnnotableObject* parent, IfStatement* statement);
  virtual Statement* visit_while(AnnotableObject* parent, WhileStatement* statement);
  virtual Statement* visit_do_while(AnnotableObject* parent, DoWhileStatement* statement);
  virtual Statement* visit_c_for(AnnotableObject* parent, CForStatement* statement);
  virtual Expression* visit_field_access(AnnotableObject* parent, FieldAccessExpression* expression);

  // Walks the children of a node and stores the results back.
  void walk_list_entries(StatementList* list);
  void walk_children(IfStatement* statement);
  void walk_children(WhileStatement* statement);
  void walk_children(DoWhileStatement* statement);
  void walk_children(CForStatement* statement);
  void walk_children(FieldAccessExpression* expression);
};

class FlattenWalker : public IrLoweringWalker {
public:
  // Walks every statement of the list (the list as parent), storing the
  // results back; returns the list.
  virtual Statement* handle_statement_list(AnnotableObject* parent, StatementList* list);

protected:
  Statement* visit_statement_list(AnnotableObject* parent, StatementList* list) override {
    return handle_statement_list(parent, list);
  }
};

class DoLowerWalker : public IrLoweringWalker {
public:
  // Each takes the parent and the node to lower and returns the replacement.
  virtual Statement* lower_if(AnnotableObject* parent, IfStatement* statement) = 0;
  virtual Statement* lower_while(AnnotableObject* parent, WhileStatement* statement) = 0;
  virtual Statement* lower_do_while(AnnotableObject* parent, DoWhileStatement* statement) = 0;
  virtual Expression* lower_field_access(AnnotableObject* parent, FieldAccessExpression* expression) = 0;
  virtual Statement* lower_c_for(AnnotableObject* parent, CForStatement* statement) = 0;

protected:
  Statement* visit_if(AnnotableObject* parent, IfStatement* s) override { return lower_if(parent, s); }
  Statement* visit_while(AnnotableObject* parent, WhileStatement* s) override { return lower_while(parent, s); }
  Statement* visit_do_while(AnnotableObject* parent, DoWhileStatement* s) override {
    return lower_do_while(parent, s);
  }
  Statement* visit_c_for(AnnotableObject* parent, CForStatement* s) override { return lower_c_for(parent, s); }
  Expression* visit_field_access(AnnotableObject* parent, FieldAccessExpression* e) override {
    return lower_field_access(parent, e);
  }
};
