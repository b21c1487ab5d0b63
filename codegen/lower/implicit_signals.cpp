#include "implicit_signals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assignments.h"
#include "design_lowering.h"
#include "drivers.h"
#include "expression_lowering.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "predefined.h"
#include "processes.h"
#include "shared_bodies.h"
#include "signal_aggregates.h"
#include "sinfo_layout.h"
#include "type_builder.h"
#include "types.h"

using kernel_abi::kEventValueOffset;
using kernel_abi::kUsageRead;
using kernel_abi::kUsageRequirementMask;

namespace {

// Payload word of an attribute name that holds its implicit signal.
constexpr int kResultSlot = 2;
// Flags an implicit signal takes over from its attribute name: what the
// design's uses of the implicit signal itself require of it.
constexpr uint32_t kCarriedUsage = kUsageRequirementMask | kUsageRead;

using Implicit = ImplicitSignalTable::Implicit;
using Guard = ImplicitSignalTable::Guard;

int attribute_of(symbol_t* node) { return attribute_name_attribute(node)->name; }

expr_t* boolean_leaf(bool value) {
  value_t v{};
  v.kind = VK_DISCRETE;
  v.number = value ? 1 : 0;
  v.type = boolean_type;
  return leaf_expr(value_constant(&v));
}

// An attribute name of the prefix for a predefined attribute of BOOLEAN
// value ('EVENT), for lowering like one written in the design.
symbol_t* predefined_attribute_name(symbol_t* prefix, int32_t id) {
  symbol_t* attribute = new_symbol(SK_ATTRIBUTE);
  attribute->name = id;
  attribute->flags |= SF_LANGUAGE_ATTR;
  set_attribute_type(attribute, boolean_type);
  symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
  set_name_prefix(node, prefix);
  set_attribute_name_attribute(node, attribute);
  return node;
}

Expression* field_of(LowerContext& cx, Expression* record, const char* field) {
  return cx.builder().field_addr(record, IdString(field));
}

DataType* pointee(LowerContext& cx, Expression* address) {
  return static_cast<DataType*>(TypeBuilder::unqualify(cx.builder().pointee_type(address->get_result_type())));
}

void store_field(LowerContext& cx, Expression* record, const char* field, Expression* value) {
  Expression* address = field_of(cx, record, field);
  cx.append_stmt(cx.builder().store(address, convert_if_needed(value, pointee(cx, address))));
}

Expression* minus_one(LowerContext& cx) {
  return convert_if_needed(cx.int_const(-1), cx.runtime().void_pointer_type());
}

Expression* dependents_of(LowerContext& cx, symbol_t* signal) {
  VariableSymbol* found = cx.objects().t_depends(signal);
  VariableSymbol* list = cx.objects().has_t_depends(signal) ? found : cx.runtime().zero();
  return convert_if_needed(cx.builder().sym_addr(list), cx.runtime().int_type());
}

// The fields of an update or event record that say where the value
// goes: the whole signal, its information block when it has one, no
// second address (named as the record names it), no dependents.
template <class Record>
void store_target(LowerContext& cx, Record record, symbol_t* signal, const char* second_address) {
  store_field(cx, record(), "address", cx.builder().sym_addr(cx.objects().variable(signal)));
  VariableSymbol* sinfo = cx.objects().sinfo(signal);
  if (cx.objects().has_sinfo(signal)) {
    store_field(cx, record(), "flagaddr", cx.builder().sym_addr(sinfo));
    store_field(cx, record(), "baseflag", minus_one(cx));
  }
  store_field(cx, record(), second_address, minus_one(cx));
  store_field(cx, record(), "depends", cx.builder().sym_addr(cx.runtime().zero()));
}

// The model of the implicit signal's own assignments: its requirement
// code, transport, zero delay.
int32_t model_of(symbol_t* signal) {
  return (requirement_code(signal) << 16) | kModelTransport | kModelZeroDelay;
}

// signal := value at once (a scalar value of at most 4 bytes): the
// kernel's primed update record is filled and applied now, which also
// cancels the signal's pending transactions. Its callback runs in the next
// cycle when `wake` is set.
void assign_immediately(LowerContext& cx, symbol_t* signal, Expression* value, bool wake = true) {
  auto primed = [&]() { return cx.load(cx.runtime().primed_assign()); };
  store_field(cx, primed(), "dummy", convert_if_needed(value, cx.runtime().int_type()));
  store_field(cx, primed(), "typesize", cx.int_const(byte_size(gen_suif_type(cx, ident_type(signal)))));
  store_field(cx, primed(), "model", cx.int_const(model_of(signal)));
  store_target(cx, primed, signal, "address2");
  Expression* dependents = wake ? dependents_of(cx, signal)
                                : convert_if_needed(cx.builder().sym_addr(cx.runtime().zero()), cx.runtime().int_type());
  cx.append_stmt(cx.call_entry("_assign_immediately", {dependents}));
}

// signal <= transport (the bytes at the source) after the delay: an event
// record of the value's size, so that composite values travel whole.
void schedule_copy(LowerContext& cx, symbol_t* signal, Expression* source, int bytes, Expression* delay) {
  PointerType* char_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
  VariableSymbol* event = cx.new_tmp(cx.qualified(char_pointer));
  CallStatement* allocate = create_call_statement(cx.env(), event, cx.runtime().callee("_allocate_event"));
  allocate->append_argument(cx.int_const(bytes));
  cx.append_stmt(allocate);
  auto record = [&]() {
    return convert_if_needed(cx.load(event), cx.types()->get_pointer_type(cx.qualified(cx.runtime().event_type())));
  };
  store_field(cx, record(), "model", cx.int_const((requirement_code(signal) << 16) | kModelTransport));
  PointerType* words = cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type()));
  for (int w = 0; w < 2; ++w) {
    Expression* to = create_binary_expression(cx.env(), words, IdString("add"),
                                              convert_if_needed(field_of(cx, record(), "time"), words), cx.int_const(4 * w));
    Expression* from = create_binary_expression(cx.env(), words, IdString("add"),
                                                convert_if_needed(clone_expression(delay), words), cx.int_const(4 * w));
    cx.append_stmt(cx.builder().store(to, cx.builder().load(from)));
  }
  delete delay;
  store_target(cx, record, signal, "resume_addr");
  store_field(cx, record(), "t_depends", dependents_of(cx, signal));
  Expression* area = create_binary_expression(cx.env(), char_pointer, IdString("add"), cx.load(event),
                                              cx.int_const(static_cast<int>(kEventValueOffset)));
  cx.append_stmt(cx.call_entry("_memcpy", {convert_if_needed(area, cx.runtime().void_pointer_type()),
                                           convert_if_needed(source, cx.runtime().void_pointer_type()),
                                           cx.int_const(bytes)}));
  store_field(cx, record(), "typesize", cx.int_const(bytes));
  cx.append_stmt(cx.call_entry("_schedule_4_x", {convert_if_needed(cx.load(event), cx.runtime().void_pointer_type())}));
}

