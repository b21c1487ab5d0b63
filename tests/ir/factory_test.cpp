// The node factory: every class through its create operation, the
// parameters stored in order, owned parameters re-parented, and the
// defaults made for null tables, blocks and bodies.
#include <gtest/gtest.h>

#include <type_traits>

#include "factory.h"
#include "ir_print.h"

namespace {

// Calls a create operation with every parameter default-made (null nodes,
// zero numbers, empty names, undetermined integers).
template <class R, class... A> R* create_with_defaults(SyntaxObjectFactory* factory, R* (SyntaxObjectFactory::*create)(A...)) {
  // Each argument is a value-initialised temporary of the decayed parameter type, so a parameter
  // taken by const reference is bound to an object that lives until the call returns. The
  // parameter types are deduced from the member pointer, so the caller never lists them.
  return (factory->*create)(std::decay_t<A>{}...);
}

// Every test gets its own environment, and init_syntax has to run on it before the test body asks
// for the node factory.
class FactoryTest : public testing::Test {
protected:
  SuifEnv env;
  void SetUp() override { init_syntax(&env); }
};

TEST_F(FactoryTest, EveryClassIsCreatedWithItsCode) {
  SyntaxObjectFactory* factory = env.get_node_factory();
  // Counts the expansions of ir_create.def, one for each class listed there.
  int created = 0;
// An entry without parameters is passed on with empty lists, so that both kinds of entry expand to
// the same checks. Both macros must be defined before ir_create.def is included and are removed
// straight after it.
#define IR_CREATE0(N, lower) IR_CREATE(N, lower, (), (), )
// Only the class name and the lower-case name are used. The parameter lists are ignored because
// create_with_defaults gets the types from the create operation itself. Each node is deleted at
// once, so none outlives its own block.
#define IR_CREATE(N, lower, PARAMS, ARGS, SETS)                              \
  {                                                                          \
    N* node = create_with_defaults(factory, &SyntaxObjectFactory::create_##lower); \
    EXPECT_EQ(node->get_class_code(), N::CODE) << #N;                        \
    EXPECT_EQ(node->get_parent(), nullptr) << #N;                            \
    delete_ir_object(node);                                                  \
    ++created;                                                               \
  }
#include "ir_create.def"
#undef IR_CREATE0
#undef IR_CREATE
  // A class added to or removed from ir_create.def changes this total, so the number has to be
  // updated together with the list.
  EXPECT_EQ(created, 109);
}

TEST_F(FactoryTest, NullDefaultsGetNewChildren) {
  ProcedureDefinition* procedure = create_procedure_definition(&env, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(procedure->get_symbol_table(), nullptr);
  EXPECT_EQ(procedure->get_symbol_table()->get_class_code(), BasicSymbolTable::CODE);
  EXPECT_EQ(procedure->get_symbol_table()->get_parent(), procedure);
  ASSERT_NE(procedure->get_definition_block(), nullptr);
  EXPECT_EQ(procedure->get_definition_block()->get_parent(), procedure);
  // The body is the one null argument that stays null here, whereas a scope statement given no
  // body gets an empty statement list further down.
  EXPECT_EQ(procedure->get_body(), nullptr);

  FileBlock* file = env.get_node_factory()->create_file_block(IdString("f.vhd"), nullptr, nullptr);
  EXPECT_EQ(file->get_symbol_table()->get_parent(), file);
  // A new file table is not linked to an enclosing scope by the factory, so a caller that wants
  // lookups to continue outwards must set the super scope itself.
  EXPECT_EQ(file->get_symbol_table()->get_super_scope(), nullptr);
  EXPECT_EQ(file->get_definition_block()->get_parent(), file);

  FileSetBlock* file_set = env.get_node_factory()->create_file_set_block(nullptr, nullptr);
  EXPECT_NE(file_set->get_external_symbol_table(), nullptr);
  EXPECT_NE(file_set->get_file_set_symbol_table(), nullptr);
  // Two null arguments must give two separate tables. One table shared by both fields would pass
  // the null checks above but have two owners.
  EXPECT_NE(file_set->get_external_symbol_table(), file_set->get_file_set_symbol_table());

  ScopeStatement* scope = create_scope_statement(&env, nullptr, nullptr, nullptr);
  EXPECT_EQ(scope->get_body()->get_class_code(), StatementList::CODE);
  EXPECT_NE(scope->get_symbol_table(), nullptr);
  EXPECT_NE(scope->get_definition_block(), nullptr);

  StructType* record = create_struct_type(&env, IInteger(0), 4, IdString("rec"), true, nullptr);
  EXPECT_TRUE(record->get_is_complete());
  EXPECT_EQ(record->get_bit_alignment(), 4);
  EXPECT_EQ(record->get_name(), IdString("rec"));
  ASSERT_NE(record->get_group_symbol_table(), nullptr);
  EXPECT_EQ(record->get_group_symbol_table()->get_class_code(), GroupSymbolTable::CODE);
  EXPECT_EQ(record->get_group_symbol_table()->get_symbol_table_object_count(), 0);

  // None of these five nodes was given to another as a child, so each is a root and is deleted
  // exactly once.
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{procedure, file, file_set, scope, record})
    delete_ir_object(n);
}

TEST_F(FactoryTest, OwnedParametersAreReparentedAndAbsentOnesStayAbsent) {
  IntConstant* condition = create_int_constant(&env, nullptr, IInteger(1));
  StatementList* then_part = create_statement_list(&env);
  IfStatement* s = create_if_statement(&env, condition, then_part, nullptr);
  // A missing else part is meaningful, so no empty list is made for it, unlike the tables and
  // blocks of the other nodes.
  EXPECT_EQ(s->get_else_part(), nullptr);
  EXPECT_EQ(condition->get_parent(), s);
  EXPECT_EQ(then_part->get_parent(), s);

  // A value still owned elsewhere moves to the new statement.
  StoreStatement* store = create_store_statement(&env, condition, nullptr);
  EXPECT_EQ(condition->get_parent(), store);
  // The old slot has to be cleared as part of the move. Otherwise the constant would sit in the
  // slots of two statements that are both deleted below.
  EXPECT_EQ(s->get_condition(), nullptr);
  delete_ir_object(s);
  delete_ir_object(store);
}

TEST_F(FactoryTest, ParametersLandInTheirFields) {
  IntegerType* int_type = create_integer_type(&env, IInteger(32), 32, true, IdString("int"));
  PointerType* pointer = create_pointer_type(&env, IInteger(32), 32, int_type, IdString("ptr"));
  CProcedureType* signature = create_c_procedure_type(&env, int_type, true, false, 32, IdString("sig"));
  OpndReg* reg = create_opnd_reg(&env, int_type, -5, IdString(""));
  OpndAddrExp* address = create_opnd_addr_exp(&env, int_type, 9, IdString(""));
  BitVector x;
  // Only the first of the two bit sets has a bit in it, so swapping them on the way into the node
  // would show in get_x_set.
  x.set_bit(2);
  CfgNode* node = create_cfg_node(&env, 3, nullptr, nullptr, nullptr, x, BitVector());
  // The flags end in a run of true values followed by a single false, so a shift by one position
  // shows up in get_flag6 or get_flag7.
  TargetInformationBlock* target = env.get_node_factory()->create_target_information_block(
      "", "", "", "", "", "", "", false, IInteger(8), int_type, nullptr, 0, true, IInteger(32), true, 32, true, 8,
      true, 8, true, 32, false);
  // Printing on one line lets a single string comparison cover the whole node, including fields
  // that were not passed, such as the nil caches. Other types appear as a short reference and are
  // not expanded.
  IrPrintOptions one_line;
  one_line.multiline = false;
  EXPECT_EQ(ir_to_sexpr(pointer, one_line),
            "(PointerType :name \"ptr\" :bit_size 32 :bit_alignment 32 :qualified_type_cache nil"
            " :target_type (ref IntegerType \"int\"))");
  EXPECT_EQ(ir_to_sexpr(signature, one_line),
            "(CProcedureType :name \"sig\" :procedure_type_tags () :pointer_type_cache nil :arguments ()"
            " :result_type (ref IntegerType \"int\") :flag1 true :flag2 false :bit_alignment 32)");
  EXPECT_EQ(reg->get_register_number(), -5);
  EXPECT_EQ(address->get_kind(), 9);
  // The operand hands back the very type it was created with, not a pointer type built around it.
  EXPECT_EQ(address->get_dereferenced_type(), int_type);
  EXPECT_EQ(node->get_number(), 3);
  EXPECT_TRUE(node->get_x_set().get_bit(2));
  EXPECT_EQ(target->get_byte_size().to_string(), "8");
  EXPECT_EQ(target->get_word_size().to_string(), "32");
  EXPECT_EQ(target->get_word_type(), int_type);
  EXPECT_EQ(target->get_int1(), 32);
  EXPECT_TRUE(target->get_flag6());
  EXPECT_FALSE(target->get_flag7());
  // The integer type goes first although the other nodes still refer to it, so deleting those must
  // not follow their type references.
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{int_type, pointer, signature, reg, address, node, target})
    delete_ir_object(n);
}

} // namespace
