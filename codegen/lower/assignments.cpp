#include "assignments.h"

#include "aggregate_targets.h"
#include <functional>
#include <string>

#include "definitions.h"
#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "predefined.h"
#include "image_format.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "drivers.h"
#include "descriptor_attributes.h"
#include "expression_lowering.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "processes.h"
#include "runtime_decls.h"
#include "signal_descriptors.h"
#include "signal_parts.h"
#include "sinfo_layout.h"
#include "statement_records.h"
#include "static_values.h"
#include "type_builder.h"
#include "types.h"
#include "uplevel.h"

namespace {

constexpr int32_t kTimeName = 265;
constexpr int32_t kNullName = 129;
// A parameter whose variable holds the address of its actual.
constexpr uint32_t kIndirectObject = 0x10000;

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

PointerType* char_pointer_type(LowerContext& cx) {
  return cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
}

Expression* as_char_pointer(LowerContext& cx, Expression* address) {
  return convert_if_needed(address, char_pointer_type(cx));
}

// A char pointer moved on by a byte offset.
Expression* offset_by(LowerContext& cx, Expression* address, Expression* offset) {
  return create_binary_expression(cx.env(), char_pointer_type(cx), IdString("add"), as_char_pointer(cx, address),
                                  convert_if_needed(offset, cx.runtime().int_type()));
}

Expression* int_op(LowerContext& cx, const char* opcode, Expression* a, Expression* b) {
  IntegerType* int_type = cx.runtime().int_type();
  return create_binary_expression(cx.env(), int_type, IdString(opcode), convert_if_needed(a, int_type),
                                  convert_if_needed(b, int_type));
}

// What every kernel path of one scalar assignment needs.
struct Assignment {
  symbol_t* signal = nullptr;  // the base signal
  // The base signal when the target is a part of it or it is behind a
  // descriptor; null for a whole signal held directly.
  symbol_t* base = nullptr;
  bool element = false;  // one scalar of a composite target
  int32_t model = 0;
  Expression* address = nullptr;  // the target's value (taken once)
  Expression* sinfo = nullptr;    // the target's signal-information block, when the signal keeps one
  Expression* value = nullptr;    // null for a null transaction; a time value is its address
  bool time = false;
  Expression* base_address = nullptr;  // behind a descriptor: the base signal's value
};

bool behind_descriptor(const Assignment& a) { return a.base && (a.base->flags & kDescriptorSignal); }

// The model word; behind a descriptor with the requirement code and the
// driver bit the descriptor carries. The code is the descriptor's alone:
// the signal it reaches (a shared body's port or driver seen as one
// instance's actual) may keep less than the target's symbol says, and the
// kernel would update blocks that signal does not have.
Expression* model_word(LowerContext& cx, const Assignment& a) {
  static_assert(kDescriptorDriver >> 4 == kModelDriver, "the descriptor's driver bit shifts to the model's");
  if (!behind_descriptor(a)) return cx.int_const(a.model);
  Expression* model = cx.int_const(a.model & ~kernel_abi::kModelRequirementMask);
  auto requirements = [&](int32_t mask) {
    return int_op(cx, "bitwise_and", descriptor_field(cx, a.base, "requirements"), cx.int_const(mask));
  };
  Expression* code = int_op(cx, "left_shift", requirements(kDescriptorCodeMask), cx.int_const(16));
  Expression* driver = int_op(cx, "right_shift", requirements(kDescriptorDriver), cx.int_const(4));
  return int_op(cx, "bitwise_or", int_op(cx, "bitwise_or", model, code), driver);
}

Expression* t_depends_of(LowerContext& cx, const Assignment& a) {
  if (behind_descriptor(a)) return descriptor_field(cx, a.base, "t_depends");
  VariableSymbol* depends = cx.objects().t_depends(a.signal);
  return cx.builder().sym_addr(cx.objects().has_t_depends(a.signal) ? depends : cx.runtime().zero());
}

int value_size(LowerContext& cx, const Assignment& a) {
  if (!a.value) return 0;
  return a.time ? byte_size(cx.runtime().time_type()) : byte_size(a.value->get_result_type());
}

// The fields that say where the value goes, the same in the primed record
// and in an event: the target's value, its signal-information block when
// it has one, the base signal's block and value (named as the record names
// it; none for a whole signal, filled by the descriptor procedure behind a
// descriptor) and the empty dependents list.
template <class Record>
void store_target(LowerContext& cx, Record record, Assignment& a, const char* second_address) {
  store_field(cx, record(), "address", a.address);
  a.address = nullptr;
  bool descriptor = behind_descriptor(a);
  if (a.sinfo) {
    store_field(cx, record(), "flagaddr", a.sinfo);
    a.sinfo = nullptr;
    if (!descriptor) store_field(cx, record(), "baseflag", a.base ? baseflag_of(cx, a.base) : minus_one(cx));
  }
  if (!descriptor) store_field(cx, record(), second_address, a.base ? address2_of(cx, a.base) : minus_one(cx));
  store_field(cx, record(), "depends", cx.builder().sym_addr(cx.runtime().zero()));
}

// The parameters of a shared delta procedure: the destination, its block
// when the requirement code is not 0, the value, the transaction
// dependents (named as given) and, for an array, its length.
std::vector<std::pair<std::string, QualifiedType*>> delta_parameters(
    LowerContext& cx, int code, std::vector<std::pair<std::string, QualifiedType*>> value, const char* depends,
    bool with_length) {
  QualifiedType* char_pointer = cx.qualified(char_pointer_type(cx));
  std::vector<std::pair<std::string, QualifiedType*>> parameters = {{"dst", char_pointer}};
  if (code) parameters.push_back({"sinfo", char_pointer});
  parameters.insert(parameters.end(), value.begin(), value.end());
  parameters.push_back({depends, cx.qualified(cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type())))});
  if (with_length) parameters.push_back({"len", cx.qualified(cx.runtime().int_type())});
  return parameters;
}

