#include "drivers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assignments.h"
#include "definitions.h"
#include "design_lowering.h"
#include "design_reader.h"
#include "expression_lowering.h"
#include "implicit_signals.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "processes.h"
#include "runtime_decls.h"
#include "scopes.h"
#include "shared_bodies.h"
#include "signal_descriptors.h"
#include "signal_parts.h"
#include "sinfo_layout.h"
#include "types.h"
#include "usage_flags.h"

namespace {

// Requirement bits, driven and multiply driven: a driver keeps a flags
// byte only and is driven by its own process alone.
constexpr uint32_t kDriverClearedFlags = 0x3C0000;
constexpr uint32_t kRequireFlagsByte = 0x20000;
constexpr uint32_t kHasDependents = 0x400000;
constexpr uint32_t kModeInout = 3;

// The values of std_ulogic's literals 'U' .. '-' and the table of the
// standard resolution: the result of two drivers of values r and c.
constexpr int kStdLogicZ = 4;
constexpr char kResolutionTable[9][10] = {"UUUUUUUUU", "UXXXXXXXX", "UX0X0000X", "UXX11111X", "UX01ZWLHX",
                                          "UX01WWWWX", "UX01LWLWX", "UX01HWWHX", "UXXXXXXXX"};
constexpr char kStdLogicLiterals[] = "UX01ZWLH-";

bool is_array_type(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  return base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
}

// The process (or, outside processes, the concurrent statement) that owns
// the drivers made now.
const void* current_owner(LowerContext& cx) {
  if (cx.in_process) return cx.current_process;
  return cx.current_statement;
}

scope_t* driver_scope(LowerContext& cx) {
  if (cx.in_process && region_scope(cx.current_process)) return region_scope(cx.current_process);
  return cx.current_unit ? ident_scope(cx.current_unit) : nullptr;
}

// A new driver of the signal: a copy of it that keeps a flags byte only
// and shares the signal's transaction dependents, so that the signal's
// callback runs after every transaction on it. It is declared in the
// scope of its process, which initialises it with the signal's default.
// With a run it holds only those elements of the signal (`run_type`).
symbol_t* make_driver(LowerContext& cx, symbol_t* signal, symbol_t* run_type = nullptr) {
  symbol_t* driver = clone_symbol(signal);
  driver->flags = (driver->flags & ~(kDriverClearedFlags | kHasDependents)) | kRequireFlagsByte | kDriverSignal;
  if (driver->payload) {
    set_signal_dependents(driver, nullptr);
    set_signal_drivers(driver, nullptr);
    if (run_type) {
      set_object_type(driver, run_type);
      set_object_default(driver, nullptr);
    }
  }
  // A signal of a shared body: each instance has its own copy of the
  // driver, reached through its record, and resolves its own copies.
  if (cx.shared().active() && (signal->flags & kThroughContext)) {
    add_shared_driver(cx, signal, driver);
    cx.drivers().add(signal, driver);
    return driver;
  }
  declare_global_object(cx, driver, ident_type(driver));
  VariableSymbol* depends = cx.objects().t_depends(signal);
  if (cx.objects().has_t_depends(signal)) cx.objects().set_t_depends(driver, depends);
  if (scope_t* scope = driver_scope(cx)) scope->first = new decl_link_t{0, driver, scope->first, nullptr};
  if (cx.drivers().of(signal).empty()) queue_dependent(cx, signal);
  cx.drivers().add(signal, driver);
  return driver;
}

// The bytes of the signal that a name assigns: those of its longest static
// prefix (a process assigning o(j) in a loop drives all of o, and only o).
std::pair<int, int> extent_of(LowerContext& cx, symbol_t* name, symbol_t* signal) {
  symbol_t* part = static_position_prefix(name);
  if (!part || !has_static_position(part)) return {0, part_size(cx, signal)};
  int offset = calc_address(cx, part);
  return {offset, offset + part_size(cx, part)};
}

// An unresolved signal may have one driver per part: reports the
// assignment when another process drives bytes that it drives too.
void check_single_driver(LowerContext& cx, symbol_t* name, symbol_t* signal) {
  std::pair<int, int> extent = extent_of(cx, name, signal);
  const void* owner = current_owner(cx);
  if (cx.drivers().drive_extent(signal, owner, extent))
    cx.error("C0234 : " + LowerContext::name_of(signal) + " has multiple drivers and is not resolved");
}

// The element size and count of a one-dimensional static array signal
// whose elements are resolved one by one, with an integer index range;
// false for any other signal.
bool element_layout(LowerContext& cx, symbol_t* signal, int* element_size, int* elements) {
  symbol_t* type = ident_type(signal);
  if (!is_array_type(type) || resolution_of(type) || array_dimensions(type) != 1) return false;
  symbol_t* element = array_element(strip_subtypes(type));
  if (!resolution_of(element) || ExpressionLowerer::is_time(element) || ExpressionLowerer::is_composite(element) ||
      !cx.expressions().is_static_array(type))
    return false;
  range_t* range = index_range(type, 0);
  QualifiedType* element_ir = gen_suif_type(cx, element);
  *element_size = element_ir ? byte_size(element_ir) : 0;
  *elements = *element_size > 0 ? part_size(cx, signal) / *element_size : 0;
  return range && range->kind == RK_INTEGER && *elements > 0 && range_length(range) == *elements;
}

// The elements [first, last] (storage order) that a name of the signal
// assigns: those of its longest static prefix.
std::pair<int, int> element_run(LowerContext& cx, symbol_t* name, symbol_t* signal, int element_size) {
  std::pair<int, int> bytes = extent_of(cx, name, signal);
  return {bytes.first / element_size, (bytes.second - 1) / element_size};
}

// The run of elements the driver of the name holds: the names by which
// the owner drives the signal, gathered into runs of overlapping parts,
// give the run that holds the name. False when the driver is to hold the
// whole signal: a signal resolved otherwise than element by element, one
// reached through an instance record or port, an owner whose names are
// not all known, or a run that is all of the signal.
// `element` tells whether every name of the run is an indexed name of one
// element, so that the driver can be that element alone.
bool driven_run(LowerContext& cx, symbol_t* name, symbol_t* signal, const void* owner, std::pair<int, int>* run,
                bool* element) {
  int element_size = 0, elements = 0;
  if (cx.shared().active() || (signal->flags & kThroughContext) || !element_layout(cx, signal, &element_size, &elements))
    return false;
  const std::vector<symbol_t*>* names = driven_names(signal, owner);
  if (!names || names->empty()) return false;
  std::vector<std::pair<int, int>> runs{element_run(cx, name, signal, element_size)};
  std::vector<symbol_t*> named{name};
  for (symbol_t* other : *names)
    if (object_of_name(other) == signal) {
      runs.push_back(element_run(cx, other, signal, element_size));
      named.push_back(other);
    }
  std::sort(runs.begin(), runs.end());
  std::pair<int, int> own = element_run(cx, name, signal, element_size);
  std::pair<int, int> current = runs.front();
  for (size_t k = 1; k <= runs.size(); ++k) {
    if (k < runs.size() && runs[k].first <= current.second) {
      current.second = std::max(current.second, runs[k].second);
      continue;
    }
    if (current.first <= own.first && own.second <= current.second) break;
    if (k < runs.size()) current = runs[k];
  }
  if (current.first <= 0 && current.second >= elements - 1) return false;
  *run = current;
  *element = current.first == current.second;
  for (symbol_t* other : named) {
    symbol_t* part = static_position_prefix(other);
    while (part && part->kind == SK_ALIAS) part = static_position_prefix(alias_name(part));
    std::pair<int, int> at = element_run(cx, other, signal, element_size);
    if (at.first == current.first && at.second == current.second && (!part || part->kind != SK_INDEXED_NAME))
      *element = false;
  }
  return true;
}

// The type of a driver holding the run of the signal's elements: the
// signal's array over the indexes of those elements.
symbol_t* run_type(LowerContext& cx, symbol_t* signal, std::pair<int, int> run) {
  symbol_t* type = ident_type(signal);
  symbol_t* base = strip_subtypes(type);
  symbol_t* unconstrained = base->kind == SK_UNCONSTRAINED_ARRAY ? base : array_unconstrained(base);
  range_t* range = index_range(type, 0);
  bool up = range_ascending(range);
  long long left = range_left(range);
  auto index = [&](int position) { return up ? left + position : left - position; };
  return cx.expressions().index_range_array(array_element(base), unconstrained, index(run.first), index(run.second), up);
}

// The elements of an array driver that its process assigns, in storage
// order (of each name, those of its longest static prefix); false when the
// driver is not an array or some name's prefix is the whole driver.
bool driven_elements(LowerContext& cx, symbol_t* driver, std::vector<bool>* marks) {
  symbol_t* type = ident_type(driver);
  if (!is_array_type(type)) return false;
  symbol_t* base = strip_subtypes(type);
  QualifiedType* element = gen_suif_type(cx, array_element(base));
  int element_size = element ? byte_size(element) : 0;
  int total = part_size(cx, driver);
  if (element_size <= 0 || total <= 0) return false;
  marks->assign(static_cast<size_t>(total / element_size), false);
  for (symbol_t* target : cx.drivers().targets_of(driver)) {
    symbol_t* part = static_position_prefix(target);
    if (part == object_of_name(target) || !has_static_position(part)) return false;
    int offset = calc_address(cx, part);
    int end = offset + part_size(cx, part);
    for (int k = offset / element_size; k * element_size < end && k < static_cast<int>(marks->size()); ++k)
      (*marks)[static_cast<size_t>(k)] = true;
  }
  return true;
}

// Whether every element of the signal has a driver.
bool drivers_cover_all(LowerContext& cx, symbol_t* signal) {
  std::vector<bool> covered;
  for (symbol_t* driver : cx.drivers().of(signal)) {
    std::vector<bool> marks;
    if (!driven_elements(cx, driver, &marks)) return true;
    if (covered.empty()) covered.assign(marks.size(), false);
    for (size_t k = 0; k < marks.size() && k < covered.size(); ++k)
      if (marks[k]) covered[k] = true;
  }
  for (bool c : covered)
    if (!c) return false;
  return true;
}

}  // namespace

