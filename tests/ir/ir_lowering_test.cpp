// The lowering passes: golden fixtures for do_lower (ifs, loops, field
// accesses) followed by flatten_statement_lists, the reach of the walkers,
// and an end-to-end run of both passes through the dispatcher with a
// checking pass behind them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "do_lower.h"
#include "flatten_statement_lists.h"
#include "ir_fatal_catcher.h"
#include "ir_world.h"
#include "opcode_names.h"

namespace {

// ---------------------------------------------------------------- building blocks
// A record "rec" of four 32-bit fields w, x, y, z (offsets 0, 32, 64, 96)
// and a variable r of it, in the procedure.
struct Record {
  // The record type as stored in the procedure's table, kept beside the variable so that callers
  // can look up or add fields without unwrapping the variable's qualified type.
  StructType* type;
  VariableSymbol* r;
};

// Returns the one record of this world, creating it on first use. Several field accesses can be
// built in the same procedure, as the walk test and the end-to-end test do, and they must share
// one "rec" and one "r".
Record make_record(IrWorld& w) {
  if (VariableSymbol* r = ir_cast<VariableSymbol>(find_symbol_by_name(w.proc_table(), "r")))
    return {static_cast<StructType*>(r->get_type()->get_base_type()), r};
  // The type starts with size 0 and no fields. The order of the names below decides the layout:
  // with 32 bits each, w lands at bit 0, x at 32, y at 64 and z at 96, and the golden texts depend
  // on it.
  StructType* type = create_struct_type(&w.env, IInteger(0), 8, IdString("rec"), true, nullptr);
  w.proc_table()->append_symbol_table_object(type);
  for (const char* name : {"w", "x", "y", "z"}) w.types->add_field(type, IdString(name), w.q(w.int32()));
  VariableSymbol* r = create_variable_symbol(&w.env, w.q(type), IdString("r"), false);
  w.proc_table()->add_symbol(r);
  return {type, r};
}

// Builds the address of a field of r, not its value: the base is a pointer to the record and the
// result a pointer to the field's type. Tests that need the value wrap it in a load. Lowering
// turns the bit offset into bytes added to the base, so x at bit 32 becomes &r plus 4 and z at bit
// 96 becomes &r plus 12; w at offset 0 needs no addition and becomes a convert to the field's
// pointer type.
Expression* field_access(IrWorld& w, const char* field_name) {
  Record rec = make_record(w);
  FieldSymbol* field = ir_cast<FieldSymbol>(find_symbol_by_name(rec.type->get_group_symbol_table(), field_name));
  Expression* base = create_symbol_address_expression(&w.env, w.types->get_pointer_type(rec.type), rec.r);
  return create_field_access_expression(&w.env, w.types->get_pointer_type(field->get_type()), base, field);
}

// Wraps an expression in a statement so that it can stand in a procedure body, where the renderer
// prints it after "eval".
Statement* eval_of(IrWorld& w, Expression* e) {
  EvalStatement* s = create_eval_statement(&w.env);
  s->append_expression(e);
  return s;
}

// Loads the named variable. The renderer prints such a load as the bare name, which is why
// conditions read "branch c L1" in the golden texts.
Expression* cond(IrWorld& w, const char* name) { return w.load(w.var(name)); }

// ---------------------------------------------------------------- fixtures
struct Fixture {
  // Printed with each failed check, since one test function runs the whole table.
  const char* name;
  // A function rather than a ready statement: the table is static and outlives the worlds, so the
  // IR has to be built anew inside the world of the test that asks for it.
  std::function<Statement*(IrWorld&)> build; // one statement of the body
  const char* lowered;                        // the body after do_lower
  const char* flattened;                      // and after flatten_statement_lists
};

// The table is built on the first call and shared by GoldenFixtures and the end-to-end test.
// Labels made by lowering have no name; the renderer shows them as L1, L2 and so on in the order
// they first appear in the text. Inner braces in the lowered text are the lists that replace a
// lowered statement, and they are gone from the flattened text.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> table = {
      {"if with then and else",
       [](IrWorld& w) { return create_if_statement(&w.env, cond(w, "c"), w.eval("t"), w.eval("e")); },
       "{\n  {\n    branch (logical_not:i32 c) L1\n    eval t\n    jump L2\n    label L1\n    eval e\n    label L2\n  }\n}\n",
       "{\n  branch (logical_not:i32 c) L1\n  eval t\n  jump L2\n  label L1\n  eval e\n  label L2\n}\n"},
      {"if with then only",
       [](IrWorld& w) { return create_if_statement(&w.env, cond(w, "c"), w.eval("t"), nullptr); },
       "{\n  {\n    branch (logical_not:i32 c) L1\n    eval t\n    label L1\n  }\n}\n",
       "{\n  branch (logical_not:i32 c) L1\n  eval t\n  label L1\n}\n"},
      {"if with else only",
       [](IrWorld& w) { return create_if_statement(&w.env, cond(w, "c"), nullptr, w.eval("e")); },
       "{\n  {\n    branch c L1\n    eval e\n    label L1\n  }\n}\n",
       "{\n  branch c L1\n  eval e\n  label L1\n}\n"},
      {"if with neither part",
       [](IrWorld& w) { return create_if_statement(&w.env, cond(w, "c"), nullptr, nullptr); },
       "{\n  eval c\n}\n", "{\n  eval c\n}\n"},
      {"if whose then part is a list",
       [](IrWorld& w) {
         // The then part keeps its own list when the if is lowered, so the lowered text has two
         // levels of inner braces and flattening has to remove both.
         return create_if_statement(&w.env, cond(w, "c"), w.list({w.eval("a"), w.eval("b")}), nullptr);
       },
       "{\n  {\n    branch (logical_not:i32 c) L1\n    {\n      eval a\n      eval b\n    }\n    label L1\n  }\n}\n",
       "{\n  branch (logical_not:i32 c) L1\n  eval a\n  eval b\n  label L1\n}\n"},
      {"if nested in the then part of an if",
       [](IrWorld& w) {
         // Both ifs are lowered, the inner one to a list inside the outer one's list. In reading
         // order the outer else label comes first as L1, the inner end label is L2 and the outer
         // end label L3.
         Statement* inner = create_if_statement(&w.env, cond(w, "d"), w.eval("t"), nullptr);
         return create_if_statement(&w.env, cond(w, "c"), inner, w.eval("e"));
       },
       "{\n  {\n    branch (logical_not:i32 c) L1\n    {\n      branch (logical_not:i32 d) L2\n      eval t\n"
       "      label L2\n    }\n    jump L3\n    label L1\n    eval e\n    label L3\n  }\n}\n",
       "{\n  branch (logical_not:i32 c) L1\n  branch (logical_not:i32 d) L2\n  eval t\n  label L2\n  jump L3\n"
       "  label L1\n  eval e\n  label L3\n}\n"},
      {"while",
       [](IrWorld& w) {
         // The loop's own two labels are placed in the lowered code, so no anonymous label
         // appears. The condition is negated because the branch leaves the loop when the test
         // fails; otherwise control falls through to the body.
         return create_while_statement(&w.env, cond(w, "c"), w.eval("s"), w.label("brk"), w.label("cont"));
       },
       "{\n  {\n    label cont\n    branch (logical_not:i32 c) brk\n    eval s\n    jump cont\n    label brk\n  }\n}\n",
       "{\n  label cont\n  branch (logical_not:i32 c) brk\n  eval s\n  jump cont\n  label brk\n}\n"},
      {"while with a list body and an inner loop",
       [](IrWorld& w) {
         // The inner loop becomes a list inside the body list, which itself sits in the outer
         // loop's list. Flattening must dissolve this chain while keeping "eval u" after the inner
         // break label.
         Statement* inner =
             create_while_statement(&w.env, cond(w, "d"), w.eval("s"), w.label("brk2"), w.label("cont2"));
         return create_while_statement(&w.env, cond(w, "c"), w.list({inner, w.eval("u")}), w.label("brk"),
                                       w.label("cont"));
       },
       "{\n  {\n    label cont\n    branch (logical_not:i32 c) brk\n    {\n      {\n        label cont2\n"
       "        branch (logical_not:i32 d) brk2\n        eval s\n        jump cont2\n        label brk2\n"
       "      }\n      eval u\n    }\n    jump cont\n    label brk\n  }\n}\n",
       "{\n  label cont\n  branch (logical_not:i32 c) brk\n  label cont2\n  branch (logical_not:i32 d) brk2\n"
       "  eval s\n  jump cont2\n  label brk2\n  eval u\n  jump cont\n  label brk\n}\n"},
      {"while without a body still tests its condition",
       [](IrWorld& w) {
         // A null body adds no statement, but the branch and the jump remain, so the condition is
         // still evaluated on each round.
         return create_while_statement(&w.env, cond(w, "c"), nullptr, w.label("brk"), w.label("cont"));
       },
       "{\n  {\n    label cont\n    branch (logical_not:i32 c) brk\n    jump cont\n    label brk\n  }\n}\n",
       "{\n  label cont\n  branch (logical_not:i32 c) brk\n  jump cont\n  label brk\n}\n"},
      {"do-while",
       [](IrWorld& w) {
         // The test stands at the bottom and jumps back when it holds, so unlike the other loops
         // it needs neither a negation nor an unconditional jump.
         return create_do_while_statement(&w.env, cond(w, "c"), w.eval("s"), w.label("brk"), w.label("cont"));
       },
       "{\n  {\n    label cont\n    eval s\n    branch c cont\n    label brk\n  }\n}\n",
       "{\n  label cont\n  eval s\n  branch c cont\n  label brk\n}\n"},
      {"for with every part",
       [](IrWorld& w) {
         // Shows the placement of each part: "init" once before the loop, "pre" after the test and
         // ahead of the body, "step" after the body. The statements of the body list go straight
         // into the lowered list, so there are no extra braces even before flattening. The
         // negation has type b8 here, whereas if and while give it i32.
         return create_c_for_statement(&w.env, w.eval("init"), cond(w, "t"), w.eval("step"),
                                       w.list({w.eval("a"), w.eval("b"), w.eval("d")}), w.eval("pre"),
                                       w.label("brk"), w.label("cont"));
       },
       "{\n  {\n    eval init\n    label cont\n    branch (logical_not:b8 t) brk\n    eval pre\n    eval a\n"
       "    eval b\n    eval d\n    eval step\n    jump cont\n    label brk\n  }\n}\n",
       "{\n  eval init\n  label cont\n  branch (logical_not:b8 t) brk\n  eval pre\n  eval a\n  eval b\n"
       "  eval d\n  eval step\n  jump cont\n  label brk\n}\n"},
      {"for without a test, with a single-statement body",
       [](IrWorld& w) {
         // Without a test there is no branch at all, but the break label is still emitted. The
         // step is passed as a list of one and, like a list body, is spliced in without braces.
         return create_c_for_statement(&w.env, nullptr, nullptr, w.list({w.eval("step")}), w.eval("a"), nullptr,
                                       w.label("brk"), w.label("cont"));
       },
       "{\n  {\n    label cont\n    eval a\n    eval step\n    jump cont\n    label brk\n  }\n}\n",
       "{\n  label cont\n  eval a\n  eval step\n  jump cont\n  label brk\n}\n"},
      {"field access at offset 0",
       [](IrWorld& w) { return eval_of(w, field_access(w, "w")); },
       "{\n  eval (convert:ptr &r)\n}\n", "{\n  eval (convert:ptr &r)\n}\n"},
      {"field access at offset 32",
       [](IrWorld& w) { return eval_of(w, field_access(w, "x")); },
       "{\n  eval (add:ptr &r 4)\n}\n", "{\n  eval (add:ptr &r 4)\n}\n"},
      {"field access at offset 96",
       [](IrWorld& w) { return eval_of(w, field_access(w, "z")); },
       "{\n  eval (add:ptr &r 12)\n}\n", "{\n  eval (add:ptr &r 12)\n}\n"},
      {"field access inside a loaded operand of an if condition",
       [](IrWorld& w) {
         // Two rewrites meet in one expression: the condition is negated for the branch, and the
         // field access below its load becomes an addition. Field y lies at bit 64, hence 64 / 8 =
         // 8 bytes.
         Expression* value = create_load_expression(&w.env, w.int32(), field_access(w, "y"));
         return create_if_statement(&w.env, value, w.eval("t"), nullptr);
       },
       "{\n  {\n    branch (logical_not:i32 (load (add:ptr &r 8))) L1\n    eval t\n    label L1\n  }\n}\n",
       "{\n  branch (logical_not:i32 (load (add:ptr &r 8))) L1\n  eval t\n  label L1\n}\n"},
      {"nested lists",
       [](IrWorld& w) {
         // There is nothing to lower here, so the first text equals the input. Flattening has to
         // undo three levels and keep the order a to e.
         return w.list({w.eval("a"), w.list({w.eval("b"), w.list({w.eval("c"), w.eval("d")})}), w.eval("e")});
       },
       "{\n  {\n    eval a\n    {\n      eval b\n      {\n        eval c\n        eval d\n      }\n    }\n"
       "    eval e\n  }\n}\n",
       "{\n  eval a\n  eval b\n  eval c\n  eval d\n  eval e\n}\n"},
      {"an empty list between statements",
       [](IrWorld& w) { return w.list({w.eval("a"), w.list({}), w.eval("b")}); },
       "{\n  {\n    eval a\n    {\n    }\n    eval b\n  }\n}\n", "{\n  eval a\n  eval b\n}\n"},
  };
  return table;
}