// The shared procedure of zero-delay assignments of a byte value to a whole
// signal, one per requirement code and low model bits, numbered code * 32 +
// the bits: it fills the primed record from its parameters (the value's
// address, the signal-information block when the code is not 0, the value,
// the transaction dependents) and hands it to the kernel. Each assignment
// is then one call.
ProcedureDefinition* delta_schedule_bit(LowerContext& cx, int code, int32_t model, DataType* byte) {
  std::string name = "_delta_schedule_bit" + std::to_string(code * 32 + (model & 31));
  if (ProcedureDefinition* made = cx.definitions().procedure(name)) return made;
  ProcedureDefinition* procedure =
      cx.new_procedure(name, delta_parameters(cx, code, {{"val", cx.qualified(byte)}}, "t_depends", false));
  cx.definitions().add_procedure(name, procedure);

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

// The shared procedure of a zero-delay assignment to a whole byte array:
// the kernel takes the whole value as one record of the cycle, with the
// first element's block, the stride of the element blocks and the array's
// own block and value as the base signal's. One procedure per requirement
// code and low model bits; without a code it takes no block.
ProcedureDefinition* delta_schedule_array(LowerContext& cx, symbol_t* signal, symbol_t* array, int32_t flags) {
  int code = requirement_code(signal);
  std::string name = "_delta_schedule_array" + std::to_string(code * 32 + (flags & 31));
  if (ProcedureDefinition* made = cx.definitions().procedure(name)) return made;
  std::vector<std::pair<std::string, QualifiedType*>> parameters =
      delta_parameters(cx, code, {{"src", cx.qualified(char_pointer_type(cx))}}, "t_depend", true);
  int first = code ? sinfo_array_element_offset(cx, signal, array, 0) : 0;
  int stride = code ? sinfo_array_element_offset(cx, signal, array, 1) - first : 0;
  ProcedureDefinition* procedure = cx.new_procedure(name, parameters);
  cx.definitions().add_procedure(name, procedure);

  cx.begin_nested_procedure(procedure);
  auto formal = [&](int n) { return cx.load(procedure->get_formal_parameter(n)); };
  int src_at = code ? 2 : 1;
  PointerType* char_pointer = char_pointer_type(cx);
  cx.append_stmt(cx.call_entry(
      "_quick_schedule_array",
      {cx.int_const(flags | (code << 16)), formal(0), formal(src_at), formal(src_at + 2),
       code ? offset_by(cx, formal(1), cx.int_const(first)) : cx.typed_const(char_pointer, 0), cx.int_const(stride),
       code ? formal(1) : cx.typed_const(char_pointer, 0), formal(0), formal(src_at + 1)}));
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
  return procedure;
}

// The shared procedures of assignments to a signal behind a descriptor:
// the base signal's block and value come from the descriptor (for one
// element of a whole composite, its own block and the base value given),
// and the transaction dependents are the descriptor's. Then the kernel
// entry of the path: "_quick_schedule_sd" and "_assign_immediately_sd"
// hand over the primed record, "_schedule_x_sd" an event.
ProcedureDefinition* descriptor_procedure(LowerContext& cx, const char* name) {
  if (ProcedureDefinition* made = cx.definitions().procedure(name)) return made;
  bool event = std::string(name) == "_schedule_x_sd";
  QualifiedType* char_pointer = cx.qualified(char_pointer_type(cx));
  std::vector<std::pair<std::string, QualifiedType*>> parameters;
  if (event) parameters.push_back({"event", char_pointer});
  parameters.push_back({"sd", cx.qualified(cx.types()->get_pointer_type(cx.qualified(rt.sd_t)))});
  parameters.push_back({"element", cx.qualified(cx.runtime().int_type())});
  parameters.push_back({"base", char_pointer});
  ProcedureDefinition* procedure = cx.new_procedure(name, parameters);
  cx.definitions().add_procedure(name, procedure);

  cx.begin_nested_procedure(procedure);
  int first = event ? 1 : 0;
  auto formal = [&](int n) { return cx.load(procedure->get_formal_parameter(first + n)); };
  auto sd = [&](const char* field) { return cx.builder().load_field(formal(0), IdString(field)); };
  std::function<Expression*()> record = [&]() { return cx.load(cx.runtime().primed_assign()); };
  if (event)
    record = [&]() { return pointer_to(cx, cx.load(procedure->get_formal_parameter(0)), cx.runtime().event_type()); };
  const char* second = event ? "resume_addr" : "address2";
  // An element of a whole signal has the signal's own block and value as
  // its base. A view of a part (a slice, a record element) keeps its base
  // signal's in the descriptor: that block holds the whole signal's flags,
  // and the waiters of the whole signal watch that value's first byte.
  Expression* whole = int_op(cx, "is_equal_to", convert_if_needed(sd("address2"), cx.runtime().int_type()),
                             cx.int_const(-1));
  cx.push_if(int_op(cx, "logical_and", int_op(cx, "is_not_equal_to", formal(1), cx.int_const(0)), whole));
  store_field(cx, record(), "baseflag", sd("sinfo"));
  store_field(cx, record(), second, formal(2));
  cx.push_else();
  store_field(cx, record(), "baseflag", sd("baseflag"));
  store_field(cx, record(), second, sd("address2"));
  cx.pop_if();
  if (event) {
    store_field(cx, record(), "depends", cx.builder().sym_addr(cx.runtime().zero()));
    store_field(cx, record(), "t_depends", sd("t_depends"));
    cx.append_stmt(cx.call_entry("_schedule_4_x", {convert_if_needed(record(), cx.runtime().void_pointer_type())}));
  } else {
    const char* entry = std::string(name) == "_quick_schedule_sd" ? "_quick_schedule_4_0" : "_assign_immediately";
    cx.append_stmt(cx.call_entry(entry, {convert_if_needed(sd("t_depends"), cx.runtime().int_type())}));
  }
  cx.append_stmt(create_return_statement(cx.env(), nullptr));
  cx.end_procedure();
  return procedure;
}

// The call of a descriptor procedure: (the event,) the descriptor, the
// element flag and the base signal's value.
// The value address of a signal behind a descriptor, which the kernel
// wakes the signal's waiters by when one of its elements changes: for an
// array laid out at run time (a formal of an unconstrained type) the
// address of its elements, not of the record that points to them.
Expression* descriptor_base_address(LowerContext& cx, symbol_t* signal) {
  ExpressionLowerer& x = cx.expressions();
  Expression* v = x.signal_value_address(signal);
  symbol_t* type = ident_type(signal);
  if (v && ExpressionLowerer::is_array(type) && !x.is_static_array(type)) v = x.array_data(v, type);
  return as_char_pointer(cx, v);
}

void call_descriptor_procedure(LowerContext& cx, Assignment& a, const char* name, Expression* event) {
  ProcedureSymbol* symbol = descriptor_procedure(cx, name)->get_procedure_symbol();
  CallStatement* call = create_call_statement(
      cx.env(), nullptr, create_symbol_address_expression(cx.env(), get_pointer_type_to(symbol->get_type()), symbol));
  if (event) call->append_argument(as_char_pointer(cx, event));
  call->append_argument(descriptor_pointer(cx, a.base));
  call->append_argument(cx.int_const(a.element ? 1 : 0));
  call->append_argument(as_char_pointer(cx, a.base_address ? a.base_address : cx.int_const(0)));
  a.base_address = nullptr;
  cx.append_stmt(call);
}

// The value of the primed record: a byte widened to int, a 32-bit value in
// `dummy`; with `copy_wide`, any other size (a time) copied into memory
// from the kernel that `value` points to.
void store_primed_value(LowerContext& cx, Assignment& a, bool copy_wide) {
  auto primed = [&]() { return cx.load(cx.runtime().primed_assign()); };
  int size = value_size(cx, a);
  if (!a.value) return;
  if (a.time || size > 4) {
    if (copy_wide) {
      VariableSymbol* copy = cx.new_tmp(cx.qualified(cx.runtime().void_pointer_type()));
      cx.append_stmt(cx.builder().store_var(copy, cx.expressions().heap_block(cx.int_const(size))));
      cx.append_stmt(cx.call_entry("_memcpy", {cx.load(copy), convert_if_needed(a.value, cx.runtime().void_pointer_type()),
                                               cx.int_const(size)}));
      store_field(cx, primed(), "value", cx.load(copy));
    } else {
      delete a.value;
    }
  } else if (FloatingPointType::is_kind_of(a.value->get_result_type()->get_class_code())) {
    Expression* dummy = cx.builder().field_addr(primed(), IdString("dummy"));
    cx.append_stmt(cx.builder().store(pointer_to(cx, dummy, a.value->get_result_type()), a.value));
  } else {
    store_field(cx, primed(), "dummy", a.value);
  }
  a.value = nullptr;
}

// Fills the primed record (copying a wide value when `copy_wide`) and
// hands it to the kernel entry with the transaction dependents, or behind
// a descriptor to the descriptor procedure.
void hand_over_primed(LowerContext& cx, Assignment& a, bool copy_wide, const char* descriptor_procedure_name,
                      const char* entry, Expression* t_depends) {
  auto primed = [&]() { return cx.load(cx.runtime().primed_assign()); };
  int size = value_size(cx, a);
  store_primed_value(cx, a, copy_wide);
  store_field(cx, primed(), "typesize", cx.int_const(size));
  store_field(cx, primed(), "model", model_word(cx, a));
  store_target(cx, primed, a, "address2");
  if (behind_descriptor(a)) {
    delete t_depends;
    call_descriptor_procedure(cx, a, descriptor_procedure_name, nullptr);
    return;
  }
  cx.append_stmt(cx.call_entry(entry, {convert_if_needed(t_depends, cx.runtime().int_type())}));
}

// A zero-delay assignment: the kernel's primed record is filled in place
// and handed over at once; a byte value to a whole signal goes through the
// shared procedure.
void gen_quick_schedule(LowerContext& cx, Assignment& a) {
  if (a.value && !a.base && !a.time && byte_size(a.value->get_result_type()) == 1 &&
      IntegerType::is_kind_of(a.value->get_result_type()->get_class_code())) {
    int code = a.model >> 16;
    DataType* byte = a.value->get_result_type();
    ProcedureDefinition* procedure = delta_schedule_bit(cx, code, a.model, byte);
    ProcedureSymbol* symbol = procedure->get_procedure_symbol();
    CallStatement* call = create_call_statement(
        cx.env(), nullptr, create_symbol_address_expression(cx.env(), get_pointer_type_to(symbol->get_type()), symbol));
    PointerType* char_pointer = char_pointer_type(cx);
    call->append_argument(convert_if_needed(a.address, char_pointer));
    if (code) call->append_argument(a.sinfo ? convert_if_needed(a.sinfo, char_pointer) : cx.typed_const(char_pointer, 0));
    call->append_argument(convert_if_needed(a.value, byte));
    call->append_argument(t_depends_of(cx, a));
    cx.append_stmt(call);
    return;
  }
  hand_over_primed(cx, a, false, "_quick_schedule_sd", "_quick_schedule_4_0", t_depends_of(cx, a));
}

// An assignment applied at once: the primed record, with a value wider
// than a word copied into kernel memory, then `_assign_immediately`.
void gen_assign_immediately(LowerContext& cx, Assignment& a, bool with_t_depends) {
  Expression* depends = with_t_depends ? t_depends_of(cx, a) : cx.builder().sym_addr(cx.runtime().zero());
  hand_over_primed(cx, a, true, "_assign_immediately_sd", "_assign_immediately", depends);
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
void gen_schedule_event(LowerContext& cx, Assignment& a, Expression* delay) {
  int size = value_size(cx, a);
  PointerType* char_pointer = char_pointer_type(cx);
  VariableSymbol* event = cx.new_tmp(cx.qualified(char_pointer));
  CallStatement* allocate = create_call_statement(cx.env(), event, cx.runtime().callee("_allocate_event"));
  allocate->append_argument(cx.int_const(size));
  cx.append_stmt(allocate);

  auto record = [&]() { return pointer_to(cx, cx.load(event), cx.runtime().event_type()); };
  store_field(cx, record(), "model", model_word(cx, a));
  copy_time(cx, cx.builder().field_addr(record(), IdString("time")),
            delay ? delay : cx.builder().sym_addr(cx.runtime().tzero()));
  store_target(cx, record, a, "resume_addr");
  store_field(cx, record(), "t_depends", t_depends_of(cx, a));
  if (a.value) {
    Expression* area = create_binary_expression(cx.env(), char_pointer, IdString("add"), cx.load(event),
                                                cx.int_const(static_cast<int>(kernel_abi::kEventValueOffset)));
    if (a.time)
      copy_time(cx, area, a.value);
    else
      cx.append_stmt(cx.builder().store(pointer_to(cx, area, a.value->get_result_type()), a.value));
    a.value = nullptr;
  }
  store_field(cx, record(), "typesize", cx.int_const(size));
  if (behind_descriptor(a)) {
    call_descriptor_procedure(cx, a, "_schedule_x_sd", cx.load(event));
    return;
  }
  cx.append_stmt(cx.call_entry("_schedule_4_x", {convert_if_needed(cx.load(event), cx.runtime().void_pointer_type())}));
}

// Where a composite assignment goes, shared by all its elements.
struct CompositeTarget {
  symbol_t* signal;
  int32_t flags;
  Expression* delay;         // the delay's address, or null
  Expression* base_address;  // behind a descriptor: the base signal's value
};

// The scalar (or time) leaves of a composite assignment, element by
// element: records field by field, arrays in a counted loop; each leaf is
// scheduled on its own with the element flag. `address`, `sinfo` and
// `value` are char pointers that the callee may clone.
void composite_assign(LowerContext& cx, ExpressionLowerer& ex, const CompositeTarget& t, symbol_t* type,
                      Expression* address, Expression* sinfo, Expression* value, Expression* count = nullptr,
                      bool sinfo_at_first_element = false) {
  symbol_t* base = strip_subtypes(type);
  int code = requirement_code(t.signal);
  if (base && base->kind == SK_RECORD_TYPE) {
    auto* group = static_cast<GroupType*>(unqualified_data_type(gen_suif_type(cx, base)));
    for (list_cell_t* cell = record_elements(base); cell; cell = cell->next) {
      FieldSymbol* field = cx.builder().find_field(group, IdString(ident_name(cell->elem->name)));
      if (!field) continue;
      int offset = static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8);
      Expression* element_sinfo = nullptr;
      if (sinfo)
        element_sinfo = offset_by(cx, clone_expression(sinfo),
                                  t.signal->flags & kDescriptorSignal
                                      ? descriptor_record_element_offset(ex, t.signal, base, cell->elem->name)
                                      : cx.int_const(sinfo_record_element_offset(cx, t.signal, base, cell->elem->name)));
      Expression* element_value = value ? offset_by(cx, clone_expression(value), cx.int_const(offset)) : nullptr;
      composite_assign(cx, ex, t, ident_type(cell->elem), offset_by(cx, clone_expression(address), cx.int_const(offset)),
                       element_sinfo, element_value);
      delete element_sinfo;
      delete element_value;
    }
    delete address;
    return;
  }
  if (base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY)) {
    if (!count) {
      long long elements = 1;
      for (int d = 0; d < array_dimensions(type); ++d) {
        range_t* r = index_range(type, d);
        elements *= r ? range_length(r) : 0;
      }
      count = cx.int_const(static_cast<int>(elements));
    }
    symbol_t* element = array_element(base);
    int size = ex.element_bytes(type);
    VariableSymbol* i = cx.new_tmp(cx.qualified(cx.runtime().int_type()));
    cx.append_stmt(cx.builder().store_var(i, cx.int_const(0)));
    cx.push_while(int_op(cx, "is_less_than", cx.load(i), count), cx.new_label(), cx.new_label());
    Expression* element_sinfo = nullptr;
    if (sinfo && (t.signal->flags & kDescriptorSignal)) {
      // Laid out for the descriptor's code, known at run time.
      element_sinfo = offset_by(cx, clone_expression(sinfo),
                                descriptor_array_element_offset(ex, t.signal, type, cx.load(i), !sinfo_at_first_element));
    } else if (sinfo) {
      const SinfoLayout& layout = sinfo_layout(cx, type);
      int first = sinfo_at_first_element ? 0 : layout.offsets[8 + code];
      element_sinfo = offset_by(cx, clone_expression(sinfo),
                                int_op(cx, "add", cx.int_const(first),
                                       int_op(cx, "multiply", cx.load(i), cx.int_const(layout.offsets[code]))));
    }
    auto at = [&](Expression* start) {
      return offset_by(cx, clone_expression(start), int_op(cx, "multiply", cx.load(i), cx.int_const(size)));
    };
    Expression* element_value = value ? at(value) : nullptr;
    composite_assign(cx, ex, t, element, at(address), element_sinfo, element_value);
    delete element_sinfo;
    delete element_value;
    delete address;
    cx.append_stmt(cx.builder().store_var(i, int_op(cx, "add", cx.load(i), cx.int_const(1))));
    cx.pop_statement_list();
    return;
  }
  // A leaf: a scalar value is loaded, a time stays an address.
  Assignment a;
  a.signal = t.signal;
  a.base = t.signal;
  a.element = true;
  a.time = ExpressionLowerer::is_time(type);
  a.address = address;
  a.sinfo = sinfo ? clone_expression(sinfo) : nullptr;
  a.model = t.flags | (code << 16);
  if (t.base_address) a.base_address = clone_expression(t.base_address);
  if (value) {
    a.value = clone_expression(value);
    if (!a.time) a.value = cx.builder().load(pointer_to(cx, a.value, ex.ir_data_type(type)));
  } else {
    a.model |= kModelNull;
  }
  if (t.delay) {
    gen_schedule_event(cx, a, clone_expression(t.delay));
    return;
  }
  a.model |= kModelZeroDelay;
  if (a.time)
    gen_schedule_event(cx, a, nullptr);
  else
    gen_quick_schedule(cx, a);
}

