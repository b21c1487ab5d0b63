// The interface of an instance block that the elaborator left unsubstituted
// (it substitutes it only under -fn): the block's formal ports with the
// instance's port map. The elaborator has settled the block's generics
// (each holds its value, or is a read-only object of the block initialised
// with its actual); they are read as they are. Each port is bound here the
// way the substitution would bind it: a port associated with a whole signal
// shares that signal's storage; one associated with a part of a signal is
// associated with the alias of that part that the elaborator made of its
// formal (the block's statements name the alias); and a
// port associated with an expression or left open is a signal of its own
// initialised with the expression or its default. A port with a conversion
// function is a signal of its own, and concurrent assignments carry the
// converted values between it and its actual; so does a port of mode in or
// out associated part by part, with the aggregate of its actuals.
#include "blocks.h"

#include "call_resolution.h"
#include "default_values.h"
#include "design_lowering.h"
#include "expression_lowering.h"
#include "folding.h"
#include "implicit_signals.h"
#include "ir_types.h"
#include "drivers.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "processes.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// Association flags: a conversion function applies to the actual or the formal.
constexpr uint32_t kActualConversion = 0x10;
constexpr uint32_t kFormalConversion = 0x20;
// Signal usage bits that say how a signal is read, driven and what its
// signal-information block holds.
constexpr uint32_t kSignalUsage = 0x7E0000;
constexpr uint32_t kSignalDriven = 0x100000;

// Port modes.
constexpr uint32_t kModeIn = 1, kModeOut = 2, kModeInout = 3, kModeBuffer = 4;

int form_of(symbol_t* association) { return static_cast<int>(association->payload[ASSOC_FORM]); }

// The actual as an expression.
expr_t* actual_expression(symbol_t* association) {
  if (form_of(association) == FORM_NAME) {
    symbol_t* name = word(association, ASSOC_NAME);
    return name ? leaf_expr(name) : nullptr;
  }
  return word<expr_t>(association, ASSOC_EXPR);
}

// The subtype an object of the formal's type takes for this actual: the
// formal's own when constrained (by the instance's generics too), else the
// actual's.
symbol_t* constrained_type(symbol_t* formal, symbol_t* association) {
  symbol_t* type = ident_type(formal);
  if (is_constrained_type(type)) return type;
  // Bounds from the instance's generics, bound before its ports.
  if (symbol_t* bound = folded_array_type(type)) return bound;
  symbol_t* actual_type = nullptr;
  if (form_of(association) != FORM_OPEN) actual_type = word(association, ASSOC_TYPE);
  if (symbol_t* actual = named_actual(association)) actual_type = ident_type(actual);
  return actual_type && is_constrained_type(actual_type) ? actual_type : nullptr;
}

bool declares(scope_t* scope, symbol_t* declaration) {
  for (decl_link_t* link = scope->first; link; link = link->next)
    if (link->symbol == declaration) return true;
  return false;
}

void add_declaration(scope_t* scope, symbol_t* declaration) {
  if (declares(scope, declaration)) return;
  auto* link = new decl_link_t{};
  link->symbol = declaration;
  link->next = scope->first;
  scope->first = link;
}

void remove_declaration(scope_t* scope, symbol_t* declaration) {
  for (decl_link_t** link = &scope->first; *link;)
    if ((*link)->symbol == declaration)
      *link = (*link)->next;
    else
      link = &(*link)->next;
}

// The formal shares the actual signal's storage.
void share_signal(LowerContext& cx, symbol_t* formal, symbol_t* actual) {
  formal->flags |= actual->flags & kSignalUsage;
  cx.drivers().share_storage(formal, actual);
  cx.objects().share(formal, actual);
}

// The element count of a one-dimensional array type of static bounds, -1
// for any other type.
long long static_length(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base || base->kind != SK_CONSTRAINED_ARRAY || array_dimensions(type) != 1) return -1;
  range_t* range = index_range(type, 0);
  return range ? range_length(range) : -1;
}