// The address of the attribute's delay (0 ns when it has none).
Expression* delay_address(LowerContext& cx, symbol_t* node) {
  expr_t* delay = attribute_name_parameter(node);
  if (delay) return cx.expressions().time_address(delay);
  return cx.builder().sym_addr(cx.runtime().tzero());
}

Expression* any_change(LowerContext& cx, const std::vector<symbol_t*>& parts, int32_t change);
symbol_t* followed_signal(LowerContext& cx, symbol_t* prefix);
void assign_implicit(LowerContext& cx, const Implicit& i, Expression* value);

// The prefix is a 'STABLE, 'QUIET or 'TRANSACTION, which change at once
// in a callback: their own implicit signals follow each of those
// assignments where it is made (assign_implicit), in the cycle it falls in.
bool changes_at_once(symbol_t* prefix) {
  symbol_t* inner = implicit_signal_named(prefix);
  return inner && attribute_of(inner) != ID_DELAYED;
}

// The prefix names a part of its signal (or an alias of it).
bool is_part_of_signal(symbol_t* prefix) {
  return prefix->kind != SK_ATTRIBUTE_NAME && object_of_name(prefix) != prefix;
}

// The prefix's change that makes 'STABLE ('EVENT) or 'QUIET ('ACTIVE)
// FALSE, an int 0 or 1 in this cycle; null after an error.
Expression* prefix_changes(LowerContext& cx, const Implicit& i) {
  symbol_t* prefix = name_prefix(i.node);
  int32_t change = attribute_of(i.node) == ID_STABLE ? ID_EVENT : ID_ACTIVE;
  if (symbol_t* aggregate = aggregate_of_signals(prefix)) return any_change(cx, aggregate_parts(aggregate), change);
  Expression* changed = cx.expressions().condition(leaf_expr(predefined_attribute_name(prefix, change)));
  return changed ? convert_if_needed(changed, cx.runtime().int_type()) : nullptr;
}

