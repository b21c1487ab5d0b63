// IR utilities: copying and converting expressions, scopes and look-ups,
// fresh names, structural type equality and array levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir_fatal_catcher.h"
#include "ir_world.h"
#include "opcode_names.h"

namespace {

// A node can have only one parent. The function returns a free node as it is and copies one that
// is already in a tree, so the caller can attach the result either way.
TEST(IrUtils, CloneIfAttached) {
  IrWorld world;
  Expression* e = world.constant(5);
  EXPECT_EQ(clone_if_attached(e), e);
  EvalStatement* s = create_eval_statement(&world.env);
  // Appending gives e a parent, which is what turns the next call from a pass-through into a copy.
  s->append_expression(e);
  Expression* copy = clone_if_attached(e);
  EXPECT_NE(copy, e);
  EXPECT_EQ(copy->get_parent(), nullptr);
  EXPECT_EQ(static_cast<IntConstant*>(copy)->get_value().to_string(), "5");
  // The copy has no parent and must be deleted on its own, while e goes together with the
  // statement that holds it.
  delete_ir_object(copy);
  delete_ir_object(s);
}

// An expression that already has the wanted type comes back untouched. Otherwise it is wrapped in
// a convert node, so callers must go on with the returned pointer and not with the one they passed
// in.
TEST(IrUtils, ConvertIfNeeded) {
  IrWorld world;
  Expression* e = world.constant(5);
  EXPECT_EQ(convert_if_needed(e, world.int32()), e);
  Expression* c = convert_if_needed(e, world.uint8());
  ASSERT_NE(c, e);
  auto* u = ir_cast<UnaryExpression>(c);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->get_opcode(), k_convert);
  EXPECT_EQ(u->get_result_type(), world.uint8());
  // The conversion has taken over e as its operand, so deleting c is enough for both nodes.
  EXPECT_EQ(e->get_parent(), c);
  delete_ir_object(c);
}

TEST(IrUtils, UnqualifyingTypes) {
  IrWorld world;
  QualifiedType* q = world.q(world.int32());
  QualifiedType* qc = world.types->get_qualified_type_with(world.int32(), k_const);
  EXPECT_EQ(unqualified_type(q), world.int32());
  EXPECT_EQ(unqualified_type(qc), world.int32());
  // Null passes through, so the result of an empty type slot can be handed in without a test.
  EXPECT_EQ(unqualified_type(nullptr), nullptr);
  // A label type is not a data type. strip_to_data_type reports this with null, whereas
  // unqualified_data_type treats it as a broken precondition and stops, so the choice between them
  // depends on whether the caller can handle null.
  EXPECT_EQ(strip_to_data_type(world.types->get_label_type()), nullptr);
  EXPECT_EQ(unqualified_data_type(q), world.int32());
  EXPECT_EQ(fatal_message([&] { unqualified_data_type(world.types->get_label_type()); }), "assertion failed");
  EXPECT_EQ(symbol_data_type(world.var("v")), world.int32());
}

TEST(IrUtils, NewTempLabelSearchesTheNearestTableOnly) {
  IrWorld world;
  // suif_tmp0 in the file's table does not block the name in the procedure.
  CodeLabelSymbol* outer =
      create_code_label_symbol(&world.env, world.types->get_label_type(), IdString("suif_tmp0"), false);
  world.file->get_symbol_table()->add_symbol(outer);
  Statement* s = world.eval("x");
  // The statement must be in the body before names are requested, because the table is found by
  // walking up its parents.
  world.body()->append_statement(s);
  // Each call enters its label in the procedure's table. That is why the same request gives 0,
  // then 1, then 2: the lowest number still free is taken.
  EXPECT_STREQ(new_temp_label(&world.env, s)->get_name().c_str(), "suif_tmp0");
  EXPECT_STREQ(new_temp_label(&world.env, s)->get_name().c_str(), "suif_tmp1");
  EXPECT_STREQ(new_temp_label(&world.env, s)->get_name().c_str(), "suif_tmp2");
  // The number is tried per base name, so "t" starts at 0 although three suif_tmp labels exist.
  VariableSymbol* v = new_unique_var(&world.env, s, world.q(world.int32()), "t");
  EXPECT_STREQ(v->get_name().c_str(), "t0");
  EXPECT_EQ(v->get_parent(), world.proc_table());
  // A detached node has no table: nothing is made.
  Statement* loose = create_mark_statement(&world.env);
  EXPECT_EQ(new_temp_label(&world.env, loose), nullptr);
  EXPECT_EQ(new_unique_var(&world.env, loose, world.q(world.int32()), "t"), nullptr);
  // The statement never got a parent, so no tree deletes it.
  delete_ir_object(loose);
}

