// Deep copy: a copy prints like its source, shares no owned node with it,
// and shares every reference.
#include <gtest/gtest.h>

#include <set>

#include "clone.h"
#include "factory.h"
#include "ir_print.h"
#include "opcode_names.h"

namespace {

// Every node owned, directly or not, by `node` (itself included).
void collect_owned(const AnnotableObject* node, std::set<const AnnotableObject*>& out);

// Ends the chain of base calls that the macros below generate. For each class they define a
// function that first calls its base's function and then visits the fields the class adds, so
// ir_classes.def has to list a base before the classes derived from it. The recursion goes through
// collect_owned, which is declared beforehand for that reason.
void collect_fields_AnnotableObject(const AnnotableObject*, std::set<const AnnotableObject*>&) {}
// Opens a function body that IR_END closes; the field macros between the two supply its
// statements.
#define IR_CLASS(N, B, code, slot, lower)                                         \
  void collect_fields_##N(const N* n, std::set<const AnnotableObject*>& out) {     \
    collect_fields_##B(n, out);
#define IR_END(N) }
// An owned child may be absent, and collect_owned returns at once on null.
#define IR_OWN(N, T, f) collect_owned(n->m_##f, out);
#define IR_OWN_LIST(N, T, f, e) for (T* c : n->m_##f) collect_owned(c, out);
#define IR_OWN_LIST_NOAPPEND(N, T, f, e) IR_OWN_LIST(N, T, f, e)
#define IR_OWN_VECTOR(N, T, f, e) for (T* c : n->m_##f) collect_owned(c, out);
// Only the second half of a pair is a node to visit; the first is its key, such as the 0 and 32
// given to the MultiValueBlock below.
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn) for (const auto& p : n->m_##f) collect_owned(p.second, out);
#define IR_OWN_COUNTED_LIST(N, T, f, e) for (T* c : n->m_##f) collect_owned(c, out);
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"

// Picks the collector by the exact class code, which makes the static_cast valid, and that
// collector then climbs through the bases. The list is included a second time here, with IR_CLASS
// now producing a case instead of a function.
void collect_owned(const AnnotableObject* node, std::set<const AnnotableObject*>& out) {
  if (!node) return;
  out.insert(node);
  switch (node->get_class_code()) {
#define IR_CLASS(N, B, code, slot, lower) \
  case N::CODE: collect_fields_##N(static_cast<const N*>(node), out); break;
#include "ir_classes_default.h"
#include "ir_classes.def"
#include "ir_classes_undef.h"
  }
}

// Gives each test a fresh environment and a global table holding the types and symbols that the
// trees refer to. Tests delete their trees themselves, before TearDown deletes that table. x and
// label stay null until make_procedure, or a test, sets them.
class CloneTest : public testing::Test {
protected:
  SuifEnv env;
  BasicSymbolTable* globals = nullptr;
  IntegerType* int_type = nullptr;
  VariableSymbol* x = nullptr;
  CodeLabelSymbol* label = nullptr;

  void SetUp() override {
    // The create functions need the node factory that init_syntax registers, so this comes before
    // the first of them.
    init_syntax(&env);
    set_suif_env(&env);
    globals = create_basic_symbol_table(&env, nullptr);
    int_type = create_integer_type(&env, IInteger(32), 32, true, IdString("int"));
    globals->add_symbol(int_type);
  }
  void TearDown() override {
    // The table goes while env is still the current environment, and the pointer is cleared before
    // the env member is destroyed.
    delete_ir_object(globals);
    set_suif_env(nullptr);
  }

  IntConstant* constant(int v) { return create_int_constant(&env, int_type, IInteger(v)); }
  LoadVariableExpression* load(VariableSymbol* v) { return create_load_variable_expression(&env, int_type, v); }

  // A procedure that uses most kinds of statements, expressions and
  // value blocks, with its own table, a nested definition and annotations.
  ProcedureDefinition* make_procedure() {
    // The procedure's symbol goes into the global table, outside the tree to be cloned, so a copy
    // is expected to refer to the same symbol.
    ProcedureSymbol* p = create_procedure_symbol(&env, nullptr, IdString("proc"), false, nullptr);
    globals->add_symbol(p);
    // The definition is created without a body, table or definition block. The code below fetches
    // the table and the block from it and fills them, and sets the body last.
    ProcedureDefinition* d = create_procedure_definition(&env, p, nullptr, nullptr, nullptr);
    BasicSymbolTable* locals = static_cast<BasicSymbolTable*>(d->get_symbol_table());
    QualifiedType* q = create_qualified_type(&env, int_type, IdString(""));
    globals->add_symbol(q);
    x = create_variable_symbol(&env, q, IdString("x"), false);
    VariableSymbol* y = create_variable_symbol(&env, q, IdString("y"), true);
    locals->add_symbol(x);
    locals->add_symbol(y);
    label = create_code_label_symbol(&env, nullptr, IdString("L1"), false);
    locals->add_symbol(label);
    ParameterSymbol* a = create_parameter_symbol(&env, q, IdString("a"), false);
    locals->add_symbol(a);
    // The parameter belongs to the local table; the list of formal parameters merely refers to it,
    // which is why the copy is later expected to hold the same pointer.
    d->append_formal_parameter(a);

    StatementList* body = create_statement_list(&env);
    // Builds x = x + 1. As statement 0 it is the one the test looks up in the copy.
    body->append_statement(create_store_variable_statement(
        &env, x, create_binary_expression(&env, int_type, k_add, load(x), constant(1))));
    StatementList* then_part = create_statement_list(&env);
    then_part->append_statement(create_jump_statement(&env, label));
    // Stands for "if x < 10, jump to L1", with no else part, so cloning meets a null child.
    body->append_statement(create_if_statement(
        &env, create_binary_expression(&env, int_type, k_is_less_than, load(x), constant(10)), then_part, nullptr));
    body->append_statement(create_label_location_statement(&env, label));
    CallStatement* call = create_call_statement(&env, y, create_symbol_address_expression(&env, int_type, p));
    call->append_argument(load(y));
    call->append_argument(constant(3));
    body->append_statement(call);
    // Both cases and the default name the same label, so one symbol is referred to several times
    // without being owned by the statement.
    MultiWayBranchStatement* branch = create_multi_way_branch_statement(&env, load(x), label);
    branch->append_case(IInteger(1), label);
    branch->append_case(IInteger(2), label);
    body->append_statement(branch);
    EvalStatement* eval = create_eval_statement(&env);
    // Puts a statement inside an expression, so that the copy and the ownership walk must both
    // pass from expressions back to statements.
    eval->append_expression(create_c_expression(&env, int_type, create_mark_statement(&env), constant(7)));
    body->append_statement(eval);
    body->append_statement(create_for_statement(&env, x, constant(0), constant(9), constant(1), k_is_less_than,
                                                create_statement_list(&env), nullptr, label, label));
    MultiValueBlock* aggregate = create_multi_value_block(&env, int_type);
    aggregate->add_sub_block(IInteger(0), create_expression_value_block(&env, constant(5)));
    aggregate->add_sub_block(IInteger(32), create_undefined_value_block(&env, int_type));
    body->append_statement(
        create_return_statement(&env, create_load_value_block_expression(&env, int_type, aggregate)));
    body->append_statement(create_scope_statement(&env, nullptr, nullptr, nullptr));
    d->set_body(body);

    VariableSymbol* s = create_variable_symbol(&env, q, IdString("s"), false);
    locals->add_symbol(s);
    d->get_definition_block()->append_variable_definition(create_variable_definition(
        &env, s, 32, create_repeat_value_block(&env, 4, create_expression_value_block(&env, constant(0)), int_type),
        false));
    ProcedureSymbol* inner = create_procedure_symbol(&env, nullptr, IdString("inner"), false, nullptr);
    globals->add_symbol(inner);
    d->get_definition_block()->append_procedure_definition(
        create_procedure_definition(&env, inner, create_statement_list(&env), nullptr, nullptr));

    // A value that can be cloned, so the copy's missing annotations cannot be blamed on a value
    // that refuses to be copied.
    struct Flag : AnnoteValue {
      AnnoteValue* clone() const override { return new Flag(); }
    };
    d->append_annote(new Annote(IdString("note"), new Flag()));
    body->append_annote(new Annote(IdString("note"), new Flag()));
    return d;
  }
};

TEST_F(CloneTest, ProcedureCopyPrintsTheSameAndSharesNoOwnedNode) {
  ProcedureDefinition* original = make_procedure();
  ProcedureDefinition* copy = original->clone();
  ASSERT_NE(copy, nullptr);
  // Equal text shows the same structure but would not reveal a shared node; the pointer sets below
  // do that.
  EXPECT_EQ(ir_to_sexpr(copy), ir_to_sexpr(original));
  EXPECT_EQ(copy->get_parent(), nullptr);
  EXPECT_EQ(copy->num_annotes(), 0);
  EXPECT_EQ(copy->get_body()->num_annotes(), 0);

  std::set<const AnnotableObject*> owned_by_original, owned_by_copy;
  collect_owned(original, owned_by_original);
  collect_owned(copy, owned_by_copy);
  EXPECT_EQ(owned_by_original.size(), owned_by_copy.size());
  // Equal sizes alone would still hold if the walk missed the same field on both sides, so the
  // number is pinned. The store statement, for instance, contributes four nodes: itself, the
  // addition, the load of x and the constant 1. A change to make_procedure changes this total.
  EXPECT_EQ(owned_by_copy.size(), 53u);
  for (const AnnotableObject* node : owned_by_copy) EXPECT_EQ(owned_by_original.count(node), 0u);

  // References are shared.
  EXPECT_EQ(copy->get_procedure_symbol(), original->get_procedure_symbol());
  auto* copied_store = static_cast<StoreVariableStatement*>(static_cast<StatementList*>(copy->get_body())->get_statement(0));
  // The destination is the source's x, although the copied table has an x of its own: cloning does
  // not redirect references to the copied symbols.
  EXPECT_EQ(copied_store->get_destination(), x);
  EXPECT_EQ(copy->get_formal_parameter(0), original->get_formal_parameter(0));

  // The copied table's lookups find the copied symbols.
  SymbolTable* copied_table = copy->get_symbol_table();
  SymbolTableObject* copied_x = copied_table->lookup(IdString("x"));
  EXPECT_NE(copied_x, x);
  EXPECT_EQ(copied_x->get_parent(), copied_table);

  // The symbols defined by the nested block still point at the source's
  // definitions.
  VariableDefinition* source_definition = *original->get_definition_block()->get_variable_definition_iterator().begin();
  EXPECT_EQ(source_definition->get_variable_symbol()->get_definition(), source_definition);

  // The copy's references still name symbols of the source's table, so the
  // copy goes first.
  delete_ir_object(copy);
  // x is still alive in the source's table, so deleting the copy did not touch what it referred
  // to.
  EXPECT_EQ(x->get_parent(), original->get_symbol_table());
  delete_ir_object(original);
}

TEST_F(CloneTest, AbsentChildrenStayAbsentAndValuesAreSeparate) {
  IfStatement* s = create_if_statement(&env, constant(1), create_mark_statement(&env), nullptr);
  Statement* copy = s->clone();
  // clone() returns the general Statement type, so the code is checked before the downcast.
  ASSERT_EQ(copy->get_class_code(), IfStatement::CODE);
  EXPECT_EQ(static_cast<IfStatement*>(copy)->get_else_part(), nullptr);
  IntConstant* c = constant(41);
  auto* d = static_cast<IntConstant*>(c->clone());
  // Changing the copy to 42 must leave the source at 41.
  d->set_value(IInteger(42));
  EXPECT_EQ(c->get_value().to_string(), "41");
  EXPECT_EQ(d->get_result_type(), int_type);
  // None of these four was put into a table or a parent, so each is deleted by hand; the condition
  // and the then part go with their if statement.
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{s, copy, c, d}) delete_ir_object(n);
}

