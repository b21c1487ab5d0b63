// Subprogram procedures over an elaborated design read from its file: how
// each parameter is passed, the body's marks, return label and freeing,
// calls of user and predefined procedures and concurrent calls.
#include <algorithm>
#include <regex>
#include <string>

#include "design_lowering.h"
#include "ir_types.h"
#include "expression_lowering.h"
#include "lower_fixture.h"
#include "lower_world.h"
#include "objects.h"
#include "uplevel.h"
#include "processes.h"
#include "subprograms.h"

namespace {

struct SubprogramWorld : LowerWorld, LoweringFixture {
  ExpressionLowerer& expressions = cx.expressions();

  explicit SubprogramWorld(const char* fixture = "subprograms.zq") : LowerWorld(false, full_expressions), LoweringFixture(fixture) {
    if (roots.valid) lower_design(cx, units, subprogram_hooks());
  }

  symbol_t* subprogram(const char* name) {
    for (auto& entry : cx.objects().procedures())
      if (entry.first->kind == SK_SUBPROGRAM && LowerContext::name_of(entry.first) == name) return entry.first;
    return nullptr;
  }
  ProcedureDefinition* procedure(const char* name) {
    symbol_t* s = subprogram(name);
    return s ? cx.objects().procedure(s) : nullptr;
  }
  ProcedureDefinition* process(const char* label) {
    for (auto& entry : cx.objects().procedures())
      if (entry.first->kind == SK_PROCESS && LowerContext::name_of(entry.first) == label) return entry.second;
    return nullptr;
  }
};

// The parameter symbol of a subprogram by its name.
symbol_t* parameter(symbol_t* subprogram, const char* name) {
  for (list_cell_t* cell = reinterpret_cast<list_cell_t*>(subprogram->payload[3]); cell; cell = cell->next)
    if (LowerContext::name_of(cell->elem) == name) return cell->elem;
  return nullptr;
}

bool is_pointer(const ParameterSymbol* p) {
  return PointerType::is_kind_of(unqualified_data_type(p->get_type())->get_class_code());
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string line_of(const std::string& text, const std::string& what) {
  size_t at = text.find(what);
  if (at == std::string::npos) return "";
  size_t begin = text.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

TEST(LowerSubprograms, EverySubprogramBodyBecomesItsProcedureWithoutErrors) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  for (const std::string& m : w.messages) ADD_FAILURE() << m;
  for (const char* name : {"modes", "arrays", "signals", "nothing", "twice", "whole", "watch"})
    EXPECT_NE(w.procedure(name), nullptr) << name;
  EXPECT_EQ(LowerRenderer::name(w.procedure("twice")->get_procedure_symbol()), "_#U_twice");
}

// Scalars of mode in go by value; everything else, and every out or inout
// formal, by the address of the actual (flag 0x10000 on the parameter).
TEST(LowerSubprograms, ParametersArePassedByValueOrByAddressByModeAndType) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  symbol_t* modes = w.subprogram("modes");
  ASSERT_NE(modes, nullptr);
  ProcedureDefinition* p = w.procedure("modes");
  ASSERT_EQ(p->get_formal_parameter_count(), 5);
  struct Case {
    const char* name;
    bool by_address;
  } cases[] = {{"a", false}, {"b", true}, {"c", true}, {"r", true}, {"t", true}};
  for (int i = 0; i < 5; ++i) {
    symbol_t* formal = parameter(modes, cases[i].name);
    ASSERT_NE(formal, nullptr) << cases[i].name;
    EXPECT_EQ(is_pointer(p->get_formal_parameter(i)), cases[i].by_address) << cases[i].name;
    EXPECT_EQ((formal->flags & 0x10000) != 0, cases[i].by_address) << cases[i].name;
    EXPECT_EQ(w.cx.objects().variable(formal), p->get_formal_parameter(i)) << cases[i].name;
  }
  // The out formal is written through its address, after the sum's
  // overflow check.
  EXPECT_NE(render(p).find("_tmp3 := *&a\n_tmp4 := *c\n"), std::string::npos) << render(p);
  EXPECT_NE(render(p).find("if (is_not_equal_to (add_overflows _tmp3 _tmp4) 0)\n"), std::string::npos) << render(p);
  EXPECT_NE(render(p).find("  call _halt(&_constvar2, 5, 16)\nend if\n*b := (add _tmp3 _tmp4)\n"),
            std::string::npos)
      << render(p);
}

TEST(LowerSubprograms, ArrayFormalsArePassedAsTheirBoundsRecord) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  symbol_t* arrays = w.subprogram("arrays");
  ProcedureDefinition* p = w.procedure("arrays");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(is_pointer(p->get_formal_parameter(i))) << i;
    EXPECT_TRUE(parameter(arrays, i ? "w" : "v")->flags & 0x10000) << i;
  }
  // A constrained actual reaches the unconstrained formal through a view
  // made in the caller's frame, one per actual.
  std::string call = line_of(render(w.process("main")), "call &_#U_arrays(");
  EXPECT_EQ(call, "call &_#U_arrays(&_tmp0, &_tmp1, 2) @61:6");
}

