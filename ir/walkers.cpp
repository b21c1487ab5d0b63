/*
 * Walks the tree under a procedure, through its statements, expressions, symbol table, nested
 * definitions and initial values, and writes what each walk returns back into the slot the node
 * came from. walk_statement and walk_expression switch on the class code. Most kinds have their
 * children walked in place and come back as the same node, while lists, structured control flow
 * and field accesses go to visit_ functions, whose result may be another node. The visit_
 * functions here only walk the children, through walk_children or walk_list_entries, and return
 * their argument. The caller that owns the slot completes a replacement, so a walk's result must
 * not be dropped.
 */
#include "walkers.h"

namespace {

// Stores a walk's result into the slot its input came from. The slot may
// still point at a node the handler has already deleted, so the old
// occupant is never touched: the handler has detached it.
template <class T, class R> void put_back(AnnotableObject* owner, T*& slot, R* result) {
  // Only the pointer values are compared, which is valid even when the old node is gone. An
  // unchanged node keeps the parent it has. If a handler has emptied the slot and then returns the
  // same node, the two differ, so the node is stored and given its parent again.
  if (slot == result) return;
  slot = result;
  // A null result is allowed and leaves the slot empty; there is then no node to give a parent to.
  if (result) result->set_parent(owner);
}

} // namespace

// ---------------------------------------------------------------- procedures, tables, blocks
void IrLoweringWalker::walk_procedure_definition(ProcedureDefinition* definition) {
  if (!definition) return;
  // The body is walked only if the cast yields a Statement; a missing body or one of another kind
  // stays as it is. The body comes before the table and the nested definitions, so those two are
  // walked as the body's handlers left them.
  if (Statement* body = ir_cast<Statement>(definition->get_body()))
    put_back(definition, definition->m_body, walk_statement(definition, body));
  walk_symbol_table(definition->get_symbol_table());
  walk_definition_block(definition->get_definition_block());
}

// The class code is compared for equality, so a table of any other class, even a derived one, is
// skipped along with its objects. The equality is also what makes the static_cast below valid.
void IrLoweringWalker::walk_symbol_table(SymbolTable* table) {
  if (!table || table->get_class_code() != BasicSymbolTable::CODE) return;
  for (SymbolTableObject* object : static_cast<BasicSymbolTable*>(table)->get_symbol_table_object_iterator())
    walk_table_object(object);
}

// Handles the table objects whose own slots hold expressions: array bounds, field offsets and
// nesting expressions. Objects of other kinds are passed over, and the object itself stays in the
// table, since only its expressions can be replaced.
void IrLoweringWalker::walk_table_object(SymbolTableObject* object) {
  if (!object) return;
  switch (object->get_class_code()) {
  case ArrayType::CODE: {
    auto* a = static_cast<ArrayType*>(object);
    put_back(a, a->m_lower_bound, walk_expression(a, a->m_lower_bound));
    put_back(a, a->m_upper_bound, walk_expression(a, a->m_upper_bound));
    return;
  }
  case MultiDimArrayType::CODE: {
    auto* a = static_cast<MultiDimArrayType*>(object);
    // The loop variable is a reference to the container's own element, so put_back changes the
    // type itself. With a plain copy of the pointer, a replaced bound would be lost and the type
    // would keep the old node.
    for (Expression*& bound : a->m_lower_bounds) put_back(a, bound, walk_expression(a, bound));
    for (Expression*& bound : a->m_upper_bounds) put_back(a, bound, walk_expression(a, bound));
    return;
  }
  case FieldSymbol::CODE: {
    auto* f = static_cast<FieldSymbol*>(object);
    put_back(f, f->m_bit_offset, walk_expression(f, f->m_bit_offset));
    return;
  }
  case NestingVariableSymbol::CODE: {
    auto* n = static_cast<NestingVariableSymbol*>(object);
    put_back(n, n->m_nesting_expression, walk_expression(n, n->m_nesting_expression));
    return;
  }
  default: return;
  }
}

// Initial values are walked before the procedures. Each procedure found here goes back through
// walk_procedure_definition, so procedures nested to any depth are reached.
void IrLoweringWalker::walk_definition_block(DefinitionBlock* block) {
  if (!block) return;
  for (VariableDefinition* definition : block->get_variable_definition_iterator())
    if (definition) walk_value_block(definition->get_initial_value());
  // A copy: nothing here adds definitions, but the walk must not depend on it.
  std::list<ProcedureDefinition*> procedures = block->get_procedure_definition_iterator();
  for (ProcedureDefinition* definition : procedures) walk_procedure_definition(definition);
}