// 'STABLE and 'QUIET: FALSE now, in the callback of the prefix's signal
// ('STABLE on events of the prefix, 'QUIET on every transaction), when
// `when` holds if given, and a transaction of the same value after the
// delay (or in the next cycle with none), in place of those pending. Events
// at time 0 count like any other. The implicit signal's own callback
// turns it TRUE in that transaction's cycle (code_stable_again).
void code_stable_or_quiet(LowerContext& cx, const Implicit& i, Expression* when) {
  symbol_t* prefix = name_prefix(i.node);
  if (!when && attribute_of(i.node) == ID_STABLE) {
    when = cx.expressions().condition(leaf_expr(predefined_attribute_name(prefix, ID_EVENT)));
    if (!when) return;
  }
  if (when) cx.push_if(when);
  assign_implicit(cx, i, cx.int_const(0));
  expr_t* delay = attribute_name_parameter(i.node);
  gen_assign(cx, i.signal, delay ? kAssignValueAfter : kAssignValue, 0, boolean_leaf(false), delay);
  if (when) cx.pop_if();
}

// 'STABLE and 'QUIET turn TRUE in the callback of the implicit signal, in
// the cycle of the transaction that the prefix's last change scheduled,
// unless the prefix changes in that cycle too: then they stay FALSE,
// with no event. A pending TRUE would be applied with the signals'
// update and taken back by the prefix's callback, an event of the
// implicit signal in a cycle where its value stays FALSE. It acts only
// where the implicit signal is active: in the cycle of that transaction.
void code_stable_again(LowerContext& cx, const Implicit& i) {
  Expression* changed = prefix_changes(cx, i);
  Expression* active = cx.expressions().condition(leaf_expr(predefined_attribute_name(i.signal, ID_ACTIVE)));
  if (!changed || !active) return;
  DataType* int_type = cx.runtime().int_type();
  auto both = [&](Expression* a, Expression* b) {
    return create_binary_expression(cx.env(), int_type, IdString("logical_and"), convert_if_needed(a, int_type), b);
  };
  Expression* is_false = create_binary_expression(
      cx.env(), int_type, IdString("is_equal_to"),
      convert_if_needed(cx.load(cx.objects().variable(i.signal)), int_type), cx.int_const(0));
  Expression* unchanged = create_binary_expression(cx.env(), int_type, IdString("is_equal_to"), changed, cx.int_const(0));
  cx.push_if(both(active, both(is_false, unchanged)));
  assign_implicit(cx, i, cx.int_const(1));
  cx.pop_if();
}

// 'TRANSACTION toggles on every transaction of its prefix (when `when`
// holds if given).
void code_transaction(LowerContext& cx, const Implicit& i, Expression* when) {
  if (when) cx.push_if(when);
  DataType* bit = unqualified_data_type(gen_suif_type(cx, ident_type(i.signal)));
  Expression* now = cx.load(cx.objects().variable(i.signal));
  assign_implicit(cx, i, create_binary_expression(cx.env(), bit, IdString("bitwise_xor"), now, cx.typed_const(bit, 1)));
  if (when) cx.pop_if();
}

// The implicit signal := value at once, and the implicit signals of which
// it is the prefix follow it there; the callback of its next cycle would
// update them a cycle late.
void assign_implicit(LowerContext& cx, const Implicit& i, Expression* value) {
  assign_immediately(cx, i.signal, value, false);
  for (const Implicit& j : cx.implicit_signals().implicits()) {
    symbol_t* prefix = name_prefix(j.node);
    if (!changes_at_once(prefix) || followed_signal(cx, prefix) != i.signal) continue;
    if (attribute_of(j.node) == ID_TRANSACTION)
      code_transaction(cx, j, nullptr);
    else
      code_stable_or_quiet(cx, j, nullptr);
  }
}