// Uses a new renderer for each call, so label numbers do not carry over from one text to the next
// and each starts at L1.
std::string render(Statement* body) { return IrRenderer().statement(body); }

// Runs the pass directly on the procedure, without module registration or a dispatcher; the
// end-to-end test covers that route.
void run_do_lower(IrWorld& w) {
  DoLowerPass pass(&w.env, "d");
  pass.do_procedure_definition(w.proc);
}

// Changes the body in place. The golden test calls it after run_do_lower, because lowering is what
// creates many of the nested lists.
void run_flatten(IrWorld& w) {
  FlattenPass pass(&w.env, "f");
  pass.do_procedure_definition(w.proc);
}

// Every statement's parent is the list or statement holding it.
void expect_parents(const StatementList* list, const std::string& what) {
  for (Statement* s : list->get_statement_iterator()) {
    // A statement list may hold null entries, as ListsInStatementFieldsStayLists shows, and these
    // have no parent to check.
    if (!s) continue;
    EXPECT_EQ(s->get_parent(), list) << what;
    // Descends only through lists held directly by lists. Statements inside an if or a loop are
    // not visited, which suffices once lowering has removed those.
    if (auto* inner = ir_cast<StatementList>(s)) expect_parents(inner, what);
  }
}

// Flattening works on the output of lowering, not on a fresh build, so a fixture checks the two
// passes in sequence. Parents are checked after each step because both passes move statements into
// other lists, and a stale parent pointer would not show in the rendered text.
TEST(IrLowering, GoldenFixtures) {
  for (const Fixture& f : fixtures()) {
    IrWorld w;
    w.body()->append_statement(f.build(w));
    run_do_lower(w);
    EXPECT_EQ(render(w.body()), f.lowered) << f.name;
    expect_parents(w.body(), f.name);
    run_flatten(w);
    EXPECT_EQ(render(w.body()), f.flattened) << f.name;
    expect_parents(w.body(), f.name);
  }
}

