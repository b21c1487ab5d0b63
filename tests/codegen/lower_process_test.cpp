// Process procedures and waits: the fixed layout the kernel relies on, and
// every form of wait statement as calls of the kernel's wait entries.
#include "design_lowering.h"
#include "expression_lowering.h"
#include "lower_world.h"
#include "objects.h"
#include "processes.h"
#include "shared_bodies.h"
#include "statements.h"

namespace {

// The newest symbol of that name in a table (each test program declares
// the runtime once, so earlier tests' symbols stay in its tables).
SymbolTableObject* newest(SymbolTable* table, const char* name) {
  SymbolTableObject* found = nullptr;
  for (SymbolTableObject* o : table->get_symbol_table_object_iterator())
    if (o->get_name() == IdString(name)) found = o;
  return found;
}

int count_named(SymbolTable* table, const char* name) {
  int n = 0;
  for (SymbolTableObject* o : table->get_symbol_table_object_iterator()) n += o->get_name() == IdString(name);
  return n;
}

struct ProcessWorld : LowerWorld {
  symbol_t* s = object(SK_SIGNAL, "s", bit_type);
  symbol_t* c = object(SK_SIGNAL, "c", boolean_type);
  symbol_t* process = named(new_symbol(SK_PROCESS), "p");

  int arrays_before = count_named(cx.builder().get_symbol_table(), "_depends");