// Value blocks are walked in place and never replaced, hence no return value; only the expression
// inside an ExpressionValueBlock can change.
void IrLoweringWalker::walk_value_block(ValueBlock* block) {
  if (!block) return;
  switch (block->get_class_code()) {
  case ExpressionValueBlock::CODE: {
    auto* b = static_cast<ExpressionValueBlock*>(block);
    put_back(b, b->m_expression, walk_expression(b, b->m_expression));
    return;
  }
  // A repeat block holds one block however often it is repeated, so its content is walked once. A
  // repeat of a repeat of an expression takes two recursive steps and then reaches the expression
  // case.
  case RepeatValueBlock::CODE: walk_value_block(static_cast<RepeatValueBlock*>(block)->get_repeated_block()); return;
  default: return;
  }
}

// ---------------------------------------------------------------- statements
Statement* IrLoweringWalker::walk_statement(AnnotableObject* parent, Statement* statement) {
  // Null comes back as null, so callers can pass optional children, such as an absent else part,
  // without testing them first.
  if (!statement) return nullptr;
  // The parent is used only by the cases that return a visit_ result. The cases that break walk
  // the children with the statement itself as owner and return that statement, so they cannot
  // replace it.
  switch (statement->get_class_code()) {
  case StatementList::CODE: return visit_statement_list(parent, static_cast<StatementList*>(statement));
  case EvalStatement::CODE: {
    auto* s = static_cast<EvalStatement*>(statement);
    for (Expression*& e : s->m_expressions) put_back(s, e, walk_expression(s, e));
    break;
  }
  case CallStatement::CODE: {
    auto* s = static_cast<CallStatement*>(statement);
    put_back(s, s->m_callee_address, walk_expression(s, s->m_callee_address));
    for (Expression*& e : s->m_arguments) put_back(s, e, walk_expression(s, e));
    break;
  }
  case IfStatement::CODE: return visit_if(parent, static_cast<IfStatement*>(statement));
  case WhileStatement::CODE: return visit_while(parent, static_cast<WhileStatement*>(statement));
  case DoWhileStatement::CODE: return visit_do_while(parent, static_cast<DoWhileStatement*>(statement));
  case ForStatement::CODE: {
    auto* s = static_cast<ForStatement*>(statement);
    put_back(s, s->m_lower_bound, walk_expression(s, s->m_lower_bound));
    put_back(s, s->m_upper_bound, walk_expression(s, s->m_upper_bound));
    put_back(s, s->m_step, walk_expression(s, s->m_step));
    // The body is walked before the pre-body, although the names suggest the reverse at run time.
    // A handler that gathers state across statements sees this order.
    put_back(s, s->m_body, walk_statement(s, s->m_body));
    put_back(s, s->m_pre_body, walk_statement(s, s->m_pre_body));
    break;
  }
  // Same order as for a procedure: first the body, then the scope's table, then its definitions.
  // Through the definition block a scope can lead to further procedures.
  case ScopeStatement::CODE: {
    auto* s = static_cast<ScopeStatement*>(statement);
    put_back(s, s->m_body, walk_statement(s, s->m_body));
    walk_symbol_table(s->get_symbol_table());
    walk_definition_block(s->get_definition_block());
    break;
  }
  case VaStartStatement::CODE: {
    auto* s = static_cast<VaStartStatement*>(statement);
    put_back(s, s->m_va_list_address, walk_expression(s, s->m_va_list_address));
    break;
  }
  case VaStartOldStatement::CODE: {
    auto* s = static_cast<VaStartOldStatement*>(statement);
    put_back(s, s->m_va_list_address, walk_expression(s, s->m_va_list_address));
    break;
  }
  case VaEndStatement::CODE: {
    auto* s = static_cast<VaEndStatement*>(statement);
    put_back(s, s->m_va_list_address, walk_expression(s, s->m_va_list_address));
    break;
  }
  case ReturnStatement::CODE: {
    auto* s = static_cast<ReturnStatement*>(statement);
    put_back(s, s->m_return_value, walk_expression(s, s->m_return_value));
    break;
  }
  case JumpIndirectStatement::CODE: {
    auto* s = static_cast<JumpIndirectStatement*>(statement);
    put_back(s, s->m_target_address, walk_expression(s, s->m_target_address));
    break;
  }
  case BranchStatement::CODE: {
    auto* s = static_cast<BranchStatement*>(statement);
    put_back(s, s->m_condition, walk_expression(s, s->m_condition));
    break;
  }
  case MultiWayBranchStatement::CODE: {
    auto* s = static_cast<MultiWayBranchStatement*>(statement);
    put_back(s, s->m_selector, walk_expression(s, s->m_selector));
    break;
  }
  case StoreStatement::CODE: {
    auto* s = static_cast<StoreStatement*>(statement);
    // The value is walked before the destination address, so handlers meet the two in that order.
    put_back(s, s->m_value, walk_expression(s, s->m_value));
    put_back(s, s->m_destination_address, walk_expression(s, s->m_destination_address));
    break;
  }
  case StoreVariableStatement::CODE: {
    auto* s = static_cast<StoreVariableStatement*>(statement);
    put_back(s, s->m_value, walk_expression(s, s->m_value));
    break;
  }
  case CForStatement::CODE: return visit_c_for(parent, static_cast<CForStatement*>(statement));
  // Other statement kinds are returned untouched, with none of their children visited. A new kind
  // that holds expressions or statements needs its own case here, or the walk stops at it without
  // notice.
  default: break;
  }
  return statement;
}

