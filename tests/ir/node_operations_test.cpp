// Operations beyond the accessor pattern: annotations, virtual fields,
// enumerations, qualifications, symbol tables and definition blocks.
#include <gtest/gtest.h>

#include "ir_fatal_catcher.h"
#include "ir_nodes.h"

namespace {

// The tests below cover node behaviour that goes beyond plain getters and setters. Text is the
// string payload the annotation tests attach, so that they can tell equally named annotations
// apart. The virtual field tests read a field through a base pointer and expect a fatal error when
// the object is of the plain base class. The remaining tests check lookup rules and back links in
// tables, blocks and definitions; deleting an owner frees what it owns, so only the roots and
// referenced nodes are deleted by hand.
struct Text : AnnoteValue {
  std::string text;
  explicit Text(std::string t) : text(std::move(t)) {}
  AnnoteValue* clone() const override { return new Text(text); }
};

// The cast is unchecked, so this may only be used on annotations whose value is a Text.
const std::string& text_of(const Annote* a) { return static_cast<const Text*>(a->value)->text; }

// Asking a node without annotations is harmless: both calls give null, and the count stays 0.
TEST(Annotations, PeekOnABareNodeCreatesNothing) {
  auto* node = new MarkStatement();
  EXPECT_EQ(node->peek_annote(IdString("line")), nullptr);
  EXPECT_EQ(node->take_annote(IdString("line")), nullptr);
  EXPECT_EQ(node->num_annotes(), 0);
  EXPECT_TRUE(node->get_annotes().empty());
  delete_ir_object(node);
}

// Peek and take both choose the earliest annotation of a name. After the take, the second "line"
// becomes the one found, and the others keep their order.
TEST(Annotations, TakeRemovesOnlyTheFirstOfTwoWithOneName) {
  auto* node = new MarkStatement();
  IdString line("line");
  node->append_annote(new Annote(line, new Text("first")));
  node->append_annote(new Annote(IdString("other"), new Text("x")));
  node->append_annote(new Annote(line, new Text("second")));
  EXPECT_EQ(node->num_annotes(), 3);
  EXPECT_EQ(text_of(node->peek_annote(line)), "first");
  Annote* taken = node->take_annote(line);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(text_of(taken), "first");
  EXPECT_EQ(text_of(node->peek_annote(line)), "second");
  EXPECT_EQ(node->num_annotes(), 2);
  std::vector<std::string> order;
  for (const Annote* a : node->get_annotes()) order.push_back(text_of(a));
  EXPECT_EQ(order, (std::vector<std::string>{"x", "second"}));
  // The annotation clones its value along with itself, so the copy holds a different Text with the
  // same content. Both are deleted by hand, since the taken one no longer belongs to the node.
  Annote* copy = taken->clone();
  EXPECT_EQ(copy->name, line);
  EXPECT_NE(copy->value, taken->value);
  EXPECT_EQ(text_of(copy), "first");
  delete copy;
  delete taken;
  delete_ir_object(node);
}

// Each subclass stores a type of its own kind, and the getter on Symbol must reach either one. A
// plain Symbol has no such field, so asking it is fatal, not null.
TEST(VirtualFields, SymbolType) {
  auto* type = new QualifiedType();
  auto* parameter = new ParameterSymbol();
  parameter->set_type(type);
  Symbol* as_symbol = parameter;
  EXPECT_EQ(as_symbol->get_type(), type);
  auto* procedure_type = new ProcedureType();
  auto* procedure = new ProcedureSymbol();
  procedure->set_type(procedure_type);
  EXPECT_EQ(static_cast<Symbol*>(procedure)->get_type(), procedure_type);
  auto* plain = new Symbol();
  EXPECT_EQ(fatal_message([&] { plain->get_type(); }), "trying to access virtual field with no implementation");
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{type, parameter, procedure_type, procedure, plain})
    delete_ir_object(n);
}