bool is_byte_array(ExpressionLowerer& ex, symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && base->kind == SK_CONSTRAINED_ARRAY && ex.is_static_array(type) && array_dimensions(type) == 1 &&
         ex.element_bytes(type) == 1 && !is_composite(array_element(base));
}

// A zero-delay assignment of a byte array value to a part of a signal held
// directly (a slice, or a vector element of a composite): the kernel takes
// the whole value as one record of the cycle, with the blocks and the base
// signal's value that each element's assignment would name.
void quick_schedule_array_part(LowerContext& cx, symbol_t* signal, symbol_t* type, int32_t flags, SignalPart& part,
                               Expression* value) {
  int code = requirement_code(signal);
  PointerType* char_pointer = char_pointer_type(cx);
  Expression* element_blocks = cx.typed_const(char_pointer, 0);
  Expression* base_block = cx.typed_const(char_pointer, 0);
  int stride = 0;
  if (code && part.sinfo) {
    const SinfoLayout& layout = sinfo_layout(cx, type);
    int first = part.sinfo_at_first_element ? 0 : layout.offsets[8 + code];
    stride = layout.offsets[code];
    delete element_blocks;
    delete base_block;
    element_blocks = offset_by(cx, part.sinfo, cx.int_const(first));
    base_block = as_char_pointer(cx, baseflag_of(cx, signal));
    part.sinfo = nullptr;
  }
  Expression* length = part.count ? convert_if_needed(part.count, cx.runtime().int_type())
                                  : cx.int_const(static_cast<int>(range_length(index_range(type, 0))));
  part.count = nullptr;
  Assignment whole;
  whole.signal = signal;
  cx.append_stmt(cx.call_entry(
      "_quick_schedule_array",
      {cx.int_const(flags | kModelZeroDelay | (code << 16)), as_char_pointer(cx, part.address), value, length,
       element_blocks, cx.int_const(stride), base_block, as_char_pointer(cx, address2_of(cx, signal)),
       t_depends_of(cx, whole)}));
  part.address = nullptr;
  delete part.sinfo;
}