  explicit ProcessWorld(LowerContext::ExpressionsMaker expressions = ScalarExpressions::make)
      : LowerWorld(false, expressions) {
    declare_global_object(cx, s, bit_type);
    declare_global_object(cx, c, boolean_type);
  }
  // Lowers a process statement with the body and sensitivity list given.
  std::string lower(std::initializer_list<stmt_t*> body, list_cell_t* sensitivity = nullptr) {
    lower_process_statement(cx, statement(STMT_PROCESS, 10, {process, sensitivity, statements(body)}));
    return render(cx.objects().procedure(process));
  }
};

TEST(LowerProcess, ProcessProcedureLayout) {
  ProcessWorld w;
  w.process->flags |= kPostponedProcess;
  std::string text = w.lower({statement(STMT_NULL, 11, {})}, cells({w.s}));
  // Marked postponed (8) and as a process with a sensitivity list (16);
  // the wait record's address is read once.
  EXPECT_EQ(text,
            "call &_save_frame_instr() end_of_header\n"
            "_waitrecord := _thiswait\n"
            "*_waitrecord->flags := (bitwise_or *_waitrecord->flags 24)\n"
            "*_waitrecord->suspend_trailer := &L1\n"
            "*_waitrecord->resume_header := &L2\n"
            "label L3\n"
            "mark @10:1\n"
            "call _do_std_wait(&L4, &_depends, 0)\n"
            "return\n"
            "label L4\n"
            "call &_resume_instr()\n"
            "mark @10:15\n"
            "jump L3\n"
            "label L1\n"
            "return\n"
            "label L2\n");
  EXPECT_EQ(LowerRenderer::name(w.cx.objects().procedure(w.process)->get_procedure_symbol()), "_#P_p");
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerProcess, ProcessWithoutPostponementLeavesTheFlagsAlone) {
  ProcessWorld w;
  std::string text = w.lower({});
  EXPECT_EQ(text.find("flags"), std::string::npos);
  EXPECT_EQ(text.find("_do_std_wait"), std::string::npos) << "no sensitivity list, no implicit wait";
}

// The sensitivity array the test's wait made: the value addresses of its
// signals, then a null entry; none when it made no array.
std::vector<std::string> sensitivity_entries(ProcessWorld& w) {
  std::vector<std::string> entries;
  SymbolTable* table = w.cx.builder().get_symbol_table();
  if (count_named(table, "_depends") == w.arrays_before) return entries;
  auto* depends = static_cast<VariableSymbol*>(newest(table, "_depends"));
  auto* block = ir_cast<MultiValueBlock>(depends->get_definition()->get_initial_value());
  if (!block) return {"<run time>"};
  LowerRenderer r;
  for (auto& sub : block->get_sub_block_iterator())
    entries.push_back(r.expr(static_cast<ExpressionValueBlock*>(sub.second)->get_expression()));
  return entries;
}

TEST(LowerProcess, WaitFormsTable) {
  struct Case {
    const char* what;
    bool on_s, until_c, for_t;
    const char* call;
    std::vector<std::string> sensitivity;
    const char* retest;
  } cases[] = {
      {"wait", false, false, false, "call _do_std_wait(&L4, &_zero, 0)", {}, nullptr},
      {"wait on s", true, false, false, "call _do_std_wait(&L4, &_depends, 0)", {"(convert &_#S_)", "0"}, nullptr},
      {"wait until c", false, true, false, "call _do_std_wait(&L4, &_depends, 0)", {"(convert &_#S_)", "0"},
       "call _cont_wait(&L4, 0)"},
      {"wait for 10 ns", false, false, true, "call _do_std_wait(&L4, &_zero, &_constvar0)", {}, nullptr},
      {"wait until c for 10 ns", false, true, true, "call _do_std_wait(&L4, &_depends, &_constvar0)",
       {"(convert &_#S_)", "0"}, "call _cont_wait(&L4, 1)"},
  };
  for (const Case& k : cases) {
    ProcessWorld w;
    stmt_t* wait = statement(STMT_WAIT, 12,
                             {k.on_s ? cells({w.s}) : nullptr, k.until_c ? leaf(w.c) : nullptr,
                              k.for_t ? leaf(time_constant(10e6)) : nullptr});
    std::string text = w.lower({wait});
    EXPECT_NE(text.find(k.call), std::string::npos) << k.what << "\n" << text;
    EXPECT_NE(text.find("\nreturn\nlabel L4\ncall &_resume_instr()\n"), std::string::npos) << k.what;
    EXPECT_NE(text.find("mark @12:7"), std::string::npos) << k.what;
    EXPECT_EQ(sensitivity_entries(w), k.sensitivity) << k.what;
    if (k.retest) {
      EXPECT_NE(text.find(k.retest), std::string::npos) << k.what << "\n" << text;
      // The wait is re-armed while the condition (or the timeout) is false;
      // the back end branches on comparisons, so a combined condition is
      // compared with 0.
      std::string test = k.for_t ? "if (is_not_equal_to (logical_not (logical_or (convert _timeout) _#S_)) 0)"
                                 : "if (logical_not _#S_)";
      EXPECT_NE(text.find(test), std::string::npos) << k.what << "\n" << text;
    } else {
      EXPECT_EQ(text.find("_cont_wait"), std::string::npos) << k.what;
    }
    EXPECT_TRUE(w.messages.empty()) << k.what;
  }
}

TEST(LowerProcess, TimeoutConstantIsTheFemtosecondCountLowWordFirst) {
  ProcessWorld w;
  // 5 sec = 5e15 fs = 0x0011C37937E08000.
  w.lower({statement(STMT_WAIT, 12, {nullptr, nullptr, leaf(time_constant(5e15))})});
  auto* constant = static_cast<VariableSymbol*>(newest(w.cx.design_file_block()->get_symbol_table(), "_constvar0"));
  ASSERT_NE(constant, nullptr);
  auto* block = ir_cast<MultiValueBlock>(constant->get_definition()->get_initial_value());
  std::vector<long long> words;
  for (auto& sub : block->get_sub_block_iterator())
    words.push_back(get_int_constant_value(static_cast<ExpressionValueBlock*>(sub.second)->get_expression()).c_long_long());
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(words[0]), 0x37E08000u);
  EXPECT_EQ(static_cast<uint32_t>(words[1]), 0x0011C379u);
}

