// Generated names of design objects and their way back to the object,
// global variables of signals, and the reuse of array temporaries.
#include "design_lowering.h"
#include "frontend_services.h"
#include "lower_world.h"
#include "objects.h"
#include "processes.h"

namespace {

// Checks the names that lowering gives to design objects and how a name leads back to its object.
// Each test builds its own LowerWorld, makes symbols by hand, declares or lowers them through the
// world's context, then compares the resulting names, messages or initial values as text. An
// object's id links the two directions: it is written into the generated name,
// parse_design_object_name reads it out, and object_of_id finds the symbol again. The remaining
// tests cover array temporaries, whose reuse follows push_level and pop_level, and the dependents
// variable of a signal, which is filled in when its callback procedure is made.
std::string name_of(VariableSymbol* v) { return v->get_name().c_str(); }

TEST(LowerNames, SignalNamesCarryAnIdThatMapsBackToTheObject) {
  LowerWorld w;
  // Both signals are called "clk" on purpose, so only the id can keep their variables apart.
  symbol_t* first = object(SK_SIGNAL, "clk", bit_type, requirement_flags(1));
  symbol_t* second = object(SK_SIGNAL, "clk", bit_type);
  VariableSymbol* a = declare_global_object(w.cx, first, bit_type);
  VariableSymbol* b = declare_global_object(w.cx, second, bit_type);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(name_of(a), name_of(b));
  for (auto [variable, signal] : {std::pair{a, first}, std::pair{b, second}}) {
    uint32_t id = 0;
    char kind = 0;
    ASSERT_TRUE(parse_design_object_name(name_of(variable), &id, &kind)) << name_of(variable);
    EXPECT_EQ(kind, 'S');
    EXPECT_EQ(w.cx.object_of_id(id), signal);
    EXPECT_EQ(id, static_cast<uint32_t>(signal->id));
    // The 13 characters are "_0x", eight hex digits and "S_"; the kind letter therefore stands at
    // index 11, where the tests below cut the name.
    EXPECT_EQ(name_of(variable).size(), 13u) << "no VHDL name without readable names";
  }
  // Only the signal with a requirement code has a signal-information record.
  ASSERT_EQ(w.cx.objects().has_sinfo(first), 1u);
  EXPECT_EQ(w.cx.objects().has_sinfo(second), 0u);
  uint32_t id = 0;
  char kind = 0;
  // The record's name carries the same id as the signal's variable, so either name leads back to
  // the one symbol.
  ASSERT_TRUE(parse_design_object_name(name_of(w.cx.objects().sinfo(first)), &id, &kind));
  EXPECT_EQ(w.cx.object_of_id(id), first);
  // Id 0 and an id that was not handed out must both give null.
  EXPECT_EQ(w.cx.object_of_id(0), nullptr);
  EXPECT_EQ(w.cx.object_of_id(0x7fffffff), nullptr);
}

TEST(LowerNames, ReadableNamesEndInTheIdentifier) {
  LowerWorld w(true);
  symbol_t* s = object(SK_SIGNAL, "clk", bit_type, requirement_flags(1) | kSignalRead);
  VariableSymbol* v = declare_global_object(w.cx, s, bit_type);
  EXPECT_EQ(name_of(v).substr(11), "S_clk");
  EXPECT_EQ(name_of(w.cx.objects().sinfo(s)).substr(0, 9), "_sinfo_0x");
  // "_sinfo_0x" takes 9 characters and the id 8 more, so the kind letter is at index 17 here.
  EXPECT_EQ(name_of(w.cx.objects().sinfo(s)).substr(17), "S_clk");
  // This name holds no id, so it can be compared whole.
  EXPECT_EQ(name_of(w.cx.objects().t_depends(s)), "_clk_t_depends");
  symbol_t* x = object(SK_VARIABLE, "x", integer_type);
  EXPECT_EQ(name_of(declare_global_object(w.cx, x, integer_type)).substr(11), "V_x");
}

TEST(LowerNames, ProcessProceduresAreNamedByLabelOrFileAndLine) {
  LowerWorld w;
  symbol_t* labelled = named(new_symbol(SK_PROCESS), "clocked");
  symbol_t* anonymous = new_symbol(SK_PROCESS);
  std::string a = process_procedure_name(w.cx, labelled, name_id("/x/top.vhd"), 42);
  std::string b = process_procedure_name(w.cx, anonymous, name_id("C:\\work\\top.vhd"), 42);
  EXPECT_EQ(a.substr(11), "P_clocked");
  EXPECT_EQ(b.substr(11), "P_top_42");
  uint32_t id = 0;
  char kind = 0;
  ASSERT_TRUE(parse_design_object_name(b, &id, &kind));
  EXPECT_EQ(kind, 'P');
  EXPECT_EQ(w.cx.object_of_id(id), anonymous);
}

TEST(LowerNames, ArrayTemporariesAreReusedByLaterStatementsOnly) {
  LowerWorld w;
  symbol_t* word8 = array_of(nullptr, bit_type, {int_range(7, 0, false)}, standard("bit_vector"));
  symbol_t* pair = record_of("pair", {{"a", bit_type}, {"b", integer_type}});
  ProcedureDefinition* p = w.cx.new_procedure("p");
  w.cx.begin_procedure(p);
  w.cx.push_level();  // a statement sequence
  w.cx.push_level();  // its first statement
  VariableSymbol* t1 = w.cx.get_array_tmp(word8);
  VariableSymbol* t2 = w.cx.get_array_tmp(word8);
  // Two temporaries requested within one statement may be in use together, so they must differ
  // even though their type is the same.
  EXPECT_NE(t1, t2);
  w.cx.pop_level();
  w.cx.push_level();  // the next statement
  // Popping the first statement's level released both temporaries, and they come back in the order
  // they were created.
  EXPECT_EQ(w.cx.get_array_tmp(word8), t1);
  EXPECT_EQ(w.cx.get_array_tmp(word8), t2);
  VariableSymbol* r1 = w.cx.get_array_tmp(pair);
  // Record temporaries follow the same rule: a second request in the same statement gets another
  // variable.
  EXPECT_NE(w.cx.get_array_tmp(pair), r1);
  w.cx.pop_level();
  w.cx.pop_level();
  // Each push_level needs its pop_level; a depth other than 0 here would mean a level was left
  // open.
  EXPECT_EQ(w.cx.pool_depth(), 0);
  EXPECT_EQ(name_of(t1), "_tmp0");
  EXPECT_EQ(name_of(t2), "_tmp1");
  w.cx.end_procedure();
}

TEST(LowerNames, SignalOfUnconstrainedTypeIsReportedAndStillGetsItsVariable) {
  LowerWorld w;
  symbol_t* s = object(SK_SIGNAL, "bus", standard("bit_vector"));
  declare_object(w.cx, s);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0203 : Signal type not statically bound (bus)");
  // The error does not stop the declaration, so code that later looks up the signal's variable
  // still finds one.
  EXPECT_EQ(w.cx.objects().has_variable(s), 1u);
  // A signal without a name gets the same message without the parenthesised part.
  declare_object(w.cx, object(SK_SIGNAL, nullptr, standard("bit_vector")));
  EXPECT_EQ(w.messages.back(), "C0203 : Signal type not statically bound");
}

}  // namespace

