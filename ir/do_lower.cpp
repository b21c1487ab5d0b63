#include "do_lower.h"

#include "factory.h"
#include "flatten_statement_lists.h"
#include "ir_utils.h"
#include "opcode_names.h"
#include "type_builder.h"

IdString do_lower_pass_name() {
  static const IdString name("do_lower");
  return name;
}

IdString flatten_pass_name() {
  static const IdString name("flatten_statement_lists");
  return name;
}

namespace {

const bool pass_names_made = (do_lower_pass_name(), flatten_pass_name(), true);

SuifEnv* env() { return get_suif_env(); }

void check(bool condition) {
  if (!condition) ir_fatal_error(nullptr, msg_assertion_failed);
}

// Pieces of the lowered code.
Expression* negation(Expression* condition, DataType* type) {
  return create_unary_expression(env(), type, k_logical_not, condition);
}
Expression* negation(Expression* condition) {
  return negation(condition, condition ? condition->get_result_type() : nullptr);
}
Statement* branch(Expression* condition, CodeLabelSymbol* target) {
  return create_branch_statement(env(), condition, target);
}
Statement* jump(CodeLabelSymbol* target) { return create_jump_statement(env(), target); }
Statement* location(CodeLabelSymbol* label) { return create_label_location_statement(env(), label); }

void append(StatementList* list, Statement* statement) {
  if (statement) list->append_statement(statement);
}

// Appends the statements of a list (the list itself is then deleted), or
// the one statement.
void append_spliced(StatementList* list, Statement* statement) {
  StatementList* inner = ir_cast<StatementList>(statement);
  if (!inner) {
    append(list, statement);
    return;
  }
  while (inner->get_statement_count() > 0) append(list, inner->remove_statement(0));
  delete_ir_object(inner);
}

// The lowered node leaves its parent slot (which the walker overwrites with
// the replacement) and is deleted; its children were taken out before.
template <class R> R* replace(AnnotableObject* parent, AnnotableObject* lowered, R* replacement) {
  lowered->set_parent(nullptr);
  delete_ir_object(lowered);
  if (replacement) replacement->set_parent(parent);
  return replacement;
}

} // namespace

// ---------------------------------------------------------------- if
Statement* DoLower::lower_if(AnnotableObject* parent, IfStatement* statement) {
  walk_children(statement);
  Expression* condition = statement->set_condition(nullptr);
  Statement* then_part = statement->set_then_part(nullptr);
  Statement* else_part = statement->set_else_part(nullptr);
  SymbolTable* table = definition_->get_symbol_table();
  if (!then_part && !else_part) {
    EvalStatement* eval = create_eval_statement(env());
    if (condition) eval->append_expression(condition);
    return replace(parent, statement, eval);
  }
  StatementList* list = create_statement_list(env());
  if (then_part && else_part) {
    CodeLabelSymbol* else_label = new_anonymous_label(table);
    CodeLabelSymbol* end_label = new_anonymous_label(table);
    append(list, branch(negation(condition), else_label));
    append(list, then_part);
    append(list, jump(end_label));
    append(list, location(else_label));
    append(list, else_part);
    append(list, location(end_label));
  } else if (then_part) {
    CodeLabelSymbol* end_label = new_anonymous_label(table);
    append(list, branch(negation(condition), end_label));
    append(list, then_part);
    append(list, location(end_label));
  } else {
    CodeLabelSymbol* end_label = new_anonymous_label(table);
    append(list, branch(condition, end_label));
    append(list, else_part);
    append(list, location(end_label));
  }
  return replace(parent, statement, list);
}

// ---------------------------------------------------------------- loops
// L(N); branch(not c, K); S; jump N; L(K). A loop without a body is lowered
// as one with an empty body: it still tests its condition until it fails.
Statement* DoLower::lower_while(AnnotableObject* parent, WhileStatement* statement) {
  walk_children(statement);
  Expression* condition = statement->set_condition(nullptr);
  Statement* body = statement->set_body(nullptr);
  CodeLabelSymbol* break_label = statement->get_break_label();
  CodeLabelSymbol* continue_label = statement->get_continue_label();
  check(continue_label != nullptr);
  check(condition != nullptr);
  StatementList* list = create_statement_list(env());
  append(list, location(continue_label));
  append(list, branch(negation(condition), break_label));
  check(break_label != nullptr);
  append(list, body);
  append(list, jump(continue_label));
  append(list, location(break_label));
  return replace(parent, statement, list);
}