// An expression block stores no type of its own but reads the result type of its expression at
// each call, so changing the expression changes the block's answer at once. An undefined block
// does hold its own type.
TEST(VirtualFields, ValueBlockType) {
  auto* int_type = new IntegerType();
  auto* other = new IntegerType();
  auto* expression = new IntConstant();
  expression->set_result_type(int_type);
  auto* block = new ExpressionValueBlock();
  block->set_expression(expression);
  EXPECT_EQ(static_cast<ValueBlock*>(block)->get_type(), int_type);
  expression->set_result_type(other);
  EXPECT_EQ(static_cast<ValueBlock*>(block)->get_type(), other);
  auto* undefined = new UndefinedValueBlock();
  undefined->set_type(int_type);
  EXPECT_EQ(static_cast<ValueBlock*>(undefined)->get_type(), int_type);
  auto* plain = new ValueBlock();
  EXPECT_EQ(fatal_message([&] { plain->get_type(); }), "trying to access virtual field with no implementation");
  // The expression is not listed because it is deleted with its block.
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{int_type, other, block, undefined, plain})
    delete_ir_object(n);
}

// Duplicate names are kept rather than merged or rejected. Lookup by name returns 1, the first
// value for "a", while the later 3 can still be reached by position.
TEST(Enumerations, FirstCaseOfANameWins) {
  auto* e = new EnumeratedType();
  e->append_case(IdString("a"), IInteger(1));
  e->append_case(IdString("b"), IInteger(2));
  e->append_case(IdString("a"), IInteger(3));
  EXPECT_EQ(e->get_case_count(), 3);
  EXPECT_EQ(e->lookup_case_value(IdString("a")).to_string(), "1");
  EXPECT_TRUE(e->has_case(IdString("b")));
  EXPECT_FALSE(e->has_case(IdString("c")));
  EXPECT_EQ(e->get_case(2).second.to_string(), "3");
  delete_ir_object(e);
}

TEST(Qualifications, HasQualification) {
  auto* q = new QualifiedType();
  EXPECT_FALSE(q->has_qualification(IdString("const")));
  q->append_qualification(IdString("const"));
  EXPECT_TRUE(q->has_qualification(IdString("const")));
  EXPECT_FALSE(q->has_qualification(IdString("volatile")));
  EXPECT_EQ(q->get_qualification_count(), 1);
  delete_ir_object(q);
}

// An unnamed symbol joins the table's objects but gets no lookup entry, so searching for the empty
// name is as fatal as searching for an unknown one.
TEST(SymbolTables, EmptyNamesAreNotLookedUp) {
  auto* table = new BasicSymbolTable();
  auto* anonymous = new VariableSymbol();
  table->add_symbol(anonymous);
  EXPECT_EQ(table->get_symbol_table_object_count(), 1);
  EXPECT_EQ(table->get_lookup_entry_count(), 0);
  EXPECT_EQ(fatal_message([&] { table->lookup(IdString("")); }), "Looking up a non-existant value");
  delete_ir_object(table);
}

TEST(SymbolTables, TwoObjectsOfOneName) {
  auto* table = new BasicSymbolTable();
  auto* first = new VariableSymbol();
  auto* second = new VariableSymbol();
  // The names must be set before add_symbol, which makes the lookup entry from the name the symbol
  // has at that moment.
  first->set_name(IdString("x"));
  second->set_name(IdString("x"));
  table->add_symbol(first);
  table->add_symbol(second);
  EXPECT_EQ(table->num_lookup_entries_with_key(IdString("x")), 2);
  // The second argument counts matches from 1; 0 and the default also mean the first match. Asking
  // for a third of two is fatal.
  EXPECT_EQ(table->lookup(IdString("x"), 2), second);
  EXPECT_EQ(table->lookup(IdString("x"), 1), first);
  EXPECT_EQ(table->lookup(IdString("x"), 0), first);
  EXPECT_EQ(table->lookup(IdString("x")), first);
  EXPECT_EQ(fatal_message([&] { table->lookup(IdString("x"), 3); }), "Looking up a non-existant value");
  EXPECT_EQ(first->get_symbol_table(), table);
  delete_ir_object(table);
}

// A plain table supports lookup entries only; its object list and super scope are virtual fields
// without an implementation.
TEST(SymbolTables, PlainTableHasNoObjectList) {
  auto* plain = new SymbolTable();
  auto* v = new VariableSymbol();
  v->set_name(IdString("v"));
  const char* message = "trying to access virtual field with no implementation";
  EXPECT_EQ(fatal_message([&] { plain->add_symbol(v); }), message);
  EXPECT_EQ(fatal_message([&] { plain->get_super_scope(); }), message);
  EXPECT_EQ(fatal_message([&] { plain->get_symbol_table_object_iterator(); }), message);
  // A lookup entry does not make the table the owner, so the symbol is deleted separately.
  plain->add_lookup_entry(IdString("v"), v);
  EXPECT_EQ(plain->lookup(IdString("v")), v);
  delete_ir_object(plain);
  delete_ir_object(v);
}