bool type_is_resolved(symbol_t* type) {
  if (resolution_of(type)) return true;
  return is_array_type(type) && resolution_of(array_element(strip_subtypes(type)));
}

bool drivers_reach(LowerContext& cx, symbol_t* name) {
  symbol_t* signal = object_of_name(name);
  if (!signal) return false;
  std::pair<int, int> part = extent_of(cx, name, signal);
  for (symbol_t* driver : cx.drivers().of(signal)) {
    const std::vector<symbol_t*>& targets = cx.drivers().targets_of(driver);
    if (targets.empty()) return true;
    // A driver holding a run of elements starts at its first element.
    int start = 0, element_size = 0, elements = 0;
    if (cx.drivers().run_signal(driver) && element_layout(cx, signal, &element_size, &elements))
      start = cx.drivers().first_element(driver) * element_size;
    for (symbol_t* target : targets) {
      std::pair<int, int> driven = extent_of(cx, target, driver);
      driven.first += start;
      driven.second += start;
      if (driven.first < part.second && part.first < driven.second) return true;
    }
  }
  return false;
}

namespace {

// ---------------------------------------------------------------- resolution

PointerType* char_pointer_type(LowerContext& cx) {
  return cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
}

Expression* byte_offset(LowerContext& cx, Expression* address, Expression* offset) {
  return create_binary_expression(cx.env(), char_pointer_type(cx), IdString("add"),
                                  convert_if_needed(address, char_pointer_type(cx)),
                                  convert_if_needed(offset, cx.runtime().int_type()));
}

Expression* int_op(LowerContext& cx, const char* opcode, Expression* a, Expression* b) {
  IntegerType* int_type = cx.runtime().int_type();
  return create_binary_expression(cx.env(), int_type, IdString(opcode), convert_if_needed(a, int_type),
                                  convert_if_needed(b, int_type));
}

// `first + stride * i`, or `first` for a whole signal.
Expression* element_offset(LowerContext& cx, VariableSymbol* i, int first, int stride) {
  if (!i) return cx.int_const(first);
  return int_op(cx, "add", cx.int_const(first), int_op(cx, "multiply", cx.load(i), cx.int_const(stride)));
}

// The resolution table of std_ulogic, made on first use.
VariableSymbol* resolution_table(LowerContext& cx) {
  static const char* const name = "_resolved1164_table";
  if (VariableSymbol* made = cx.definitions().table(name)) return made;
  DataType* byte = cx.runtime().char_type();
  ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(byte), IInteger(0L), IInteger(80L));
  VariableSymbol* table = cx.new_global(name, cx.qualified(type));
  MultiValueBlock* block = create_multi_value_block(cx.env(), type);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      int value = static_cast<int>(strchr(kStdLogicLiterals, kResolutionTable[r][c]) - kStdLogicLiterals);
      block->add_sub_block(IInteger(static_cast<long>(8 * (9 * r + c))),
                           create_expression_value_block(cx.env(), cx.typed_const(byte, value)));
    }
  cx.define_global(table, block);
  cx.definitions().add_table(name, table);
  return table;
}

// The standard resolution of the `count` values at `values`, folded
// through the table: one driver gives its own value, none gives 'Z'.
Expression* standard_resolution(LowerContext& cx, VariableSymbol* values, VariableSymbol* count, DataType* byte) {
  VariableSymbol* result = cx.new_tmp(cx.qualified(byte));
  VariableSymbol* j = cx.new_tmp(cx.qualified(cx.runtime().int_type()));
  auto value_at = [&](Expression* index) {
    return cx.builder().load(convert_if_needed(byte_offset(cx, cx.builder().sym_addr(values), index),
                                               cx.types()->get_pointer_type(cx.qualified(byte))));
  };
  cx.push_if(int_op(cx, "is_equal_to", cx.load(count), cx.int_const(1)));
  cx.append_stmt(cx.builder().store_var(result, value_at(cx.int_const(0))));
  cx.push_else();
  cx.append_stmt(cx.builder().store_var(result, cx.typed_const(byte, kStdLogicZ)));
  cx.append_stmt(cx.builder().store_var(j, cx.int_const(0)));
  cx.push_while(int_op(cx, "is_less_than", cx.load(j), cx.load(count)), cx.new_label(), cx.new_label());
  Expression* row = int_op(cx, "multiply", cx.load(result), cx.int_const(9));
  Expression* entry = byte_offset(cx, cx.builder().sym_addr(resolution_table(cx)),
                                  int_op(cx, "add", row, value_at(cx.load(j))));
  cx.append_stmt(cx.builder().store_var(
      result, cx.builder().load(convert_if_needed(entry, cx.types()->get_pointer_type(cx.qualified(byte))))));
  cx.append_stmt(cx.builder().store_var(j, int_op(cx, "add", cx.load(j), cx.int_const(1))));
  cx.pop_statement_list();
  cx.pop_if();
  return cx.load(result);
}

