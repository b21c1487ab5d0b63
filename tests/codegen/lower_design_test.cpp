// The design driver over an elaborated design read from its file: every
// process, the concurrent assertion and the units' initialisation become
// procedures, and the lowered process runs its loops and case as the
// source says.
#include <algorithm>
#include <string>

#include "design_lowering.h"
#include "lower_fixture.h"
#include "lower_interpreter.h"
#include "lower_world.h"
#include "objects.h"
#include "processes.h"

namespace {

// Checks the lowering of a whole design by loading a fixture, running lower_design over its units
// and inspecting what ends up in cx. Lowering has to come first, because the helpers here search
// the procedures and symbol tables that it fills. Results are judged in three ways: by the
// rendered text of a procedure, by running a body in MiniInterpreter, and by the static initial
// values of variables. Symbols are looked up by kind and name, so the tests do not depend on the
// order in which lowering registers them.
struct DesignWorld : LowerWorld, LoweringFixture {
  explicit DesignWorld(const char* fixture) : LoweringFixture(fixture) {}

  // The procedure of the process statement with that label.
  ProcedureDefinition* process(const char* label) {
    // Initialisation processes are also keyed by process symbols, so they are filtered out;
    // otherwise a lookup, above all one with the empty label, could return a unit's initialisation
    // instead of a process statement.
    for (auto& entry : cx.objects().procedures())
      if (entry.first->kind == SK_PROCESS && LowerContext::name_of(entry.first) == label &&
          std::find(cx.units().init_processes().begin(), cx.units().init_processes().end(), entry.first) == cx.units().init_processes().end())
        return entry.second;
    return nullptr;
  }
  // Matches the rendered name, which carries a prefix: "count" is found as "_#V_count". Gives null
  // when the procedure has no such local.
  VariableSymbol* local(ProcedureDefinition* p, const char* name) {
    for (SymbolTableObject* o : p->get_symbol_table()->get_symbol_table_object_iterator())
      if (LowerRenderer::name(static_cast<Symbol*>(o)) == std::string("_#V_") + name) return static_cast<VariableSymbol*>(o);
    return nullptr;
  }
};

TEST(LowerDesign, EveryProcessAndUnitGetsItsProcedure) {
  DesignWorld w("loops.zq");
  ASSERT_TRUE(w.roots.valid);
  ASSERT_EQ(lower_design(w.cx, w.units), 1);
  // The streamed message is evaluated only when the check fails, so messages[0] is not read from
  // an empty list.
  EXPECT_TRUE(w.messages.empty()) << w.messages[0];
  ASSERT_NE(w.process("counter"), nullptr);
  ASSERT_NE(w.process("clock"), nullptr);
  // The elaborator gives the concurrent assertion a process of its own,
  // named by the source file and line.
  ASSERT_NE(w.process(""), nullptr);
  EXPECT_EQ(LowerRenderer::name(w.process("")->get_procedure_symbol()), "_#P_loops_41");
  std::string assertion = render(w.process(""));
  EXPECT_NE(assertion.find("call _assert_violation("), std::string::npos) << assertion;
  EXPECT_EQ(w.cx.units().init_processes().size(), 2u);
  // Both signals have their global variables.
  int signals = 0;
  for (auto& entry : w.cx.objects().variables()) signals += entry.first->kind == SK_SIGNAL;
  EXPECT_EQ(signals, 2);
}

TEST(LowerDesign, CounterProcessRunsItsLoopsAndCaseUpToItsFirstWait) {
  struct Case {
    int sel;
    int kind;
  } cases[] = {{0, 1}, {1, 2}, {5, 2}, {6, 3}, {-1, 3}};
  // Selectors 1 and 5 share kind 2 while their neighbours 0 and 6 give 1 and 3, which pins both
  // ends of that choice; -1 must land with 6. Each case lowers the design afresh, so no state
  // carries over.
  for (const Case& c : cases) {
    DesignWorld w("loops.zq");
    ASSERT_TRUE(w.roots.valid);
    lower_design(w.cx, w.units);
    ProcedureDefinition* counter = w.process("counter");
    ASSERT_NE(counter, nullptr);
    VariableSymbol* count = w.local(counter, "count");
    VariableSymbol* kind = w.local(counter, "kind");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(kind, nullptr);
    symbol_t* sel = nullptr;
    for (auto& entry : w.cx.objects().variables())
      if (entry.first->kind == SK_SIGNAL && LowerContext::name_of(entry.first) == "sel") sel = entry.first;
    ASSERT_NE(sel, nullptr);

    MiniInterpreter m;
    m.vars[w.cx.objects().variable(sel)] = c.sel;
    // Returning at the first wait is the expected exit, and the interpreter reports it by throwing
    // Returned. The variables keep their values for the checks below.
    EXPECT_THROW(m.run(static_cast<Statement*>(counter->get_body())), MiniInterpreter::Returned) << c.sel;
    // The same total is expected for each selector: the count must not depend on which case branch
    // runs.
    EXPECT_EQ(m.vars[count], 256 + 3) << c.sel;
    EXPECT_EQ(m.vars[kind], c.kind) << c.sel;
  }
}

TEST(LowerDesign, CounterProcessWaitsInSourceOrder) {
  DesignWorld w("loops.zq");
  ASSERT_TRUE(w.roots.valid);
  lower_design(w.cx, w.units);
  std::string text = render(w.process("counter"));
  std::vector<std::string> waits;
  // Cuts each call from its name to the end of its line, and resumes one character further on so
  // that the same call is not found twice.
  for (size_t at = text.find("call _do_std_wait("); at != std::string::npos; at = text.find("call _do_std_wait(", at + 1))
    waits.push_back(text.substr(at, text.find('\n', at) - at));
  ASSERT_EQ(waits.size(), 5u) << text;
  // The last two arguments tell the waits apart: &_depends or &_zero, then 0 or a constant's
  // address. The first two waits share one pattern, so swapping them would go unnoticed.
  EXPECT_NE(waits[0].find("&_depends, 0)"), std::string::npos) << waits[0];
  EXPECT_NE(waits[1].find("&_depends, 0)"), std::string::npos) << waits[1];
  EXPECT_NE(waits[2].find("&_zero, &_constvar"), std::string::npos) << waits[2];
  EXPECT_NE(waits[3].find("&_depends, &_constvar"), std::string::npos) << waits[3];
  EXPECT_NE(waits[4].find("&_zero, 0)"), std::string::npos) << waits[4];
  EXPECT_NE(text.find("call _cont_wait(&L"), std::string::npos);
}

TEST(LowerDesign, InitialisationGivesTheCounterItsInitialValue) {
  DesignWorld w("loops.zq");
  ASSERT_TRUE(w.roots.valid);
  lower_design(w.cx, w.units);
  // Reads the variable's static definition instead of running the body, so the 0 must be in place
  // before the process executes anything.
  VariableSymbol* count = w.local(w.process("counter"), "count");
  ASSERT_NE(count, nullptr);
  ASSERT_NE(count->get_definition(), nullptr);
  auto* initial = ir_cast<ExpressionValueBlock>(count->get_definition()->get_initial_value());
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(get_int_constant_value(initial->get_expression()).c_int(), 0);
  // The signal sel without initial value starts at integer'left.
  for (auto& entry : w.cx.objects().variables())
    if (entry.first->kind == SK_SIGNAL && LowerContext::name_of(entry.first) == "sel") {
      auto* block = ir_cast<ExpressionValueBlock>(entry.second->get_definition()->get_initial_value());
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(get_int_constant_value(block->get_expression()).c_int(), INT32_MIN);
    }
}

}  // namespace