// 'DELAYED: a process that, on every event of the prefix, assigns the
// prefix's value to the implicit signal with a transport delay. It waits
// first: the implicit signal starts with the prefix's value, and a
// transaction of the initialisation run would make it active (its 'QUIET
// FALSE, its 'TRANSACTION toggle) with no event of the prefix.
void code_delayed(LowerContext& cx, const Implicit& i) {
  symbol_t* prefix = name_prefix(i.node);
  symbol_t* process = new_symbol(SK_PROCESS);
  process->name = object_of_name(prefix)->name;
  begin_process_procedure(cx, process, 0, 0);
  bool saved_in_process = cx.in_process;
  symbol_t* saved_process = cx.current_process;
  cx.in_process = true;
  cx.current_process = process;
  lower_wait_on(cx, 0, 0, {prefix}, nullptr, nullptr);
  if (ExpressionLowerer::is_composite(ident_type(i.signal))) {
    // A composite goes through a signal assignment, which keeps the last
    // value and the times of each of its scalars.
    gen_assign(cx, i.signal, kAssignValueAfter, kModelTransport, leaf_expr(prefix), attribute_name_parameter(i.node));
  } else if (Expression* value = cx.expressions().signal_value_address(prefix)) {
    schedule_copy(cx, i.signal, value, byte_size(gen_suif_type(cx, ident_type(i.signal))), delay_address(cx, i.node));
  }
  cx.in_process = saved_in_process;
  cx.current_process = saved_process;
  end_process_procedure(cx);
  cx.units().add_context_process(process);
}

// The signals that keep a last value, in the order of their object ids.
std::vector<symbol_t*> last_value_signals(LowerContext& cx) {
  std::vector<symbol_t*> signals;
  for (symbol_t* signal : cx.objects().signals_with_sinfo())
    if (requirement_code(signal) & kernel_abi::kRequireLastValue) signals.push_back(signal);
  std::sort(signals.begin(), signals.end(), [](symbol_t* a, symbol_t* b) { return a->id < b->id; });
  return signals;
}

// Initial values: 'DELAYED the prefix's, 'STABLE and 'QUIET TRUE; and
// the last value of every signal that keeps one, its initial value.
void code_initial_values(LowerContext& cx, const std::vector<Implicit>& implicits) {
  std::vector<symbol_t*> keep_last_value = last_value_signals(cx);
  auto* lowerer = &cx.expressions();
  if (implicits.empty() && keep_last_value.empty()) return;
  symbol_t* process = new_symbol(SK_PROCESS);
  ProcedureDefinition* procedure = cx.new_procedure(cx.object_name(process, 'P', "implicit_signals"));
  cx.objects().set_procedure(process, procedure);
  cx.units().add_init_process(process);
  cx.begin_procedure(procedure);
  for (const Implicit& i : implicits) {
    VariableSymbol* variable = cx.objects().variable(i.signal);
    switch (attribute_of(i.node)) {
    case ID_DELAYED: {
      Expression* value = cx.expressions().signal_value_address(name_prefix(i.node));
      if (!value) break;
      int bytes = byte_size(variable->get_type());
      cx.append_stmt(cx.call_entry("_memcpy", {convert_if_needed(cx.builder().sym_addr(variable),
                                                                 cx.runtime().void_pointer_type()),
                                               convert_if_needed(value, cx.runtime().void_pointer_type()),
                                               cx.int_const(bytes)}));
      break;
    }
    case ID_STABLE: case ID_QUIET:
      cx.append_stmt(cx.builder().store_var(variable, cx.typed_const(unqualified_data_type(variable->get_type()), 1)));
      break;
    default: break;
    }
  }
  // A GUARD signal whose expression reads them was given its initial
  // value before they had theirs: it takes it again.
  std::vector<symbol_t*> guards;
  for (const Guard& g : cx.implicit_signals().guards()) {
    bool reads_implicit = std::any_of(implicits.begin(), implicits.end(),
                                      [&](const Implicit& i) { return i.signal == g.read; });
    if (!reads_implicit || !cx.objects().has_variable(g.guard) || base_type_of(ident_type(g.guard)) != boolean_type ||
        std::find(guards.begin(), guards.end(), g.guard) != guards.end())
      continue;
    guards.push_back(g.guard);
    VariableSymbol* variable = cx.objects().variable(g.guard);
    if (Expression* value = cx.expressions().condition(object_default(g.guard)))
      cx.append_stmt(cx.builder().store_var(variable, convert_if_needed(value, unqualified_data_type(variable->get_type()))));
  }
  if (lowerer)
    for (symbol_t* signal : keep_last_value) lowerer->init_last_value(signal);
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
}