Statement* IrLoweringWalker::visit_statement_list(AnnotableObject*, StatementList* list) {
  walk_list_entries(list);
  return list;
}

// Like the other visit_ functions, this gives the plain behaviour: children first, then the same
// node. Whatever is returned goes into the parent's slot by the caller's put_back, so a different
// node must be detached from any former owner, and null empties the slot.
Statement* IrLoweringWalker::visit_if(AnnotableObject*, IfStatement* statement) {
  walk_children(statement);
  return statement;
}

Statement* IrLoweringWalker::visit_while(AnnotableObject*, WhileStatement* statement) {
  walk_children(statement);
  return statement;
}

Statement* IrLoweringWalker::visit_do_while(AnnotableObject*, DoWhileStatement* statement) {
  walk_children(statement);
  return statement;
}

Statement* IrLoweringWalker::visit_c_for(AnnotableObject*, CForStatement* statement) {
  walk_children(statement);
  return statement;
}

Expression* IrLoweringWalker::visit_field_access(AnnotableObject*, FieldAccessExpression* expression) {
  walk_children(expression);
  return expression;
}

// Every cell keeps its position and the number of cells does not change. For a list a, b, c where
// walking b yields null, the result is a, null, c; if b yields a list, that list sits nested in
// b's cell. A later walk passes over a null cell, because walk_statement returns null for it.
void IrLoweringWalker::walk_list_entries(StatementList* list) {
  for (Statement*& cell : list->get_statements_list()) put_back(list, cell, walk_statement(list, cell));
}

void IrLoweringWalker::walk_children(IfStatement* s) {
  put_back(s, s->m_condition, walk_expression(s, s->m_condition));
  put_back(s, s->m_then_part, walk_statement(s, s->m_then_part));
  put_back(s, s->m_else_part, walk_statement(s, s->m_else_part));
}

void IrLoweringWalker::walk_children(WhileStatement* s) {
  put_back(s, s->m_condition, walk_expression(s, s->m_condition));
  put_back(s, s->m_body, walk_statement(s, s->m_body));
}

void IrLoweringWalker::walk_children(DoWhileStatement* s) {
  put_back(s, s->m_condition, walk_expression(s, s->m_condition));
  put_back(s, s->m_body, walk_statement(s, s->m_body));
}

// The order is before, test, step, body, pre-body, which is not the order of execution: the step
// is walked ahead of the body.
void IrLoweringWalker::walk_children(CForStatement* s) {
  put_back(s, s->m_before, walk_statement(s, s->m_before));
  put_back(s, s->m_test, walk_expression(s, s->m_test));
  put_back(s, s->m_step, walk_statement(s, s->m_step));
  put_back(s, s->m_body, walk_statement(s, s->m_body));
  put_back(s, s->m_pre_body, walk_statement(s, s->m_pre_body));
}

// Only the base address is walked. The bit offset of a field symbol is reached through
// walk_table_object, when the table that holds the symbol is walked.
void IrLoweringWalker::walk_children(FieldAccessExpression* e) {
  put_back(e, e->m_base_address, walk_expression(e, e->m_base_address));
}