// The address of a composite value's first byte (its elements, for an
// array), evaluated once.
// An array value's element count goes to *count (null for other values).
Expression* composite_value(LowerContext& cx, ExpressionLowerer& ex, expr_t* value, symbol_t* target_type,
                            Expression** count) {
  symbol_t* type = nullptr;
  Expression* v = ex.lower(nullptr, value, &type);
  if (!v) return nullptr;
  if (!type) type = target_type;
  if (ExpressionLowerer::is_array(type)) {
    v = ex.pin_array_pointer(ex.pin_call_result(v), type);
    *count = ex.array_element_count(clone_expression(v), type);
  }
  if (ExpressionLowerer::is_array(type) && !ex.is_static_array(type)) v = ex.array_data(ex.pin(v), type);
  return ex.pin(as_char_pointer(cx, v));
}

// The element count of a signal's array part: that of a slice, else of the
// type when it is static; null when unknown.
Expression* target_count(ExpressionLowerer& ex, symbol_t* type, Expression* part_count) {
  if (part_count) return clone_expression(part_count);
  if (!ExpressionLowerer::is_array(type) || !ex.is_static_array(type)) return nullptr;
  return ex.array_element_count(nullptr, type);
}

// One scalar (not a time) of a signal whose addresses the assignment has:
// the value, then the event of an after clause or of a null transaction
// that is scheduled as one, else the next delta.
void scalar_assign(LowerContext& cx, Assignment& a, symbol_t* type, int mode, int32_t model, expr_t* value,
                   expr_t* delay) {
  a.model = model;
  if (mode == kAssignValue || mode == kAssignValueAfter) {
    a.value = cx.expressions().assigned_value(value, type);
    if (!a.value) return;
    a.value = convert_if_needed(a.value, unqualified_data_type(gen_suif_type(cx, type)));
  } else {
    a.model |= kModelNull;
  }
  Expression* after = delay ? cx.expressions().time_address(delay) : nullptr;
  if (delay && !after) return;
  if (delay || mode == kAssignNullEvent) {
    gen_schedule_event(cx, a, after);
    return;
  }
  a.model |= kModelZeroDelay;
  gen_quick_schedule(cx, a);
}