TEST(LowerProcess, WaitInASubprogramOnASignalParameterBuildsItsArrayAtRunTime) {
  ProcessWorld w;
  symbol_t* parameter = object(SK_SIGNAL, "sp", bit_type, kDescriptorSignal);
  declare_global_object(w.cx, parameter, bit_type);
  ProcedureDefinition* procedure = w.cx.new_procedure("_0x00000001U_proc");
  w.cx.begin_procedure(procedure);
  w.cx.in_subprogram = true;
  lower_wait(w.cx, name_id("/src/design.vhd"), 20, cells({parameter}), nullptr, nullptr);
  w.cx.end_procedure();
  std::string text = render(procedure);
  EXPECT_NE(text.find("*(add (convert &_depends) 0) := (convert &_#S_)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("*(add (convert &_depends) 4) := 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("*_thiswait->depends := 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("call _do_sp_wait(&L1, &_depends, 0)\ncall &_subprogram_suspend()\nlabel L1\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("_resume_instr"), std::string::npos);
  EXPECT_EQ(text.find("return"), std::string::npos);
  EXPECT_EQ(sensitivity_entries(w), std::vector<std::string>{"<run time>"});
}

TEST(LowerProcess, WaitInASharedBodyProcessWaitsAsASubprogramButResumesAsAProcess) {
  ProcessWorld w;
  w.cx.shared().enter();
  std::string text = w.lower({statement(STMT_WAIT, 12, {cells({w.s}), nullptr, nullptr})});
  EXPECT_NE(text.find("call _do_sp_wait(&L4, &_depends, 0)\nreturn\nlabel L4\ncall &_resume_instr()"),
            std::string::npos)
      << text;
}

// Parts of signals need the full expression lowering: v is a signal
// declared (7 downto 0).
struct PartWorld : ProcessWorld {
  ExpressionLowerer& expressions = cx.expressions();
  symbol_t* bits = array_of("byte", bit_type, {int_range(7, 0, false)});
  symbol_t* v = object(SK_SIGNAL, "v", bits);

  PartWorld() : ProcessWorld(full_expressions) {
    declare_global_object(cx, v, bits);
  }
  symbol_t* slice(int left, int right) {
    symbol_t* s = new_symbol(SK_SLICE_NAME);
    set_word(s, 0, v);
    set_word(s, 1, int_range(left, right, false));
    return s;
  }
};

// A slice and a record element that is itself a record are watched at
// every scalar in them, so that neither an event elsewhere in the signal
// wakes the process nor one on a later scalar of the part is missed; a
// whole signal at its own address.
TEST(LowerProcess, CompositePartsAreWatchedScalarByScalar) {
  PartWorld w;
  symbol_t* inner = record_of("inner", {{"x", integer_type}, {"y", bit_type}});
  symbol_t* outer = record_of("outer", {{"p", integer_type}, {"q", inner}});
  symbol_t* r = object(SK_SIGNAL, "r", outer);
  declare_global_object(w.cx, r, outer);
  symbol_t* slice = w.slice(5, 3);
  symbol_t* q = new_symbol(SK_SELECTED_NAME);
  set_word(q, 0, r);
  q->payload[1] = name_id("q");
  q->flags |= SF_NAME_SUFFIX;
  w.lower({}, cells({slice, w.s, q}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  // v(5 downto 3) of v(7 downto 0): the bytes at 2, 3 and 4; r.q of r:
  // q.x at 4 and q.y at 8.
  EXPECT_EQ(sensitivity_entries(w),
            (std::vector<std::string>{"(convert (add &_#S_ 2))", "(convert (add &_#S_ 3))", "(convert (add &_#S_ 4))",
                                      "(convert &_#S_)", "(convert (add &_#S_ 4))", "(convert (add &_#S_ 8))", "0"}));
}

// A slice at the start of its signal shares the signal's address, where
// the kernel wakes on every event of the signal: the process keeps a copy
// of the slice while it waits and waits again when the slice is unchanged.
// A slice elsewhere needs no copy.
TEST(LowerProcess, PartAtTheStartOfItsSignalWaitsAgainWhenUnchanged) {
  for (int left : {7, 5}) {
    PartWorld w;
    std::string text = w.lower({}, cells({w.slice(left, left - 3)}));
    ASSERT_TRUE(w.messages.empty()) << w.messages.front();
    size_t copy = text.find("call &_memcpy(");
    size_t wait = text.find("call _do_std_wait(&L4, &_depends, 0)");
    size_t compare = text.find("&_memcmp(");
    size_t again = text.find("call _cont_wait(&L4, 0)");
    if (left == 5) {
      EXPECT_EQ(copy, std::string::npos) << text;
      EXPECT_EQ(again, std::string::npos) << text;
      continue;
    }
    ASSERT_NE(copy, std::string::npos) << text;
    ASSERT_NE(compare, std::string::npos) << text;
    ASSERT_NE(again, std::string::npos) << text;
    EXPECT_LT(copy, wait) << text;
    EXPECT_LT(wait, compare) << text;
    EXPECT_LT(compare, again) << text;
  }
}

TEST(LowerProcess, SensitivityItemThatIsNoSignalIsAnInternalError) {
  ProcessWorld w;
  symbol_t* v = object(SK_VARIABLE, "v", bit_type);
  w.lower({}, cells({v}));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0034 : Internal error gen_wait_list");
}

}  // namespace