// The signal whose transactions an implicit signal of the prefix follows:
// the prefix's own, or for an implicit signal of an implicit signal
// ('DELAYED(T)'STABLE), the inner implicit signal.
symbol_t* followed_signal(LowerContext& cx, symbol_t* prefix) {
  if (symbol_t* inner = implicit_signal_named(prefix)) return implicit_signal(cx, inner);
  return object_of_name(prefix);
}

}  // namespace

symbol_t* implicit_signal(LowerContext& cx, symbol_t* node) {
  if (symbol_t* made = word(node, kResultSlot)) return made;
  symbol_t* prefix = name_prefix(node);
  int id = attribute_of(node);
  // A port associated element by element: the elaborator gives its
  // 'DELAYED as the actuals' own.
  symbol_t* aggregate = aggregate_of_signals(prefix);
  if (aggregate && id == ID_DELAYED) {
    cx.error("C0003 : 'DELAYED of a port associated element by element is read only as a value or in a wait");
    return nullptr;
  }
  symbol_t* signal = aggregate ? object_of_name(aggregate_parts(aggregate).front()) : followed_signal(cx, prefix);
  if (!signal || signal->kind != SK_SIGNAL) {
    cx.error("C0034 : Internal error: reduce_attibute");
    return nullptr;
  }
  // 'DELAYED has the prefix's own type, composite or not.
  symbol_t* type = id == ID_DELAYED ? ident_type(prefix) : id == ID_TRANSACTION ? bit_type : boolean_type;
  symbol_t* implicit = new_symbol(SK_SIGNAL);
  implicit->name = signal->name;
  implicit->flags = node->flags & kCarriedUsage;
  // 'STABLE and 'QUIET turn TRUE in their own callback, which reads
  // their active flag.
  if (id == ID_STABLE || id == ID_QUIET) implicit->flags |= kSignalRead | kernel_abi::kUsageRequireFlags;
  set_object_type(implicit, type);
  // Of an object of a shared body: each instance has its own, made from
  // the instance's own object (of an implicit signal of an implicit
  // signal, from the object under both).
  if (!aggregate && add_shared_implicit_signal(cx, node, object_of_name(prefix), implicit)) {
    set_word(node, kResultSlot, implicit);
    return implicit;
  }
  if (!declare_global_object(cx, implicit, type)) return nullptr;
  set_word(node, kResultSlot, implicit);
  cx.implicit_signals().add_implicit(node, implicit);
  // The prefix's callback, made with the unit's dependents, keeps
  // 'STABLE, 'QUIET and 'TRANSACTION up to date; the callback of each
  // actual's signal for a port associated element by element.
  if (id != ID_DELAYED && !aggregate) queue_dependent(cx, signal);
  if (aggregate)
    for (symbol_t* part : aggregate_parts(aggregate))
      queue_dependent(cx, cx.drivers().storage_owner(object_of_name(part)));
  return implicit;
}

symbol_t* attribute_of_prefix(symbol_t* node, symbol_t* prefix) {
  symbol_t* copy = clone_symbol(node);
  set_name_prefix(copy, prefix);
  if (is_implicit_signal_attribute(node)) set_word(copy, kResultSlot, nullptr);
  return copy;
}

symbol_t* implicit_signal_of(LowerContext& cx, symbol_t* node, symbol_t* prefix) {
  return implicit_signal(cx, attribute_of_prefix(node, prefix));
}