namespace {

TEST(LowerNames, CallbackProcedureIsRecordedInTheSignalsDependents) {
  LowerWorld w(true);
  symbol_t* s = object(SK_SIGNAL, "clk", bit_type, kSignalRead);
  declare_global_object(w.cx, s, bit_type);
  VariableSymbol* depends = w.cx.objects().t_depends(s);
  EXPECT_EQ(depends->get_definition(), nullptr) << "defined only with its callback";
  symbol_t* callback = new_symbol(SK_SUBPROGRAM);
  ProcedureDefinition* p = make_callback_procedure(w.cx, callback, s);
  // make_callback_procedure leaves the new procedure open, so this return goes into its body and
  // end_procedure must follow.
  w.cx.append_stmt(create_return_statement(w.cx.env(), nullptr));
  w.cx.end_procedure();
  // The callback symbol has no name of its own; "clk" comes from the signal, and the renderer
  // shows the id as "#".
  EXPECT_EQ(LowerRenderer::name(p->get_procedure_symbol()), "_#U_clk");
  ASSERT_NE(depends->get_definition(), nullptr);
  auto* block = ir_cast<MultiValueBlock>(depends->get_definition()->get_initial_value());
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->get_sub_block_count(), 2);
  LowerRenderer r;
  auto first = block->get_sub_block(0);
  EXPECT_EQ(first.first.c_int(), 0);
  EXPECT_EQ(r.expr(static_cast<ExpressionValueBlock*>(first.second)->get_expression()), "(convert &_#U_clk)");
  // The second entry starts at 32, one 32-bit pointer after the callback's address at 0.
  EXPECT_EQ(block->get_sub_block(1).first.c_int(), 32);
}

}  // namespace