// An if with both parts needs two labels, one in front of the else part and one behind it. The
// input has no labels of its own, so each code label found in the table was made by lowering.
TEST(IrLowering, NewLabelsAreAnonymousInTheProcedureTable) {
  IrWorld w;
  w.body()->append_statement(create_if_statement(&w.env, cond(w, "c"), w.eval("t"), w.eval("e")));
  run_do_lower(w);
  int anonymous = 0;
  for (SymbolTableObject* o : w.proc_table()->get_symbol_table_object_iterator())
    if (auto* l = ir_cast<CodeLabelSymbol>(o)) {
      // The empty name keeps a generated label from clashing with a named one in the same table.
      EXPECT_TRUE(l->get_name().is_empty());
      EXPECT_EQ(l->get_type(), w.types->get_label_type());
      ++anonymous;
    }
  EXPECT_EQ(anonymous, 2);
}

// Checks the type object itself, which the golden text shows only as "b8".
TEST(IrLowering, NegationOfAForTestIsTypedWithTheDefaultBoolean) {
  IrWorld w;
  w.body()->append_statement(create_c_for_statement(&w.env, nullptr, cond(w, "t"), nullptr, w.eval("a"), nullptr,
                                                    w.label("brk"), w.label("cont")));
  run_do_lower(w);
  // Lowering puts the new list where the loop stood, at index 0 of the body.
  auto* list = ir_cast<StatementList>(w.body()->get_statement(0));
  ASSERT_NE(list, nullptr);
  // With no init statement the continue label is at index 0 and the branch at index 1.
  auto* b = ir_cast<BranchStatement>(list->get_statement(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_condition()->get_result_type(), w.types->get_default_boolean_type());
  // The negation was created during lowering, so it must have been attached to the branch that now
  // holds it.
  EXPECT_EQ(b->get_condition()->get_parent(), b);
}

// Inputs that lowering refuses with a fatal error. A loop must bring both of its labels, and a
// field must start on a byte boundary.
TEST(IrLowering, Failures) {
  // Here "what" only names the row in failure output; "message" must match the fatal message
  // exactly.
  struct Case {
    const char* what;
    std::function<Statement*(IrWorld&)> build;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"while without a continue label",
       [](IrWorld& w) { return create_while_statement(&w.env, cond(w, "c"), w.eval("s"), w.label("brk"), nullptr); },
       "assertion failed"},
      {"while without a break label",
       [](IrWorld& w) { return create_while_statement(&w.env, cond(w, "c"), w.eval("s"), nullptr, w.label("n")); },
       "assertion failed"},
      {"do-while without a continue label",
       [](IrWorld& w) {
         return create_do_while_statement(&w.env, cond(w, "c"), w.eval("s"), w.label("brk"), nullptr);
       },
       "assertion failed"},
      {"do-while without a break label",
       [](IrWorld& w) { return create_do_while_statement(&w.env, cond(w, "c"), w.eval("s"), nullptr, w.label("n")); },
       "assertion failed"},
      {"for without a break label",
       [](IrWorld& w) {
         return create_c_for_statement(&w.env, nullptr, cond(w, "t"), nullptr, w.eval("a"), nullptr, nullptr,
                                       w.label("n"));
       },
       "assertion failed"},
      {"for without a continue label",
       [](IrWorld& w) {
         // This row has no test either, so the missing continue label is the only reason for the
         // failure.
         return create_c_for_statement(&w.env, nullptr, nullptr, nullptr, w.eval("a"), nullptr, w.label("brk"),
                                       nullptr);
       },
       "assertion failed"},
      {"field at bit offset 4",
       [](IrWorld& w) {
         // The field is added by hand because add_field takes no offset and lays fields out
         // itself. Bit 4 is not divisible by the 8 bits of a byte, so no byte address exists for
         // it.
         Record rec = make_record(w);
         FieldSymbol* odd = create_field_symbol(&w.env, w.q(w.int32()), w.constant(4), IdString("odd"), false);
         rec.type->get_group_symbol_table()->add_symbol(odd);
         Expression* base = create_symbol_address_expression(&w.env, w.types->get_pointer_type(rec.type), rec.r);
         return eval_of(w, create_field_access_expression(&w.env, w.types->get_pointer_type(w.int32()), base, odd));
       },
       "Bit offset is not a multiple of the byte size"},
  };
  for (const Case& c : cases) {
    IrWorld w;
    w.body()->append_statement(c.build(w));
    // Only the lowering runs under the catcher; building the input stays outside. The error leaves
    // the pass midway, so the half-lowered body is not looked at and goes away with the world of
    // this row.
    EXPECT_EQ(fatal_message([&] { run_do_lower(w); }), c.message) << c.what;
  }
}

