// Signals reached through parts and descriptors, and drivers: static
// offsets of named parts, descriptors of port views (a slice keeps its
// offset), assignments to parts with their signal-information blocks,
// driver signals per process, partial-driver marks, the resolution
// callback and the error for an unresolved signal with two drivers.
#include <string>
#include <vector>

#include <functional>

#include "assignments.h"
#include "definitions.h"
#include "design_lowering.h"
#include "drivers.h"
#include "expression_lowering.h"
#include "lower_world.h"
#include "object_names.h"
#include "objects.h"
#include "processes.h"
#include "runtime_decls.h"
#include "signal_descriptors.h"
#include "sinfo_layout.h"
#include "statements.h"
#include "types.h"

namespace {

symbol_t* indexed(symbol_t* prefix, std::initializer_list<int> indexes) {
  symbol_t* name = new_symbol(SK_INDEXED_NAME);
  set_word(name, 0, prefix);
  index_cell_t* head = nullptr;
  index_cell_t** tail = &head;
  for (int i : indexes) {
    *tail = new index_cell_t{leaf(int_constant(i)), nullptr};
    tail = &(*tail)->next;
  }
  set_word(name, 1, head);
  return name;
}

// An element with an index that is a variable's value.
symbol_t* indexed_by(symbol_t* prefix, symbol_t* variable) {
  symbol_t* name = new_symbol(SK_INDEXED_NAME);
  set_word(name, 0, prefix);
  set_word(name, 1, new index_cell_t{leaf(variable), nullptr});
  return name;
}

symbol_t* slice(symbol_t* prefix, range_t* range, symbol_t* type = nullptr) {
  symbol_t* name = new_symbol(SK_SLICE_NAME);
  set_word(name, 0, prefix);
  set_word(name, 1, range);
  set_word(name, 2, type);
  return name;
}

symbol_t* selected(symbol_t* prefix, const char* element) {
  symbol_t* name = new_symbol(SK_SELECTED_NAME);
  set_word(name, 0, prefix);
  name->payload[1] = name_id(element);
  name->flags |= SF_NAME_SUFFIX;
  return name;
}

stmt_t* signal_assign(symbol_t* target, symbol_t* value, symbol_t* after = nullptr) {
  return statement(STMT_SIGNAL_ASSIGN, 40, {reinterpret_cast<void*>(static_cast<intptr_t>(DELAY_INERTIAL)), nullptr,
                                            target, chain(leaf(value), after ? leaf(after) : nullptr)});
}

std::vector<std::string> block_fields(VariableSymbol* variable) {
  std::vector<std::string> fields;
  auto* block = variable->get_definition() ? ir_cast<MultiValueBlock>(variable->get_definition()->get_initial_value())
                                           : nullptr;
  if (!block) return fields;
  LowerRenderer r;
  for (int i = 0; i < block->get_sub_block_count(); ++i)
    fields.push_back(r.expr(static_cast<ExpressionValueBlock*>(block->get_sub_block(i).second)->get_expression()));
  return fields;
}

VariableSymbol* addressed_variable(Expression* address) {
  auto* a = ir_cast<SymbolAddressExpression>(address);
  return a ? static_cast<VariableSymbol*>(a->get_symbol()) : nullptr;
}

// The world of these tests: the full expression lowering, a 16-element
// vector of bytes, and procedures lowered as processes.
struct SignalWorld : LowerWorld {
  ExpressionLowerer& expressions = cx.expressions();
  symbol_t* bits16 = array_of(nullptr, bit_type, {int_range(15, 0, false)}, standard("bit_vector"));
  symbol_t* s = object(SK_SIGNAL, "s", bits16, requirement_flags(1));
  SignalWorld() : LowerWorld(false, full_expressions) {
    declare_global_object(cx, s, bits16);
  }
};

TEST(LowerSignals, StaticOffsetsOfNamedParts) {
  SignalWorld w;
  symbol_t* pair = record_of("pair", {{"a", standard("character")}, {"b", integer_type}});
  symbol_t* r = object(SK_SIGNAL, "r", pair);
  symbol_t* grid = array_of(nullptr, integer_type, {int_range(0, 2), int_range(0, 1)});
  symbol_t* g = object(SK_SIGNAL, "g", grid);
  symbol_t* i = object(SK_VARIABLE, "i", integer_type);
  struct Case {
    const char* what;
    symbol_t* name;
    int offset;
    int size;
  } cases[] = {
      {"the signal", w.s, 0, 16},
      {"r.b after a character", selected(r, "b"), 4, 4},
      {"s(3) of 15 downto 0", indexed(w.s, {3}), 12, 1},
      {"a slice has its first element's offset", slice(w.s, int_range(11, 8, false)), 4, 4},
      {"g(2, 1) in row-major order", indexed(g, {2, 1}), 20, 4},
      {"g(1, 0)", indexed(g, {1, 0}), 8, 4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(is_static_part(c.name)) << c.what;
    EXPECT_EQ(calc_address(w.cx, c.name), c.offset) << c.what;
    EXPECT_EQ(part_size(w.cx, c.name), c.size) << c.what;
  }
  EXPECT_TRUE(w.messages.empty());
  symbol_t* dynamic = indexed_by(w.s, i);
  EXPECT_FALSE(is_static_part(dynamic));
  calc_address(w.cx, dynamic);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0034 : Internal error: calc_address");
}

TEST(LowerSignals, PortViewsPointIntoTheActual) {
  SignalWorld w;
  symbol_t* bit_port = object(SK_SIGNAL, "q", bit_type);
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(3, 0, false)});
  symbol_t* nibble_port = object(SK_SIGNAL, "n", nibble);
  std::string value = "&" + std::string(w.cx.objects().variable(w.s)->get_name().c_str());
  std::string sinfo = "&" + std::string(w.cx.objects().sinfo(w.s)->get_name().c_str());
  auto render_name = [](std::string text) {
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1)) text.replace(at, 10, "#");
    return text;
  };
  value = render_name(value);

  // s(3): the element's value (offset 12) and block (after the array's own
  // flags byte); the whole signal as the base.
  VariableSymbol* element = addressed_variable(get_sd(w.cx, bit_port, indexed(w.s, {3})));
  ASSERT_NE(element, nullptr);
  std::vector<std::string> fields = block_fields(element);
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[1], "(add " + value + " 12)");
  EXPECT_EQ(fields[2], "(add " + sinfo + " 13)");
  EXPECT_EQ(fields[3], sinfo);
  EXPECT_EQ(fields[4], value);
  EXPECT_EQ(fields[6], "1");

  // s(11 downto 8): the slice's own value, not its prefix's; its block
  // stands the array's header (one flags byte) before the block of its
  // first element (at 5), as a body reaches an array port's elements past
  // the header, whatever the port's mode.
  fields = block_fields(addressed_variable(get_sd(w.cx, nibble_port, slice(w.s, int_range(11, 8, false), nibble))));
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[1], "(add " + value + " 4)");
  EXPECT_EQ(fields[2], "(add " + sinfo + " 4)");

  // The signal's own descriptor: made once, filled by the initialisation,
  // no base.
  Expression* own = get_sd(w.cx, w.s, w.s);
  EXPECT_EQ(addressed_variable(own), addressed_variable(get_sd(w.cx, w.s, w.s)));
  init_signal_descriptors(w.cx, w.s);
  fields = block_fields(addressed_variable(own));
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[0], value);
  EXPECT_EQ(fields[1], value);
  EXPECT_EQ(fields[2], sinfo);
  EXPECT_EQ(fields[3], "(convert -1)");
  EXPECT_EQ(fields[4], "(convert -1)");
  EXPECT_EQ(fields[5], "&_zero");
  EXPECT_TRUE(w.messages.empty());
}