namespace {

// The GUARD signal takes its expression's value in the callback of the
// signal of which the expression reads this part.
void follow_signal_part(LowerContext& cx, symbol_t* guard, symbol_t* part, expr_t* value) {
  symbol_t* signal = object_of_name(part);
  if (!signal || signal->kind != SK_SIGNAL) return;
  // A port that shares its actual's storage is the actual's signal: the
  // actual's callback follows the guard.
  symbol_t* owner = cx.drivers().storage_owner(signal);
  if (owner != signal) {
    if (part == signal) part = owner;
    signal = owner;
  }
  cx.implicit_signals().add_guard_read(signal, guard, part, value);
  queue_dependent(cx, signal);
}

// An implicit signal the guard expression reads changes in its own
// transactions (a 'STABLE or 'QUIET that turns TRUE after its delay, a
// 'DELAYED), whose callback follows it; 'STABLE, 'QUIET and 'TRANSACTION
// also change in the callback of their prefix, which updates them before
// it follows the GUARD signal, so that the guard sees them in the cycle
// they change in.
void follow_implicit_signal(LowerContext& cx, symbol_t* guard, symbol_t* node, expr_t* value) {
  symbol_t* implicit = implicit_signal(cx, node);
  if (!implicit) return;
  if (cx.objects().has_t_depends(implicit)) cx.implicit_signals().add_guard_read(implicit, guard, implicit, value);
  if (attribute_of(node) == ID_DELAYED) return;
  symbol_t* prefix = name_prefix(node);
  follow_signal_part(cx, guard, is_static_part(prefix) ? prefix : object_of_name(prefix), value);
}

}  // namespace

void follow_expression(LowerContext& cx, symbol_t* follower, expr_t* expression) {
  expr_t* followed = expression ? expression : object_default(follower);
  if (!followed) return;
  for (symbol_t* part : static_prefixes_read(followed)) {
    if (is_implicit_signal_attribute(part)) {
      follow_implicit_signal(cx, follower, part, expression);
      continue;
    }
    follow_signal_part(cx, follower, part, expression);
  }
}

void follow_guard_expression(LowerContext& cx, symbol_t* guard) { follow_expression(cx, guard, nullptr); }

namespace {

// A port that shares its actual's storage is the actual's signal: its
// implicit signals follow the actual's transactions, in the actual's
// callback.
bool same_signal(LowerContext& cx, symbol_t* prefix, symbol_t* signal) {
  if (prefix == signal) return true;
  if (!prefix || !cx.objects().has_t_depends(prefix) || !cx.objects().has_t_depends(signal)) return false;
  return cx.objects().t_depends(prefix) == cx.objects().t_depends(signal);
}

// 'EVENT (or 'ACTIVE) of any of the parts, an int 0 or 1; null for none.
Expression* any_change(LowerContext& cx, const std::vector<symbol_t*>& parts, int32_t change) {
  Expression* any = nullptr;
  for (symbol_t* part : parts) {
    Expression* one = cx.expressions().condition(leaf_expr(predefined_attribute_name(part, change)));
    if (!one) continue;
    one = convert_if_needed(one, cx.runtime().int_type());
    any = any ? create_binary_expression(cx.env(), cx.runtime().int_type(), IdString("logical_or"), any, one) : one;
  }
  return any;
}

// When the callback of the signal updates an implicit signal of an
// aggregate of signals: a part of the signal has an event (`change`
// 'EVENT) or is active ('ACTIVE), and no part of a signal met before it in
// the aggregate has, so that the implicit signal changes once in a cycle
// whichever of the signals' callbacks run. Null when no part is of the
// signal.
Expression* first_change_of(LowerContext& cx, symbol_t* aggregate, symbol_t* signal, int32_t change) {
  std::vector<symbol_t*> parts = aggregate_parts(aggregate);
  std::vector<symbol_t*> before;  // the signals met before this one
  for (symbol_t* part : parts) {
    if (same_signal(cx, object_of_name(part), signal)) break;
    before.push_back(object_of_name(part));
  }
  std::vector<symbol_t*> mine, earlier;
  for (symbol_t* part : parts) {
    auto same = [&](symbol_t* s) { return same_signal(cx, object_of_name(part), s); };
    if (same(signal))
      mine.push_back(part);
    else if (std::any_of(before.begin(), before.end(), same))
      earlier.push_back(part);
  }
  Expression* changed = any_change(cx, mine, change);
  Expression* changed_before = changed ? any_change(cx, earlier, change) : nullptr;
  if (!changed_before) return changed;
  DataType* int_type = cx.runtime().int_type();
  Expression* none_before =
      create_binary_expression(cx.env(), int_type, IdString("is_equal_to"), changed_before, cx.int_const(0));
  return create_binary_expression(cx.env(), int_type, IdString("logical_and"), changed, none_before);
}

}  // namespace

