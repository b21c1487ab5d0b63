// Statement lowering: loops that end at the last value of their type, next
// and exit, if-elsif chains, case statements with their selector taken
// once, and the calls of assertions and reports. Loops and branches are run
// through a small interpreter of the lowered statements.
#include <climits>
#include <regex>

#include "design_lowering.h"
#include "lower_interpreter.h"
#include "lower_world.h"
#include "objects.h"
#include "processes.h"
#include "statements.h"

namespace {

// A world with two declared integers: tests steer the lowered code through x and watch its effect
// in count. Call lower before run, since run executes the procedure that the latest lower left
// behind.
struct StatementWorld : LowerWorld {
  symbol_t* count = object(SK_VARIABLE, "count", integer_type);
  symbol_t* x = object(SK_VARIABLE, "x", integer_type);
  ProcedureDefinition* procedure = nullptr;

  StatementWorld() {
    declare_global_object(cx, count, integer_type);
    declare_global_object(cx, x, integer_type);
  }
  std::string lower(std::initializer_list<stmt_t*> body) {
    procedure = lower_as_process(cx, body);
    return render(procedure);
  }
  // Runs the lowered procedure with x set; returns count.
  long long run(long long x_value = 0) {
    // Each run gets a fresh interpreter, so one lowered procedure can be run for several values of
    // x without count carrying over from the run before.
    MiniInterpreter m;
    m.vars[cx.objects().variable(x)] = x_value;
    m.run(static_cast<Statement*>(procedure->get_body()));
    return m.vars[cx.objects().variable(count)];
  }
  // The number 20 is the source line given to these assignments. Tests that look for marks use
  // other lines for the statement they examine.
  stmt_t* increment() { return assign(count, binary(OP_ADD, leaf(count), leaf(int_constant(1)))); }
  stmt_t* assign(symbol_t* target, expr_t* value) { return statement(STMT_VARIABLE_ASSIGN, 20, {target, value}); }
  // count := v, as a statement list.
  stmt_t* set(int v) { return statements({assign(count, leaf(int_constant(v)))}); }
  // A case statement on x.
  stmt_t* case_on_x(stmt_chain_t* alternatives) { return statement(STMT_CASE, 50, {leaf(x), integer_type, alternatives}); }
  // The words are label, while condition, parameter, an unused null, range type and body. A loop
  // with a null condition and a parameter is a for loop, and the tests of while and plain loops
  // fill the same words by hand.
  stmt_t* for_loop(symbol_t* range_type, std::initializer_list<stmt_t*> body, symbol_t* label = nullptr) {
    symbol_t* parameter = object(SK_VARIABLE, "i", range_type);
    return statement(STMT_LOOP, 30, {label, nullptr, parameter, nullptr, range_type, statements(body)});
  }
};

// The hard cases end at the highest or lowest value the parameter can hold. Stepping first and
// comparing afterwards would wrap a character from 255 to 0 or overflow an integer, so the loop
// has to compare with the last value before it steps.
TEST(LowerStatements, ForLoopsRunOncePerValueUpToTheLastValueOfTheirType) {
  struct Case {
    const char* what;
    // A function rather than a type, because it is called only once the case's own world exists.
    std::function<symbol_t*()> range;
    long long iterations;
  } cases[] = {
      {"character", [] { return standard("character"); }, 256},
      {"bit", [] { return bit_type; }, 2},
      {"boolean", [] { return boolean_type; }, 2},
      {"enumeration positions 250 to 255", [] { return subtype(nullptr, enum_type("e", 256), int_range(250, 255)); }, 6},
      {"integer'high - 2 to integer'high", [] { return subtype(nullptr, integer_type, int_range(INT_MAX - 2, INT_MAX)); }, 3},
      {"integer'low + 1 downto integer'low",
       [] { return subtype(nullptr, integer_type, int_range(INT_MIN + 1, INT_MIN, false)); }, 2},
      {"3 downto 0", [] { return subtype(nullptr, integer_type, int_range(3, 0, false)); }, 4},
      {"null range 1 to 0", [] { return subtype(nullptr, integer_type, int_range(1, 0)); }, 0},
      {"null range 0 downto 1", [] { return subtype(nullptr, integer_type, int_range(0, 1, false)); }, 0},
  };
  for (const Case& c : cases) {
    StatementWorld w;
    w.lower({w.for_loop(c.range(), {w.increment()})});
    // No case expects -1, so if the run throws, the comparison below fails as well instead of
    // reading an unset value.
    long long n = -1;
    EXPECT_NO_THROW(n = w.run()) << c.what;
    EXPECT_EQ(n, c.iterations) << c.what;
    EXPECT_TRUE(w.messages.empty()) << c.what;
  }
}

TEST(LowerStatements, CharacterLoopUsesByteConstants) {
  StatementWorld w;
  std::string text = w.lower({w.for_loop(standard("character"), {})});
  EXPECT_NE(text.find("_#V_i := 0\n"), std::string::npos) << text;
  // This test stands before the loop and keeps a null range from running the body at all. For
  // character it holds for every value but is still emitted.
  EXPECT_NE(text.find("if (is_less_than_or_equal_to _#V_i 255)"), std::string::npos) << text;
  // The loop leaves by equality with the last value, before the step, so the parameter never has
  // to hold 256.
  EXPECT_NE(text.find("branch (is_equal_to _#V_i 255)"), std::string::npos) << text;
}

TEST(LowerStatements, NextStepsTheParameterAndExitLeavesTheLoop) {
  StatementWorld w;
  symbol_t* range = subtype(nullptr, integer_type, int_range(1, 10));
  // The words are a loop label and a condition. With both null, next is unconditional and applies
  // to the innermost loop.
  stmt_t* next = statement(STMT_NEXT, 21, {nullptr, nullptr});
  w.lower({w.for_loop(range, {w.increment(), next, w.increment()})});
  // Only the first increment of each round counts, so ten rounds give 10 and not 20. If next
  // jumped past the step, the parameter would stay at 1 and the loop would not end.
  EXPECT_EQ(w.run(), 10);

  StatementWorld e;
  stmt_t* exit = statement(STMT_EXIT, 22, {nullptr, binary(OP_EQUAL, leaf(e.count), leaf(int_constant(3)))});
  e.lower({e.for_loop(range, {e.increment(), exit})});
  EXPECT_EQ(e.run(), 3);
}

TEST(LowerStatements, LabelledExitLeavesTheOuterLoop) {
  StatementWorld w;
  // The outer loop and the exit share this one label symbol, and that is what ties them together.
  symbol_t* outer = named(new_symbol(SK_LOOP_LABEL), "outer");
  symbol_t* range = subtype(nullptr, integer_type, int_range(1, 10));
  stmt_t* exit = statement(STMT_EXIT, 22, {outer, binary(OP_EQUAL, leaf(w.count), leaf(int_constant(4)))});
  w.lower({w.for_loop(range, {w.for_loop(range, {w.increment(), exit})}, outer)});
  // An exit from the inner loop alone would give 94: four increments in the first outer round,
  // then ten in each of the other nine, as count never equals 4 again.
  EXPECT_EQ(w.run(), 4);
}

TEST(LowerStatements, WhileAndPlainLoops) {
  StatementWorld w;
  stmt_t* loop = statement(STMT_LOOP, 30, {nullptr, binary(OP_LESS, leaf(w.count), leaf(int_constant(7))), nullptr,
                                           nullptr, nullptr, statements({w.increment()})});
  w.lower({loop});
  // The condition is tested before each round, so the loop stops when 7 < 7 fails.
  EXPECT_EQ(w.run(), 7);

  StatementWorld p;
  stmt_t* exit = statement(STMT_EXIT, 22, {nullptr, binary(OP_EQUAL, leaf(p.count), leaf(int_constant(5)))});
  // With no condition, parameter or range, the exit inside the body is the only way out.
  p.lower({statement(STMT_LOOP, 30, {nullptr, nullptr, nullptr, nullptr, nullptr, statements({p.increment(), exit})})});
  EXPECT_EQ(p.run(), 5);
}

// Loops whose test would be a constant true (a plain loop, the repetition
// of a for or while loop, whose own tests are branches) are laid out as a
// label, the body and a jump back: no test of a constant is left.
TEST(LowerStatements, LoopsTestNoConstant) {
  StatementWorld w;
  symbol_t* range = subtype(nullptr, integer_type, int_range(1, 3));
  stmt_t* exit = statement(STMT_EXIT, 22, {nullptr, binary(OP_EQUAL, leaf(w.count), leaf(int_constant(9)))});
  stmt_t* plain = statement(STMT_LOOP, 30, {nullptr, nullptr, nullptr, nullptr, nullptr, statements({w.increment(), exit})});
  stmt_t* condition = statement(STMT_LOOP, 31, {nullptr, binary(OP_LESS, leaf(w.count), leaf(int_constant(12))), nullptr,
                                                nullptr, nullptr, statements({w.increment()})});
  w.lower({w.for_loop(range, {w.increment()}), plain, condition});
  // The three loops run in turn on one counter: the for loop brings it to 3, the plain loop to 9
  // and the while loop to 12. The plain loop must start below 9, as its exit tests for equality.
  EXPECT_EQ(w.run(), 12);
  int loops = 0;
  // Held in a std::function and captured by reference so that it can call itself. It walks the
  // whole owned tree and so finds loops at any depth.
  std::function<void(AnnotableObject*)> count_loops = [&](AnnotableObject* node) {
    if (ir_cast<WhileStatement>(node)) ++loops;
    for_each_owned_child(node, count_loops);
  };
  count_loops(w.procedure->get_body());
  EXPECT_EQ(loops, 0);
}

TEST(LowerStatements, LoopMarksTheLineTable) {
  StatementWorld w;
  std::string text = w.lower({w.for_loop(bit_type, {statement(STMT_NULL, 31, {})})});
  size_t body = text.find("mark @30:14");
  size_t end = text.find("mark @30:15");
  // Searching for 30:5 cannot hit this mark by mistake, because the 5 there must follow the colon
  // directly.
  size_t after = text.find("mark @30:5");
  ASSERT_NE(body, std::string::npos) << text;
  EXPECT_LT(body, end);
  EXPECT_LT(end, after);
}

TEST(LowerStatements, ElsifChainNestsOneIfPerCondition) {
  StatementWorld w;
  auto is = [&](int v) { return binary(OP_EQUAL, leaf(w.x), leaf(int_constant(v))); };
  // Each link holds a condition, its statements and the next link. A null condition marks the
  // final else.
  stmt_chain_t* arms = chain(is(2), w.set(20), chain(is(3), w.set(30), chain(nullptr, w.set(40))));
  std::string text = w.lower({statement(STMT_IF, 40, {is(1), w.set(10), arms})});
  EXPECT_EQ(w.run(1), 10);
  EXPECT_EQ(w.run(2), 20);
  EXPECT_EQ(w.run(3), 30);
  // The value 9 fails all three conditions and falls through to the else.
  EXPECT_EQ(w.run(9), 40);
  // Three conditions give three ifs, and the else adds none. The space in the search text keeps
  // the closing "end if" lines out of the count.
  EXPECT_EQ(occurrences(text, "if "), 3u) << text;
  EXPECT_EQ(text.find("mark @40:11"), 0u) << text;
  EXPECT_NE(text.find("mark @40:13"), std::string::npos) << text;
}

TEST(LowerStatements, CaseTakesItsSelectorOnceAndHaltsWithoutOthers) {
  StatementWorld w;
  choice_t* one = new choice_t{CHOICE_SIMPLE, int_constant(1), nullptr, nullptr, nullptr};
  choice_t* span = new choice_t{CHOICE_RANGE, nullptr, int_range(2, 4), nullptr, nullptr};
  // A descending choice must be matched with its direction in mind. Read as 9 to 7 it would be
  // empty, and x = 8 would find no alternative.
  choice_t* down = new choice_t{CHOICE_RANGE, nullptr, int_range(9, 7, false), nullptr, nullptr};
  std::string text = w.lower({w.case_on_x(chain(one, w.set(10), chain(span, w.set(20), chain(down, w.set(30)))))});
  EXPECT_EQ(w.run(1), 10);
  EXPECT_EQ(w.run(3), 20);
  EXPECT_EQ(w.run(8), 30);
  // No alternative covers 5, so count is not assigned and control reaches the halt call, whose
  // last argument is the case statement's line, 50.
  EXPECT_EQ(w.run(5), 0);
  // The alternatives assign constants, so the only copy from a variable is the one that puts the
  // selector into a temporary. Each choice is then compared with that temporary.
  EXPECT_EQ(occurrences(text, ":= _#V_"), 1u) << text;
  EXPECT_NE(text.find("_tmp0 := _#V_\n"), std::string::npos) << text;
  // The place's instance name goes to the kernel as a string value.
  EXPECT_TRUE(std::regex_search(text, std::regex("call _halt\\(&_constvar[0-9]+, 0, 50\\)"))) << text;
}

TEST(LowerStatements, CaseOthersTakesTheRemainingValues) {
  StatementWorld w;
  choice_t* one = new choice_t{CHOICE_SIMPLE, int_constant(1), nullptr, nullptr, nullptr};
  // An others choice carries neither a value nor a range. It matches whatever the earlier
  // alternatives left over.
  choice_t* others = new choice_t{CHOICE_OTHERS, nullptr, nullptr, nullptr, nullptr};
  std::string text = w.lower({w.case_on_x(chain(one, w.set(10), chain(others, w.set(99))))});
  EXPECT_EQ(w.run(1), 10);
  EXPECT_EQ(w.run(2), 99);
  // With others present no value can fall through, so no halt call is emitted.
  EXPECT_EQ(text.find("_halt"), std::string::npos) << text;
}

TEST(LowerStatements, AssertionAndReportCallTheViolationEntry) {
  StatementWorld w;
  symbol_t* flag = object(SK_VARIABLE, "flag", boolean_type);
  declare_global_object(w.cx, flag, boolean_type);
  // Neither statement names a severity. VHDL then takes error for an assertion and note for a
  // report, which arrive as 2 and 0 in the third argument.
  std::string text = w.lower({statement(STMT_ASSERT, 30, {leaf(flag), nullptr, nullptr}),
                              statement(STMT_REPORT, 31, {nullptr, nullptr})});
  // Without a report text the message is the null pointer; the instance
  // name is a string value.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("if \\(logical_not _#V_\\)\n  call _assert_violation\\(0, &_constvar[0-9]+, 2, 30\\) @30:0\nend if\n")))
      << text;
  // A report has no condition, so the call stands without an if. Its line is passed negated, -31,
  // where the assertion passes 30.
  EXPECT_TRUE(std::regex_search(text, std::regex("call _assert_violation\\(0, &_constvar[0-9]+, 0, -31\\) @31:0\n")))
      << text;
}

TEST(LowerStatements, ConcurrentAssertionGetsAProcessWaitingOnItsSignals) {
  StatementWorld w;
  symbol_t* ok = object(SK_SIGNAL, "ok", boolean_type);
  declare_global_object(w.cx, ok, boolean_type);
  gen_statement_part(w.cx, statements({statement(STMT_ASSERT, 12, {leaf(ok), nullptr, nullptr})}));
  // Stops the test unless exactly one process was made, since the next line takes the first entry.
  ASSERT_EQ(w.cx.units().context_processes().size(), 1u);
  ProcedureDefinition* p = w.cx.objects().procedure(w.cx.units().context_processes()[0]);
  // The process has no label of its own, so its name is made from the design's name and the
  // assertion's line, 12.
  EXPECT_EQ(LowerRenderer::name(p->get_procedure_symbol()), "_#P_design_12");
  std::string text = render(p);
  EXPECT_TRUE(std::regex_search(text, std::regex("call _assert_violation\\(0, &_constvar[0-9]+, 2, 12\\) @12:0")))
      << text;
  // The wait takes the signals the process depends on, here ok. The label number is written out,
  // so lowering that creates one label more or fewer before it changes this text.
  EXPECT_NE(text.find("call _do_std_wait(&L4, &_depends, 0)"), std::string::npos) << text;
  EXPECT_NE(text.find("mark @12:7"), std::string::npos) << text;
}

TEST(LowerStatements, UnknownStatementKindIsReportedAndSkipped) {
  StatementWorld w;
  w.lower({statement(STMT_INSTANTIATION, 60, {}), w.increment()});
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0034 : Internal error gen_statement_part");
  // The increment after the unknown statement still runs, which shows that only that statement is
  // dropped and not the rest of the list.
  EXPECT_EQ(w.run(), 1);
}

}  // namespace
