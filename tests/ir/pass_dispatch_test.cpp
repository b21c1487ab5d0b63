// The order in which the dispatch pass calls the hooks of its passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factory.h"
#include "passes.h"

namespace {

// Passes that share one trace vector append a line for each hook call, and the tests compare the
// whole vector, so both the set of calls and their order are fixed. SetUp builds a file set of two
// file blocks whose definitions are added in an order that differs from the expected visiting
// order: variables come before procedures, and what is nested in a procedure comes right after it,
// before its next sibling. A test has to install the file set with set_file_set_block before it
// executes a pass. Where it does not, a message on standard output takes the place of the hook
// calls.
std::string name_of(ProcedureDefinition* d) { return d->get_procedure_symbol()->get_name().c_str(); }
std::string name_of(VariableDefinition* d) { return d->get_variable_symbol()->get_name().c_str(); }

// Records every hook call as "<pass>.<hook>(<what>)".
class TracingPass : public PipelinablePass {
public:
  // The trace is borrowed and must outlive the pass. Passes given the same vector interleave their
  // lines in it, which is how the tests see who was called first.
  TracingPass(SuifEnv* env, const char* name, std::vector<std::string>* trace)
      : PipelinablePass(env, IdString(name)), trace_(trace) {}
  void do_file_set_block(FileSetBlock*) override { record("fsb", ""); }
  void do_file_block(FileBlock* f) override { record("fb", f->get_source_file_name().c_str()); }
  void do_procedure_definition(ProcedureDefinition* d) override { record("proc", name_of(d)); }
  void do_variable_definition(VariableDefinition* d) override { record("var", name_of(d)); }
  void finalize() override { record("fin", ""); }

private:
  std::vector<std::string>* trace_;
  void record(const char* hook, const std::string& what) {
    // An empty what drops the parentheses too: "fsb" with "" gives "A.fsb", while "var" with "t"
    // gives "A.var(t)".
    trace_->push_back(std::string(get_module_name()) + "." + hook + (what.empty() ? "" : "(" + what + ")"));
  }
};

class DispatchTest : public testing::Test {
protected:
  SuifEnv env;
  // Built in SetUp but not installed in env there, so that a test can also run without a file set
  // block.
  FileSetBlock* file_set = nullptr;

  void SetUp() override {
    init_syntax(&env);
    file_set = env.get_node_factory()->create_file_set_block(nullptr, nullptr);
    // "_internals": one variable and one procedure.
    FileBlock* internals = env.get_node_factory()->create_file_block(IdString("_internals"), nullptr, nullptr);
    add_variable(internals->get_definition_block(), "t");
    add_procedure(internals->get_definition_block(), "rt");
    // The design: two variables after a procedure in the list, and a
    // procedure with a nested procedure and a nested variable.
    FileBlock* design = env.get_node_factory()->create_file_block(IdString("design"), nullptr, nullptr);
    DefinitionBlock* block = design->get_definition_block();
    ProcedureDefinition* outer = add_procedure(block, "p");
    add_variable(block, "x");
    add_variable(block, "y");
    // The nested procedure is added before the nested variable, yet p.v is expected first, so the
    // rule of variables first is checked inside a procedure as well.
    add_procedure(outer->get_definition_block(), "p.inner");
    add_variable(outer->get_definition_block(), "p.v");
    add_procedure(block, "q");
    file_set->append_file_block(internals);
    file_set->append_file_block(design);
  }

  // Runs before the fixture's members are destroyed, so env still exists while the nodes are
  // deleted.
  void TearDown() override { delete_ir_object(file_set); }

  void add_variable(DefinitionBlock* block, const char* name) {
    VariableSymbol* v = create_variable_symbol(&env, nullptr, IdString(name), false);
    // The symbol goes to the file set's table even for a nested definition; only the block passed
    // in decides where the definition is nested.
    file_set->get_file_set_symbol_table()->add_symbol(v);
    block->append_variable_definition(create_variable_definition(&env, v, 32, nullptr, false));
  }

