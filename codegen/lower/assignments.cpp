#include "assignments.h"

#include "aggregate_targets.h"

#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "image_format.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "processes.h"
#include "sinfo_layout.h"
#include "type_builder.h"
#include "types.h"

namespace {

constexpr int32_t kTimeName = 265;
constexpr int32_t kNullName = 129;
// A parameter whose variable holds the address of its actual.
constexpr uint32_t kIndirectObject = 0x10000;

template <class T> T* word(stmt_t* s, int n) { return reinterpret_cast<T*>(s->payload[n]); }

bool is_time(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  return base && base->kind == SK_PHYSICAL_TYPE && base->name == kTimeName;
}

bool is_composite(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  if (!base) return false;
  return base->kind == SK_RECORD_TYPE || base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY;
}

// The value `null` of a null transaction, or no value at all.
bool is_null_value(expr_t* value) {
  return !value || (value->op == OP_LEAF && value->leaf && value->leaf->name == kNullName &&
                    value->leaf->kind == SK_CONSTANT);
}

DataType* pointee(LowerContext& cx, Expression* address) {
  return static_cast<DataType*>(TypeBuilder::unqualify(cx.builder().pointee_type(address->get_result_type())));
}

// Stores the value into the field of the record the pointer points to.
void store_field(LowerContext& cx, Expression* record, const char* field, Expression* value) {
  Expression* address = cx.builder().field_addr(record, IdString(field));
  cx.append_stmt(cx.builder().store(address, convert_if_needed(value, pointee(cx, address))));
}

Expression* minus_one(LowerContext& cx) {
  return convert_if_needed(cx.int_const(-1), cx.runtime().void_pointer_type());
}

Expression* pointer_to(LowerContext& cx, Expression* address, DataType* type) {
  return convert_if_needed(address, cx.types()->get_pointer_type(cx.qualified(type)));
}

// What every kernel path of one scalar assignment needs.
struct Assignment {
  int32_t model = 0;
  symbol_t* type = nullptr;
  Expression* address = nullptr;     // the target's value
  VariableSymbol* sinfo = nullptr;   // the signal-information block, when the signal has one
  VariableSymbol* t_depends = nullptr;
  Expression* value = nullptr;       // null for a null transaction
};

Expression* t_depends_address(LowerContext& cx, const Assignment& a) {
  return cx.builder().sym_addr(a.t_depends ? a.t_depends : cx.runtime().zero());
}

// The fields that say where the value goes, the same in the primed record
// and in an event: the target's value, its signal-information block when
// it has one, the second value address (named as the record names it,
// none for a whole signal) and the empty dependents list.
template <class Record>
void store_target(LowerContext& cx, Record record, const Assignment& a, const char* second_address) {
  store_field(cx, record(), "address", a.address);
  if (a.sinfo) {
    store_field(cx, record(), "flagaddr", cx.builder().sym_addr(a.sinfo));
    store_field(cx, record(), "baseflag", minus_one(cx));
  }
  store_field(cx, record(), second_address, minus_one(cx));
  store_field(cx, record(), "depends", cx.builder().sym_addr(cx.runtime().zero()));
}

// The shared procedure of zero-delay assignments of a byte value to a whole
// signal, one per requirement code and low model bits, numbered code * 32 +
// the bits: it fills the primed record from its parameters (the value's
// address, the signal-information block when the code is not 0, the value,
// the transaction dependents) and hands it to the kernel. Each assignment
// is then one call.
ProcedureDefinition* delta_schedule_bit(LowerContext& cx, int code, int32_t model, DataType* byte) {
  std::string name = "_delta_schedule_bit" + std::to_string(code * 32 + (model & 31));
  ProcedureDefinition*& procedure = cx.shared_procedures[name];
  if (procedure) return procedure;
  QualifiedType* char_pointer = cx.qualified(cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type())));
  QualifiedType* int_pointer = cx.qualified(cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type())));
  std::vector<std::pair<std::string, QualifiedType*>> parameters = {{"dst", char_pointer}};
  if (code) parameters.push_back({"sinfo", char_pointer});
  parameters.push_back({"val", cx.qualified(byte)});
  parameters.push_back({"t_depends", int_pointer});
  procedure = cx.new_procedure(name, parameters);

  cx.begin_nested_procedure(procedure);
  auto formal = [&](int n) { return cx.load(procedure->get_formal_parameter(n)); };
  auto primed = [&]() { return cx.load(cx.runtime().primed_assign()); };
  int value_at = code ? 2 : 1;
  store_field(cx, primed(), "dummy", convert_if_needed(formal(value_at), cx.runtime().int_type()));
  store_field(cx, primed(), "typesize", cx.int_const(1));
  store_field(cx, primed(), "model", cx.int_const(model));
  store_field(cx, primed(), "address", formal(0));
  if (code) {
    store_field(cx, primed(), "flagaddr", formal(1));
    store_field(cx, primed(), "baseflag", minus_one(cx));
  }
  store_field(cx, primed(), "address2", minus_one(cx));
  store_field(cx, primed(), "depends", cx.builder().sym_addr(cx.runtime().zero()));
  cx.append_stmt(
      cx.call_entry("_quick_schedule_4_0", {convert_if_needed(formal(value_at + 1), cx.runtime().int_type())}));
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
  return procedure;
}