// Assignments to parts: the part's value and block addresses, the whole
// signal as the base (its own flags and the address its waiters wait on).
TEST(LowerSignals, PartAssignmentsNameThePartAndTheBase) {
  struct Case {
    const char* what;
    std::function<symbol_t*(SignalWorld&)> target;
    std::vector<std::string> present;
  } cases[] = {
      {"s(3) <= '1'", [](SignalWorld& w) { return indexed(w.s, {3}); },
       {"*_primed_assign->dummy := (convert 1)\n", "->address := (add (convert &_#S_) 12)\n",
        "->flagaddr := (add (convert &_sinfo_", "S_) 13)\n", "->baseflag := &_sinfo_", "S_->_array\n",
        "->address2 := (convert &_#S_)\n", "->model := 65538\n", "call &_quick_schedule_4_0("}},
      {"s(i) <= '1': the position at run time",
       [](SignalWorld& w) { return indexed_by(w.s, object(SK_VARIABLE, "i", integer_type)); },
       {"->baseflag := &_sinfo_", "S_->_array\n", "->address2 := (convert &_#S_)\n", "(subtract 15 "}},
  };
  for (const Case& c : cases) {
    SignalWorld w;
    symbol_t* target = c.target(w);
    if (target->kind == SK_INDEXED_NAME && !is_static_part(target)) {
      symbol_t* i = object_of_name(reinterpret_cast<index_cell_t*>(target->payload[1])->expr->leaf);
      declare_global_object(w.cx, i, integer_type);
    }
    std::string text = render(lower_as_process(w.cx, {signal_assign(target, enum_literal(bit_type, 1))}));
    for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p << "\n" << text;
    EXPECT_TRUE(w.messages.empty()) << c.what << ": " << (w.messages.empty() ? "" : w.messages[0]);
  }
}