void gen_signal_assign(LowerContext& cx, symbol_t* target, int mode, int32_t flags, expr_t* value, expr_t* delay) {
  symbol_t* signal = object_of_name(target);
  if (!signal || signal->kind != SK_SIGNAL || target->kind == SK_AGGREGATE) {
    cx.error("C0034 : Internal error: gen_signal_assign");
    return;
  }
  if (signal->flags & kDriverSignal) flags |= kModelDriver;
  if (mode != kAssignValue && mode != kAssignValueAfter && mode != kAssignNullEvent && mode != kAssignNullDelta) return;
  bool with_value = mode == kAssignValue || mode == kAssignValueAfter;
  int code = requirement_code(signal);
  bool descriptor = signal->flags & kDescriptorSignal;
  symbol_t* type = signal_name_type(target);
  auto* ex = &cx.expressions();

  // A whole scalar signal held directly: its own addresses.
  if (target == signal && !descriptor && !is_composite(type) && !is_time(type)) {
    Assignment a;
    a.signal = signal;
    a.address = cx.expressions().signal_value_address(target);
    if (!a.address) {
      cx.error("C0034 : Internal error: gen_signal_assign");
      return;
    }
    VariableSymbol* sinfo = cx.objects().sinfo(signal);
    if (code && cx.objects().has_sinfo(signal)) a.sinfo = cx.builder().sym_addr(sinfo);
    scalar_assign(cx, a, type, mode, flags | (code << 16), value, delay);
    return;
  }
  // Parts, composites, times and signals behind a descriptor.
  SignalPart part;
  if (!signal_part(cx, *ex, target, &part)) return;
  type = part.type;
  Expression* base_address = descriptor ? ex->pin(descriptor_base_address(cx, signal)) : nullptr;
  if (is_composite(type) || is_time(type)) {
    Expression* v = nullptr;
    Expression* source_count = nullptr;
    if (with_value) {
      v = is_time(type) ? ex->pin(ex->range_checked(cx.expressions().time_address(value), type, value))
                        : composite_value(cx, *ex, value, type, &source_count);
      if (!v) return;
    }
    // The copy of an array value runs only when its length is the target's.
    bool checked = ex->begin_length_check(source_count, source_count ? target_count(*ex, type, part.count) : nullptr);
    Expression* after = delay ? ex->pin(cx.expressions().time_address(delay)) : nullptr;
    if (delay && !after) return;
    if (is_time(type)) {
      // A time is a leaf of its own.
      Assignment a;
      a.signal = signal;
      a.base = target == signal && !descriptor ? nullptr : signal;
      a.time = true;
      a.address = part.address;
      a.sinfo = part.sinfo;
      a.value = v;
      a.base_address = base_address;
      a.model = flags | (code << 16) | (v ? 0 : kModelNull) | (after ? 0 : kModelZeroDelay);
      gen_schedule_event(cx, a, after);
      return;
    }
    if (is_composite(type) && !part.count && target == signal && !descriptor && v && !after && mode == kAssignValue &&
        is_byte_array(*ex, type)) {
      ProcedureSymbol* symbol = delta_schedule_array(cx, signal, type, flags)->get_procedure_symbol();
      CallStatement* call = create_call_statement(
          cx.env(), nullptr, create_symbol_address_expression(cx.env(), get_pointer_type_to(symbol->get_type()), symbol));
      call->append_argument(part.address);
      if (code) call->append_argument(part.sinfo);
      call->append_argument(v);
      Assignment whole;
      whole.signal = signal;
      call->append_argument(t_depends_of(cx, whole));
      long long count = range_length(index_range(type, 0));
      call->append_argument(cx.int_const(static_cast<int>(count)));
      cx.append_stmt(call);
      if (checked) cx.pop_if();
      return;
    }
    if (!descriptor && v && !after && mode == kAssignValue && (!code || part.sinfo) && is_byte_array(*ex, type)) {
      quick_schedule_array_part(cx, signal, type, flags, part, v);
      if (checked) cx.pop_if();
      return;
    }
    composite_assign(cx, *ex, CompositeTarget{signal, flags, after, base_address}, type, part.address, part.sinfo, v,
                     part.count ? ex->pin(part.count) : nullptr, part.sinfo_at_first_element);
    if (checked) cx.pop_if();
    delete part.sinfo;
    delete v;
    delete after;
    delete base_address;
    return;
  }
  // One scalar of a signal, or a scalar behind a descriptor: a scalar part
  // of a composite (a record field, an element) marks its base signal's
  // block and wakes the whole signal's waiters, as each element of a
  // composite assignment does.
  Assignment a;
  a.signal = signal;
  a.base = signal;
  a.element = target != signal;
  a.address = part.address;
  a.sinfo = part.sinfo;
  a.base_address = base_address;
  scalar_assign(cx, a, type, mode, flags | (code << 16), value, delay);
}

}  // namespace