// A call of the conversion function with one actual: the object, or
// (when given) the value of the object's type.
expr_t* converted(symbol_t* conversion, symbol_t* object, expr_t* value = nullptr) {
  symbol_t* function = conversion && conversion->kind == SK_CALL ? call_subprogram(conversion) : conversion;
  symbol_t* argument = new_symbol(SK_ASSOCIATION);
  argument->payload[ASSOC_FORM] = value ? FORM_EXPR : FORM_NAME;
  argument->payload[ASSOC_EXPR] = reinterpret_cast<word_t>(value);
  argument->payload[ASSOC_NAME] = reinterpret_cast<word_t>(value ? nullptr : object);
  argument->payload[ASSOC_TYPE] = reinterpret_cast<word_t>(ident_type(object));
  symbol_t* call = new_symbol(SK_CALL);
  set_call_subprogram(call, function);
  set_call_args(call, new_list_cell(argument, nullptr));
  return leaf_expr(call);
}

// The object inside an actual-side conversion: the call's first actual.
symbol_t* inside_conversion(expr_t* actual) {
  symbol_t* call = actual && actual->op == 0 ? actual->leaf : nullptr;
  if (!call || call->kind != SK_CALL) return nullptr;
  list_cell_t* first = call_args(call);
  symbol_t* argument = first ? first->elem : nullptr;
  if (argument && argument->kind == SK_ASSOCIATION && argument->payload) return named_actual(argument);
  return argument;
}

}  // namespace

void append_assignment(stmt_t* list, symbol_t* target, expr_t* value) {
  stmt_t* s = new_stmt(STMT_COND_ASSIGN, 0, 0);
  set_assign_target(s, target);
  auto* element = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
  element->first = value;
  auto* waveform = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
  waveform->first = element;
  set_cond_assign_waveforms(s, waveform);
  stmt_t** tail = &list->next;
  while (*tail) tail = &(*tail)->next;
  *tail = s;
}

uint32_t part_by_part_mode(symbol_t* formal, symbol_t* aggregate) {
  const uint32_t mode = formal->flags & SF_MODE;
  if (mode != kModeInout && mode != kModeBuffer) return mode;
  for (aggregate_element_t* element = aggregate_elements(aggregate); element; element = element->next) {
    symbol_t* actual = element->expr && element->expr->op == 0 ? element->expr->leaf : nullptr;
    symbol_t* signal = actual ? object_of_name(actual) : nullptr;
    if (!signal || signal->kind != SK_SIGNAL) return mode;
    symbol_t* type = ident_type(signal);
    symbol_t* base = strip_subtypes(type);
    bool array = base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
    if (resolution_of(type) || (array && resolution_of(array_element(base)))) return mode;
  }
  return kModeOut;
}

bool part_of_aggregate(symbol_t* name) {
  symbol_t* prefix = name && (name->kind == SK_SLICE_NAME || name->kind == SK_INDEXED_NAME) ? name_prefix(name) : nullptr;
  return prefix && (prefix->kind == SK_AGGREGATE || part_of_aggregate(prefix));
}

namespace {

// The formal, a signal of its own, starts from the actual's value; before
// its first event its last value is its own initial value.
void start_from_actual(LowerContext& cx, symbol_t* formal, expr_t* actual) {
  cx.port_own_initial_values[formal] = object_default(formal);
  set_object_default(formal, actual);
}

// The formal, a signal of its own, takes the actual's value from the start
// and on every change.
void follow_actual(LowerContext& cx, symbol_t* formal, expr_t* actual, stmt_t* conversions) {
  formal->flags |= kSignalDriven;
  start_from_actual(cx, formal, actual);
  append_assignment(conversions, formal, actual);
}

}  // namespace