TEST_F(CloneTest, ArrayTypeCopyHasItsOwnBounds) {
  QualifiedType* element = create_qualified_type(&env, int_type, IdString(""));
  globals->add_symbol(element);
  // Ten elements, 0 to 9, of 32 bits each make the 320. The bounds are owned by the array type,
  // while the element type belongs to the global table.
  ArrayType* array = create_array_type(&env, IInteger(320), 32, element, constant(0), constant(9), IdString("a"));
  auto* copy = static_cast<ArrayType*>(array->clone());
  EXPECT_EQ(copy->get_element_type(), element);
  EXPECT_NE(copy->get_lower_bound(), array->get_lower_bound());
  delete_ir_object(copy);
  // Read after the copy is gone, so a bound shared between the two would show up here.
  EXPECT_EQ(static_cast<IntConstant*>(array->get_upper_bound())->get_value().to_string(), "9");
  delete_ir_object(array);
}

TEST_F(CloneTest, InstructionCopiesShareTheirOperands) {
  OpndReg* r = create_opnd_reg(&env, int_type, 1, IdString(""));
  OpndImmedInteger* i = create_opnd_immed_integer(&env, int_type, IInteger(4), IdString(""));
  // The operands are placed in the global table, which owns them; the instructions only point at
  // them. r serves as both a source and a destination.
  globals->append_symbol_table_object(r);
  globals->append_symbol_table_object(i);
  // The label is created inside the argument list and stored in the fixture's member, then handed
  // to the global table on the next line.
  InstrCti* jump = create_instr_cti(&env, 7, label = create_code_label_symbol(&env, nullptr, IdString("L"), false));
  globals->add_symbol(label);
  jump->append_src(r);
  jump->append_src(i);
  jump->append_dst(r);
  InstrList* list = create_instr_list(&env);
  list->append_instr(jump);
  list->append_instr(create_instr_label(&env, 0, label));
  auto* copy = static_cast<InstrList*>(ir_clone(list));
  EXPECT_EQ(ir_to_sexpr(copy), ir_to_sexpr(list));
  auto* copied_jump = static_cast<InstrCti*>(copy->get_instr(0));
  EXPECT_NE(copied_jump, jump);
  EXPECT_EQ(copied_jump->get_target(), label);
  EXPECT_EQ(copied_jump->get_src(1), i);
  EXPECT_EQ(copied_jump->get_dst(0), r);
  delete_ir_object(copy);
  // The operand outlives the deleted copy, and the source instruction still points at it.
  EXPECT_EQ(r->get_register_number(), 1);
  EXPECT_EQ(jump->get_src(0), r);
  delete_ir_object(list);
}

TEST_F(CloneTest, LargeTreesCopyAndDeleteCleanly) {
  StatementList* list = create_statement_list(&env);
  VariableSymbol* v = create_variable_symbol(&env, nullptr, IdString("v"), false);
  globals->add_symbol(v);
  // Each statement nests five additions around a constant and has 12 nodes: the store, five
  // additions, five loads and the constant. With the list itself that makes 60001 nodes to copy
  // and delete.
  for (int i = 0; i < 5000; ++i) {
    Expression* e = constant(i);
    for (int depth = 0; depth < 5; ++depth) e = create_binary_expression(&env, int_type, k_add, e, load(v));
    list->append_statement(create_store_variable_statement(&env, v, e));
  }
  Statement* copy = list->clone();
  EXPECT_EQ(static_cast<StatementList*>(copy)->get_statement_count(), 5000);
  // The source can go first here, unlike in the procedure test, because both trees refer to v in
  // the global table and not to symbols owned by the source.
  delete_ir_object(list);
  delete_ir_object(copy);
}

} // namespace