void assign_immediately(LowerContext& cx, symbol_t* signal, bool element, Expression* address, Expression* sinfo,
                        Expression* value, bool time_value) {
  Assignment a;
  a.signal = signal;
  a.base = element || (signal->flags & kDescriptorSignal) ? signal : nullptr;
  a.element = element;
  a.time = time_value;
  a.address = address;
  a.sinfo = sinfo;
  a.value = value;
  a.model = (requirement_code(signal) << 16) | kModelZeroDelay;
  if (a.base && (signal->flags & kDescriptorSignal))
    a.base_address = descriptor_base_address(cx, signal);
  gen_assign_immediately(cx, a, false);
}

void assign_value(LowerContext& cx, Expression* address, symbol_t* type, expr_t* value) {
  Expression* v = cx.expressions().assigned_value(value, type);
  if (!v) return;
  cx.append_stmt(cx.builder().store(address, convert_if_needed(v, pointee(cx, address))));
}

// A REAL value already held in a variable of the same type (a checked
// operator's result is) stored into another: its 32-bit word is copied with
// integer moves, where the value itself would take an x87 load and store.
static Statement* store_real_word(LowerContext& cx, VariableSymbol* variable, Expression* value) {
  auto* load = ir_cast<LoadVariableExpression>(value);
  DataType* type = unqualified_data_type(variable->get_type());
  if (!load || !ir_cast<FloatingPointType>(type) || value->get_result_type() != type || byte_size(type) != 4)
    return nullptr;
  DataType* word = cx.runtime().int_type();
  Expression* bits = create_load_expression(cx.env(), word, cx.builder().sym_addr(load->get_source()));
  delete value;
  return cx.builder().store(pointer_to(cx, cx.builder().sym_addr(variable), word), bits);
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
  VariableSymbol* variable = cx.objects().variable(target);
  symbol_t* type = ident_type(target);
  bool by_address = target->flags & kIndirectObject;
  if (variable && type && !is_composite(type) && !is_time(type) &&
      !by_address && !is_uplevel(cx, target)) {
    Expression* v = cx.expressions().assigned_value(value, type);
    if (!v) return;
    Statement* word_copy = store_real_word(cx, variable, v);
    cx.append_stmt(word_copy ? word_copy
                             : cx.builder().store_var(variable, convert_if_needed(v, unqualified_data_type(variable->get_type()))));
    return;
  }
  cx.expressions().assign_variable(target, value);
}