// A port with a conversion function: a signal of its own (of the formal's
// type) between the conversions. An actual-side conversion gives it the
// converted actual, initially and on every change; a formal-side one
// assigns its converted value to the actual. The formal is one signal, so
// an inout port converted both ways that the block does not drive passes
// on its default (its driving value), not the value it reads; one that the
// block drives has two drivers.
bool bind_converted_port(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope,
                         stmt_t* conversions) {
  if (!is_constrained_type(ident_type(formal))) {
    // Bounds from the instance's generics, bound before its ports.
    symbol_t* bound = folded_array_type(ident_type(formal));
    if (!bound) return false;
    set_object_type(formal, bound);
  }
  expr_t* actual = actual_expression(association);
  if (association->flags & kFormalConversion) {
    auto* designator = word<word_t>(association, ASSOC_FORMAL);
    symbol_t* conversion = designator ? reinterpret_cast<symbol_t*>(designator[DESIGNATOR_OPERAND]) : nullptr;
    symbol_t* target = association->flags & kActualConversion ? inside_conversion(actual) : named_actual(association);
    if (!conversion || !target || object_of_name(target)->kind != SK_SIGNAL) return false;
    object_of_name(target)->flags |= kSignalDriven;
    expr_t* initial = object_default(formal);
    bool undriven = (association->flags & kActualConversion) && !(formal->flags & kSignalDriven) && initial;
    if (!undriven) formal->flags |= kSignalRead;
    expr_t* value = converted(conversion, formal, undriven ? initial : nullptr);
    // A whole unresolved actual has no source but the port: it takes the
    // converted value in the cycle the port is active, as a converted in
    // port follows its actual; an assignment would give it a delta later.
    if (!(association->flags & kActualConversion) && target->kind == SK_SIGNAL &&
        !type_is_resolved(ident_type(target)) && follows_at_once(cx, target))
      follow_expression(cx, target, value);
    else
      append_assignment(conversions, target, value);
    // A whole actual that only the port drives starts from the converted
    // port default (or the converted initial value of a port without one),
    // as the port's driver does.
    if (target->kind == SK_SIGNAL && (initial || !type_is_resolved(ident_type(target)))) {
      symbol_t* driving = clone_symbol(formal);
      set_object_default(driving, converted(conversion, formal, initial));
      add_driving_port(cx, scope, driving, target);
    }
  }
  if (association->flags & kActualConversion) {
    if (!actual) return false;
    // An in port takes the converted value in the cycle its actual is
    // active, as a GUARD signal follows its expression: an assignment
    // would give it one delta later.
    if ((formal->flags & SF_MODE) == kModeIn && !(association->flags & kFormalConversion) &&
        follows_at_once(cx, formal)) {
      start_from_actual(cx, formal, actual);
      follow_guard_expression(cx, formal);
    } else {
      follow_actual(cx, formal, actual, conversions);
    }
  }
  add_declaration(scope, formal);
  return true;
}

namespace {

// Whether every value of the inner subtype belongs to the outer one; true
// when the outer's range is not known here (no check can be made).
bool covers(symbol_t* outer, symbol_t* inner) {
  range_t* o = static_subtype_range(outer);
  if (!o || (o->kind != RK_INTEGER && o->kind != RK_REAL)) return true;
  range_t* i = static_subtype_range(inner);
  if (!i || i->kind != o->kind) return false;
  auto low = [](range_t* r) {
    return r->kind == RK_REAL ? (range_ascending(r) ? r->left_real : r->right_real)
                              : static_cast<double>(range_ascending(r) ? r->left : r->right);
  };
  auto high = [](range_t* r) {
    return r->kind == RK_REAL ? (range_ascending(r) ? r->right_real : r->left_real)
                              : static_cast<double>(range_ascending(r) ? r->right : r->left);
  };
  // A null range has no value.
  return low(i) > high(i) || (low(o) <= low(i) && high(i) <= high(o));
}

}  // namespace

// A port associated with a signal sees every value the actual takes, and
// gives the actual every value it drives: a scalar value the receiving
// side's subtype does not hold is checked when it arrives (what an out
// port drives is checked against its own subtype where it is assigned),
// and an array must have its actual's length.
namespace {

void add_checks_on(LowerContext& cx, symbol_t* formal, symbol_t* declared, symbol_t* association, symbol_t* actual,
                   std::vector<PortCheck>* checks) {
  if (association->flags & (kActualConversion | kFormalConversion)) return;
  if (!actual || actual->kind == SK_AGGREGATE || object_of_name(actual)->kind != SK_SIGNAL) return;
  symbol_t* actual_type = actual->kind == SK_SIGNAL ? ident_type(actual) : word(association, ASSOC_TYPE);
  if (!declared || !actual_type) return;
  // Bounds from the instance's generics have their values now.
  auto length = [&](symbol_t* type) {
    long long n = static_length(type);
    symbol_t* folded = n < 0 ? bound_signal_type(cx, formal, type) : nullptr;
    return folded ? static_length(folded) : n;
  };
  long long formal_length = length(declared), actual_length = length(actual_type);
  if (formal_length >= 0 && actual_length >= 0 && formal_length != actual_length) {
    checks->push_back({actual, nullptr});
    return;
  }
  const uint32_t mode = formal->flags & SF_MODE;
  const bool drives = mode == kModeOut || mode == kModeInout || mode == kModeBuffer;
  if (mode != kModeOut && !covers(declared, actual_type)) checks->push_back({actual, declared});
  if (drives && !covers(actual_type, declared)) checks->push_back({actual, actual_type});
}

}  // namespace