  // Returns the definition so that a caller can fill its inner definition block, as SetUp does for
  // p.
  ProcedureDefinition* add_procedure(DefinitionBlock* block, const char* name) {
    ProcedureSymbol* p = create_procedure_symbol(&env, nullptr, IdString(name), false, nullptr);
    file_set->get_file_set_symbol_table()->add_symbol(p);
    ProcedureDefinition* d = create_procedure_definition(&env, p, nullptr, nullptr, nullptr);
    block->append_procedure_definition(d);
    return d;
  }
};

TEST_F(DispatchTest, TwoPassesVisitEachDefinitionTogether) {
  env.set_file_set_block(file_set);
  std::vector<std::string> trace;
  TracingPass a(&env, "A", &trace), b(&env, "B", &trace);
  std::vector<PipelinablePass*> passes{&a, &b};
  PipelinerDispatchPass dispatcher(&env, &passes);
  dispatcher.initialize();
  TokenStream line("dispatch-pass");
  ASSERT_TRUE(dispatcher.parse_command_line(&line));
  passes.push_back(&a); // appended after construction: not run
  dispatcher.execute();
  // For one object A and then B are called before the dispatcher moves to the next object. A full
  // walk per pass would put the A lines in front of the B lines. Had the second entry for a been
  // run, A lines would show up twice per object.
  const std::vector<std::string> expected = {
      "A.fsb", "B.fsb",
      "A.fb(_internals)", "B.fb(_internals)", "A.var(t)", "B.var(t)", "A.proc(rt)", "B.proc(rt)",
      "A.fb(design)", "B.fb(design)", "A.var(x)", "B.var(x)", "A.var(y)", "B.var(y)",
      "A.proc(p)", "B.proc(p)", "A.var(p.v)", "B.var(p.v)", "A.proc(p.inner)", "B.proc(p.inner)",
      "A.proc(q)", "B.proc(q)",
      "A.fin", "B.fin"};
  EXPECT_EQ(trace, expected);
}

TEST_F(DispatchTest, APassRunAloneBehavesAsAOnePassDispatcher) {
  env.set_file_set_block(file_set);
  std::vector<std::string> trace;
  TracingPass a(&env, "A", &trace);
  a.execute();
  // The same sequence as in the two-pass test with the B lines taken out, finalize included,
  // though no dispatcher is set up here.
  const std::vector<std::string> expected = {"A.fsb", "A.fb(_internals)", "A.var(t)", "A.proc(rt)",
      "A.fb(design)", "A.var(x)", "A.var(y)", "A.proc(p)", "A.var(p.v)", "A.proc(p.inner)", "A.proc(q)", "A.fin"};
  EXPECT_EQ(trace, expected);
}

TEST_F(DispatchTest, AnEmptyPassVectorCallsNothing) {
  env.set_file_set_block(file_set);
  std::vector<PipelinablePass*> passes;
  PipelinerDispatchPass dispatcher(&env, &passes);
  testing::internal::CaptureStdout();
  dispatcher.execute();
  // With no pass there is no trace to look at, so silence on standard output is what is checked.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DispatchTest, WithoutAFileSetBlockNoHookRuns) {
  std::vector<std::string> trace;
  TracingPass a(&env, "A", &trace);
  std::vector<PipelinablePass*> passes{&a};
  PipelinerDispatchPass dispatcher(&env, &passes);
  testing::internal::CaptureStdout();
  dispatcher.execute();
  a.execute();
  // The lone pass is named A but its message also starts with "dispatch-pass", so both ways of
  // running give the same line. The empty trace shows that finalize is skipped too.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "dispatch-pass: Pass execution attempted without a file set block\n"
            "dispatch-pass: Pass execution attempted without a file set block\n");
  EXPECT_TRUE(trace.empty());
}

// A plain pass reports its own name.
class WholeFilePass : public Pass {
public:
  WholeFilePass(SuifEnv* env, int* runs) : Pass(env, IdString("whole")), runs_(runs) {}
  void do_file_set_block(FileSetBlock*) override { ++*runs_; }

private:
  int* runs_;
};

TEST_F(DispatchTest, PlainPassThroughTheRegistry) {
  int runs = 0;
  auto* pass = new WholeFilePass(&env, &runs);
  env.get_module_subsystem()->register_module(pass);
  TokenStream line("whole");
  testing::internal::CaptureStdout();
  // True although the pass did no work: the lack of a file set block shows in the output, not in
  // the result.
  EXPECT_TRUE(env.get_module_subsystem()->execute(IdString("whole"), &line));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "whole: Pass execution attempted without a file set block\n");
  env.set_file_set_block(file_set);
  TokenStream again("whole");
  EXPECT_TRUE(env.get_module_subsystem()->execute(IdString("whole"), &again));
  // One and not two, because the first execute ended before it reached the hook.
  EXPECT_EQ(runs, 1);
}

} // namespace