// The delay of a waveform element when it is known here: none is 0, a
// literal or static constant its value. A constant with storage (a constant
// parameter of a subprogram, one computed at run time) is read there.
static bool known_delay(LowerContext& cx, expr_t* after, int64_t* delay) {
  if (!after) {
    *delay = 0;
    return true;
  }
  if (after->op == OP_LEAF && after->leaf && cx.objects().variable(after->leaf)) return false;
  double value = 0;
  if (!leaf_value(after, &value)) return false;
  // The exact count: two delays a femtosecond apart may be one double.
  const value_t* v = static_constant(after);
  *delay = v->kind == VK_PHYSICAL ? v->physical : saturate_to_int64(value);
  return true;
}

// A delay that may be computed a second time for the order check: it reads
// objects, constants and literals only (no call that could act twice).
static bool read_only_delay(expr_t* e) {
  if (!e) return true;
  if (e->op != OP_LEAF) return read_only_delay(e->left) && read_only_delay(e->right);
  double value = 0;
  if (leaf_value(e, &value)) return true;
  symbol_t* s = e->leaf;
  return s && (s->kind == SK_VARIABLE || s->kind == SK_SIGNAL || s->kind == SK_CONSTANT || s->kind == SK_GENERIC);
}

// A leaf of the value 0 fs, for an element without after clause.
static expr_t* zero_time() {
  value_t zero{};
  zero.kind = VK_PHYSICAL;
  zero.type = time_type;
  expr_t* leaf = new_expr_node();
  leaf->leaf = value_constant(&zero);
  return leaf;
}