// The first index of the array a resolution function gets: the lowest
// value of the parameter's index subtype (0 for BIT_VECTOR), so that the
// indexes belong to that subtype; 1 when it is not known statically.
long long resolution_left(symbol_t* parameter) {
  symbol_t* array = base_type_of(ident_type(parameter));
  list_cell_t* index = array && array->kind == SK_UNCONSTRAINED_ARRAY ? array_indexes(array) : nullptr;
  range_t* r = index ? static_subtype_range(index->elem) : nullptr;
  if (!r) return 1;
  return range_ascending(r) ? range_left(r) : range_right(r);
}

// A call of a resolution function of the design with the `count` values
// at `values` as an ascending array from the index subtype's lowest value.
Expression* call_resolution(LowerContext& cx, ExpressionLowerer& ex, symbol_t* function, VariableSymbol* values,
                            VariableSymbol* count, symbol_t* element_type) {
  ProcedureDefinition* procedure = cx.objects().procedure(function);
  list_cell_t* parameters = subprogram_params(function);
  if (!procedure || !parameters || !parameters->elem) {
    cx.error("C0034 : Internal error: resolve_drivers");
    return nullptr;
  }
  // The array record of one dimension that every unconstrained parameter takes.
  VariableSymbol* vector = cx.new_tmp(cx.qualified(rt.uvect_t));
  Expression* record = cx.builder().sym_addr(vector);
  ex.store_data(clone_expression(record), cx.builder().sym_addr(values));
  const long long left = resolution_left(parameters->elem);
  Expression* first = cx.int_const(static_cast<int>(left));
  Expression* last =
      left == 1 ? cx.load(count) : int_op(cx, "add", cx.load(count), cx.int_const(static_cast<int>(left - 1)));
  if (left == INT32_MIN) {
    // No active driver (a bus all of whose drivers are off): the null range
    // starts one above the lowest index, whose predecessor does not exist.
    auto none = [&]() { return int_op(cx, "is_equal_to", cx.load(count), cx.int_const(0)); };
    first = int_op(cx, "add", first, none());
    last = int_op(cx, "add", last, none());
  }
  ex.store_bounds(clone_expression(record), 1, cx.typed_const(cx.runtime().char_type(), 1), first, last, cx.load(count));
  ProcedureSymbol* symbol = procedure->get_procedure_symbol();
  // A composite result comes back as the procedure returns it, by address.
  DataType* result = ExpressionLowerer::is_time(element_type) ? ex.pointer_to(ex.int_type())
                     : is_array_type(element_type)
                     || base_type_of(element_type)->kind == SK_RECORD_TYPE
                         ? static_cast<DataType*>(static_cast<CProcedureType*>(symbol->get_type())->get_result_type())
                         : ex.ir_data_type(element_type);
  CallExpression* call = create_call_expression(
      cx.env(), result, create_symbol_address_expression(cx.env(), get_pointer_type_to(symbol->get_type()), symbol));
  call->append_argument(record);
  return call;
}

// The value at `address` := the resolved value: a scalar of the type, or
// (type null) the address of a TIME.
void store_initial(LowerContext& cx, Expression* address, Expression* value, DataType* type) {
  PointerType* word = cx.types()->get_pointer_type(cx.qualified(type ? type : cx.runtime().int_type()));
  if (type) {
    cx.append_stmt(cx.builder().store(convert_if_needed(address, word), convert_if_needed(value, type)));
    return;
  }
  for (int w = 0; w < 2; ++w) {
    Expression* from = convert_if_needed(byte_offset(cx, w ? clone_expression(value) : value, cx.int_const(4 * w)), word);
    Expression* to = convert_if_needed(byte_offset(cx, w ? clone_expression(address) : address, cx.int_const(4 * w)), word);
    cx.append_stmt(cx.builder().store(to, cx.builder().load(from)));
  }
}

// The scalar parts of a composite resolved as a whole: where each value
// lies in the composite and where its signal-information block lies in
// the signal's; a TIME (type null) is assigned from its address.
struct ScalarPart {
  int value_offset;
  int sinfo_offset;
  DataType* type;
};

// Appends the scalars of a value of the type at the offsets, element by
// element and field by field down to the scalars; false for a composite
// whose size is not known statically.
bool collect_scalar_parts(LowerContext& cx, ExpressionLowerer& ex, symbol_t* signal, symbol_t* type, int value_offset,
                          int sinfo_offset, std::vector<ScalarPart>* parts) {
  symbol_t* base = strip_subtypes(type);
  if (is_array_type(type)) {
    if (!ex.is_static_array(type)) return false;
    symbol_t* element = array_element(base);
    QualifiedType* element_ir = gen_suif_type(cx, element);
    int element_size = element_ir ? byte_size(element_ir) : 0;
    if (element_size <= 0) return false;
    long long elements = byte_size(gen_suif_type(cx, type)) / element_size;
    int first = sinfo_array_element_offset(cx, signal, type, 0);
    int stride = sinfo_array_element_offset(cx, signal, type, 1) - first;
    for (long long k = 0; k < elements; ++k)
      if (!collect_scalar_parts(cx, ex, signal, element, value_offset + static_cast<int>(k) * element_size,
                                sinfo_offset + first + stride * static_cast<int>(k), parts))
        return false;
    return true;
  }
  if (base_type_of(type)->kind == SK_RECORD_TYPE) {
    for (list_cell_t* cell = record_elements(base); cell; cell = cell->next) {
      symbol_t* field = cell->elem;
      symbol_t* field_type = field ? ident_type(field) : nullptr;
      if (!field_type ||
          !collect_scalar_parts(cx, ex, signal, field_type, value_offset + record_field_offset(cx, base, field->name),
                                sinfo_offset + sinfo_record_element_offset(cx, signal, base, field->name), parts))
        return false;
    }
    return true;
  }
  parts->push_back({value_offset, sinfo_offset, ExpressionLowerer::is_time(type) ? nullptr : ex.ir_data_type(type)});
  return true;
}

// The scalars of an array or record, in storage order; empty when its
// size is not known statically.
std::vector<ScalarPart> scalar_parts(LowerContext& cx, ExpressionLowerer& ex, symbol_t* signal, symbol_t* type) {
  std::vector<ScalarPart> parts;
  if (!collect_scalar_parts(cx, ex, signal, type, 0, 0, &parts)) parts.clear();
  return parts;
}

