#include "sensitivity_parts.h"

#include "design_lowering.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "processes.h"
#include "shared_bodies.h"
#include "signal_descriptors.h"
#include "signal_parts.h"
#include "types.h"

namespace {

// Beyond this many scalars a part is watched as its whole signal.
constexpr size_t kMostWatchedScalars = 1024;

// The byte offsets of the scalars of a value of the type, in storage order,
// from `at`; false when the layout is not static or the scalars too many.
bool scalar_offsets(LowerContext& cx, ExpressionLowerer& ex, symbol_t* type, int at, std::vector<int>* offsets) {
  if (offsets->size() >= kMostWatchedScalars) return false;
  if (!ExpressionLowerer::is_composite(type) || ExpressionLowerer::is_time(type)) {
    offsets->push_back(at);
    return true;
  }
  symbol_t* base = base_type_of(type);
  if (base && base->kind == SK_RECORD_TYPE) {
    for (auto* cell = record_elements(base); cell; cell = cell->next) {
      int offset = record_field_offset(cx, base, cell->elem->name);
      if (offset < 0 || !scalar_offsets(cx, ex, object_type(cell->elem), at + offset, offsets)) return false;
    }
    return true;
  }
  if (!ex.is_static_array(type)) return false;
  long long count = 1;
  for (int d = 0; d < array_dimensions(strip_subtypes(type)); ++d) {
    range_t* r = index_range(type, d);
    if (!r) return false;
    count *= range_length(r);
  }
  int size = ex.element_bytes(type);
  for (long long k = 0; k < count; ++k)
    if (!scalar_offsets(cx, ex, array_element(strip_subtypes(type)), at + static_cast<int>(k) * size, offsets))
      return false;
  return true;
}

// The address of the signal's own variable when generated code addresses
// it directly (not through a descriptor or a pointer), else null.
SymbolAddressExpression* static_base(LowerContext& cx, symbol_t* signal) {
  Expression* whole = cx.expressions().signal_value_address(signal);
  Expression* e = whole;
  while (auto* u = ir_cast<UnaryExpression>(e)) e = u->get_source();
  auto* base = ir_cast<SymbolAddressExpression>(e);
  auto* copy = base ? static_cast<SymbolAddressExpression*>(clone_expression(base)) : nullptr;
  delete whole;
  return copy;
}

// The byte offsets of the scalars of the part a name denotes. A slice
// counts the elements of its own range, which the type of a slice name
// without a subtype of its own does not give.
bool part_offsets(LowerContext& cx, ExpressionLowerer& ex, symbol_t* name, std::vector<int>* offsets) {
  if (name->kind == SK_ALIAS && !alias_type(name)) return part_offsets(cx, ex, alias_name(name), offsets);
  if (name->kind != SK_SLICE_NAME || slice_type(name))
    return scalar_offsets(cx, ex, signal_name_type(name), 0, offsets);
  range_t* r = slice_range(name);
  symbol_t* array = strip_subtypes(signal_name_type(name_prefix(name)));
  if (!r || r->kind == RK_EXPR || !ExpressionLowerer::is_array(array)) return false;
  int size = ex.element_bytes(array);
  for (long long k = 0; k < range_length(r); ++k)
    if (!scalar_offsets(cx, ex, array_element(array), static_cast<int>(k) * size, offsets)) return false;
  return true;
}

}  // namespace

void wait_addresses(LowerContext& cx, symbol_t* name, std::vector<Expression*>* addresses) {
  auto* ex = &cx.expressions();
  symbol_t* signal = object_of_name(name);
  symbol_t* type = name ? signal_name_type(name) : nullptr;
  std::vector<int> offsets;
  // An implicit signal ('DELAYED) is a signal of its own: watched whole.
  // A port of a shared body may stand for a part of its actual signal.
  bool composite_part = name && (name != signal || is_shared_body_port(cx, signal)) &&
                        name->kind != SK_ATTRIBUTE_NAME &&
                        signal->kind == SK_SIGNAL && type && ExpressionLowerer::is_composite(type) &&
                        !ExpressionLowerer::is_time(type);
  if (!composite_part) {
    addresses->push_back(cx.expressions().signal_value_address(name));
    return;
  }
  if (!part_offsets(cx, *ex, name, &offsets)) {
    addresses->push_back(cx.expressions().signal_value_address(signal));
    return;
  }
  PointerType* byte_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
  auto plus = [&](Expression* from, int offset) {
    return create_binary_expression(cx.env(), byte_pointer, IdString("add"), from, cx.int_const(offset));
  };
  // A static part of a signal of its own: link-time addresses, the
  // signal's variable plus a constant.
  SymbolAddressExpression* base = is_static_part(name) ? static_base(cx, signal) : nullptr;
  if (base) {
    int first = calc_address(cx, name);
    for (int offset : offsets) addresses->push_back(plus(clone_expression(base), first + offset));
    delete base;
    return;
  }
  Expression* part = cx.expressions().signal_value_address(name);
  if (!part) {
    addresses->push_back(nullptr);
    return;
  }
  part = ex->pin(convert_if_needed(part, byte_pointer));
  for (int offset : offsets) addresses->push_back(plus(clone_expression(part), offset));
  delete part;
}

