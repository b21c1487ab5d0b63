// Parent links of owned and referenced children: owning setters, appends,
// inserts, removals, moving a child between owners, and deletion.
#include <gtest/gtest.h>

#include "ir_nodes.h"

namespace {

// The tests here check that a node has at most one owner and that the parent pointer agrees with
// it. Attaching a child makes the node its parent, detaching clears the parent and hands the child
// back to the caller, and reference fields leave the parent untouched. Deleting a node frees its
// owned children and unlinks it from its own owner, so each test deletes only the roots and
// whatever it has detached. The later tests count live annotation values to prove that nothing is
// leaked or freed twice.
IntConstant* constant(int v) {
  auto* c = new IntConstant();
  c->set_value(IInteger(v));
  return c;
}

// Whoever replaces a child receives the old one and becomes responsible for it, hence the separate
// delete of a; b is freed with s.
TEST(OwnedField, SetterReturnsThePreviousChildDetached) {
  auto* s = new IfStatement();
  IntConstant* a = constant(1);
  IntConstant* b = constant(2);
  EXPECT_EQ(s->set_condition(a), nullptr);
  EXPECT_EQ(a->get_parent(), s);
  EXPECT_EQ(s->set_condition(b), a);
  EXPECT_EQ(a->get_parent(), nullptr);
  EXPECT_EQ(b->get_parent(), s);
  delete_ir_object(a);
  delete_ir_object(s);
}

// Null is returned because a stays in use. If the setter returned a, a caller that deletes the
// returned child would free one that is still attached.
TEST(OwnedField, SettingTheSameChildKeepsItAttached) {
  auto* s = new IfStatement();
  IntConstant* a = constant(1);
  s->set_condition(a);
  EXPECT_EQ(s->set_condition(a), nullptr); // nothing was detached
  EXPECT_EQ(a->get_parent(), s);
  EXPECT_EQ(s->get_condition(), a);
  delete_ir_object(s);
}

TEST(OwnedField, SettingNullDetachesAndReturnsTheOldChild) {
  auto* s = new IfStatement();
  IntConstant* a = constant(1);
  s->set_condition(a);
  EXPECT_EQ(s->set_condition(nullptr), a);
  EXPECT_EQ(a->get_parent(), nullptr);
  EXPECT_EQ(s->get_condition(), nullptr);
  delete_ir_object(a);
  delete_ir_object(s);
}

// The table owns the label, and the jump merely points at it. Deleting the jump first must leave
// the label alive for the table to free.
TEST(ReferenceField, SetterLeavesTheParentAlone) {
  auto* table = new BasicSymbolTable();
  auto* label = new CodeLabelSymbol();
  table->append_symbol_table_object(label);
  auto* jump = new JumpStatement();
  jump->set_target(label);
  EXPECT_EQ(label->get_parent(), table);
  EXPECT_EQ(jump->get_target(), label);
  delete_ir_object(jump);
  EXPECT_EQ(label->get_parent(), table); // references are not followed
  delete_ir_object(table);
}

// A child that is moved to a second owner leaves the first one: no child
// ever has two owners, so deleting both owners frees it once.
struct MoveCase {
  const char* what;
  // The child arrives attached to first; each case moves it by a different route and ignores the
  // arguments it does not need.
  void (*move)(StoreStatement* first, IfStatement* second, StatementList* list, Expression* child);
};

TEST(Moving, AnAttachedChildLeavesItsFirstOwner) {
  const MoveCase cases[] = {
      {"owned setter", [](StoreStatement*, IfStatement* second, StatementList*, Expression* e) { second->set_condition(e); }},
      {"list append",
       [](StoreStatement*, IfStatement*, StatementList* list, Expression* e) {
         // The child goes into a new statement and that statement into the list, so deleting the
         // list frees both.
         auto* eval = new EvalStatement();
         eval->append_expression(e);
         list->append_statement(eval);
       }},
      {"vector append",
       [](StoreStatement*, IfStatement*, StatementList* list, Expression* e) {
         auto* call = new CallStatement();
         call->append_argument(e);
         list->append_statement(call);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* first = new StoreStatement();
    auto* second = new IfStatement();
    auto* list = new StatementList();
    IntConstant* value = constant(5);
    first->set_value(value);
    c.move(first, second, list, value);
    // The old field must be cleared by the move, or deleting both owners would free the value
    // twice.
    EXPECT_EQ(first->get_value(), nullptr);
    // The new parent differs by case (the if, the eval or the call statement), so the check only
    // rules out the old owner and null.
    EXPECT_NE(value->get_parent(), first);
    EXPECT_NE(value->get_parent(), nullptr);
    delete_ir_object(first);
    delete_ir_object(second);
    delete_ir_object(list);
  }
}

// The old and new owner are the same node, so comparing parents alone cannot detect this move. The
// first field still has to be emptied, and body must end up with s as its parent rather than null.
TEST(Moving, BetweenTwoFieldsOfOneNode) {
  auto* s = new IfStatement();
  auto* body = new StatementList();
  s->set_then_part(body);
  s->set_else_part(body);
  EXPECT_EQ(s->get_then_part(), nullptr);
  EXPECT_EQ(s->get_else_part(), body);
  EXPECT_EQ(body->get_parent(), s);
  delete_ir_object(s);
}

// Appending a to [a, b] takes it out first and gives [b, a], so the count stays 2.
TEST(Moving, AppendingAgainToTheSameListMovesToTheEnd) {
  auto* list = new StatementList();
  auto* a = new MarkStatement();
  auto* b = new MarkStatement();
  list->append_statement(a);
  list->append_statement(b);
  list->append_statement(a);
  ASSERT_EQ(list->get_statement_count(), 2);
  EXPECT_EQ(list->get_statement(0), b);
  EXPECT_EQ(list->get_statement(1), a);
  delete_ir_object(list);
}

TEST(Moving, InsertingAnElementOfTheSameContainerElsewhere) {
  auto* list = new StatementList();
  Statement* s[3] = {new MarkStatement(), new MarkStatement(), new MarkStatement()};
  for (Statement* each : s) list->append_statement(each);
  // The index refers to the list before the element is taken out. Inserting s[0] at 3 in a list of
  // three gives [1, 2, 0], although only two elements remain after the removal, so the position
  // has to be adjusted.
  list->insert_statement(3, s[0]); // to the end
  EXPECT_EQ(list->get_statement(0), s[1]);
  EXPECT_EQ(list->get_statement(2), s[0]);
  list->insert_statement(0, s[0]); // back to the front
  EXPECT_EQ(list->get_statement(0), s[0]);
  // Inserting an element where it already stands must leave both the order and the count
  // unchanged.
  list->insert_statement(1, s[1]); // onto its own place
  EXPECT_EQ(list->get_statement(1), s[1]);
  EXPECT_EQ(list->get_statement_count(), 3);
  delete_ir_object(list);

  // The index container of an expression follows the same rule: moving c[0] to 3 gives [1, 2, 0],
  // and moving it to 0 restores [0, 1, 2].
  auto* e = new MultiDimArrayExpression();
  IntConstant* c[3] = {constant(0), constant(1), constant(2)};
  for (IntConstant* each : c) e->append_index(each);
  e->insert_index(3, c[0]);
  ASSERT_EQ(e->get_index_count(), 3);
  EXPECT_EQ(e->get_index(0), c[1]);
  EXPECT_EQ(e->get_index(2), c[0]);
  e->insert_index(0, c[0]);
  EXPECT_EQ(e->get_index(0), c[0]);
  EXPECT_EQ(e->get_index(1), c[1]);
  delete_ir_object(e);
}

TEST(Lists, AppendInsertRemoveKeepParentsRight) {
  auto* list = new StatementList();
  auto* a = new MarkStatement();
  auto* b = new MarkStatement();
  auto* c = new MarkStatement();
  list->append_statement(a);
  list->append_statement(c);
  list->insert_statement(1, b);
  ASSERT_EQ(list->get_statement_count(), 3);
  EXPECT_EQ(list->get_statement(0), a);
  EXPECT_EQ(list->get_statement(1), b);
  EXPECT_EQ(list->get_statement(2), c);
  for (Statement* s : list->get_statement_iterator()) EXPECT_EQ(s->get_parent(), list);
  // Removal returns the statement detached, so the caller deletes it; the list no longer will.
  EXPECT_EQ(list->remove_statement(1), b);
  EXPECT_EQ(b->get_parent(), nullptr);
  EXPECT_EQ(list->get_statement_count(), 2);
  delete_ir_object(b);
  delete_ir_object(list);
}

// The only statement is both first and last, so removing it has to leave a properly empty list.
TEST(Lists, RemovingTheOnlyStatementEmptiesTheList) {
  auto* list = new StatementList();
  auto* a = new MarkStatement();
  list->append_statement(a);
  EXPECT_EQ(list->remove_statement(0), a);
  EXPECT_EQ(a->get_parent(), nullptr);
  EXPECT_EQ(list->get_statement_count(), 0);
  delete_ir_object(a);
  delete_ir_object(list);
}

// Inserting at 0 pushes earlier entries back: [1], then [2, 1]. An index equal to the count is
// valid and adds at the end, giving [2, 1, 3].
TEST(Vectors, InsertAtZeroPutsTheLastDimensionFirst) {
  auto* e = new MultiDimArrayExpression();
  IntConstant* first = constant(1);
  IntConstant* second = constant(2);
  e->insert_index(0, first);
  e->insert_index(0, second);
  ASSERT_EQ(e->get_index_count(), 2);
  EXPECT_EQ(e->get_index(0), second);
  EXPECT_EQ(e->get_index(1), first);
  EXPECT_EQ(first->get_parent(), e);
  e->insert_index(2, constant(3)); // at the count: appends
  EXPECT_EQ(e->get_index_count(), 3);
  delete_ir_object(e);
}

// The parameter is in two places but owned once, by the table; the formal parameter list only
// refers to it. The definition owns the table, so one delete frees all three.
TEST(ReferenceLists, AppendingAParameterLeavesItsTable) {
  auto* definition = new ProcedureDefinition();
  auto* table = new BasicSymbolTable();
  definition->set_symbol_table(table);
  auto* p = new ParameterSymbol();
  table->append_symbol_table_object(p);
  definition->append_formal_parameter(p);
  EXPECT_EQ(p->get_parent(), table);
  EXPECT_EQ(definition->get_formal_parameter(0), p);
  EXPECT_EQ(definition->get_formal_parameter_count(), 1);
  delete_ir_object(definition);
}

// Deleting a child directly must also remove it from its owner, be that a list or a single field.
// Otherwise the later delete of the owner would reach freed memory. Deleting null is allowed and
// does nothing.
TEST(Deletion, DeletingAnAttachedNodeUnlinksItFromItsOwner) {
  auto* list = new StatementList();
  auto* a = new MarkStatement();
  auto* b = new MarkStatement();
  list->append_statement(a);
  list->append_statement(b);
  delete_ir_object(a);
  ASSERT_EQ(list->get_statement_count(), 1);
  EXPECT_EQ(list->get_statement(0), b);
  auto* s = new IfStatement();
  IntConstant* c = constant(1);
  s->set_condition(c);
  delete_ir_object(c);
  EXPECT_EQ(s->get_condition(), nullptr);
  delete_ir_object(s);
  delete_ir_object(list);
  delete_ir_object(nullptr);
}

// Counts destructions through an annotation value that every node of a
// tree carries.
int live_markers = 0;
// A clone counts as a marker of its own, so the counter stays balanced when annotations are
// copied.
struct Marker : AnnoteValue {
  Marker() { ++live_markers; }
  ~Marker() override { --live_markers; }
  AnnoteValue* clone() const override { return new Marker(); }
};

// The node takes over the annotation, so live_markers drops only if deleting the node also deletes
// its annotations and their values.
void mark(AnnotableObject* node) { node->append_annote(new Annote(IdString("marker"), new Marker())); }

// Each of the 1000 rounds marks a store and its value; with the if statement and the variable that
// makes 2002. Deleting the if statement must leave one marker, although the load and all 1000
// stores refer to the variable.
TEST(Deletion, DeletesEveryOwnedChildAndNoReference) {
  live_markers = 0;
  auto* table = new BasicSymbolTable();
  auto* variable = new VariableSymbol();
  mark(variable);
  table->append_symbol_table_object(variable);

  auto* s = new IfStatement();
  auto* load = new LoadVariableExpression();
  load->set_source(variable);
  s->set_condition(load);
  auto* then_part = new StatementList();
  for (int i = 0; i < 1000; ++i) {
    auto* store = new StoreVariableStatement();
    store->set_destination(variable);
    auto* value = new BinaryExpression();
    value->set_source1(constant(i));
    value->set_source2(constant(1));
    mark(value);
    store->set_value(value);
    mark(store);
    then_part->append_statement(store);
  }
  s->set_then_part(then_part);
  s->set_else_part(new MarkStatement());
  mark(s);
  EXPECT_EQ(live_markers, 2002);
  delete_ir_object(s);
  EXPECT_EQ(live_markers, 1); // the variable is owned by the table
  EXPECT_EQ(variable->get_parent(), table);
  delete_ir_object(table);
  EXPECT_EQ(live_markers, 0);
}

TEST(Deletion, GroupTablesAndTheirFieldsGoWithTheType) {
  live_markers = 0;
  for (int kind = 0; kind < 3; ++kind) {
    // The cast gives the inner conditional a common type, since StructType* and UnionType* do not
    // convert to each other.
    GroupType* type = kind == 0 ? new GroupType() : kind == 1 ? static_cast<GroupType*>(new StructType()) : new UnionType();
    auto* fields = new GroupSymbolTable();
    type->set_group_symbol_table(fields);
    auto* field = new FieldSymbol();
    // The constant is owned by the field, which is owned by the group table, which is owned by the
    // type.
    field->set_bit_offset(constant(0));
    mark(field);
    fields->append_symbol_table_object(field);
    delete_ir_object(type);
  }
  EXPECT_EQ(live_markers, 0);
}

// The register is referred to six times, as source and destination of three instructions, and must
// outlive all of them because the table owns it.
TEST(Deletion, InstructionListsKeepTheirOperands) {
  auto* table = new BasicSymbolTable();
  auto* reg = new OpndReg();
  reg->set_register_number(3);
  table->append_symbol_table_object(reg);
  auto* list = new InstrList();
  for (int i = 0; i < 3; ++i) {
    auto* instr = new InstrAlm();
    instr->append_src(reg);
    instr->append_dst(reg);
    list->append_instr(instr);
  }
  delete_ir_object(list);
  EXPECT_EQ(reg->get_register_number(), 3);
  EXPECT_EQ(reg->get_parent(), table);
  delete_ir_object(table);
}

// Edges and the entry and exit fields give several nodes more than one pointer to them. Only the
// graph's node list owns them, so each node is freed once, along with its instruction.
TEST(Deletion, CfgDeletesItsNodesAndTheirInstructions) {
  live_markers = 0;
  auto* cfg = new Cfg();
  CfgNode* nodes[3];
  for (int i = 0; i < 3; ++i) {
    nodes[i] = new CfgNode();
    nodes[i]->set_number(i);
    auto* instr = new InstrAlm();
    mark(instr);
    nodes[i]->append_instr(instr);
    cfg->append_node(nodes[i]);
  }
  nodes[0]->append_succ(nodes[1]);
  nodes[1]->append_pred(nodes[0]);
  cfg->set_entry_node(nodes[0]);
  cfg->set_exit_node(nodes[2]);
  EXPECT_EQ(live_markers, 3);
  delete_ir_object(cfg);
  EXPECT_EQ(live_markers, 0);
}

// A symbol with no parent reports a null table. The symbol table is derived from the parent, so
// appending to the table is all it takes to set it.
TEST(SymbolTableObject, TableIsTheParentOnlyWhenItIsATable) {
  auto* table = new BasicSymbolTable();
  auto* v = new VariableSymbol();
  EXPECT_EQ(v->get_symbol_table(), nullptr);
  table->append_symbol_table_object(v);
  EXPECT_EQ(v->get_symbol_table(), table);
  auto* field = new FieldSymbol();
  auto* nesting = new NestingVariableSymbol();
  auto* offset = new IntConstant();
  field->set_bit_offset(offset);
  EXPECT_EQ(offset->get_parent(), field);
  // No pointer to this expression is kept, because it is freed together with the nesting symbol.
  nesting->set_nesting_expression(new IntConstant());
  delete_ir_object(field);
  delete_ir_object(nesting);
  delete_ir_object(table);
}

} // namespace