// The value at `data` (its bytes laid out as the signal's) applied to the
// signal at once, scalar by scalar.
void assign_parts_at_once(LowerContext& cx, symbol_t* signal, Expression* data, const std::vector<ScalarPart>& parts) {
  for (const ScalarPart& part : parts) {
    Expression* value = byte_offset(cx, clone_expression(data), cx.int_const(part.value_offset));
    if (part.type) value = cx.builder().load(convert_if_needed(value, cx.types()->get_pointer_type(cx.qualified(part.type))));
    Expression* address = byte_offset(cx, cx.expressions().signal_value_address(signal), cx.int_const(part.value_offset));
    Expression* sinfo = signal_sinfo_address(cx, signal);
    if (sinfo) sinfo = byte_offset(cx, sinfo, cx.int_const(part.sinfo_offset));
    assign_immediately(cx, signal, true, address, sinfo, value, !part.type);
  }
}

// An array or record resolved as a whole: the values of the
// active drivers are collected, resolved by one call, and the result is
// applied part by part (at initialisation stored at once).
void resolve_whole_composite(LowerContext& cx, ExpressionLowerer& ex, symbol_t* signal, symbol_t* function, bool initial,
                             const std::vector<ScalarPart>& parts) {
  symbol_t* type = ident_type(signal);
  const std::vector<symbol_t*>& drivers = cx.drivers().of(signal);
  int size = byte_size(gen_suif_type(cx, type));
  ArrayType* vect_type = cx.types()->get_array_type_from_bounds(
      cx.qualified(cx.runtime().char_type()), IInteger(0L), IInteger(static_cast<long>(drivers.size()) * size - 1));
  VariableSymbol* values = cx.new_local("_vect", cx.qualified(vect_type));
  VariableSymbol* count = cx.new_tmp(cx.qualified(cx.runtime().int_type()));
  cx.append_stmt(cx.builder().store_var(count, cx.int_const(0)));
  PointerType* vp = cx.runtime().void_pointer_type();
  for (symbol_t* driver : drivers) {
    Expression* flags = cx.builder().load(byte_offset(cx, signal_sinfo_address(cx, driver), cx.int_const(0)));
    cx.push_if(int_op(cx, "is_not_equal_to", int_op(cx, "bitwise_and", flags, cx.int_const(kDriverActiveFlags)),
                      cx.int_const(0)));
    Expression* to = byte_offset(cx, cx.builder().sym_addr(values), int_op(cx, "multiply", cx.load(count), cx.int_const(size)));
    cx.append_stmt(cx.call_entry("_memcpy", {convert_if_needed(to, vp),
                                             convert_if_needed(cx.expressions().signal_value_address(driver), vp),
                                             cx.int_const(size)}));
    cx.append_stmt(cx.builder().store_var(count, int_op(cx, "add", cx.load(count), cx.int_const(1))));
    cx.pop_if();
  }
  bool keep = (signal->flags & kSignalKindMask) == kRegisterKind;
  if (keep) cx.push_if(int_op(cx, "is_not_equal_to", cx.load(count), cx.int_const(0)));
  if (Expression* result = call_resolution(cx, ex, function, values, count, type)) {
    symbol_t* returned = strip_subtypes(subprogram_result(function));
    // An array result is reached through its array record, a record by its address.
    Expression* returned_data = is_array_type(returned) ? ex.array_data(ex.pin(result), returned) : result;
    Expression* data = ex.pin(convert_if_needed(returned_data, char_pointer_type(cx)));
    if (initial) {
      cx.append_stmt(cx.call_entry("_memcpy", {convert_if_needed(cx.expressions().signal_value_address(signal), vp),
                                               convert_if_needed(clone_expression(data), vp), cx.int_const(size)}));
    } else {
      assign_parts_at_once(cx, signal, data, parts);
    }
    delete data;
  }
  if (keep) cx.pop_if();
}

// Per-element driver lists of an array resolved element by element: for
// element k (storage order) the drivers that assign it, so that the
// callback looks at an element's own drivers only. Empty when some driver
// is not a plain variable of the design file (a shared body's, reached
// through its instance record).
struct ElementDrivers {
  std::vector<symbol_t*> drivers;      // by index
  std::vector<int> starts;             // element k's entries: [starts[k], starts[k + 1])
  std::vector<int> entries;            // driver indexes
};

bool element_drivers(LowerContext& cx, symbol_t* signal, long long elements, ElementDrivers* table) {
  if (signal->flags & kThroughContext) return false;
  const std::vector<symbol_t*>& drivers = cx.drivers().of(signal);
  std::vector<std::vector<int>> by_element(static_cast<size_t>(elements));
  for (size_t j = 0; j < drivers.size(); ++j) {
    symbol_t* driver = drivers[j];
    if ((driver->flags & kThroughContext) || !cx.objects().variable(driver) || !cx.objects().sinfo(driver)) return false;
    std::vector<bool> marks;
    bool known = driven_elements(cx, driver, &marks);
    // A driver holding a run of elements has the marks of that run.
    long long first = 0, last = elements - 1;
    if (cx.drivers().run_signal(driver)) {
      first = cx.drivers().first_element(driver);
      last = first + part_size(cx, driver) / (part_size(cx, signal) / elements) - 1;
    }
    for (long long k = first; k <= last && k < elements; ++k)
      if (!known || (static_cast<size_t>(k - first) < marks.size() && marks[static_cast<size_t>(k - first)]))
        by_element[static_cast<size_t>(k)].push_back(static_cast<int>(j));
  }
  table->drivers = drivers;
  for (const std::vector<int>& list : by_element) {
    table->starts.push_back(static_cast<int>(table->entries.size()));
    table->entries.insert(table->entries.end(), list.begin(), list.end());
  }
  table->starts.push_back(static_cast<int>(table->entries.size()));
  return true;
}

// A static table of the design file: the words, of one 32-bit type.
VariableSymbol* static_words(LowerContext& cx, const std::string& name, DataType* word,
                             const std::vector<Expression*>& words) {
  ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(word), IInteger(0L),
                                                           IInteger(static_cast<long>(words.size()) - 1));
  VariableSymbol* table = cx.new_global(name, cx.qualified(type));
  MultiValueBlock* block = create_multi_value_block(cx.env(), type);
  for (size_t k = 0; k < words.size(); ++k)
    block->add_sub_block(IInteger(static_cast<long>(32 * k)), create_expression_value_block(cx.env(), words[k]));
  cx.define_global(table, block);
  return table;
}

Expression* word_at(LowerContext& cx, VariableSymbol* table, Expression* index, DataType* word = nullptr) {
  Expression* at = byte_offset(cx, cx.builder().sym_addr(table), int_op(cx, "multiply", index, cx.int_const(4)));
  if (!word) word = cx.runtime().int_type();
  return cx.builder().load(convert_if_needed(at, cx.types()->get_pointer_type(cx.qualified(word))));
}