// A zero-delay assignment: the kernel's primed record is filled in place
// and handed over at once; a byte value goes through the shared procedure.
void gen_quick_schedule(LowerContext& cx, const Assignment& a) {
  if (a.value && byte_size(a.value->get_result_type()) == 1 &&
      IntegerType::is_kind_of(a.value->get_result_type()->get_class_code())) {
    int code = a.model >> 16;
    DataType* byte = a.value->get_result_type();
    ProcedureDefinition* procedure = delta_schedule_bit(cx, code, a.model, byte);
    ProcedureSymbol* symbol = procedure->get_procedure_symbol();
    CallStatement* call = create_call_statement(
        cx.env(), nullptr, create_symbol_address_expression(cx.env(), get_pointer_type_to(symbol->get_type()), symbol));
    PointerType* char_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
    call->append_argument(convert_if_needed(a.address, char_pointer));
    if (code)
      call->append_argument(a.sinfo ? convert_if_needed(cx.builder().sym_addr(a.sinfo), char_pointer)
                                    : cx.typed_const(char_pointer, 0));
    call->append_argument(convert_if_needed(a.value, byte));
    call->append_argument(t_depends_address(cx, a));
    cx.append_stmt(call);
    return;
  }
  auto primed = [&]() { return cx.load(cx.runtime().primed_assign()); };
  int size = a.value ? byte_size(a.value->get_result_type()) : 0;
  if (a.value) {
    if (FloatingPointType::is_kind_of(a.value->get_result_type()->get_class_code())) {
      Expression* dummy = cx.builder().field_addr(primed(), IdString("dummy"));
      cx.append_stmt(cx.builder().store(pointer_to(cx, dummy, a.value->get_result_type()), a.value));
    } else {
      store_field(cx, primed(), "dummy", a.value);
    }
  }
  store_field(cx, primed(), "typesize", cx.int_const(size));
  store_field(cx, primed(), "model", cx.int_const(a.model));
  store_target(cx, primed, a, "address2");
  cx.append_stmt(
      cx.call_entry("_quick_schedule_4_0", {convert_if_needed(t_depends_address(cx, a), cx.runtime().int_type())}));
}

// Copies a time (two words, low first) from one address to another.
void copy_time(LowerContext& cx, Expression* target, Expression* source) {
  IntegerType* word_type = cx.runtime().int_type();
  for (int i = 0; i < 2; ++i) {
    Expression* from = i ? clone_expression(source) : source;
    Expression* to = i ? clone_expression(target) : target;
    auto at = [&](Expression* address) {
      Expression* words = pointer_to(cx, address, word_type);
      return create_binary_expression(cx.env(), words->get_result_type(), IdString("add"), words, cx.int_const(4 * i));
    };
    Expression* from_word = at(from);
    cx.append_stmt(cx.builder().store(at(to), cx.builder().load(from_word)));
  }
}

// An assignment with a delay: an event record from the kernel, filled and
// scheduled; the kernel adds the current time to the delay.
void gen_schedule_event(LowerContext& cx, const Assignment& a, Expression* delay) {
  int size = a.value ? byte_size(a.value->get_result_type()) : 0;
  PointerType* char_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
  VariableSymbol* event = cx.new_tmp(cx.qualified(char_pointer));
  CallStatement* allocate = create_call_statement(cx.env(), event, cx.runtime().callee("_allocate_event"));
  allocate->append_argument(cx.int_const(size));
  cx.append_stmt(allocate);

  auto record = [&]() { return pointer_to(cx, cx.load(event), cx.runtime().event_type()); };
  store_field(cx, record(), "model", cx.int_const(a.model));
  copy_time(cx, cx.builder().field_addr(record(), IdString("time")),
            delay ? delay : cx.builder().sym_addr(cx.runtime().tzero()));
  store_target(cx, record, a, "resume_addr");
  store_field(cx, record(), "t_depends", t_depends_address(cx, a));
  if (a.value) {
    Expression* area = create_binary_expression(cx.env(), char_pointer, IdString("add"), cx.load(event),
                                                cx.int_const(static_cast<int>(kernel_abi::kEventValueOffset)));
    cx.append_stmt(cx.builder().store(pointer_to(cx, area, a.value->get_result_type()), a.value));
  }
  store_field(cx, record(), "typesize", cx.int_const(size));
  cx.append_stmt(cx.call_entry("_schedule_4_x", {convert_if_needed(cx.load(event), cx.runtime().void_pointer_type())}));
}