// The same input as the fixture at offset 32, which becomes "(add:ptr &r 4)" there. In a world
// made with false the field access is kept as it is, and the pass finishes without an error.
TEST(IrLowering, FieldAccessWithoutATargetBlockStays) {
  IrWorld w(false);
  w.body()->append_statement(eval_of(w, field_access(w, "x")));
  run_do_lower(w);
  EXPECT_EQ(render(w.body()), "{\n  eval (field x &r)\n}\n");
}

// ---------------------------------------------------------------- reach of the walk
TEST(IrLowering, TheWalkReachesTablesDefinitionsAndNestedProcedures) {
  // The objects are planted in different corners of the procedure, and pointers to them are kept.
  // Lowering rewrites expressions where they are held, so the checks below can read the results
  // through these pointers instead of rendering the whole procedure.
  IrWorld w;
  // An array type of the procedure whose upper bound holds a field access.
  ArrayType* array = create_array_type(&w.env, IInteger::undetermined(), 32, w.q(w.int32()), w.constant(0),
                                       create_load_expression(&w.env, w.int32(), field_access(w, "x")), IdString());
  // Nothing else in the procedure refers to this array type, so its place in the symbol table is
  // the only way the walk can come to it.
  w.proc_table()->append_symbol_table_object(array);
  // A field symbol directly in the procedure's table.
  FieldSymbol* loose = create_field_symbol(&w.env, w.q(w.int32()), nullptr, IdString("loose"), false);
  // The offset was null at creation and is now an expression with a field access in it, which
  // shows that the walk enters the offset of a field symbol too.
  loose->set_bit_offset(create_load_expression(&w.env, w.int32(), field_access(w, "z")));
  w.proc_table()->add_symbol(loose);
  // Initial values: an expression block inside a repeat block (reached) and
  // one inside a multi-value block (not reached).
  VariableSymbol* v1 = w.var("v1");
  VariableSymbol* v2 = w.var("v2");
  // Both value blocks hold the same access to w, so a difference after lowering comes only from
  // the block around them.
  ExpressionValueBlock* reached = create_expression_value_block(&w.env, field_access(w, "w"));
  ExpressionValueBlock* skipped = create_expression_value_block(&w.env, field_access(w, "w"));
  MultiValueBlock* multi = create_multi_value_block(&w.env, w.int32());
  // Placed at index 0 of the multi-value block, which then becomes the initial value of v2.
  multi->add_sub_block(IInteger(0), skipped);
  w.proc->get_definition_block()->append_variable_definition(create_variable_definition(
      &w.env, v1, 32, create_repeat_value_block(&w.env, 2, reached, w.int32()), false));
  w.proc->get_definition_block()->append_variable_definition(create_variable_definition(&w.env, v2, 32, multi, false));
  // A nested procedure with an if: lowered with the outer procedure, its
  // labels in the outer table.
  ProcedureSymbol* ns = create_procedure_symbol(&w.env, nullptr, IdString("nested"), false, nullptr);
  // The nested procedure's symbol goes into the outer table before the label count is taken, so it
  // does not disturb that count.
  w.proc_table()->add_symbol(ns);
  ProcedureDefinition* nested = create_procedure_definition(
      &w.env, ns, w.list({create_if_statement(&w.env, cond(w, "c"), w.eval("t"), nullptr)}), nullptr, nullptr);
  // Attaching the nested definition to the outer definition block is what makes it part of the
  // outer procedure's walk; the pass is not run on it separately.
  w.proc->get_definition_block()->append_procedure_definition(nested);
  // A statement list inside a CExpression reaches the list handler.
  StatementList* inside = w.list({w.list({w.eval("a"), w.eval("b")})});
  CExpression* ce = create_c_expression(&w.env, w.int32(), inside, w.constant(1));
  w.body()->append_statement(eval_of(w, ce));
  // A field access as source1 of a binary expression is replaced there.
  BinaryExpression* sum = create_binary_expression(&w.env, w.int32(), k_add, field_access(w, "x"), w.constant(1));
  w.body()->append_statement(eval_of(w, sum));

  // Taken after the whole input is built, since creating variables and types also adds entries to
  // this table.
  size_t labels_before = w.proc_table()->get_symbol_table_object_iterator().size();
  run_do_lower(w);
  IrRenderer r;
  EXPECT_EQ(r.expr(array->get_upper_bound()), "(load (add:ptr &r 4))");
  EXPECT_EQ(r.expr(loose->get_bit_offset()), "(load (add:ptr &r 12))");
  EXPECT_EQ(r.expr(reached->get_expression()), "(convert:ptr &r)");
  // The counterpart inside the multi-value block still has its field access, which pins down the
  // limit of the walk.
  EXPECT_EQ(r.expr(skipped->get_expression()), "(field w &r)");
  EXPECT_EQ(r.expr(sum->get_source1()), "(add:ptr &r 4)");
  // Besides being in the right operand slot, the replacement must name the addition as its parent.
  EXPECT_EQ(sum->get_source1()->get_parent(), sum);
  // The nested if has no else part, so lowering it makes exactly one label, and that is the only
  // entry added to the outer table.
  EXPECT_EQ(w.proc_table()->get_symbol_table_object_iterator().size(), labels_before + 1);
  // The nested procedure's own table stays empty: the new label did not go there.
  EXPECT_EQ(nested->get_symbol_table()->get_symbol_table_object_iterator().size(), 0u);
  // The body of the nested procedure was lowered to the same shape as the fixture with a then part
  // only.
  EXPECT_EQ(IrRenderer().statement(static_cast<Statement*>(nested->get_body())),
            "{\n  {\n    branch (logical_not:i32 c) L1\n    eval t\n    label L1\n  }\n}\n");
  run_flatten(w);
  // Flattening also reaches lists below expressions: the inner list is dissolved and its two
  // statements now stand directly in the outer one.
  EXPECT_EQ(IrRenderer().statement(inside), "{\n  eval a\n  eval b\n}\n");
}