// Element-wise resolution over the per-element driver lists: a loop over
// the elements, and for each a loop over its drivers. In the callback an
// element is resolved only when one of its drivers had a transaction in
// this cycle (its active bit); at initialisation every driven element is.
void resolve_by_element_lists(LowerContext& cx, ExpressionLowerer& ex, symbol_t* signal, symbol_t* function,
                              symbol_t* element_type, bool initial, const ElementDrivers& table) {
  symbol_t* type = ident_type(signal);
  DataType* ir = ex.ir_data_type(element_type);
  int size = byte_size(ir);
  int elements = static_cast<int>(table.starts.size()) - 1;
  int first = sinfo_array_element_offset(cx, table.drivers.front(), type, 0);
  int stride = sinfo_array_element_offset(cx, table.drivers.front(), type, 1) - first;
  // The tables are made once, by the callback; initialisation reuses them.
  char id[32];
  snprintf(id, sizeof id, "_%x_", cx.object_id(signal));
  VariableSymbol* places = cx.definitions().table(std::string(id) + "driver_places");
  VariableSymbol* starts = cx.definitions().table(std::string(id) + "driver_starts");
  VariableSymbol* entries = cx.definitions().table(std::string(id) + "driver_entries");
  PointerType* address = cx.runtime().void_pointer_type();
  if (!places) {
    std::vector<Expression*> words;
    // Each driver's value and signal-information addresses, the first
    // element it holds and the offset of that element's flags in its
    // signal information (none for a driver of one scalar).
    for (symbol_t* driver : table.drivers) {
      words.push_back(convert_if_needed(cx.builder().sym_addr(cx.objects().variable(driver)), address));
      words.push_back(convert_if_needed(cx.builder().sym_addr(cx.objects().sinfo(driver)), address));
      words.push_back(convert_if_needed(cx.int_const(cx.drivers().first_element(driver)), address));
      bool scalar = !is_array_type(ident_type(driver));
      words.push_back(convert_if_needed(cx.int_const(scalar ? 0 : sinfo_array_element_offset(cx, driver, ident_type(driver), 0)), address));
    }
    places = static_words(cx, std::string(id) + "driver_places", address, words);
    words.clear();
    for (int start : table.starts) words.push_back(cx.int_const(start));
    starts = static_words(cx, std::string(id) + "driver_starts", cx.runtime().int_type(), words);
    words.clear();
    // Each entry is the driver's index times 4, the place of its value address.
    for (int entry : table.entries) words.push_back(cx.int_const(4 * entry));
    if (words.empty()) words.push_back(cx.int_const(0));
    entries = static_words(cx, std::string(id) + "driver_entries", cx.runtime().int_type(), words);
    cx.definitions().add_table(std::string(id) + "driver_places", places);
    cx.definitions().add_table(std::string(id) + "driver_starts", starts);
    cx.definitions().add_table(std::string(id) + "driver_entries", entries);
  }
  IntegerType* int_type = cx.runtime().int_type();
  DataType* byte = cx.runtime().char_type();
  PointerType* byte_pointer = cx.types()->get_pointer_type(cx.qualified(byte));
  PointerType* value_pointer = cx.types()->get_pointer_type(cx.qualified(ir));
  int most = 1;
  for (int k = 0; k < elements; ++k) most = std::max(most, table.starts[k + 1] - table.starts[k]);
  ArrayType* vect_type = cx.types()->get_array_type_from_bounds(cx.qualified(ir), IInteger(0L), IInteger(static_cast<long>(most) - 1));
  VariableSymbol* values = cx.new_local("_vect", cx.qualified(vect_type));
  VariableSymbol* i = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* e = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* end = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* place = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* flags = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* seen = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* count = cx.new_tmp(cx.qualified(int_type));
  VariableSymbol* own = cx.new_tmp(cx.qualified(int_type));
  cx.append_stmt(cx.builder().store_var(i, cx.int_const(0)));
  cx.push_while(int_op(cx, "is_less_than", cx.load(i), cx.int_const(elements)), cx.new_label(), cx.new_label());
  cx.append_stmt(cx.builder().store_var(e, word_at(cx, starts, cx.load(i))));
  cx.append_stmt(cx.builder().store_var(end, word_at(cx, starts, int_op(cx, "add", cx.load(i), cx.int_const(1)))));
  cx.append_stmt(cx.builder().store_var(count, cx.int_const(0)));
  cx.append_stmt(cx.builder().store_var(seen, cx.int_const(0)));
  cx.push_while(int_op(cx, "is_less_than", cx.load(e), cx.load(end)), cx.new_label(), cx.new_label());
  cx.append_stmt(cx.builder().store_var(place, word_at(cx, entries, cx.load(e))));
  // The element's place in the driver, which may hold a run from its first element on.
  cx.append_stmt(cx.builder().store_var(
      own, int_op(cx, "subtract", cx.load(i), word_at(cx, places, int_op(cx, "add", cx.load(place), cx.int_const(2))))));
  Expression* sinfo = byte_offset(
      cx, word_at(cx, places, int_op(cx, "add", cx.load(place), cx.int_const(1)), address),
      int_op(cx, "add", word_at(cx, places, int_op(cx, "add", cx.load(place), cx.int_const(3))), element_offset(cx, own, 0, stride)));
  cx.append_stmt(cx.builder().store_var(flags, convert_if_needed(cx.builder().load(convert_if_needed(sinfo, byte_pointer)), int_type)));
  cx.append_stmt(cx.builder().store_var(seen, int_op(cx, "bitwise_or", cx.load(seen), cx.load(flags))));
  cx.push_if(int_op(cx, "is_not_equal_to", int_op(cx, "bitwise_and", cx.load(flags), cx.int_const(kDriverActiveFlags)),
                    cx.int_const(0)));
  Expression* from = byte_offset(cx, word_at(cx, places, cx.load(place), address), element_offset(cx, own, 0, size));
  Expression* to = byte_offset(cx, cx.builder().sym_addr(values), int_op(cx, "multiply", cx.load(count), cx.int_const(size)));
  cx.append_stmt(cx.builder().store(convert_if_needed(to, value_pointer), cx.builder().load(convert_if_needed(from, value_pointer))));
  cx.append_stmt(cx.builder().store_var(count, int_op(cx, "add", cx.load(count), cx.int_const(1))));
  cx.pop_if();
  cx.append_stmt(cx.builder().store_var(e, int_op(cx, "add", cx.load(e), cx.int_const(1))));
  cx.pop_statement_list();
  // Resolved when driven at all (initialisation) or when a driver of it
  // was active; a register keeps its value while its drivers are all off.
  Expression* due = initial ? int_op(cx, "is_not_equal_to", word_at(cx, starts, cx.load(i)), cx.load(end))
                            : int_op(cx, "is_not_equal_to", int_op(cx, "bitwise_and", cx.load(seen), cx.int_const(1)), cx.int_const(0));
  cx.push_if(due);
  bool keep = (signal->flags & kSignalKindMask) == kRegisterKind;
  if (keep) cx.push_if(int_op(cx, "is_not_equal_to", cx.load(count), cx.int_const(0)));
  Expression* result = is_standard_resolution(function) && size == 1
                           ? standard_resolution(cx, values, count, ir)
                           : call_resolution(cx, ex, function, values, count, element_type);
  if (result) {
    Expression* address = byte_offset(cx, ex.signal_value_address(signal), element_offset(cx, i, 0, size));
    Expression* flags_block = signal_sinfo_address(cx, signal);
    if (flags_block)
      flags_block = byte_offset(cx, flags_block, element_offset(cx, i, sinfo_array_element_offset(cx, signal, type, 0),
                                                sinfo_array_element_offset(cx, signal, type, 1) -
                                                    sinfo_array_element_offset(cx, signal, type, 0)));
    if (initial) {
      delete flags_block;
      store_initial(cx, address, result, ir);
    } else {
      assign_immediately(cx, signal, true, address, flags_block, result, false);
    }
  }
  if (keep) cx.pop_if();
  cx.pop_if();
  cx.append_stmt(cx.builder().store_var(i, int_op(cx, "add", cx.load(i), cx.int_const(1))));
  cx.pop_statement_list();
}