// A signal reached through a descriptor (a port of a shared body, a signal
// parameter): the base and the code come from the descriptor at run time.
// Zero-delay byte-vector values go to the kernel whole: for the signal
// through the shared procedure, for a slice directly, each with the first
// element's block, the stride, the base signal's block and value.
TEST(LowerSignals, ByteVectorValuesGoToTheKernelWhole) {
  SignalWorld w;
  symbol_t* t = object(SK_SIGNAL, "t", w.bits16);
  symbol_t* byte8 = array_of(nullptr, bit_type, {int_range(7, 0, false)}, standard("bit_vector"));
  symbol_t* u = object(SK_SIGNAL, "u", byte8);
  declare_global_object(w.cx, t, w.bits16);
  declare_global_object(w.cx, u, byte8);
  std::string text = render(lower_as_process(
      w.cx, {signal_assign(w.s, t), signal_assign(slice(w.s, int_range(11, 4, false), byte8), u)}));
  EXPECT_NE(text.find("call &_delta_schedule_array32("), std::string::npos) << text;
  EXPECT_NE(text.find("call _quick_schedule_array(65538, "), std::string::npos) << text;
  // s(11 downto 4): 4 bytes in, its first block after the header and 4 more.
  EXPECT_NE(text.find("(65538, (add (convert &_#S_) 4), (convert &_#S_), 8, (add (add (convert &_sinfo_"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("S_) 5) 0), 1, &_sinfo_"), std::string::npos) << text;
  EXPECT_NE(text.find("S_->_array, (convert &_#S_), &_zero)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("_quick_schedule_4_0"), std::string::npos) << text;
  std::string shared = render(w.cx.definitions().procedures().at("_delta_schedule_array32"));
  EXPECT_EQ(shared,
            "call _quick_schedule_array(65536, dst, src, len, (add sinfo 1), 1, sinfo, dst, t_depend)\n"
            "return\n");
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerSignals, AssignmentsBehindADescriptorGoThroughItsProcedures) {
  struct Case {
    const char* what;
    bool after;
    const char* procedure;
    std::vector<std::string> present;
  } cases[] = {
      {"p <= 5", false, "_quick_schedule_sd",
       {"->model := (bitwise_or (bitwise_or 2 (left_shift (bitwise_and *_#V_p->requirements 7) 16)) "
        "(right_shift (bitwise_and *_#V_p->requirements 256) 4))\n", "call &_quick_schedule_sd(_#V_p, 0, _tmp"}},
      {"p <= 5 after 1 ns", true, "_schedule_x_sd",
       {"->model := (bitwise_or (bitwise_or 0 (left_shift (bitwise_and *_#V_p->requirements 7) 16)) "
        "(right_shift (bitwise_and *_#V_p->requirements 256) 4))\n", "->t_depends := *_#V_p->t_depends\n",
        "call &_schedule_x_sd(_tmp", ", _#V_p, 0, _tmp"}},
  };
  for (const Case& c : cases) {
    SignalWorld w;
    symbol_t* p = object(SK_SIGNAL, "p", integer_type, kDescriptorSignal);
    w.cx.objects().set_variable(p, w.cx.new_global("_#V_p", w.cx.qualified(w.cx.types()->get_pointer_type(w.cx.qualified(rt.sd_t)))));
    std::string text =
        render(lower_as_process(w.cx, {signal_assign(p, int_constant(5), c.after ? time_constant(1e6) : nullptr)}));
    for (const std::string& e : c.present) EXPECT_NE(text.find(e), std::string::npos) << c.what << ": " << e << "\n" << text;
    EXPECT_EQ(text.find("baseflag"), std::string::npos) << c.what << ": set by the procedure\n" << text;
    ASSERT_EQ(w.cx.definitions().procedures().count(c.procedure), 1u) << c.what;
    std::string body = render(w.cx.definitions().procedures().at(c.procedure));
    // The element flag chooses the signal's own block and the given base
    // when the descriptor is a whole signal's (no base of its own); a view
    // of a part takes its base signal's block and value from it.
    EXPECT_NE(body.find("if (is_not_equal_to (logical_and (is_not_equal_to element 0) (is_equal_to (convert "
                        "*sd->address2) -1)) 0)"),
              std::string::npos)
        << body;
    EXPECT_TRUE(body.find("address2 := (convert *sd->address2)\n") != std::string::npos ||
                body.find("resume_addr := (convert *sd->address2)\n") != std::string::npos)
        << body;
    EXPECT_NE(body.find("->baseflag := (convert *sd->sinfo)\n"), std::string::npos) << body;
    EXPECT_NE(body.find("->baseflag := (convert *sd->baseflag)\n"), std::string::npos) << body;
    EXPECT_TRUE(w.messages.empty()) << c.what;
  }
}

// A resolved subtype of BIT whose resolution function is `f`.
struct ResolvedWorld : SignalWorld {
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "pick");
  symbol_t* resolved_bit = subtype("rbit", bit_type, nullptr);
  symbol_t* r = nullptr;
  symbol_t* p1 = named(new_symbol(SK_PROCESS), "p1");
  symbol_t* p2 = named(new_symbol(SK_PROCESS), "p2");
  explicit ResolvedWorld(uint32_t flags = kMultiplyDriven | kSignalRead | 0x100000) {
    set_word(resolved_bit, 3, f);
    symbol_t* formal = object(SK_CONSTANT, "x", unconstrained_of("rbits", resolved_bit));
    set_word(f, 3, cells({formal}));
    set_word(f, 4, bit_type);
    r = object(SK_SIGNAL, "r", resolved_bit, flags);
    open_dependents(cx);  // as the unit does before its declarations
    declare_global_object(cx, r, resolved_bit);
    cx.objects().set_procedure(f, cx.new_procedure("pick"));
  }
  symbol_t* target_in(symbol_t* process, symbol_t* name) {
    cx.in_process = true;
    cx.current_process = process;
    symbol_t* result = driver_target(cx, name);
    cx.in_process = false;
    cx.current_process = nullptr;
    return result;
  }
};

TEST(LowerSignals, EachProcessAssignsADriverOfItsOwn) {
  ResolvedWorld w;
  symbol_t* first = w.target_in(w.p1, w.r);
  EXPECT_EQ(w.target_in(w.p1, w.r), first) << "one driver per process";
  symbol_t* second = w.target_in(w.p2, w.r);
  ASSERT_NE(first, w.r);
  ASSERT_NE(second, first);
  ASSERT_EQ(w.cx.drivers().of(w.r).size(), 2u);
  EXPECT_EQ(w.cx.drivers().of(w.r)[0], second) << "newest first";
  for (symbol_t* driver : {first, second}) {
    EXPECT_EQ(driver->kind, SK_SIGNAL);
    EXPECT_TRUE(driver->flags & kDriverSignal);
    EXPECT_EQ(requirement_code(driver), 1) << "a flags byte only";
    EXPECT_EQ(w.cx.objects().t_depends(driver), w.cx.objects().t_depends(w.r)) << "the signal's callback runs after its drivers";
  }
  // A signal driven by one process keeps its own assignments.
  ResolvedWorld single(0x100000);
  EXPECT_EQ(single.target_in(single.p1, single.r), single.r);
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerSignals, TheCallbackResolvesTheActiveDrivers) {
  ResolvedWorld w;
  w.target_in(w.p1, w.r);
  w.target_in(w.p2, w.r);
  code_dependents(w.cx);
  ProcedureDefinition* callback = nullptr;
  for (auto& entry : w.cx.objects().procedures())
    if (std::string(entry.second->get_procedure_symbol()->get_name().c_str()).find("U_r") != std::string::npos)
      callback = entry.second;
  ASSERT_NE(callback, nullptr);
  std::string text = render(callback);
  // Each driver's active bit is tested; the active values go to the
  // resolution function as an array 1 to their count; the result is
  // applied at once without transaction dependents.
  EXPECT_EQ(occurrences(text, "(bitwise_and (convert *(add &_sinfo_"), 2u) << text;
  EXPECT_EQ(occurrences(text, "(multiply _tmp0 1))) := *(convert (add (convert &_#S_) 0))\n"), 2u) << text;
  EXPECT_NE(text.find("call &pick(&_tmp1)"), std::string::npos) << text;
  EXPECT_NE(text.find(" 8)) := 1\n"), std::string::npos) << "left bound 1\n" << text;
  EXPECT_NE(text.find(" 12)) := _tmp0\n"), std::string::npos) << "right bound the count\n" << text;
  EXPECT_NE(text.find("call &_assign_immediately((convert &_zero))"), std::string::npos) << text;
  EXPECT_NE(text.find("*_primed_assign->model := 2\n"), std::string::npos) << text;
  EXPECT_TRUE(w.messages.empty()) << w.messages[0];
}

TEST(LowerSignals, PartialDriversMarkOnlyTheirElements) {
  SignalWorld w;
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "pick");
  symbol_t* resolved_bit = subtype("rbit", bit_type, nullptr);
  set_word(resolved_bit, 3, f);
  symbol_t* vector = array_of(nullptr, resolved_bit, {int_range(0, 3)});
  symbol_t* v = object(SK_SIGNAL, "v", vector, kMultiplyDriven | kSignalRead | 0x100000);
  declare_global_object(w.cx, v, vector);
  symbol_t* i = object(SK_VARIABLE, "i", integer_type);
  w.cx.in_process = true;
  w.cx.current_process = named(new_symbol(SK_PROCESS), "p1");
  symbol_t* partial = object_of_name(driver_target(w.cx, indexed(v, {1})));
  driver_target(w.cx, indexed(v, {2}));
  w.cx.current_process = named(new_symbol(SK_PROCESS), "p2");
  symbol_t* dynamic = object_of_name(driver_target(w.cx, indexed(v, {0})));
  driver_target(w.cx, indexed_by(v, i));

  // Elements 1 and 2 only (blocks after the array's own flags byte).
  ProcedureDefinition* p = w.cx.new_procedure("init");
  w.cx.begin_procedure(p);
  EXPECT_TRUE(init_driver_sinfo(w.cx, partial));
  EXPECT_FALSE(init_driver_sinfo(w.cx, dynamic));
  w.cx.end_procedure();
  std::string text = render(p);
  for (int offset : {0, 2, 3})
    EXPECT_NE(text.find("S_) " + std::to_string(offset) + ") := 8\n"), std::string::npos)
        << offset << "\n" << text;
  EXPECT_EQ(occurrences(text, ":= 8\n"), 3u) << text;
  // An element with a variable index: every flags byte starts active.
  std::vector<std::string> fields = block_fields(w.cx.objects().sinfo(dynamic));
  EXPECT_EQ(fields, std::vector<std::string>(5, "8"));
}

TEST(LowerSignals, AnUnresolvedSignalHasOneDriverPerPart) {
  SignalWorld w;
  symbol_t* b = object(SK_SIGNAL, "b", bit_type);
  declare_global_object(w.cx, b, bit_type);
  w.cx.in_process = true;
  w.cx.current_process = named(new_symbol(SK_PROCESS), "p1");
  symbol_t* low = slice(w.s, int_range(3, 0, false));
  EXPECT_EQ(driver_target(w.cx, low), low) << "an unresolved signal has no driver signals";
  driver_target(w.cx, b);
  w.cx.current_process = named(new_symbol(SK_PROCESS), "p2");
  driver_target(w.cx, slice(w.s, int_range(7, 4, false)));  // other elements: allowed
  EXPECT_TRUE(w.messages.empty());
  driver_target(w.cx, b);
  driver_target(w.cx, indexed(w.s, {2}));
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], "C0234 : b has multiple drivers and is not resolved");
  EXPECT_EQ(w.messages[1], "C0234 : s has multiple drivers and is not resolved");
}

}  // namespace