// L(N); S; branch(c, N); L(K). The continue label marks the top of the
// body, so a jump to it repeats the body without testing the condition.
Statement* DoLower::lower_do_while(AnnotableObject* parent, DoWhileStatement* statement) {
  walk_children(statement);
  Expression* condition = statement->set_condition(nullptr);
  Statement* body = statement->set_body(nullptr);
  CodeLabelSymbol* break_label = statement->get_break_label();
  CodeLabelSymbol* continue_label = statement->get_continue_label();
  check(continue_label != nullptr);
  check(condition != nullptr);
  StatementList* list = create_statement_list(env());
  append(list, location(continue_label));
  append(list, body);
  append(list, branch(condition, continue_label));
  check(break_label != nullptr);
  append(list, location(break_label));
  return replace(parent, statement, list);
}

// P; L(N); branch(not t, K); Q; S; U; jump N; L(K), with the statements of
// S and U spliced in when they are lists. The continue label marks the loop
// top before the test, so a jump to it skips the step.
Statement* DoLower::lower_c_for(AnnotableObject* parent, CForStatement* statement) {
  walk_children(statement);
  Statement* before = statement->set_before(nullptr);
  Expression* test = statement->set_test(nullptr);
  Statement* step = statement->set_step(nullptr);
  Statement* body = statement->set_body(nullptr);
  Statement* pre_body = statement->set_pre_body(nullptr);
  CodeLabelSymbol* break_label = statement->get_break_label();
  CodeLabelSymbol* continue_label = statement->get_continue_label();
  // A label location or jump without a label cannot be translated.
  check(continue_label != nullptr && break_label != nullptr);
  StatementList* list = create_statement_list(env());
  append(list, before);
  append(list, location(continue_label));
  if (test)
    append(list, branch(negation(test, get_type_builder(env())->get_default_boolean_type()), break_label));
  append(list, pre_body);
  append_spliced(list, body);
  append_spliced(list, step);
  append(list, jump(continue_label));
  append(list, location(break_label));
  return replace(parent, statement, list);
}

// ---------------------------------------------------------------- field access
// base + bit offset / byte size, typed as a pointer to the field's type.
Expression* DoLower::lower_field_access(AnnotableObject* parent, FieldAccessExpression* expression) {
  walk_children(expression);
  TargetInformationBlock* target = get_target_information_block(env());
  if (!target) return expression;
  FieldSymbol* field = expression->get_field();
  IntConstant* offset = ir_cast<IntConstant>(field ? field->get_bit_offset() : nullptr);
  IInteger bits = offset ? offset->get_value() : IInteger::undetermined();
  IInteger byte_size = target->get_byte_size();
  IInteger bytes = bits / byte_size;
  if (!(bytes * byte_size == bits)) ir_fatal_error(nullptr, "Bit offset is not a multiple of the byte size");
  Expression* base = expression->set_base_address(nullptr);
  DataType* result_type = get_pointer_type_to(field->get_type()->get_base_type());
  Expression* address = nullptr;
  if (!bytes.is_zero())
    address = create_binary_expression(env(), result_type, k_add, base,
                                       create_int_constant(env(), target->get_word_type(), bytes));
  else
    address = create_unary_expression(env(), result_type, k_convert, base);
  return replace(parent, expression, address);
}

// ---------------------------------------------------------------- the passes
DoLowerPass::DoLowerPass(SuifEnv* env, const String& description)
    : PipelinablePass(env, do_lower_pass_name()), description_(description) {}

void DoLowerPass::do_procedure_definition(ProcedureDefinition* definition) {
  if (!definition) return;
  DoLower lower(definition);
  lower.walk_procedure_definition(definition);
}

void init_lowering_passes(SuifEnv* env) {
  ModuleSubSystem* modules = env->get_module_subsystem();
  modules->register_module(new DoLowerPass(env, "Dismantle ifs, loops, and field expressions."));
  modules->register_module(
      new FlattenPass(env, "Get rid of statement lists inside of other statement lists and flatten them."));
}