// The callback's resolution of a signal: per element for an array whose
// elements are resolved, the values of the drivers whose active bit is
// set are collected, resolved and applied to the signal at once. A
// register keeps its value while every driver is disconnected. At
// initialisation (`initial`) the result is stored into the signal's value
// directly: it is the signal's initial value, before any process runs.
void resolve_drivers(LowerContext& cx, symbol_t* signal, bool initial) {
  if (cx.error_count()) return;
  auto* ex = &cx.expressions();
  symbol_t* type = ident_type(signal);
  symbol_t* function = resolution_of(type);
  symbol_t* element_type = type;
  bool elementwise = false;
  if (!function && is_array_type(type)) {
    element_type = array_element(strip_subtypes(type));
    function = resolution_of(element_type);
    elementwise = true;
  }
  // An array or a record resolved as a whole.
  bool whole = is_array_type(type) ? ex->is_static_array(type) : base_type_of(type)->kind == SK_RECORD_TYPE;
  if (function && !elementwise && whole) {
    std::vector<ScalarPart> parts = scalar_parts(cx, *ex, signal, type);
    if (!parts.empty()) {
      resolve_whole_composite(cx, *ex, signal, function, initial, parts);
      return;
    }
  }
  if (!function || is_array_type(element_type) || base_type_of(element_type)->kind == SK_RECORD_TYPE) {
    cx.error("Internal error: resolve_drivers");
    return;
  }
  const std::vector<symbol_t*>& drivers = cx.drivers().of(signal);
  DataType* ir = ex->ir_data_type(element_type);
  bool time = ExpressionLowerer::is_time(element_type);
  int size = time ? 8 : byte_size(ir);
  long long elements = 1;
  if (elementwise)
    for (int d = 0; d < array_dimensions(type); ++d) elements *= range_length(index_range(type, d));

  ElementDrivers table;
  if (elementwise && !time && !drivers.empty() && ex->is_static_array(type) && element_drivers(cx, signal, elements, &table)) {
    resolve_by_element_lists(cx, *ex, signal, function, element_type, initial, table);
    return;
  }
  // The code below reads every driver over the whole signal.
  for (symbol_t* driver : drivers)
    if (cx.drivers().run_signal(driver)) {
      cx.error("C0034 : Internal error: resolve_drivers");
      return;
    }
  VariableSymbol* i = nullptr;
  if (elementwise) {
    i = cx.new_tmp(cx.qualified(cx.runtime().int_type()));
    cx.append_stmt(cx.builder().store_var(i, cx.int_const(0)));
    cx.push_while(int_op(cx, "is_less_than", cx.load(i), cx.int_const(static_cast<int>(elements))), cx.new_label(),
                  cx.new_label());
  }
  DataType* slot = time ? cx.runtime().time_type() : ir;
  ArrayType* vect_type = cx.types()->get_array_type_from_bounds(
      cx.qualified(slot), IInteger(0L), IInteger(static_cast<long>(drivers.size()) - 1));
  VariableSymbol* values = cx.new_local("_vect", cx.qualified(vect_type));
  VariableSymbol* count = cx.new_tmp(cx.qualified(cx.runtime().int_type()));
  cx.append_stmt(cx.builder().store_var(count, cx.int_const(0)));
  for (symbol_t* driver : drivers) {
    // The driver's block: code 1, a flags byte per element after the array's own.
    int first = 0, stride = 0;
    if (elementwise) {
      first = sinfo_array_element_offset(cx, driver, type, 0);
      stride = sinfo_array_element_offset(cx, driver, type, 1) - first;
    }
    Expression* flags = cx.builder().load(byte_offset(cx, signal_sinfo_address(cx, driver), element_offset(cx, i, first, stride)));
    cx.push_if(int_op(cx, "is_not_equal_to", int_op(cx, "bitwise_and", flags, cx.int_const(kDriverActiveFlags)),
                      cx.int_const(0)));
    Expression* from = byte_offset(cx, cx.expressions().signal_value_address(driver), element_offset(cx, i, 0, size));
    Expression* to = byte_offset(cx, cx.builder().sym_addr(values), int_op(cx, "multiply", cx.load(count), cx.int_const(size)));
    if (time) {
      for (int w = 0; w < 2; ++w) {
        PointerType* word = cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type()));
        Expression* at_from = convert_if_needed(byte_offset(cx, w ? clone_expression(from) : from, cx.int_const(4 * w)), word);
        Expression* at_to = convert_if_needed(byte_offset(cx, w ? clone_expression(to) : to, cx.int_const(4 * w)), word);
        cx.append_stmt(cx.builder().store(at_to, cx.builder().load(at_from)));
      }
    } else {
      PointerType* pointer = cx.types()->get_pointer_type(cx.qualified(ir));
      cx.append_stmt(cx.builder().store(convert_if_needed(to, pointer), cx.builder().load(convert_if_needed(from, pointer))));
    }
    cx.append_stmt(cx.builder().store_var(count, int_op(cx, "add", cx.load(count), cx.int_const(1))));
    cx.pop_if();
  }
  // A register keeps its value while all its drivers are disconnected;
  // so does an element that no process assigns.
  bool keep = (signal->flags & kSignalKindMask) == kRegisterKind || !drivers_cover_all(cx, signal);
  if (keep)
    cx.push_if(int_op(cx, "is_not_equal_to", cx.load(count), cx.int_const(0)));
  Expression* result = is_standard_resolution(function) && byte_size(ir) == 1
                           ? standard_resolution(cx, values, count, ir)
                           : call_resolution(cx, *ex, function, values, count, element_type);
  if (result) {
    Expression* address = cx.expressions().signal_value_address(signal);
    Expression* sinfo = signal_sinfo_address(cx, signal);
    if (elementwise) {
      address = byte_offset(cx, address, element_offset(cx, i, 0, size));
      if (sinfo)
        sinfo = byte_offset(cx, sinfo, element_offset(cx, i, sinfo_array_element_offset(cx, signal, type, 0),
                                                      sinfo_array_element_offset(cx, signal, type, 1) -
                                                          sinfo_array_element_offset(cx, signal, type, 0)));
    }
    if (time) {
      VariableSymbol* pinned = cx.new_tmp(cx.qualified(result->get_result_type()));
      cx.append_stmt(cx.builder().store_var(pinned, result));
      result = cx.load(pinned);
    }
    if (initial) {
      delete sinfo;
      store_initial(cx, address, result, time ? nullptr : ir);
    } else {
      assign_immediately(cx, signal, elementwise, address, sinfo, result, time);
    }
  }
  if (keep) cx.pop_if();
  if (elementwise) {
    cx.append_stmt(cx.builder().store_var(i, int_op(cx, "add", cx.load(i), cx.int_const(1))));
    cx.pop_statement_list();
  }
}

}  // namespace