TEST(IrUtils, AnonymousLabels) {
  IrWorld world;
  CodeLabelSymbol* l = new_anonymous_label(world.proc_table());
  EXPECT_TRUE(l->get_name().is_empty());
  EXPECT_EQ(l->get_type(), world.types->get_label_type());
  EXPECT_EQ(l->get_parent(), world.proc_table());
}

TEST(IrUtils, NearestAndEnclosingTables) {
  IrWorld world;
  Statement* s = world.eval("x");
  // No table is passed in, yet the scope ends up with one of its own, which the checks below rely
  // on.
  ScopeStatement* scope = create_scope_statement(&world.env, world.list({s}), nullptr, nullptr);
  world.body()->append_statement(scope);
  EXPECT_EQ(nearest_symbol_table(s), scope->get_symbol_table());
  // A node that owns a table counts as inside it, so the search begins at the node itself and not
  // at its parent.
  EXPECT_EQ(nearest_symbol_table(scope), scope->get_symbol_table());
  EXPECT_EQ(nearest_symbol_table(world.body()), world.proc_table());
  // A type in the procedure's table: its table.
  EXPECT_EQ(nearest_symbol_table(world.var("v")), world.proc_table());
  // From here the checks climb one level at a time: scope, procedure, file, file set, external.
  // The external table ends the chain with null, which is what stops a search outwards.
  EXPECT_EQ(enclosing_symbol_table(scope->get_symbol_table()), world.proc_table());
  EXPECT_EQ(enclosing_symbol_table(world.proc_table()), world.file->get_symbol_table());
  EXPECT_EQ(enclosing_symbol_table(world.file->get_symbol_table()), world.file_set->get_file_set_symbol_table());
  EXPECT_EQ(enclosing_symbol_table(world.file_set->get_file_set_symbol_table()),
            world.file_set->get_external_symbol_table());
  EXPECT_EQ(enclosing_symbol_table(world.file_set->get_external_symbol_table()), nullptr);
}

TEST(IrUtils, LookupThroughEnclosingTables) {
  IrWorld world;
  VariableSymbol* global = create_variable_symbol(&world.env, world.q(world.int32()), IdString("g"), false);
  world.file->get_symbol_table()->add_symbol(global);
  // The procedure's table has no "g" yet, so the search moves out to the file's table.
  EXPECT_EQ(lookup_var(world.proc_table(), "g"), global);
  VariableSymbol* local = world.var("g");
  // The new local hides the global of the same name, as the innermost table is searched first.
  EXPECT_EQ(lookup_var(world.proc_table(), "g"), local);
  // A procedure symbol of the name is skipped.
  ProcedureSymbol* proc = create_procedure_symbol(&world.env, nullptr, IdString("h"), false, nullptr);
  world.proc_table()->add_symbol(proc);
  VariableSymbol* h = create_variable_symbol(&world.env, world.q(world.int32()), IdString("h"), false);
  world.file->get_symbol_table()->add_symbol(h);
  // "h" is a procedure in the inner table and a variable in the outer one. lookup_var goes past
  // the symbol of the wrong kind and continues outwards instead of giving up.
  EXPECT_EQ(lookup_var(world.proc_table(), "h"), h);
  EXPECT_EQ(lookup_proc(world.proc_table(), "h"), proc);
  // "p" is entered in the file's table, so lookup_proc climbs the tables as well.
  EXPECT_EQ(lookup_proc(world.proc_table(), "p"), world.proc->get_procedure_symbol());
  EXPECT_EQ(lookup_var(world.proc_table(), "nothing"), nullptr);
  EXPECT_EQ(fatal_message([] { lookup_var(nullptr, "g"); }), "assertion failed");
  // Without a filter on the kind of symbol, the nearest "h" wins, and that is the procedure.
  EXPECT_EQ(find_symbol_by_name(world.proc_table(), "h"), proc);
}

