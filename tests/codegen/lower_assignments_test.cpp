// Signal assignments: the model word and the fields each kernel path gets
// (the primed record for the next delta, an event record with a delay),
// the waveform flags, and variable assignments.
#include <functional>
#include <string>
#include <vector>

#include "assignments.h"
#include "definitions.h"
#include "design_lowering.h"
#include "lower_world.h"
#include "statements.h"
#include "types.h"

namespace {

// Holds one object for each path an assignment can take: a four-byte signal, a one-byte signal, a
// signal with an information block, and a variable.
struct AssignWorld : LowerWorld {
  symbol_t* n = object(SK_SIGNAL, "n", integer_type);
  symbol_t* b = object(SK_SIGNAL, "b", bit_type);
  // A signal whose attributes need a flags byte: requirement code 1.
  symbol_t* r = object(SK_SIGNAL, "r", integer_type, requirement_flags(1));
  symbol_t* v = object(SK_VARIABLE, "v", integer_type);
  ProcedureDefinition* procedure = nullptr;

  AssignWorld() {
    // The objects are declared before a statement is lowered, because the generated code refers to
    // their global variables.
    for (symbol_t* s : {n, b, r, v}) declare_global_object(cx, s, ident_type(s));
  }
  // Lowers the statements as the body of one process and returns the rendered text, in which the
  // tests look for fragments. A second call replaces the procedure.
  std::string lower(std::initializer_list<stmt_t*> body) {
    procedure = lower_as_process(cx, body);
    return render(procedure);
  }
};

// A waveform of elements {value, after}.
stmt_chain_t* waveform(std::initializer_list<std::pair<symbol_t*, symbol_t*>> elements) {
  stmt_chain_t* head = nullptr;
  stmt_chain_t** tail = &head;
  // A null value stands for a null transaction, and a null time for an assignment without an after
  // clause.
  for (const auto& e : elements) {
    *tail = chain(e.first ? leaf(e.first) : nullptr, e.second ? leaf(e.second) : nullptr);
    tail = &(*tail)->next;
  }
  return head;
}

// The mechanism is a number, but statement operands are pointers, so it is cast through intptr_t.
// The 40 is the source line, which comes back in the text as "mark @40:0".
stmt_t* signal_assign(symbol_t* target, int mechanism, stmt_chain_t* elements) {
  return statement(STMT_SIGNAL_ASSIGN, 40, {reinterpret_cast<void*>(static_cast<intptr_t>(mechanism)), nullptr,
                                            target, elements});
}

TEST(LowerAssignments, ModelWordsAndKernelPaths) {
  struct Case {
    const char* what;
    // Takes the world as a parameter because the signals belong to the one created for the case.
    std::function<stmt_t*(AssignWorld&)> statement;
    std::vector<std::string> present;
    // Fragments of the other paths. Their absence shows that the assignment took just the path
    // described.
    std::vector<std::string> absent;
  } cases[] = {
      {"n <= 5: the primed record, zero delay",
       [](AssignWorld& w) { return signal_assign(w.n, DELAY_INERTIAL, waveform({{int_constant(5), nullptr}})); },
       {"*_primed_assign->dummy := 5\n", "*_primed_assign->typesize := 4\n", "*_primed_assign->model := 2\n",
        "*_primed_assign->address := (convert &_#S_)\n", "*_primed_assign->depends := &_zero\n",
        "call &_quick_schedule_4_0((convert &_zero))\n", "mark @40:0\n"},
       {"_allocate_event", "flagaddr", "baseflag"}},
      {"b <= '1': a one-byte value goes through the shared procedure",
       [](AssignWorld& w) { return signal_assign(w.b, DELAY_INERTIAL, waveform({{enum_literal(bit_type, 1), nullptr}})); },
       {"call &_delta_schedule_bit2((convert &_#S_), 1, &_zero)\n"},
       {"_allocate_event", "_primed_assign"}},
      {"r <= 3: the signal-information block of requirement code 1",
       [](AssignWorld& w) { return signal_assign(w.r, DELAY_INERTIAL, waveform({{int_constant(3), nullptr}})); },
       {"*_primed_assign->model := 65538\n", "*_primed_assign->flagaddr := &_sinfo_",
        "*_primed_assign->baseflag := (convert (convert -1))\n"},
       {}},
      {"n <= 5 after 1 ns: an event record",
       [](AssignWorld& w) {
         // Times are in femtoseconds, so 1e6 is 1 ns. The 64-bit constant is copied into the event
         // as two words, at offsets 0 and 4, and the value goes behind the event's own fields at
         // offset 76.
         return signal_assign(w.n, DELAY_INERTIAL, waveform({{int_constant(5), time_constant(1e6)}}));
       },
       {"call &_allocate_event(4)\n", "->model := 0\n", "->time) 0) := *(add (convert &_constvar0) 0)\n",
        "->time) 4) := *(add (convert &_constvar0) 4)\n", "*(convert (add _tmp0 76)) := 5\n", "->typesize := 4\n",
        "->t_depends := &_zero\n", "call _schedule_4_x((convert _tmp0))\n"},
       {"_primed_assign", "flagaddr"}},
      {"n <= null after 1 ns: a null transaction has no value",
       [](AssignWorld& w) { return signal_assign(w.n, DELAY_INERTIAL, waveform({{nullptr, time_constant(1e6)}})); },
       {"call &_allocate_event(0)\n", "->model := 4\n", "->typesize := 0\n"},
       {" 76)) :="}},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the numbering independent of earlier ones, as the expected
    // text names _tmp0 and _constvar0.
    AssignWorld w;
    std::string text = w.lower({c.statement(w)});
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.what << ": " << a << "\n" << text;
    EXPECT_TRUE(w.messages.empty()) << c.what;
  }
}

// Every element of a waveform of several elements carries 0x8, with the
// transport bit of the statement.
// Elements of a waveform of several elements are marked, except the first
// of an inertial one: it alone applies the rejection of the waveform.
TEST(LowerAssignments, WaveformElementsShareTheirFlags) {
  struct Case {
    const char* what;
    int mechanism;
    int elements;
    // The newline at the end makes the match exact, so a longer number starting with the same
    // digit is not counted.
    const char* model;
    // How many elements carry this model word. With three inertial elements the words are 0, 8, 8,
    // so it is 2; with three transport elements each has 8 + 1 = 9, so it is 3.
    size_t with_model;
    // Set where the first element differs from the rest, null where one model word covers the
    // whole waveform.
    const char* first_model;
  } cases[] = {
      {"inertial, one element", DELAY_INERTIAL, 1, "->model := 0\n", 1, nullptr},
      {"transport, one element", DELAY_TRANSPORT, 1, "->model := 1\n", 1, nullptr},
      {"inertial, two elements", DELAY_INERTIAL, 2, "->model := 8\n", 1, "->model := 0\n"},
      {"inertial, three elements", DELAY_INERTIAL, 3, "->model := 8\n", 2, "->model := 0\n"},
      {"transport, three elements", DELAY_TRANSPORT, 3, "->model := 9\n", 3, nullptr},
  };
  for (const Case& c : cases) {
    AssignWorld w;
    stmt_chain_t* elements = nullptr;
    // Built from the last element to the first by prepending, so element i has the value i after i
    // ns and the times ascend, as a waveform requires.
    for (int i = c.elements; i > 0; --i) elements = chain(leaf(int_constant(i)), leaf(time_constant(i * 1e6)), elements);
    std::string text = w.lower({signal_assign(w.n, c.mechanism, elements)});
    EXPECT_EQ(occurrences(text, c.model), c.with_model) << c.what << "\n" << text;
    if (c.first_model) {
      EXPECT_EQ(occurrences(text, c.first_model), 1u) << c.what << "\n" << text;
      // Elements are emitted in waveform order, so the unmarked one has to appear before the first
      // marked one.
      EXPECT_LT(text.find(c.first_model), text.find(c.model)) << c.what;
    }
    // Each element is scheduled by a call of its own, whatever its model word.
    EXPECT_EQ(occurrences(text, "call _schedule_4_x("), static_cast<size_t>(c.elements)) << c.what;
  }
}

// Byte values assigned without delay share one procedure per requirement
// code and model bits, which fills the primed record from its parameters.
TEST(LowerAssignments, ByteAssignmentsShareTheirProcedure) {
  AssignWorld w;
  // Same type as b, but requirement code 1 gives it an information block, so it cannot use the
  // same shared procedure.
  symbol_t* flags = object(SK_SIGNAL, "flags", bit_type, requirement_flags(1));
  declare_global_object(w.cx, flags, bit_type);
  auto assign_bit = [](symbol_t* target, int value) {
    return signal_assign(target, DELAY_INERTIAL, waveform({{enum_literal(bit_type, value), nullptr}}));
  };
  // The two assignments to b differ just in the value, which is an argument, so they call one
  // procedure. The one to flags needs a second, which takes the address of the information block
  // as well.
  std::string text = w.lower({assign_bit(w.b, 1), assign_bit(w.b, 0), assign_bit(flags, 1)});
  EXPECT_EQ(occurrences(text, "call &_delta_schedule_bit2("), 2u) << text;
  EXPECT_NE(text.find("call &_delta_schedule_bit34((convert &_#S_), &_sinfo_"), std::string::npos) << text;
  // Three assignments leave two procedures. This is an assertion because the lookups by name below
  // depend on them.
  ASSERT_EQ(w.cx.definitions().procedures().size(), 2u);

  std::string plain = render(w.cx.definitions().procedures().at("_delta_schedule_bit2"));
  // The whole body is compared, so an added, missing or reordered store fails the test. Value,
  // address and dependency come from the parameters, and the size is fixed at 1.
  EXPECT_EQ(plain,
            "*_primed_assign->dummy := (convert val)\n"
            "*_primed_assign->typesize := 1\n"
            "*_primed_assign->model := 2\n"
            "*_primed_assign->address := dst\n"
            "*_primed_assign->address2 := (convert (convert -1))\n"
            "*_primed_assign->depends := &_zero\n"
            "call &_quick_schedule_4_0((convert t_depends))\n"
            "return\n");
  std::string with_block = render(w.cx.definitions().procedures().at("_delta_schedule_bit34"));
  // 65538 is 65536 + 2: the model word of the plain procedure with one more bit, set when there is
  // an information block.
  EXPECT_NE(with_block.find("*_primed_assign->model := 65538\n"), std::string::npos) << with_block;
  // The block address is a parameter too, so the procedure is not tied to one signal.
  EXPECT_NE(with_block.find("*_primed_assign->flagaddr := sinfo\n"), std::string::npos) << with_block;
}

TEST(LowerAssignments, ArraySignalsGoThroughTheWholeExpressionLowering) {
  AssignWorld w;
  symbol_t* v = object(SK_SIGNAL, "vec", array_of(nullptr, bit_type, {int_range(0, 3)}));
  declare_global_object(w.cx, v, ident_type(v));
  std::string text = w.lower({signal_assign(v, DELAY_INERTIAL, waveform({{int_constant(0), nullptr}}))});
  EXPECT_TRUE(w.messages.empty());
  // The whole signal is scheduled by the array entry: its 4 elements.
  EXPECT_NE(text.find("call &_delta_schedule_array0((convert &_#S_), "), std::string::npos) << text;
  // The count 4 comes from the bounds 0 to 3. The mark directly behind the call shows that the
  // array takes a single call and not one per element.
  EXPECT_NE(text.find(", &_zero, 4)\nmark @40:0\n"), std::string::npos) << text;
}

TEST(LowerAssignments, VariableAssignmentStoresTheValue) {
  AssignWorld w;
  std::string text = w.lower({statement(STMT_VARIABLE_ASSIGN, 41, {w.v, leaf(int_constant(7))})});
  EXPECT_NE(text.find("_#V_ := 7\nmark @41:0\n"), std::string::npos) << text;
}

}  // namespace