symbol_t* substitute_object(symbol_t* name, symbol_t* signal, symbol_t* replacement) {
  if (!name) return nullptr;
  if (name == signal) return replacement;
  switch (name->kind) {
  case SK_ALIAS: {
    symbol_t* copy = clone_symbol(name);
    set_alias_name(copy, substitute_object(alias_name(name), signal, replacement));
    return copy;
  }
  case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: {
    symbol_t* copy = clone_symbol(name);
    set_name_prefix(copy, substitute_object(name_prefix(name), signal, replacement));
    return copy;
  }
  default: return name;
  }
}

symbol_t* resolution_of(symbol_t* type) {
  for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
    if (subtype_resolution(t)) return subtype_resolution(t);
  return nullptr;
}

namespace {

// A process of an instance that drives a part of a signal through the
// instance's port (an alias of that part) drives the port: its driver
// starts there from the port's default, not from the signal's.
void start_from_port_default(LowerContext& cx, symbol_t* name, symbol_t* signal, symbol_t* driver) {
  for (symbol_t* n = name; n && n->payload;) {
    if (n->kind == SK_ALIAS) {
      if (symbol_t* port = cx.drivers().port_of_alias(n)) {
        if (!cx.drivers().note_port_start(driver, n))
          if (scope_t* scope = driver_scope(cx))
            cx.drivers().add_driving_port(scope, port, substitute_object(n, signal, driver));
        return;
      }
      n = alias_name(n);
    } else if (n->kind == SK_INDEXED_NAME || n->kind == SK_SLICE_NAME || n->kind == SK_SELECTED_NAME) {
      n = name_prefix(n);
    } else {
      return;
    }
  }
}

}  // namespace

symbol_t* driver_target(LowerContext& cx, symbol_t* name, bool own_driver) {
  symbol_t* object = name ? object_of_name(name) : nullptr;
  if (!object || object->kind != SK_SIGNAL || cx.in_subprogram) return name;
  // A port sharing its actual's storage drives the actual: its process is
  // one more driver of that signal, resolved with the others.
  symbol_t* signal = cx.drivers().storage_owner(object);
  symbol_t* type = ident_type(signal);
  if (!type_is_resolved(type)) {
    check_single_driver(cx, name, signal);
    return name;
  }
  // An inout port of a shared body drives its actual through a driver of
  // each instance's own: the body reads the port as the resolved actual.
  bool shared_inout = cx.shared().active() && (signal->flags & kThroughContext) && (signal->flags & kInterfaceObject) &&
                      (signal->flags & SF_MODE) == kModeInout;
  if (!(signal->flags & kMultiplyDriven) && !shared_inout && !own_driver) return name;
  // In a shared body a single driver drives the signal itself, unless the
  // body declares the signal guarded (bus or register): a guard disconnects
  // the driver, so it must be a driver of its own. Ports keep the drivers
  // their mode gives them.
  const bool guarded = !(signal->flags & kInterfaceObject) && (signal->flags & kSignalKindMask);
  if (cx.shared().active() && (signal->flags & kThroughContext) && !has_several_drivers(signal) && !shared_inout &&
      !guarded)
    return name;
  const void* owner = current_owner(cx);
  // A driver of a run of elements, when the owner drives only parts.
  std::pair<int, int> run;
  bool element = false;
  if (object == signal && driven_run(cx, name, signal, owner, &run, &element)) {
    symbol_t* driver = cx.drivers().run_driver(signal, owner, run);
    if (!driver) {
      // A driver of one element is a scalar of the element type.
      symbol_t* type = element ? array_element(strip_subtypes(ident_type(signal))) : run_type(cx, signal, run);
      driver = make_driver(cx, signal, type);
      cx.drivers().add_run_driver(signal, owner, driver, run);
    }
    symbol_t* result = is_array_type(ident_type(driver)) ? substitute_object(name, object, driver) : driver;
    cx.drivers().add_target(driver, result);
    return result;
  }
  symbol_t* driver = cx.drivers().last_driver(signal, owner);
  if (!driver) {
    driver = make_driver(cx, signal);
    // A port's driver starts from the port's default.
    if (object != signal && object_default(object)) set_object_default(driver, object_default(object));
    cx.drivers().set_last_driver(signal, owner, driver);
  }
  symbol_t* result = substitute_object(name, object, driver);
  cx.drivers().add_target(driver, result);
  start_from_port_default(cx, name, object, driver);
  return result;
}

void open_dependents(LowerContext& cx) { cx.drivers().open_dependents(); }

void queue_dependent(LowerContext& cx, symbol_t* signal) { cx.drivers().queue_dependent(signal); }

void code_dependents(LowerContext& cx) {
  std::vector<symbol_t*> list;
  if (!cx.drivers().close_dependents(&list)) return;
  for (symbol_t* signal : list) {
    // Only a signal with a transaction-dependents variable runs a callback;
    // the variable is defined once, by its callback.
    VariableSymbol* depends = cx.objects().t_depends(signal);
    if (signal->kind != SK_SIGNAL || !cx.objects().has_t_depends(signal) || depends->get_definition()) continue;
    make_callback_procedure(cx, new_symbol(SK_SUBPROGRAM), signal);
    cx.push_level();
    if (!cx.drivers().of(signal).empty()) {
      resolve_drivers(cx, signal, false);
      if (!(signal->flags & kThroughContext)) cx.drivers().add_resolved(signal);
    }
    code_attribute_dependents(cx, signal);
    cx.append_stmt(create_return_statement(cx.env(), nullptr));
    cx.end_procedure();
    cx.pop_level();
  }
}

bool init_driver_sinfo(LowerContext& cx, symbol_t* driver) {
  if (!(driver->flags & kDriverSignal)) return false;
  VariableSymbol* sinfo = cx.objects().sinfo(driver);
  if (!sinfo) return false;
  std::vector<bool> marks;
  symbol_t* type = ident_type(driver);
  if (!driven_elements(cx, driver, &marks)) {
    if (VariableDefinition* definition = sinfo->get_definition())
      definition->set_initial_value(sinfo_default_block(cx, type));
    return false;
  }
  // Only the parts the process assigns are active: the array's own flags
  // and every flags byte of each assigned element.
  DataType* byte = cx.runtime().char_type();
  PointerType* byte_pointer = cx.types()->get_pointer_type(cx.qualified(byte));
  auto mark = [&](int offset) {
    Expression* at = byte_offset(cx, cx.builder().sym_addr(sinfo), cx.int_const(offset));
    cx.append_stmt(cx.builder().store(convert_if_needed(at, byte_pointer), cx.typed_const(byte, kDriverActiveFlags)));
  };
  mark(0);
  int first = sinfo_array_element_offset(cx, driver, type, 0);
  int stride = sinfo_array_element_offset(cx, driver, type, 1) - first;
  for (size_t k = 0; k < marks.size(); ++k)
    if (marks[k])
      for (int b = 0; b < stride; ++b) mark(first + stride * static_cast<int>(k) + b);
  return true;
}