// Signal formals get a descriptor pointer; out and inout ones a shadow
// symbol without bit 8 for the assignments inside.
TEST(LowerSubprograms, SignalFormalsArePassedAsDescriptors) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  symbol_t* signals = w.subprogram("signals");
  ProcedureDefinition* p = w.procedure("signals");
  for (int i = 0; i < 2; ++i) {
    Type* pointee = unqualified_data_type(p->get_formal_parameter(i)->get_type());
    ASSERT_TRUE(PointerType::is_kind_of(pointee->get_class_code()));
    EXPECT_EQ(TypeBuilder::unqualify(static_cast<PointerType*>(pointee)->get_target_type()), rt.sd_t) << i;
  }
  symbol_t* in = parameter(signals, "i");
  symbol_t* out = parameter(signals, "o");
  EXPECT_EQ(in->flags & (0x800000 | 0x2000 | 0x8), 0x800000u | 0x2000u);
  EXPECT_EQ(out->flags & (0x800000 | 0x2000 | 0x8), 0x800000u | 0x2000u | 0x8u);
  EXPECT_EQ(in->payload[13], 0u);
  auto* shadow = reinterpret_cast<symbol_t*>(out->payload[13]);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->kind, SK_SIGNAL);
  EXPECT_EQ(shadow->flags & 0x8, 0u);
  EXPECT_EQ(w.cx.objects().variable(shadow), p->get_formal_parameter(1));
}

// The storage a body allocated for a local array is freed behind the
// return label, which every return jumps to; the caller's arrays are not.
TEST(LowerSubprograms, OnlyStorageTheBodyAllocatedIsFreed) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  std::string text = render(w.procedure("arrays"));
  EXPECT_EQ(count(text, "call _getmem("), 1) << text;
  EXPECT_EQ(count(text, "call _freemem("), 1) << text;
  EXPECT_NE(text.find("call _freemem((convert *&local->data))"), std::string::npos) << text;
  // The return jumps to the label that the freeing follows (the body's
  // own loops take the labels before it).
  size_t jump = text.find("jump L");
  ASSERT_NE(jump, std::string::npos) << text;
  std::string target = text.substr(jump + 5, text.find('\n', jump) - jump - 5);
  size_t label = text.rfind("label " + target + "\n");
  EXPECT_LT(jump, label) << text;
  EXPECT_LT(label, text.find("call _freemem(")) << text;
  EXPECT_EQ(count(render(w.procedure("modes")), "_freemem"), 0);
}

TEST(LowerSubprograms, AnEmptyBodyHasItsMarksAndOneReturn) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  EXPECT_EQ(render(w.procedure("nothing")), "mark @0:5\nlabel L1\nmark @0:2\nreturn\n");
}

// A function returns its "_ret"; an array result of unknown length is a
// fresh arena block with its own bounds and a copy of the elements.
TEST(LowerSubprograms, FunctionsReturnThroughTheirResultVariable) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  // Temporaries are numbered across the whole unit: the number is not the point.
  std::string twice = std::regex_replace(render(w.procedure("twice")), std::regex("_tmp[0-9]+"), "_tmpN");
  // 2 * n overflows outside -2^30 .. 2^30 - 1: one unsigned compare of
  // n + 2^30 with 2^31 - 1.
  EXPECT_NE(twice.find("_tmpN := *&n\nif (is_less_than 2147483647 (convert (subtract _tmpN -1073741824)))\n"
                       "  call _halt(&_constvar2, 5, 38)\nend if\n"
                       "_ret := (multiply 2 _tmpN)\njump L1\nlabel L1\nmark @38:2\nreturn\n"),
            std::string::npos)
      << twice;
  std::string whole = render(w.procedure("whole"));
  EXPECT_NE(whole.find("_ret := (convert call _tmpmem(20))"), std::string::npos) << whole;
  // The local's elements, taken from the arena at the call and read no
  // more by the body, become the result's: no copy.
  EXPECT_NE(whole.find("*(convert _ret) := (convert *&r->data)"), std::string::npos) << whole;
  EXPECT_EQ(count(whole, "_memcpy"), 0) << whole;
  EXPECT_NE(whole.find("*(convert (add (convert _ret) 16)) := *(add (convert &r->info) 0)->length"), std::string::npos)
      << whole;
  // A function cannot wait: its local array of run-time bounds lives in
  // the temporary arena, taken without the heap and never freed by the body.
  EXPECT_NE(whole.find("*(convert &r) := call _tmpmem((multiply 4 "), std::string::npos) << whole;
  EXPECT_EQ(count(whole, "_getmem"), 0) << whole;
  EXPECT_EQ(count(whole, "_freemem"), 0) << whole;
}