bool code_attribute_dependents(LowerContext& cx, symbol_t* signal) {
  bool made = false;
  for (const Implicit& i : cx.implicit_signals().implicits()) {
    int id = attribute_of(i.node);
    if (i.signal != signal || (id != ID_STABLE && id != ID_QUIET)) continue;
    code_stable_again(cx, i);
    made = true;
  }
  // 'STABLE, 'QUIET and 'TRANSACTION first: a guard expression that reads
  // them sees the values they take in this cycle.
  for (const Implicit& i : cx.implicit_signals().implicits()) {
    int id = attribute_of(i.node);
    symbol_t* aggregate = aggregate_of_signals(name_prefix(i.node));
    bool implicit = id == ID_STABLE || id == ID_QUIET || id == ID_TRANSACTION;
    Expression* when = aggregate && implicit ? first_change_of(cx, aggregate, signal, id == ID_STABLE ? ID_EVENT : ID_ACTIVE)
                                             : nullptr;
    if (changes_at_once(name_prefix(i.node))) continue;
    if (aggregate ? !when : !same_signal(cx, followed_signal(cx, name_prefix(i.node)), signal)) continue;
    // The callback runs on every transaction of the whole signal: the
    // 'QUIET of a part (an element, a slice, a field) counts only the
    // cycles where the part is active.
    if (!when && id == ID_QUIET && is_part_of_signal(name_prefix(i.node)) && !(when = prefix_changes(cx, i))) continue;
    switch (id) {
    case ID_STABLE: case ID_QUIET: code_stable_or_quiet(cx, i, when); made = true; break;
    case ID_TRANSACTION: code_transaction(cx, i, when); made = true; break;
    default: break;
    }
  }
  // A GUARD signal (or a port following its converted actual) takes its
  // expression's value in the cycles where a part of the signal that the
  // expression reads is active, once per cycle.
  for (const Guard& g : cx.implicit_signals().guards()) {
    if (g.read != signal || !cx.objects().has_variable(g.guard)) continue;
    const bool condition = base_type_of(ident_type(g.guard)) == boolean_type;
    expr_t* followed = g.value ? g.value : object_default(g.guard);
    Expression* value = condition ? cx.expressions().condition(followed) : nullptr;
    // The callback runs on every transaction of the signal: a whole signal
    // read needs no test.
    bool whole = std::find(g.parts.begin(), g.parts.end(), signal) != g.parts.end();
    Expression* active = whole ? nullptr : any_change(cx, g.parts, ID_ACTIVE);
    if ((condition && !value) || (!whole && !active)) continue;
    if (active) cx.push_if(active);
    if (condition) {
      assign_immediately(cx, g.guard, value);
    } else {
      // A port that follows at once has no transactions of its own: what
      // depends on it (a port converted from it in turn, its implicit
      // signals) follows it here, in the same cycle.
      assign_at_once(cx, g.guard, followed);
      static int depth = 0;
      if (depth < 16) {
        ++depth;
        code_attribute_dependents(cx, g.guard);
        --depth;
      }
    }
    if (active) cx.pop_if();
    made = true;
  }
  return made;
}

void code_implicit_signals(LowerContext& cx) {
  std::vector<Implicit> implicits = cx.implicit_signals().take_implicits();
  for (const Implicit& i : implicits)
    if (attribute_of(i.node) == ID_DELAYED) code_delayed(cx, i);
  code_initial_values(cx, implicits);
}

void ImplicitSignalTable::add_implicit(symbol_t* node, symbol_t* signal) { implicits_.push_back(Implicit{node, signal}); }

std::vector<ImplicitSignalTable::Implicit> ImplicitSignalTable::take_implicits() {
  std::vector<Implicit> taken = std::move(implicits_);
  implicits_.clear();
  return taken;
}

void ImplicitSignalTable::add_guard_read(symbol_t* signal, symbol_t* guard, symbol_t* part, expr_t* value) {
  auto same = [&](const Guard& g) { return g.read == signal && g.guard == guard; };
  auto found = std::find_if(guards_.begin(), guards_.end(), same);
  if (found == guards_.end()) found = guards_.insert(guards_.end(), Guard{signal, guard, {}, value});
  found->parts.push_back(part);
}