bool init_run_driver(LowerContext& cx, symbol_t* driver, bool* generated) {
  symbol_t* signal = cx.drivers().run_signal(driver);
  if (!signal) return false;
  int element_size = 0, elements = 0;
  *generated = false;
  if (!element_layout(cx, signal, &element_size, &elements)) return true;
  PointerType* vp = cx.runtime().void_pointer_type();
  Expression* from = byte_offset(cx, cx.expressions().signal_value_address(signal),
                                 cx.int_const(cx.drivers().first_element(driver) * element_size));
  cx.append_stmt(cx.call_entry("_memcpy", {convert_if_needed(cx.expressions().signal_value_address(driver), vp),
                                           convert_if_needed(from, vp), cx.int_const(part_size(cx, driver))}));
  *generated = true;
  return true;
}

namespace {

bool integral(DataType* type) { return type && IntegerType::is_kind_of(type->get_class_code()); }

}  // namespace

bool follows_at_once(LowerContext& cx, symbol_t* signal) {
  ExpressionLowerer& ex = cx.expressions();
  symbol_t* type = ident_type(signal);
  if (!ExpressionLowerer::is_composite(type)) return !ExpressionLowerer::is_time(type) && integral(ex.ir_data_type(type));
  std::vector<ScalarPart> parts = scalar_parts(cx, ex, signal, type);
  return !parts.empty() &&
         std::all_of(parts.begin(), parts.end(), [](const ScalarPart& part) { return integral(part.type); });
}

void assign_at_once(LowerContext& cx, symbol_t* signal, expr_t* value) {
  ExpressionLowerer& ex = cx.expressions();
  symbol_t* type = ident_type(signal);
  if (!ExpressionLowerer::is_composite(type)) {
    Expression* v = ex.assigned_value(value, type);
    if (!v) return;
    assign_immediately(cx, signal, false, ex.signal_value_address(signal), signal_sinfo_address(cx, signal), v, false);
    return;
  }
  // The whole value first, checked against the signal's subtype.
  VariableSymbol* copy = cx.new_tmp(gen_suif_type(cx, type));
  ex.store_value(cx.builder().sym_addr(copy), type, value);
  Expression* data = ex.pin(convert_if_needed(cx.builder().sym_addr(copy), char_pointer_type(cx)));
  assign_parts_at_once(cx, signal, data, scalar_parts(cx, ex, signal, type));
  delete data;
}

void resolve_initial_values(LowerContext& cx) {
  for (symbol_t* signal : cx.drivers().resolved()) {
    cx.push_level();
    resolve_drivers(cx, signal, true);
    cx.pop_level();
  }
}

// ---------------------------------------------------------------- the driver table

const std::vector<symbol_t*>& DriverTable::of(symbol_t* signal) { return drivers_[signal]; }

bool DriverTable::add(symbol_t* signal, symbol_t* driver) {
  std::vector<symbol_t*>& drivers = drivers_[signal];
  drivers.insert(drivers.begin(), driver);
  return drivers.size() == 1;
}

const std::vector<symbol_t*>& DriverTable::targets_of(symbol_t* driver) { return targets_[driver]; }

void DriverTable::add_target(symbol_t* driver, symbol_t* name) {
  std::vector<symbol_t*>& targets = targets_[driver];
  targets.insert(targets.begin(), name);
}

void DriverTable::copy_targets(symbol_t* original, symbol_t* copy) { targets_[copy] = targets_[original]; }

void DriverTable::set_targets(symbol_t* driver, std::vector<symbol_t*> names) { targets_[driver] = std::move(names); }

symbol_t* DriverTable::run_driver(symbol_t* signal, const void* owner, std::pair<int, int> run) const {
  auto found = run_drivers_.find(signal);
  if (found == run_drivers_.end()) return nullptr;
  for (const RunDriver& known : found->second)
    if (known.owner == owner && known.run.first <= run.first && run.second <= known.run.second) return known.driver;
  return nullptr;
}

void DriverTable::add_run_driver(symbol_t* signal, const void* owner, symbol_t* driver, std::pair<int, int> run) {
  run_drivers_[signal].push_back({owner, driver, run});
  run_of_driver_[driver] = {signal, run.first};
}

symbol_t* DriverTable::run_signal(symbol_t* driver) const {
  auto found = run_of_driver_.find(driver);
  return found == run_of_driver_.end() ? nullptr : found->second.first;
}

int DriverTable::first_element(symbol_t* driver) const {
  auto found = run_of_driver_.find(driver);
  return found == run_of_driver_.end() ? 0 : found->second.second;
}

symbol_t* DriverTable::last_driver(symbol_t* signal, const void* owner) const {
  auto found = last_driver_.find(signal);
  return found != last_driver_.end() && found->second.first == owner ? found->second.second : nullptr;
}

void DriverTable::set_last_driver(symbol_t* signal, const void* owner, symbol_t* driver) {
  last_driver_[signal] = {owner, driver};
}

symbol_t* DriverTable::storage_owner(symbol_t* object) const {
  auto found = storage_owner_.find(object);
  return found != storage_owner_.end() ? found->second : object;
}

void DriverTable::share_storage(symbol_t* formal, symbol_t* actual) { storage_owner_[formal] = storage_owner(actual); }

void DriverTable::add_driving_port(scope_t* scope, symbol_t* formal, symbol_t* actual) {
  driving_ports_[scope].push_back({formal, actual});
}

const std::vector<std::pair<symbol_t*, symbol_t*>>* DriverTable::driving_ports(scope_t* scope) const {
  auto found = driving_ports_.find(scope);
  return found == driving_ports_.end() ? nullptr : &found->second;
}

symbol_t* DriverTable::port_of_alias(symbol_t* alias) const {
  auto found = port_aliases_.find(alias);
  return found == port_aliases_.end() ? nullptr : found->second;
}

bool DriverTable::note_port_start(symbol_t* driver, symbol_t* alias) {
  std::pair<symbol_t*, symbol_t*> start{driver, alias};
  if (std::find(port_starts_.begin(), port_starts_.end(), start) != port_starts_.end()) return true;
  port_starts_.push_back(start);
  return false;
}

bool DriverTable::drive_extent(symbol_t* signal, const void* owner, std::pair<int, int> extent) {
  auto& extents = extents_[signal];
  bool overlaps = false;
  for (const auto& other : extents)
    if (other.first != owner && other.second.first < extent.second && extent.first < other.second.second)
      overlaps = true;
  extents.push_back({owner, extent});
  return overlaps;
}

void DriverTable::queue_dependent(symbol_t* signal) {
  if (dependents_.empty()) dependents_.emplace_back();
  for (const auto& list : dependents_)
    for (symbol_t* queued : list)
      if (queued == signal) return;
  dependents_.back().push_back(signal);
}

bool DriverTable::close_dependents(std::vector<symbol_t*>* list) {
  if (dependents_.empty()) return false;
  *list = dependents_.back();
  dependents_.pop_back();
  return true;
}

void DriverTable::add_resolved(symbol_t* signal) { resolved_.push_back(signal); }

void DriverTable::open_dependents() { dependents_.emplace_back(); }