void gen_signal_assign(LowerContext& cx, symbol_t* target, int mode, int32_t flags, expr_t* value, expr_t* delay) {
  symbol_t* signal = object_of_name(target);
  symbol_t* type = signal ? ident_type(signal) : nullptr;
  // Whole scalar signals; parts of signals, composite and time values and
  // signals behind a descriptor take the composite paths.
  if (!signal || signal->kind != SK_SIGNAL || signal != target || !type || is_composite(type) || is_time(type) ||
      (signal->flags & kDescriptorSignal)) {
    cx.error("C0034 : Internal error: gen_signal_assign");
    return;
  }
  Assignment a;
  a.type = type;
  a.address = cx.expressions().signal_value_address(target);
  if (!a.address) {
    cx.error("C0034 : Internal error: gen_signal_assign");
    return;
  }
  int code = requirement_code(signal);
  auto sinfo = cx.sinfo_of.find(signal);
  if (code && sinfo != cx.sinfo_of.end()) a.sinfo = sinfo->second;
  auto depends = cx.t_depends_of.find(signal);
  if (depends != cx.t_depends_of.end()) a.t_depends = depends->second;

  a.model = flags | (code << 16);
  if (signal->flags & kDriverSignal) a.model |= kModelDriver;
  if (mode == kAssignValue || mode == kAssignValueAfter) {
    a.value = cx.expressions().value(value, type);
    if (!a.value) return;
    a.value = convert_if_needed(a.value, unqualified_data_type(gen_suif_type(cx, type)));
  } else {
    a.model |= kModelNull;
  }
  Expression* after = delay ? cx.expressions().time_address(delay) : nullptr;
  if (delay && !after) return;

  switch (mode) {
  case kAssignValueAfter: case kAssignNullEvent: gen_schedule_event(cx, a, after); return;
  case kAssignValue: case kAssignNullDelta:
    a.model |= kModelZeroDelay;
    gen_quick_schedule(cx, a);
    return;
  default: return;
  }
}

}  // namespace

void assign_value(LowerContext& cx, Expression* address, symbol_t* type, expr_t* value) {
  Expression* v = cx.expressions().value(value, type);
  if (!v) return;
  cx.append_stmt(cx.builder().store(address, convert_if_needed(v, pointee(cx, address))));
}

void gen_assign(LowerContext& cx, symbol_t* target, int mode, int32_t flags, expr_t* value, expr_t* delay) {
  if (target && target->kind == SK_AGGREGATE) {
    assign_to_aggregate(cx, target, mode, flags, value, delay);
    return;
  }
  if (mode != kAssignVariable) {
    gen_signal_assign(cx, target, mode, flags, value, delay);
    return;
  }
  // A whole scalar variable is stored here; anything else, and a
  // parameter that holds the address of its actual, is the expression
  // lowering's.
  auto variable = cx.variable_of.find(target);
  symbol_t* type = ident_type(target);
  bool by_address = target->flags & kIndirectObject;
  if (variable != cx.variable_of.end() && variable->second && type && !is_composite(type) && !is_time(type) &&
      !by_address) {
    Expression* v = cx.expressions().value(value, type);
    if (v) cx.append_stmt(cx.builder().store_var(variable->second,
                                                 convert_if_needed(v, unqualified_data_type(variable->second->get_type()))));
    return;
  }
  cx.expressions().assign_variable(target, value);
}

void lower_waveform(LowerContext& cx, symbol_t* target, bool transport, stmt_chain_t* waveform, int null_mode,
                    std::vector<symbol_t*>* sensitivity) {
  int32_t flags = transport ? kModelTransport : 0;
  // Every element of a waveform of two or more elements is marked.
  if (waveform && waveform->next) flags |= kModelMultiple;
  for (stmt_chain_t* element = waveform; element; element = element->next) {
    auto* value = static_cast<expr_t*>(element->first);
    auto* after = static_cast<expr_t*>(element->second);
    if (is_null_value(value)) {
      gen_assign(cx, target, after ? kAssignNullEvent : null_mode, flags, nullptr, after);
      continue;
    }
    if (sensitivity)
      for (symbol_t* signal : signals_read(value)) sensitivity->push_back(signal);
    gen_assign(cx, target, after ? kAssignValueAfter : kAssignValue, flags, value, after);
  }
}

void lower_signal_assignment(LowerContext& cx, stmt_t* s) {
  bool transport = static_cast<int32_t>(s->payload[0]) & DELAY_TRANSPORT;
  lower_waveform(cx, word<symbol_t>(s, 2), transport, word<stmt_chain_t>(s, 3), kAssignNullEvent);
  cx.sloc_mark(s->line, kSlocStatement, s->file);
}