void add_port_checks(LowerContext& cx, symbol_t* formal, symbol_t* declared, symbol_t* association,
                     std::vector<PortCheck>* checks) {
  add_checks_on(cx, formal, declared, association, named_actual(association), checks);
}

namespace {

bool bind_port(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope, stmt_t* conversions,
               std::vector<PortCheck>* checks) {
  if (association->flags & (kActualConversion | kFormalConversion))
    return bind_converted_port(cx, formal, association, scope, conversions);
  symbol_t* declared = ident_type(formal);
  symbol_t* type = constrained_type(formal, association);
  if (!type) return false;
  set_object_type(formal, type);
  symbol_t* actual = named_actual(association);
  // A port of mode in or out associated part by part (an aggregate of its
  // actuals) is a signal of its own that follows the aggregate, or whose
  // value the aggregate's signals take.
  const uint32_t mode = actual && actual->kind == SK_AGGREGATE ? part_by_part_mode(formal, actual) : 0;
  if (form_of(association) == FORM_NAME && actual && actual->kind == SK_AGGREGATE && (mode == 1 || mode == 2)) {
    if (mode == 1) {
      follow_actual(cx, formal, leaf_expr(actual), conversions);
    } else {
      formal->flags |= kSignalRead;
      append_assignment(conversions, actual, leaf_expr(formal));
    }
    add_declaration(scope, formal);
    return true;
  }
  // An in port whose actual is a part (slice or element) of an outer port
  // associated part by part follows that part of the aggregate of actuals.
  if (form_of(association) == FORM_NAME && part_of_aggregate(actual) && (formal->flags & SF_MODE) == kModeIn) {
    follow_actual(cx, formal, leaf_expr(actual), conversions);
    add_declaration(scope, formal);
    return true;
  }
  // A name actual that is missing, or an aggregate of signals driven by the
  // port: as a signal of its own the port would neither follow nor drive
  // its actual, so it is left to the elaborator's substitution.
  if (form_of(association) == FORM_NAME && (!actual || actual->kind == SK_AGGREGATE)) return false;
  if (actual && actual->kind == SK_SIGNAL) {
    if (!cx.objects().has_variable(actual)) return false;
    share_signal(cx, formal, actual);
    remove_declaration(scope, formal);  // no storage of its own
    add_port_checks(cx, formal, declared, association, checks);
    add_driving_port(cx, scope, formal, actual);
    return true;
  }
  // The port's formal, an alias of the part of a signal it is associated
  // with: the port is checked against that part and gives it its default.
  if (symbol_t* alias = part_port_alias(formal, association)) {
    symbol_t* part = alias_name(alias);
    add_checks_on(cx, formal, declared, association, part, checks);
    add_driving_port(cx, scope, formal, part);
    cx.drivers().add_port_alias(alias, formal);
    return true;
  }
  // An expression or open: a signal of its own with that initial value,
  // declared and initialised with the block's declarations.
  if (form_of(association) != FORM_OPEN) start_from_actual(cx, formal, assoc_expr(association));
  add_declaration(scope, formal);
  return true;
}

}  // namespace