namespace {

// The byte size of the value of the name, 0 when it has no static size.
int static_value_size(LowerContext& cx, ExpressionLowerer& ex, symbol_t* name) {
  symbol_t* signal = object_of_name(name);
  // A signal behind a descriptor (a signal parameter) has its size at run
  // time; the signals of a shared body reached through its context keep
  // their declared types.
  if (!signal || ((signal->flags & kDescriptorSignal) && !(signal->flags & kThroughContext) &&
                  !is_shared_body_port(cx, signal)))
    return 0;
  if (name->kind == SK_ALIAS && !alias_type(name)) return static_value_size(cx, ex, alias_name(name));
  if (name->kind == SK_SLICE_NAME && !slice_type(name)) {
    range_t* r = slice_range(name);
    symbol_t* array = strip_subtypes(signal_name_type(name_prefix(name)));
    if (!r || r->kind == RK_EXPR || !ExpressionLowerer::is_array(array)) return 0;
    return static_cast<int>(range_length(r)) * ex.element_bytes(array);
  }
  symbol_t* type = signal_name_type(name);
  if (!type || (ExpressionLowerer::is_array(type) && !ex.is_static_array(type))) return 0;
  QualifiedType* q = gen_suif_type(cx, type);
  return q ? byte_size(q) : 0;
}

// Whether the kernel wakes a wait on the name for every event of its signal
// although the name is a part of it: its first scalar is the signal's start.
// A port of a shared body may be such a part for some of its instances.
bool shares_signal_address(LowerContext& cx, symbol_t* name) {
  symbol_t* signal = object_of_name(name);
  if (name && signal && is_shared_body_port(cx, signal)) return true;
  if (!name || name == signal || name->kind == SK_ATTRIBUTE_NAME || !signal || signal->kind != SK_SIGNAL ||
      (signal->flags & kDescriptorSignal) || !is_static_part(name))
    return false;
  return calc_address(cx, name) == 0;
}

Expression* copy_address(LowerContext& cx, const WaitSnapshot& snapshot, size_t i) {
  return lasting_address(cx, LastingStorage{snapshot.copies[i].second, snapshot.through_pointer},
                         cx.runtime().char_type());
}

}  // namespace

WaitSnapshot wait_snapshot(LowerContext& cx, const std::vector<symbol_t*>& names) {
  WaitSnapshot snapshot;
  auto* ex = &cx.expressions();
  bool needed = false;
  for (symbol_t* name : names) needed = needed || shares_signal_address(cx, name);
  if (!needed) return snapshot;
  std::vector<int> sizes;
  for (symbol_t* name : names) {
    int size = name ? static_value_size(cx, *ex, name) : 0;
    if (size <= 0) return snapshot;
    sizes.push_back(size);
  }
  DataType* byte = cx.runtime().char_type();
  for (size_t i = 0; i < names.size(); ++i) {
    ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(byte), IInteger(0L), IInteger(sizes[i] - 1L));
    LastingStorage copy = lasting_storage(cx, cx.qualified(type), sizes[i]);
    if (!copy.variable) return WaitSnapshot();
    snapshot.copies.push_back({names[i], copy.variable});
    snapshot.through_pointer = copy.through_pointer;
  }
  snapshot.sizes = sizes;
  return snapshot;
}

void save_snapshot(LowerContext& cx, const WaitSnapshot& snapshot) {
  PointerType* pointer = cx.runtime().void_pointer_type();
  for (size_t i = 0; i < snapshot.copies.size(); ++i) {
    Expression* value = cx.expressions().signal_value_address(snapshot.copies[i].first);
    if (!value) continue;
    Expression* copy = convert_if_needed(copy_address(cx, snapshot, i), pointer);
    cx.append_stmt(
        cx.call_entry("_memcpy", {copy, convert_if_needed(value, pointer), cx.int_const(snapshot.sizes[i])}));
  }
}

Expression* unchanged_since(LowerContext& cx, const WaitSnapshot& snapshot) {
  PointerType* pointer = cx.runtime().void_pointer_type();
  IntegerType* int_type = cx.runtime().int_type();
  Expression* all = nullptr;
  for (size_t i = 0; i < snapshot.copies.size(); ++i) {
    Expression* value = cx.expressions().signal_value_address(snapshot.copies[i].first);
    if (!value) continue;
    CallExpression* compare = create_call_expression(cx.env(), int_type, cx.runtime().callee("_memcmp"));
    compare->append_argument(convert_if_needed(copy_address(cx, snapshot, i), pointer));
    compare->append_argument(convert_if_needed(value, pointer));
    compare->append_argument(cx.int_const(snapshot.sizes[i]));
    Expression* same =
        create_binary_expression(cx.env(), int_type, IdString("is_equal_to"), compare, cx.int_const(0));
    all = all ? create_binary_expression(cx.env(), int_type, IdString("logical_and"), all, same) : same;
  }
  return all;
}