// The super scope is set on the concrete table and read through the base pointer. It is only a
// reference, so outer needs its own delete, while v is owned by inner and goes with it.
TEST(SymbolTables, SuperScopeThroughTheBase) {
  auto* outer = new BasicSymbolTable();
  auto* inner = new GroupSymbolTable();
  inner->set_super_scope(outer);
  SymbolTable* as_table = inner;
  EXPECT_EQ(as_table->get_super_scope(), outer);
  auto* v = new VariableSymbol();
  as_table->append_symbol_table_object(v);
  EXPECT_EQ(v->get_parent(), inner);
  EXPECT_EQ(as_table->get_symbol_table_object_iterator().size(), 1u);
  delete_ir_object(inner);
  delete_ir_object(outer);
}

// Appending also sets the back link from symbol to definition, which is why the symbol is given to
// the definition first. The block owns its definitions but not the symbols, so those are deleted
// separately.
TEST(DefinitionBlocks, AppendingPointsTheSymbolAtItsDefinition) {
  auto* block = new DefinitionBlock();
  auto* variable = new VariableSymbol();
  auto* vd = new VariableDefinition();
  vd->set_variable_symbol(variable);
  block->append_variable_definition(vd);
  EXPECT_EQ(variable->get_definition(), vd);
  EXPECT_EQ(vd->get_parent(), block);
  auto* procedure = new ProcedureSymbol();
  auto* pd = new ProcedureDefinition();
  pd->set_procedure_symbol(procedure);
  block->append_procedure_definition(pd);
  EXPECT_EQ(procedure->get_definition(), pd);
  // A definition without a symbol is accepted and counted; there is just no back link to set.
  block->append_variable_definition(new VariableDefinition()); // no symbol
  EXPECT_EQ(block->get_variable_definition_count(), 2);
  EXPECT_EQ(block->get_procedure_definition_count(), 1);
  delete_ir_object(block);
  delete_ir_object(variable);
  delete_ir_object(procedure);
}

// Sub-blocks stay in the order they were added, not sorted by their numbers: 32 comes before 0.
TEST(ValueBlocks, SubBlocksKeepTheirOrderAndParent) {
  auto* multi = new MultiValueBlock();
  auto* a = new UndefinedValueBlock();
  auto* b = new UndefinedValueBlock();
  multi->add_sub_block(IInteger(32), a);
  multi->add_sub_block(IInteger(0), b);
  ASSERT_EQ(multi->get_sub_block_count(), 2);
  EXPECT_EQ(multi->get_sub_block(0).first.to_string(), "32");
  EXPECT_EQ(multi->get_sub_block(0).second, a);
  EXPECT_EQ(multi->get_sub_block(1).second, b);
  EXPECT_EQ(a->get_parent(), multi);
  // Moving a sub-block elsewhere takes its pair out of the list.
  auto* repeat = new RepeatValueBlock();
  // The whole pair has to go, number and pointer together, so b moves down to index 0. From here a
  // is freed with repeat, and b with multi.
  repeat->set_repeated_block(a);
  EXPECT_EQ(multi->get_sub_block_count(), 1);
  EXPECT_EQ(multi->get_sub_block(0).second, b);
  delete_ir_object(multi);
  delete_ir_object(repeat);
}

// Everything here hangs off the file set, including the table made inline, so a single delete
// frees it all.
TEST(FileSet, FileBlocksAndInformationBlocks) {
  auto* file_set = new FileSetBlock();
  auto* internals = new FileBlock();
  internals->set_source_file_name(IdString("_internals"));
  auto* design = new FileBlock();
  file_set->append_file_block(internals);
  file_set->append_file_block(design);
  auto* target = new TargetInformationBlock();
  target->set_byte_size(IInteger(8));
  file_set->append_information_block(target);
  file_set->set_external_symbol_table(new BasicSymbolTable());
  EXPECT_EQ(file_set->get_file_block_count(), 2);
  EXPECT_EQ(file_set->get_file_block(0)->get_source_file_name(), IdString("_internals"));
  EXPECT_EQ(target->get_parent(), file_set);
  EXPECT_EQ(file_set->get_external_symbol_table()->get_parent(), file_set);
  delete_ir_object(file_set);
}

} // namespace