// ---------------------------------------------------------------- expressions
Expression* IrLoweringWalker::walk_expression(AnnotableObject* parent, Expression* expression) {
  if (!expression) return nullptr;
  // Only a field access can come back as a different node. If the first operand of a binary
  // expression is a field access and its visit returns N, then m_source1 becomes N with the binary
  // expression as parent, and the binary expression itself is returned unchanged.
  switch (expression->get_class_code()) {
  case BinaryExpression::CODE: {
    auto* e = static_cast<BinaryExpression*>(expression);
    put_back(e, e->m_source1, walk_expression(e, e->m_source1));
    put_back(e, e->m_source2, walk_expression(e, e->m_source2));
    break;
  }
  case UnaryExpression::CODE: {
    auto* e = static_cast<UnaryExpression*>(expression);
    put_back(e, e->m_source, walk_expression(e, e->m_source));
    break;
  }
  case SelectExpression::CODE: {
    auto* e = static_cast<SelectExpression*>(expression);
    put_back(e, e->m_selector, walk_expression(e, e->m_selector));
    put_back(e, e->m_selection1, walk_expression(e, e->m_selection1));
    put_back(e, e->m_selection2, walk_expression(e, e->m_selection2));
    break;
  }
  case ScSelectExpression::CODE: {
    auto* e = static_cast<ScSelectExpression*>(expression);
    put_back(e, e->m_selector, walk_expression(e, e->m_selector));
    put_back(e, e->m_selection1, walk_expression(e, e->m_selection1));
    put_back(e, e->m_selection2, walk_expression(e, e->m_selection2));
    break;
  }
  case MultiDimArrayExpression::CODE: {
    auto* e = static_cast<MultiDimArrayExpression*>(expression);
    put_back(e, e->m_base_array_address, walk_expression(e, e->m_base_array_address));
    put_back(e, e->m_offset, walk_expression(e, e->m_offset));
    for (Expression*& index : e->m_indexes) put_back(e, index, walk_expression(e, index));
    for (Expression*& element : e->m_elements) put_back(e, element, walk_expression(e, element));
    break;
  }
  case ArrayReferenceExpression::CODE: {
    auto* e = static_cast<ArrayReferenceExpression*>(expression);
    put_back(e, e->m_base_array_address, walk_expression(e, e->m_base_array_address));
    put_back(e, e->m_index, walk_expression(e, e->m_index));
    break;
  }
  case FieldAccessExpression::CODE:
    return visit_field_access(parent, static_cast<FieldAccessExpression*>(expression));
  case VaArgExpression::CODE: {
    auto* e = static_cast<VaArgExpression*>(expression);
    put_back(e, e->m_va_list_address, walk_expression(e, e->m_va_list_address));
    break;
  }
  case LoadExpression::CODE: {
    auto* e = static_cast<LoadExpression*>(expression);
    put_back(e, e->m_source_address, walk_expression(e, e->m_source_address));
    break;
  }
  case LoadValueBlockExpression::CODE:
    // The value block is changed in place, so there is nothing to put back.
    walk_value_block(static_cast<LoadValueBlockExpression*>(expression)->get_value_block());
    break;
  case CallExpression::CODE: {
    auto* e = static_cast<CallExpression*>(expression);
    put_back(e, e->m_callee_address, walk_expression(e, e->m_callee_address));
    for (Expression*& argument : e->m_arguments) put_back(e, argument, walk_expression(e, argument));
    break;
  }
  // Here an expression leads back into statements, so the two walks call each other. Statement
  // handlers can therefore run in the middle of an expression walk. The statement is walked before
  // the expression.
  case CExpression::CODE: {
    auto* e = static_cast<CExpression*>(expression);
    put_back(e, e->m_statement, walk_statement(e, e->m_statement));
    put_back(e, e->m_expression, walk_expression(e, e->m_expression));
    break;
  }
  // Both operands are walked, whether or not the second would be evaluated at run time.
  case ScAndExpression::CODE: {
    auto* e = static_cast<ScAndExpression*>(expression);
    put_back(e, e->m_source1, walk_expression(e, e->m_source1));
    put_back(e, e->m_source2, walk_expression(e, e->m_source2));
    break;
  }
  case ScOrExpression::CODE: {
    auto* e = static_cast<ScOrExpression*>(expression);
    put_back(e, e->m_source1, walk_expression(e, e->m_source1));
    put_back(e, e->m_source2, walk_expression(e, e->m_source2));
    break;
  }
  // Expression kinds not listed are returned as they are, without looking inside them.
  default: break;
  }
  return expression;
}

// ---------------------------------------------------------------- flattening walker
Statement* FlattenWalker::handle_statement_list(AnnotableObject*, StatementList* list) {
  // Each entry is walked in its own cell, as in visit_statement_list, and the same list node is
  // returned.
  walk_list_entries(list);
  return list;
}