// The kernel's TEXTIO entries get the kind word first and, for READ
// without GOOD and WRITE other than of REAL and TIME, a zero last; a REAL
// value goes by address.
TEST(LowerSubprograms, PredefinedProceduresCallTheirKernelEntries) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  std::string main = render(w.process("main"));
  const char* expected[] = {
      "\ncall _writef2(5, &_#V_l, &_tmp2, 0, 0, 0) @65:0",
      "\ncall _writef1(4, &_#V_l, *&_#V_k, 0, 0, 0) @66:0",
      "\ncall _readf(4, &_#V_l, &_#V_k, 0) @67:0",
      "\ncall _readf(260, &_#V_l, &_#V_k, &_#V_g) @68:0",
      "\ncall _writeline(1, &_#V_l) @69:0",
  };
  for (const char* call : expected) EXPECT_NE(main.find(std::string(call) + "\n"), std::string::npos) << call << "\n" << main;
  EXPECT_NE(main.find("call &_#U_nothing() @62:6"), std::string::npos) << main;
}

TEST(LowerSubprograms, PredefinedEntriesByKey) {
  struct Case {
    int key;
    const char* entry;
  } cases[] = {{-2, "_readline"}, {-3, "_readf"},       {-18, "_readf"},       {-19, "_writeline"},
               {-20, "_writef1"}, {-25, "_writef2"},    {-27, "_writef3"},     {-28, "_endline"},
               {-31, "_read2"},   {-33, "_endfile"},    {-35, "_closefile93"}, {-37, "_openfile93b"},
               {-43, "_vital_PPC"}, {-29, nullptr},     {-1, nullptr}};
  for (const Case& c : cases) {
    const char* entry = predefined_entry(c.key);
    if (!c.entry)
      EXPECT_EQ(entry, nullptr) << c.key;
    else
      EXPECT_STREQ(entry, c.entry) << c.key;
  }
}

// A concurrent procedure call is a process that calls once and then waits
// on the signals passed to formals of mode in.
TEST(LowerSubprograms, AConcurrentCallIsAProcessWaitingOnItsInputs) {
  SubprogramWorld w;
  ASSERT_TRUE(w.roots.valid);
  std::string found;
  for (auto& entry : w.cx.objects().procedures()) {
    std::string text = entry.first->kind == SK_PROCESS ? render(entry.second) : "";
    if (text.find("call &_#U_watch(") != std::string::npos) found = text;
  }
  ASSERT_FALSE(found.empty());
  EXPECT_LT(found.find("call &_#U_watch("), found.find("call _do_std_wait(")) << found;
  EXPECT_NE(found.find("call _do_std_wait(&L4, &_depends, 0)"), std::string::npos) << found;
}

// A nested subprogram cannot reach its enclosing subprogram's frame: each
// such reference is an error, never a read of another frame's slot.
// A nested function reaches its enclosing function's parameter and local
// through the enclosing function's frame: it takes the frame as a last
// parameter of its own, and the enclosing function keeps its objects'
// addresses in the frame.
TEST(LowerSubprograms, ANestedFunctionReachesTheEnclosingFrame) {
  SubprogramWorld w("uplevel.zq");
  ASSERT_TRUE(w.roots.valid);
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.cx.error_count(), 0);
  ProcedureDefinition* inner = w.procedure("inner");
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->get_formal_parameter_count(), 2);
  EXPECT_TRUE(is_pointer(inner->get_formal_parameter(1)));
  symbol_t* outer = w.subprogram("outer");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(w.cx.frames().enclosing(w.subprogram("inner")), outer);
  ASSERT_TRUE(w.cx.frames().frame(outer));
  // The frame holds its link, then the parameter n and the local base.
  EXPECT_EQ(w.cx.frames().slot(parameter(outer, "n")), std::make_pair(outer, 1));
}

// The tables of a resolution function are indexed by an enumeration type
// without a range of its own: the index runs over all the literals, and
// the array is laid out statically.
TEST(LowerSubprograms, AnEnumerationIndexCoversAllItsLiterals) {
  LowerWorld w;
  symbol_t* logic = enum_type("logic9", 9);
  symbol_t* table = array_of("table9", logic, {});
  ListBuilder indexes;
  indexes.add(logic);
  indexes.add(subtype(nullptr, logic, nullptr));
  set_word(table, 4, indexes.head);
  table->payload[1] = 2;
  for (int d = 0; d < 2; ++d) {
    range_t* r = index_range(table, d);
    ASSERT_NE(r, nullptr) << d;
    EXPECT_EQ(range_left(r), 0) << d;
    EXPECT_EQ(range_right(r), 8) << d;
    EXPECT_TRUE(range_ascending(r)) << d;
  }
  ASSERT_NE(gen_suif_type(w.cx, table), nullptr);
  EXPECT_TRUE(table->flags & kStaticArrayFlag);
  EXPECT_EQ(byte_size(gen_suif_type(w.cx, table)), 81);
}

}  // namespace