// ---------------------------------------------------------------- flattening alone
TEST(IrFlatten, ListsInStatementFieldsStayLists) {
  IrWorld w;
  // Holds a list inside the list that will serve as the then part. The inner one can be dissolved,
  // but the outer one must stay, because the field of an if holds a single statement and there is
  // no enclosing list to take a and b.
  StatementList* then_part = w.list({w.eval("a"), w.list({w.eval("b")})});
  w.body()->append_statement(w.list({create_if_statement(&w.env, cond(w, "c"), then_part, nullptr)}));
  // A null entry in the body has to survive flattening.
  w.body()->append_statement(nullptr);
  run_flatten(w);
  // The list around the if is gone, the then part is one flat list. The more deeply indented
  // "null" is the absent else part, the other one the null entry of the body.
  EXPECT_EQ(render(w.body()), "{\n  if c\n    {\n      eval a\n      eval b\n    }\n    null\n  null\n}\n");
}

// The smallest case: one list with one statement. The statement must end up directly in the body
// and name the body as its parent.
TEST(IrFlatten, ASingleInnerList) {
  IrWorld w;
  w.body()->append_statement(w.list({w.eval("x")}));
  run_flatten(w);
  EXPECT_EQ(render(w.body()), "{\n  eval x\n}\n");
  expect_parents(w.body(), "single");
}

