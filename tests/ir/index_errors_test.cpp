// The exact messages of the node model's fatal checks, and what the default
// fatal path does with them.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ir_fatal_catcher.h"
#include "ir_nodes.h"

namespace {

// Nodes with a known number of entries, rebuilt for every case.
struct Fixture {
  StatementList* list = new StatementList();        // 2 statements
  CallStatement* call = new CallStatement();        // 1 argument
  MultiDimArrayExpression* array = new MultiDimArrayExpression(); // 1 index
  MultiDimArrayType* type = new MultiDimArrayType(); // 1 upper bound
  // Left without arguments, so that index 0 is already out of range. The definition below likewise
  // has no formal parameters.
  CProcedureType* procedure_type = new CProcedureType();
  ProcedureDefinition* definition = new ProcedureDefinition();
  BasicSymbolTable* table = new BasicSymbolTable(); // 1 object
  EnumeratedType* enumeration = new EnumeratedType();
  MultiValueBlock* block = new MultiValueBlock();
  InstrList* instructions = new InstrList(); // 1 instruction
  InstrAlm* instr = new InstrAlm();          // no operands
  Cfg* cfg = new Cfg();                      // 2 nodes
  // Detached nodes for the failing inserts, deleted with the fixture.
  MarkStatement* spare_statement = new MarkStatement();
  // The failing inserts need a real node of the right class to pass in, and a check that fires
  // must leave it without an owner.
  IntConstant* spare_constant = new IntConstant();
  VariableSymbol* spare_symbol = new VariableSymbol();
  InstrAlm* spare_instr = new InstrAlm();

  Fixture() {
    list->append_statement(new MarkStatement());
    list->append_statement(new MarkStatement());
    call->append_argument(new IntConstant());
    array->append_index(new IntConstant());
    // Only an upper bound is added. The lower bounds stay empty, which is what the case that gets
    // lower bound 0 depends on.
    type->append_upper_bound(new IntConstant());
    table->append_symbol_table_object(new VariableSymbol());
    // The single case is named red, so a lookup of blue fails and index 1 is the first one past
    // the end.
    enumeration->append_case(IdString("red"), IInteger(0));
    instructions->append_instr(new InstrAlm());
    cfg->append_node(new CfgNode());
    cfg->append_node(new CfgNode());
  }
  // The containers take their entries with them, so only roots and spares are listed. A spare that
  // an insert had accepted would be owned by its container and also deleted here, which is why
  // successful inserts use nodes of their own.
  ~Fixture() {
    for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{list, call, array, type, procedure_type,
             definition, table, enumeration, block, instructions, instr, cfg, spare_statement, spare_constant,
             spare_symbol, spare_instr})
      delete_ir_object(n);
  }
};

struct ErrorCase {
  const char* what;
  // A plain function pointer is enough because the lambdas capture nothing. They receive the
  // fixture as an argument, so the table can be built before any fixture exists.
  void (*action)(Fixture&);
  const char* message;
};