TEST(IrUtils, TypesEqual) {
  IrWorld world;
  // Uses the factory function and not the builder, so each call gives a separate object even for
  // equal arguments. Equality below can then only come from comparing structure.
  auto integer = [&](const char* name, bool is_signed) {
    IntegerType* t = create_integer_type(&world.env, IInteger(32), 32, is_signed, IdString(name));
    world.proc_table()->append_symbol_table_object(t);
    return t;
  };
  EXPECT_TRUE(types_equal(integer("i", true), integer("i", true)));
  EXPECT_FALSE(types_equal(integer("i", true), integer("j", true)));
  EXPECT_FALSE(types_equal(integer("i", true), integer("i", false)));
  EXPECT_FALSE(types_equal(integer("i", true), world.types->get_float_type()));
  ArrayType* a1 = world.types->get_array_type_from_bounds(world.q(integer("i", true)), 0, 3);
  ArrayType* a2 = world.types->get_array_type_from_bounds(world.q(integer("i", true)), 0, 3);
  ArrayType* a3 = world.types->get_array_type_from_bounds(world.q(integer("i", true)), 0, 4);
  // The element types are distinct objects, so the builder does not share the arrays. types_equal
  // has to go down into the elements to find them equal.
  EXPECT_NE(a1, a2);
  EXPECT_TRUE(types_equal(a1, a2));
  EXPECT_FALSE(types_equal(a1, a3));
  // The base type is the same object on both sides, so the qualifier alone makes these unequal.
  EXPECT_FALSE(types_equal(world.q(world.int32()), world.types->get_qualified_type_with(world.int32(), k_const)));
}

// Two record types that point to each other compare without endless
// recursion.
TEST(IrUtils, TypesEqualOnRecursiveRecords) {
  IrWorld world;
  auto make = [&]() {
    StructType* s = create_struct_type(&world.env, IInteger(0), 8, IdString("node"), true, nullptr);
    world.proc_table()->append_symbol_table_object(s);
    world.types->add_field(s, IdString("value"), world.q(world.int32()));
    // Closes the cycle: the record points to itself through `next`. Comparing two such records
    // comes back to the same pair, which has to be recognised for the comparison to end.
    world.types->add_field(s, IdString("next"), world.q(world.types->get_pointer_type(s)));
    return s;
  };
  StructType* a = make();
  StructType* b = make();
  EXPECT_TRUE(types_equal(a, b));
  // Same record name and field names as `a`, but `value` is an unsigned byte. The comparison must
  // still find this difference when it cuts off the recursion at `next`.
  StructType* c = create_struct_type(&world.env, IInteger(0), 8, IdString("node"), true, nullptr);
  world.proc_table()->append_symbol_table_object(c);
  world.types->add_field(c, IdString("value"), world.q(world.uint8()));
  world.types->add_field(c, IdString("next"), world.q(world.types->get_pointer_type(c)));
  EXPECT_FALSE(types_equal(a, c));
}

TEST(IrUtils, ArrayDims) {
  IrWorld world;
  ArrayType* inner = world.types->get_array_type_from_bounds(world.q(world.int32()), 0, 3);
  // Two elements that are each an array of four integers, so there are two levels with one
  // dimension each.
  ArrayType* outer = world.types->get_array_type_from_bounds(world.q(inner), 0, 1);
  ArrayDims dims(outer);
  // get_dimensions counts the dimensions of this level only, and get_dimensions_below adds up
  // those of the levels nested in it.
  EXPECT_EQ(dims.get_dimensions(), 1);
  EXPECT_EQ(dims.get_dimensions_below(), 1);
  ASSERT_NE(dims.get_inner(), nullptr);
  EXPECT_EQ(dims.get_inner()->get_dimensions_below(), 0);
  EXPECT_EQ(dims.innermost_element_type(), world.int32());
  std::vector<Expression*> lower = {world.constant(0), world.constant(0)};
  std::vector<Expression*> upper = {world.constant(1), world.constant(1)};
  // One level with two dimensions over the nested pair above: 2 here, and 1 + 1 below.
  MultiDimArrayType* m = world.types->get_multi_dim_array_type(world.q(outer), lower, upper);
  ArrayDims three(m);
  EXPECT_EQ(three.get_dimensions(), 2);
  EXPECT_EQ(three.get_dimensions_below(), 2);
  EXPECT_EQ(three.innermost_element_type(), world.int32());
}

// Null stands for two situations: a file set block without target information, and an environment
// that has no file set block at all. Callers can't tell them apart by the result.
TEST(IrUtils, TargetInformationBlock) {
  IrWorld with;
  EXPECT_EQ(get_target_information_block(&with.env), with.target);
  IrWorld without(false);
  EXPECT_EQ(get_target_information_block(&without.env), nullptr);
  SuifEnv empty;
  EXPECT_EQ(get_target_information_block(&empty), nullptr);
}

} // namespace