// ---------------------------------------------------------------- end to end
// Finds what the lowering passes must have removed: ifs, loops, field
// accesses, and lists inside lists.
class LeftoverFinder : public FlattenWalker {
public:
  // One entry for each hit, in the order of the walk and with repeats, so the first entry names
  // the first leftover met.
  std::vector<std::string> found;
  // Looks for nesting from both sides: upward through the parent the walker passes in, and
  // downward through the list's own entries. One nested list can therefore be reported under both
  // texts. The scan comes before the base handler runs, so it sees the list as it was on entry.
  Statement* handle_statement_list(AnnotableObject* parent, StatementList* list) override {
    if (parent && StatementList::is_kind_of(parent->get_class_code())) found.push_back("nested list");
    for (Statement* s : list->get_statement_iterator())
      if (s && StatementList::is_kind_of(s->get_class_code())) found.push_back("list in a list");
    return FlattenWalker::handle_statement_list(parent, list);
  }

protected:
  // Records the hit and then hands over to the base visit, so that the walk goes on from there.
  // The other visits below work the same way.
  Statement* visit_if(AnnotableObject* p, IfStatement* s) override {
    found.push_back("if");
    return FlattenWalker::visit_if(p, s);
  }
  Statement* visit_while(AnnotableObject* p, WhileStatement* s) override {
    found.push_back("while");
    return FlattenWalker::visit_while(p, s);
  }
  Statement* visit_do_while(AnnotableObject* p, DoWhileStatement* s) override {
    found.push_back("do-while");
    return FlattenWalker::visit_do_while(p, s);
  }
  Statement* visit_c_for(AnnotableObject* p, CForStatement* s) override {
    found.push_back("for");
    return FlattenWalker::visit_c_for(p, s);
  }
  // The one expression kind looked for; the other visits deal with statements.
  Expression* visit_field_access(AnnotableObject* p, FieldAccessExpression* e) override {
    found.push_back("field access");
    return FlattenWalker::visit_field_access(p, e);
  }
};