// Messages are compared whole, so the wording of each class is fixed by this table. A negative
// index is reported as invalid by the statement lists, symbol tables, formal parameters,
// instruction lists and graphs, but as too large by call arguments, bounds and instruction
// operands. An insert may use the count itself, so the failing inserts start one above it: a list
// of 2 rejects 3.
TEST(IndexErrors, ExactMessages) {
  const ErrorCase cases[] = {
      {"list get -1", [](Fixture& f) { f.list->get_statement(-1); }, "Invalid index value"},
      {"list get at count", [](Fixture& f) { f.list->get_statement(2); }, "Index too large"},
      {"list remove -1", [](Fixture& f) { f.list->remove_statement(-1); }, "Invalid index value"},
      {"list remove at count", [](Fixture& f) { f.list->remove_statement(2); }, "Index too large"},
      {"list insert -1", [](Fixture& f) { f.list->insert_statement(-1, f.spare_statement); }, "Invalid index value"},
      {"list insert past count", [](Fixture& f) { f.list->insert_statement(3, f.spare_statement); }, "Index 3 too largen"},
      {"vector get at count", [](Fixture& f) { f.call->get_argument(1); }, "Index too large"},
      {"vector get -1 is too large", [](Fixture& f) { f.call->get_argument(-1); }, "Index too large"},
      {"vector insert past count", [](Fixture& f) { f.array->insert_index(2, f.spare_constant); }, "Index 2 too largen"},
      {"bound get -1", [](Fixture& f) { f.type->get_upper_bound(-1); }, "Index too large"},
      {"bound get on empty", [](Fixture& f) { f.type->get_lower_bound(0); }, "Index too large"},
      {"argument type get", [](Fixture& f) { f.procedure_type->get_argument(0); }, "Index too large"},
      {"formal parameter -1", [](Fixture& f) { f.definition->get_formal_parameter(-1); }, "Invalid index value"},
      {"formal parameter 0", [](Fixture& f) { f.definition->get_formal_parameter(0); }, "Index too large"},
      {"table object -1", [](Fixture& f) { f.table->get_symbol_table_object(-1); }, "Invalid index value"},
      {"table object at count", [](Fixture& f) { f.table->get_symbol_table_object(1); }, "Index too large"},
      {"table insert -1", [](Fixture& f) { f.table->insert_symbol_table_object(-1, f.spare_symbol); }, "Invalid index value"},
      {"table insert past count", [](Fixture& f) { f.table->insert_symbol_table_object(2, f.spare_symbol); }, "Index 2 too largen"},
      // Getting a pair past the end is checked like every other list.
      {"enumeration case at count", [](Fixture& f) { f.enumeration->get_case(1); }, "Index too large"},
      {"sub-block on empty", [](Fixture& f) { f.block->get_sub_block(0); }, "Index too large"},
      {"enumeration lookup", [](Fixture& f) { f.enumeration->lookup_case_value(IdString("blue")); }, "Looking up a non-existant value"},
      {"table lookup", [](Fixture& f) { f.table->lookup(IdString("nothing")); }, "Looking up a non-existant value"},
      {"instruction insert -1", [](Fixture& f) { f.instructions->insert_instr(-1, f.spare_instr); }, "Invalid index value"},
      {"instruction insert past count", [](Fixture& f) { f.instructions->insert_instr(2, f.spare_instr); }, "Index too largen"},
      {"source of bare instruction", [](Fixture& f) { f.instr->get_src(0); }, "Index too large"},
      {"set source at count", [](Fixture& f) { f.instr->set_src(0, nullptr); }, "Index too large"},
      {"destination -1", [](Fixture& f) { f.instr->get_dst(-1); }, "Index too large"},
      {"cfg node -1", [](Fixture& f) { f.cfg->get_node(-1); }, "Invalid index value"},
      {"cfg node at count", [](Fixture& f) { f.cfg->get_node(2); }, "Index too large"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps an action that was cut short by its fatal check from
    // affecting the next one.
    Fixture fixture;
    EXPECT_EQ(fatal_message([&] { c.action(fixture); }), c.message) << c.what;
  }
}

// The count is the highest index an insert accepts, although a get at the same index fails before
// the insert. Each inserted node passes to its container and is released with the fixture, so the
// test does not delete it.
TEST(IndexErrors, InsertAtTheCountAppends) {
  Fixture f;
  auto* last = new MarkStatement();
  // The list holds statements 0 and 1, so index 2 is the position just after the last one.
  f.list->insert_statement(2, last);
  EXPECT_EQ(f.list->get_statement(2), last);
  auto* object = new VariableSymbol();
  f.table->insert_symbol_table_object(1, object);
  EXPECT_EQ(f.table->get_symbol_table_object(1), object);
  EXPECT_EQ(object->get_parent(), f.table);
  auto* instr = new InstrLabel();
  f.instructions->insert_instr(1, instr);
  EXPECT_EQ(f.instructions->get_instr(1), instr);
  auto* first = new InstrDot();
  // Inserting at 0 puts the new instruction ahead of the existing ones, which move up by one
  // place.
  f.instructions->insert_instr(0, first);
  EXPECT_EQ(f.instructions->get_instr(0), first);
  EXPECT_EQ(first->get_parent(), f.instructions);
}

// A death test runs its block in a child process, so the exit does not end the test program. The
// pattern is anchored at both ends, so extra output before or after the message would fail it.
TEST(FatalError, DefaultPathPrintsOnStandardOutputAndExitsWithOne) {
  // Standard output is sent to standard error inside the dying process so
  // that the death test can look at it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ir_fatal_error(nullptr, "Index too large");
      },
      testing::ExitedWithCode(1), "^Index too large\n$");
  // A newline is added even if the message already ends in one, so this text is followed by two.
  // Callers should pass messages without a trailing newline to get a single line.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        ir_fatal_error(nullptr, "Parsing of command line has failed.\n");
      },
      testing::ExitedWithCode(1), "^Parsing of command line has failed.\n\n$");
}

// Callers of ir_fatal_error count on it not coming back. If the installed handler returns, the
// default path still runs: the message is printed and the process exits with 1. A handler that
// wants to survive has to leave in some other way, for example by throwing.
TEST(FatalError, AHandlerThatReturnsStillEndsTheProgram) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        set_ir_fatal_handler([](const std::string&) {});
        ir_fatal_error(nullptr, "assertion failed");
      },
      testing::ExitedWithCode(1), "^assertion failed\n$");
}

} // namespace