bool bind_instance_interface(LowerContext& cx, symbol_t* block, stmt_t* conversions, std::vector<PortCheck>* checks) {
  if (!ident_scope(block)) set_block_scope(block, new_scope());
  scope_t* scope = ident_scope(block);
  bool bound = true, explained = true;
  for (auto *f = block_ports(block), *a = block_port_map(block); f && a; f = f->next, a = a->next) {
    if (!f->elem || !a->elem || !a->elem->payload) continue;
    if (bind_port(cx, f->elem, a->elem, scope, conversions, checks)) continue;
    bound = false;
    if (drives_resolved_part_by_part(f->elem, a->elem))
      report_driven_part_by_part(cx, f->elem, block);
    else
      explained = false;
  }
  if (!explained)
    cx.error("C0034 : Internal error lower_block: interface of " + LowerContext::name_of(block) +
             " not substituted (elaborate with -fn)");
  return bound;
}

bool drives_resolved_part_by_part(symbol_t* formal, symbol_t* association) {
  if (!association || !association->payload || form_of(association) != FORM_NAME ||
      (association->flags & (kActualConversion | kFormalConversion)))
    return false;
  symbol_t* actual = named_actual(association);
  if (!actual || actual->kind != SK_AGGREGATE) return false;
  uint32_t mode = part_by_part_mode(formal, actual);
  return mode == kModeInout || mode == kModeBuffer;
}

void report_driven_part_by_part(LowerContext& cx, symbol_t* formal, symbol_t* instance) {
  cx.error("C0241 : Port " + LowerContext::name_of(formal) + " of " + LowerContext::name_of(instance) +
           " drives resolved signals associated element by element: only the instance flattening binds it"
           " (elaborate with -fn, without -D1 or -D0)");
}

void lower_port_checks(LowerContext& cx, stmt_t* instance, const std::vector<PortCheck>& checks) {
  auto* x = &cx.expressions();
  for (const PortCheck& check : checks) {
    symbol_t* process = new_symbol(SK_PROCESS);
    begin_process_procedure(cx, process, instance->file, instance->line);
    cx.current_statement = instance;  // the halt names the instance's line
    std::vector<symbol_t*> sensitivity;
    if (check.subtype) {
      delete x->range_checked(x->value(leaf_expr(check.actual), nullptr), check.subtype, nullptr);
      sensitivity.push_back(check.actual);
    } else {
      x->halt_call(ExpressionLowerer::kHaltLengthMismatch | kernel_abi::kHaltEndsProcess);
    }
    lower_wait_on(cx, instance->file, instance->line, sensitivity, nullptr, nullptr);
    end_process_procedure(cx);
    cx.units().add_context_process(process);
  }
}

// The driving value of a port that its block does not drive, and the
// initial value of the drivers it has, is the port's default: an actual
// whose part no driver drives (it is not resolved with others; other
// elements of it may be driven) starts from it. A resolved actual's
// drivers start from it by `driver_target`.
void add_driving_port(LowerContext& cx, scope_t* scope, symbol_t* formal, symbol_t* actual) {
  uint32_t mode = formal->flags & SF_MODE;
  if (mode == kModeOut || mode == kModeInout || mode == kModeBuffer) cx.drivers().add_driving_port(scope, formal, actual);
}

bool init_driving_ports(LowerContext& cx, scope_t* scope) {
  const auto* ports = cx.drivers().driving_ports(scope);
  if (!ports) return false;
  auto* ex = &cx.expressions();
  bool generated = false;
  for (const auto& port : *ports) {
    symbol_t* formal = port.first;
    symbol_t* signal = port.second;
    // Drivers of other elements of the actual leave this part to the port.
    if (!signal || drivers_reach(cx, signal)) continue;
    // A scalar port whose range reads generics starts from its left bound.
    expr_t* initial = object_default(formal);
    if (!initial) initial = run_time_left_bound(ident_type(formal));
    if (initial) {
      ex->assign_variable(signal, initial);
    } else {
      ValueBlock* block = default_init_block(cx, ident_type(formal));
      Expression* address = ex->signal_value_address(signal);
      if (!block || !address) continue;
      VariableSymbol* constant = ex->make_constvar(cx.qualified(block->get_type()), block);
      ex->memcpy_stmt(address, cx.builder().sym_addr(constant), ex->int_value(byte_size(block->get_type())));
    }
    generated = true;
  }
  return generated;
}