class CheckingPass : public PipelinablePass {
public:
  // The pass keeps only a pointer to the result vector, so the caller's vector must outlive it.
  CheckingPass(SuifEnv* env, std::vector<std::string>* found) : PipelinablePass(env, IdString("check")), found_(found) {}
  // Uses a new finder for each procedure and appends its hits to the shared vector, so results of
  // several calls add up.
  void do_procedure_definition(ProcedureDefinition* definition) override {
    ++procedures;
    LeftoverFinder finder;
    finder.walk_procedure_definition(definition);
    found_->insert(found_->end(), finder.found.begin(), finder.found.end());
  }
  // Lets the test tell "nothing found" from "the check did not run", since both leave the result
  // vector empty.
  int procedures = 0;

private:
  // Owned by the caller, not by the pass.
  std::vector<std::string>* found_;
};

// Sends all fixtures together through the registered passes. Only the absence of leftovers and the
// parents are checked here; the exact texts are the business of GoldenFixtures.
TEST(IrLowering, EndToEndThroughTheDispatcher) {
  IrWorld w;
  // The fixtures share variable names and the record, so their helpers are called repeatedly
  // within a single world.
  for (const Fixture& f : fixtures()) w.body()->append_statement(f.build(w));
  // Before lowering the checker does see what is to be removed.
  std::vector<std::string> before;
  CheckingPass probe(&w.env, &before);
  probe.do_procedure_definition(w.proc);
  EXPECT_FALSE(before.empty());

  // Registers the passes with the environment; the lookups by name below depend on it.
  init_lowering_passes(&w.env);
  ModuleSubSystem* modules = w.env.get_module_subsystem();
  // The lookup yields a general module type. The cast gives null if the module is missing or of
  // another class, and the ASSERTs below stop the test before such a pointer enters the pipeline.
  auto* lower = dynamic_cast<DoLowerPass*>(modules->retrieve_module("do_lower"));
  auto* flatten = dynamic_cast<FlattenPass*>(modules->retrieve_module("flatten_statement_lists"));
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(flatten, nullptr);
  EXPECT_STREQ(lower->get_description().c_str(), "Dismantle ifs, loops, and field expressions.");
  EXPECT_STREQ(flatten->get_description().c_str(),
               "Get rid of statement lists inside of other statement lists and flatten them.");
  std::vector<std::string> after;
  CheckingPass check(&w.env, &after);
  // The order matters: lowering replaces statements with lists, flattening removes the nesting
  // this creates, and the check must see the result of both. With the first two swapped, the lists
  // made by lowering would remain.
  std::vector<PipelinablePass*> pipeline = {lower, flatten, &check};
  // The dispatcher receives the address of the vector, so the vector and the local check pass have
  // to stay alive until execute returns.
  PipelinerDispatchPass dispatcher(&w.env, &pipeline);
  dispatcher.execute();
  // The world has one procedure definition for the dispatcher to hand out, so the checker must
  // have been called once.
  EXPECT_EQ(check.procedures, 1);
  // The streamed part is evaluated only when the check fails, and then the vector has at least one
  // entry, so front() is not called on an empty vector.
  EXPECT_TRUE(after.empty()) << after.front();
  expect_parents(w.body(), "end to end");
}

} // namespace