static void halt_waveform_order(LowerContext& cx) {
  cx.append_stmt(cx.call_entry("_halt", {cx.expressions().instance_name(),
                                         cx.int_const(kernel_abi::kHaltWaveformOrder | kernel_abi::kHaltEndsProcess),
                                         cx.int_const(cx.current_statement ? cx.current_statement->line : 0)}));
}

// The elements of a waveform must come in ascending order of their delays:
// an element whose known delay is not after the one before it stops the
// design when the assignment runs; delays known only at run time are
// compared there, before any element is assigned.
static void check_waveform_order(LowerContext& cx, stmt_chain_t* waveform) {
  int64_t previous = 0, delay = 0;
  auto* previous_after = static_cast<expr_t*>(waveform->second);
  bool known = known_delay(cx, previous_after, &previous);
  for (stmt_chain_t* element = waveform->next; element; element = element->next) {
    auto* after = static_cast<expr_t*>(element->second);
    bool now_known = known_delay(cx, after, &delay);
    if (known && now_known && delay <= previous) {
      halt_waveform_order(cx);
      return;
    }
    if ((!known || !now_known) && after && read_only_delay(previous_after) && read_only_delay(after)) {
      expr_t* out_of_order = new_expr_node();
      out_of_order->op = OP_LESS_EQUAL;
      out_of_order->left = after;
      out_of_order->right = previous_after ? previous_after : zero_time();
      if (Expression* c = cx.expressions().condition(out_of_order)) {
        cx.push_if(c);
        halt_waveform_order(cx);
        cx.pop_if();
      }
    }
    known = now_known;
    previous = delay;
    previous_after = after;
  }
}

void lower_waveform(LowerContext& cx, symbol_t* target, bool transport, stmt_chain_t* waveform, int null_mode,
                    std::vector<symbol_t*>* sensitivity) {
  if (waveform && waveform->next) check_waveform_order(cx, waveform);
  symbol_t* declared = signal_name_type(target);
  target = driver_target(cx, target);
  // A port that drives its resolved actual through a driver of the
  // actual's type still checks what it drives against its own subtype.
  symbol_t* saved_port_subtype = cx.driving_port_subtype();
  symbol_t* driven = signal_name_type(target);
  if (declared && driven && declared != driven && !ExpressionLowerer::is_composite(declared))
    cx.set_driving_port_subtype(declared);
  int32_t flags = transport ? kModelTransport : 0;
  // Every element of a waveform of two or more elements is marked, except
  // the first of an inertial one: its time bounds the pulse rejection
  // interval of the whole waveform, so it alone rejects older transactions
  // (the later elements are only preceded by it and its siblings).
  bool multiple = waveform && waveform->next;
  if (multiple && transport) flags |= kModelMultiElement;
  for (stmt_chain_t* element = waveform; element; element = element->next) {
    if (multiple && element != waveform) flags |= kModelMultiElement;
    auto* value = static_cast<expr_t*>(element->first);
    auto* after = static_cast<expr_t*>(element->second);
    if (is_null_value(value)) {
      gen_assign(cx, target, after ? kAssignNullEvent : null_mode, flags, nullptr, after);
      continue;
    }
    if (sensitivity)
      for (symbol_t* signal : static_prefixes_read(value)) sensitivity->push_back(signal);
    gen_assign(cx, target, after ? kAssignValueAfter : kAssignValue, flags, value, after);
  }
  cx.set_driving_port_subtype(saved_port_subtype);
}

void lower_signal_assignment(LowerContext& cx, stmt_t* s) {
  bool transport = assign_options(s) & DELAY_TRANSPORT;
  lower_waveform(cx, assign_target(s), transport, assign_waveform(s), kAssignNullEvent);
  cx.sloc_mark(s->line, kStmtPlain, s->file);
}
