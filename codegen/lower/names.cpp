// Names: the values of leaves and the addresses of objects, record
// elements, designated objects, array elements and slices.
#include <cstring>

#include "driver.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "implicit_signals.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "path_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "types.h"
#include "uplevel.h"

namespace {

// Object flags of the design lowering.
constexpr uint32_t kIndirectObject = 0x10000;     // the variable holds the object's address
constexpr uint32_t kDescriptorObject = 0x800000;  // reached through a signal descriptor
constexpr uint32_t kDescriptorAddress = 0x8;      // ... its `address` field, else `driver`

}  // namespace

// An alias without a subtype of its own has the type of the name it stands for.
symbol_t* ExpressionLowerer::name_type(symbol_t* name) {
  if (name && name->kind == SK_ALIAS && !alias_type(name)) return name_type(alias_name(name));
  if (name && name->kind == SK_INDEXED_NAME) {
    symbol_t* prefix = strip_subtypes(name_type(name_prefix(name)));
    if (prefix && prefix->kind == SK_ACCESS_TYPE) prefix = strip_subtypes(access_designated(prefix));
    // A prefix that is no array has no element (its address is refused).
    return is_array(prefix) ? array_element(prefix) : nullptr;
  }
  return name ? ident_type(name) : nullptr;
}

Expression* ExpressionLowerer::ident(Expression* target, symbol_t* leaf, symbol_t** type_out) {
  symbol_t* type = name_type(leaf);
  if (type_out) *type_out = type;
  switch (leaf->kind) {
  case SK_ENUM_LITERAL: case SK_CONSTANT: case SK_GENERIC: {
    // A constant computed at run time has storage; a static one folds.
    VariableSymbol* found = cx_.objects().variable(leaf);
    if (found) break;
    auto* v = reinterpret_cast<value_t*>(leaf->payload);
    if (v->kind == VK_ACCESS) return cx_.typed_const(ir_data_type(type), 0);
    if (v->kind == VK_STRING && !is_static_array(type) && type_out) {
      // A string literal has the bounds 1 to its length.
      symbol_t* text_type = is_array(type) ? strip_subtypes(type) : strip_subtypes(string_type);
      symbol_t* unconstrained = text_type->kind == SK_UNCONSTRAINED_ARRAY ? text_type : array_unconstrained(text_type);
      *type_out = one_to(array_element(text_type), unconstrained, v->text ? strlen(v->text) : 0);
    } else if (type_out && (v->kind == VK_REAL_ARRAY || v->kind == VK_DISCRETE_ARRAY ||
                            v->kind == VK_PHYSICAL_ARRAY || v->kind == VK_COMPOSITE_ARRAY)) {
      // A folded array of a type without bounds has the value's length.
      *type_out = counted_array_type(type, v->number);
    }
    return constant(target, v, leaf);
  }
  case SK_PRIMARY_UNIT: case SK_SECONDARY_UNIT: {
    // A physical unit name: its value in base units.
    value_t v{};
    double count = payload_double(leaf, 2);
    v.type = type;
    v.kind = is_time(type) ? VK_PHYSICAL : VK_DISCRETE;
    if (v.kind == VK_PHYSICAL) v.physical = saturate_to_int64(count);
    v.number = static_cast<int32_t>(count);
    return constant(target, &v, leaf);
  }
  case SK_VARIABLE: case SK_SIGNAL: case SK_FILE_OBJECT: case SK_SELECTED_NAME: case SK_INDEXED_NAME:
  case SK_SLICE_NAME:
    break;
  case SK_ALIAS: {
    if (alias_view_needed(leaf)) return name_address(leaf);
    symbol_t* aliased_type = nullptr;
    Expression* v = ident(target, alias_name(leaf), &aliased_type);
    if (type_out && !alias_type(leaf)) *type_out = aliased_type;
    return v;
  }
  case SK_SUBPROGRAM: return call(target, leaf, nullptr);
  case SK_ATTRIBUTE_NAME:
    // 'PATH_NAME and 'INSTANCE_NAME become the path's text; the rest are lowered as attributes.
    if (symbol_t* text = reduce_name_attribute(cx_, leaf)) return ident(target, text, type_out);
    return attribute(target, leaf, type_out);
  case SK_CALL: return call(target, call_subprogram(leaf), call_args(leaf));
  case SK_AGGREGATE: return aggregate_value(target, leaf, type_out);
  case SK_ALLOCATOR: return allocator(leaf);
  default: damaged_design_file();
  }
  Expression* address = name_address(leaf);
  if (!address) return target;
  if (is_composite(type)) return address;
  DataType* t = ir_data_type(type);
  if (target) {
    memcpy_stmt(clone_expression(target), address, int_value(byte_size(t)));
    return target;
  }
  return cx_.builder().load(convert(address, pointer_to(t)));
}

Expression* ExpressionLowerer::object_address(symbol_t* object) {
  VariableSymbol* found = cx_.objects().variable(object);
  // Every object the design names is declared before its code is lowered.
  if (!found) damaged_design_file();
  VariableSymbol* variable = found;
  // A parameter or local of an enclosing subprogram is reached through the
  // frames of the subprograms around the one being lowered.
  if (is_uplevel(cx_, object)) return uplevel_address(cx_, *this, object, ir_data_type(name_type(object)));
  if (!variable->get_definition() && variable->get_symbol_table() && cx_.in_procedure() &&
      variable->get_symbol_table() != cx_.current_symbol_table() &&
      variable->get_symbol_table() != cx_.design_file_block()->get_symbol_table()) {
    cx_.error("C0034 : Internal error: up-level reference to " + LowerContext::name_of(object));
    return nullptr;
  }
  DataType* t = ir_data_type(name_type(object));
  if (object->flags & kDescriptorObject) {
    PointerType* vp = cx_.runtime().void_pointer_type();
    Expression* field = add(convert(cx_.load(variable), pointer_to(cx_.runtime().char_type())),
                            int_value(object->flags & kDescriptorAddress ? 0 : 4));
    return convert(cx_.builder().load(convert(field, pointer_to(vp))), pointer_to(t));
  }
  if (object->flags & kIndirectObject) return convert(cx_.load(variable), pointer_to(t));
  return cx_.builder().sym_addr(variable);
}

Expression* ExpressionLowerer::name_address(symbol_t* name) {
  if (!name) return nullptr;
  switch (name->kind) {
  case SK_VARIABLE: case SK_SIGNAL: case SK_FILE_OBJECT: return object_address(name);
  case SK_CONSTANT: case SK_GENERIC:
    if (cx_.objects().has_variable(name) && cx_.objects().variable(name)) return object_address(name);
    return value_address(ident(nullptr, name, nullptr), name_type(name));
  case SK_ALIAS: {
    // The record built at the declaration, read from the subprogram that
    // declares it (not from one nested in it, whose frame is another).
    auto view = alias_views_.find(name);
    if (view != alias_views_.end() && view->second->get_symbol_table() == cx_.current_symbol_table())
      return cx_.builder().sym_addr(view->second);
    Expression* address = name_address(alias_name(name));
    return address && alias_view_needed(name) ? alias_view(address, name_type(alias_name(name)), alias_type(name))
                                              : address;
  }
  case SK_ATTRIBUTE_NAME:
    if (is_implicit_signal_attribute(name)) {
      symbol_t* signal = implicit_signal(cx_, name);
      return signal ? object_address(signal) : nullptr;
    }
    return attribute_address(name);
  case SK_SELECTED_NAME: return selected_address(name);
  case SK_INDEXED_NAME: return indexed_address(name);
  case SK_SLICE_NAME: return slice_address(name);
  default: {
    // The value first: lowering it gives the type.
    symbol_t* type = nullptr;
    Expression* value = ident(nullptr, name, &type);
    return value_address(value, type);
  }
  }
}

// The value of an attribute name, at an address that its readers take as
// of the attribute's type: the value of a user-defined attribute of an
// unconstrained array type has the bounds of the value its attribute specification gives,
// which go into an array record beside its data.
Expression* ExpressionLowerer::attribute_address(symbol_t* name) {
  symbol_t* value_type = nullptr;
  Expression* value = ident(nullptr, name, &value_type);
  symbol_t* type = name_type(name);
  if (!value_type) value_type = type;
  Expression* address = value_address(value, value_type);
  if (address && is_array(type) && !is_static_array(type)) return to_uvect(address, value_type, type);
  return address;
}

// An alias of an array with a subtype of its own reads the aliased
// elements with the alias's bounds; when both bounds are static the
// aliased data serves as it is.
bool ExpressionLowerer::alias_view_needed(symbol_t* alias) {
  symbol_t* own = alias_type(alias);
  if (!own || !is_array(own)) return false;
  symbol_t* aliased = name_type(alias_name(alias));
  return is_array(aliased) && (!is_static_array(own) || !is_static_array(aliased));
}

// The aliased array at `address` (of `aliased` type) seen as of `own`
// type: its data for static bounds, else an array record of the data
// with the alias's bounds (the aliased value's own when the alias's
// subtype has none).
Expression* ExpressionLowerer::alias_view(Expression* address, symbol_t* aliased, symbol_t* own) {
  address = pin(pin_array_pointer(address, aliased));
  if (is_static_array(own)) return element_pointer(array_data(address, aliased), own);
  if (strip_subtypes(own)->kind != SK_CONSTRAINED_ARRAY) return is_static_array(aliased) ? to_uvect(address, aliased, own) : address;
  VariableSymbol* view = tmp_of(own);
  Expression* record = cx_.builder().sym_addr(view);
  store_data(clone_expression(record), array_data(address, aliased));
  int d = 1;
  for (list_cell_t* index = array_indexes(strip_subtypes(own)); index; index = index->next, ++d)
    if (range_t* r = subtype_constraint(index->elem))
      store_bounds(clone_expression(record), d, range_direction(r), range_left(r), range_right(r), range_length(r));
  return record;
}

void ExpressionLowerer::declare_alias_view(symbol_t* alias) {
  alias_views_.erase(alias);
  if (!alias_view_needed(alias)) return;
  // The storage of a variable or constant stays where it is for the whole
  // call; a signal's or a designated object's is left to be found at each use.
  symbol_t* aliased = alias_name(alias);
  if (!aliased || (aliased->kind != SK_VARIABLE && aliased->kind != SK_CONSTANT)) return;
  symbol_t* own = alias_type(alias);
  if (is_static_array(own) || strip_subtypes(own)->kind != SK_CONSTRAINED_ARRAY) return;
  Expression* view = alias_view(name_address(aliased), name_type(aliased), own);
  auto* record = ir_cast<SymbolAddressExpression>(view);
  auto* local = record ? ir_cast<VariableSymbol>(record->get_symbol()) : nullptr;
  if (local) alias_views_[alias] = local;
  delete view;
}

// A record element, or the object an access value designates.
Expression* ExpressionLowerer::selected_address(symbol_t* name) {
  symbol_t* prefix = name_prefix(name);
  symbol_t* prefix_type = strip_subtypes(name_type(prefix));
  Expression* address = name_address(prefix);
  if (!address || !prefix_type) return nullptr;
  if (prefix_type->kind == SK_ACCESS_TYPE) {
    address = cx_.builder().load(convert(address, pointer_to(ir_data_type(prefix_type))));
    prefix_type = strip_subtypes(access_designated(prefix_type));
    if (!(name->flags & SF_NAME_SUFFIX)) {
      // The whole designated object may be passed on by its address without
      // being read (an actual of a subprogram): a null value stops here.
      address = pin(address);
      halt_if(binary("is_equal_to", int_type(), convert(clone_expression(address), int_type()), int_value(0)),
              kHaltNullAccess | kernel_abi::kHaltEndsProcess);
      // Typed by the designated type (an access type that designates
      // itself holds an untyped pointer).
      return convert(address, pointer_to(ir_data_type(prefix_type)));
    }
  } else if (!(name->flags & SF_NAME_SUFFIX)) {
    cx_.error("C0027 : ALL may only appear in the selected name of an access type");
    delete address;
    return nullptr;
  }
  address = convert(address, pointer_to(ir_data_type(prefix_type)));
  return cx_.builder().field_addr(address, IdString(ident_name(selected_suffix(name))));
}

// The zero-based element position of the indexes in the prefix's array.
Expression* ExpressionLowerer::element_position(symbol_t* prefix_type, symbol_t* prefix, Expression* prefix_value,
                                               index_cell_t* indexes, bool* dynamic) {
  symbol_t* array = strip_subtypes(prefix_type);
  *dynamic = !is_static_array(array);
  Expression* result = nullptr;
  int d = 0;
  for (index_cell_t* cell = indexes; cell; cell = cell->next, ++d) {
    Expression* index = convert(lower_value(cell->expr), int_type());
    if (!index) return nullptr;
    Expression* position;
    if (!*dynamic) {
      range_t* r = index_range(array, d);
      long long low = range_ascending(r) ? ::range_left(r) : ::range_right(r);
      long long high = range_ascending(r) ? ::range_right(r) : ::range_left(r);
      position = range_ascending(r) ? binary("subtract", int_type(), index, int_value(low))
                                    : binary("subtract", int_type(), int_value(high), index);
      if (!index_known_in_range(cell->expr, r) && !index_over_own_range(cell->expr, prefix, d))
        position = checked_position(position, int_value(::range_length(r)), kHaltIndex);
      if (result) result = binary("multiply", int_type(), result, int_value(::range_length(r)));
    } else {
      index = pin(index);
      Expression* left = array_left(clone_expression(prefix_value), array, d + 1);
      Expression* up = binary("subtract", int_type(), clone_expression(index), clone_expression(left));
      Expression* down = binary("subtract", int_type(), left, index);
      position = call_value("_select_int", int_type(),
                            {convert(array_direction(clone_expression(prefix_value), array, d + 1), int_type()), up,
                             down});
      if (!index_over_own_range(cell->expr, prefix, d))
        position = checked_position(position, array_length(clone_expression(prefix_value), array, d + 1), kHaltIndex);
      if (result) result = binary("multiply", int_type(), result, array_length(clone_expression(prefix_value), array, d + 1));
    }
    result = result ? binary("add", int_type(), result, position) : position;
  }
  return result;
}

// The value of the array that an indexed name or slice names, with its
// type: a prefix of an access type stands for the array it designates.
Expression* ExpressionLowerer::array_prefix(symbol_t* prefix, symbol_t** type) {
  *type = name_type(prefix);
  symbol_t* base = strip_subtypes(*type);
  if (!base || base->kind != SK_ACCESS_TYPE)
    return pin(pin_array_pointer(pin_call_result(name_address(prefix)), *type));
  Expression* pointer = name_address(prefix);
  *type = access_designated(base);
  if (!pointer || !is_array(*type)) return nullptr;
  Expression* designated = cx_.builder().load(convert(pointer, pointer_to(ir_data_type(base))));
  if (!is_static_array(*type)) designated = convert(designated, pointer_to(ir_data_type(*type)));
  return pin(pin_array_pointer(designated, *type));
}

Expression* ExpressionLowerer::indexed_address(symbol_t* name) {
  symbol_t* prefix = name_prefix(name);
  symbol_t* prefix_type = nullptr;
  Expression* prefix_value = array_prefix(prefix, &prefix_type);
  symbol_t* array = strip_subtypes(prefix_type);
  if (!is_array(array)) damaged_design_file();
  if (!prefix_value) return nullptr;
  bool dynamic = false;
  Expression* position = element_position(prefix_type, prefix, prefix_value, indexed_indexes(name) ?
                                          reinterpret_cast<index_cell_t*>(indexed_indexes(name)) : nullptr, &dynamic);
  if (!position) return nullptr;
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* data = convert(array_data(prefix_value, prefix_type), byte_pointer);
  Expression* offset = binary("multiply", int_type(), position, int_value(element_bytes(array)));
  Expression* address = binary("add", byte_pointer, data, offset);
  return convert(address, pointer_to(ir_data_type(array_element(array))));
}

Expression* ExpressionLowerer::slice_address(symbol_t* name) {
  symbol_t* prefix = name_prefix(name);
  symbol_t* prefix_type = nullptr;
  Expression* prefix_value = array_prefix(prefix, &prefix_type);
  symbol_t* array = strip_subtypes(prefix_type);
  range_t* r = slice_range(name);
  if (!is_array(array) || !r) damaged_design_file();
  if (!prefix_value) return nullptr;
  // The first element: an indexed name at the slice's left bound. Each
  // bound is lowered once: a function called in it runs once.
  Expression* left = pin(convert(range_left(r), int_type()));
  Expression* right = pin(convert(range_right(r), int_type()));
  Expression* length = pin(range_length(r, clone_expression(left), clone_expression(right)));
  Expression* position;
  if (is_static_array(array)) {
    range_t* pr = index_range(array, 0);
    long long low = range_ascending(pr) ? ::range_left(pr) : ::range_right(pr);
    long long high = range_ascending(pr) ? ::range_right(pr) : ::range_left(pr);
    position = range_ascending(pr) ? binary("subtract", int_type(), clone_expression(left), int_value(low))
                                   : binary("subtract", int_type(), int_value(high), clone_expression(left));
  } else {
    Expression* prefix_left = pin(array_left(clone_expression(prefix_value), array, 1));
    Expression* up = binary("subtract", int_type(), clone_expression(left), clone_expression(prefix_left));
    Expression* down = binary("subtract", int_type(), prefix_left, clone_expression(left));
    position = call_value("_select_int", int_type(),
                          {convert(array_direction(clone_expression(prefix_value), array, 1), int_type()), up, down});
  }
  position = pin(position);
  Expression* prefix_length = is_static_array(array) ? int_value(::range_length(index_range(array, 0)))
                                                     : array_length(clone_expression(prefix_value), array, 1);
  check_slice(clone_expression(position), clone_expression(length), prefix_length);
  check_slice_direction(range_direction(r), array_direction(clone_expression(prefix_value), array, 1),
                        clone_expression(length));
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* data = convert(array_data(prefix_value, prefix_type), byte_pointer);
  Expression* first = binary("add", byte_pointer, data,
                             binary("multiply", int_type(), position, int_value(element_bytes(array))));
  // The slice's own type, as name_type gives it to the readers of the
  // address (the prefix's type over the slice's range when the analyzer
  // left none).
  symbol_t* type = name_type(name);
  if (!is_array(type)) type = prefix_type;
  if (is_static_array(type)) {
    delete left;
    delete right;
    delete length;
    return element_pointer(first, type);
  }
  // A view of the slice: element data inside the prefix, the slice's bounds.
  VariableSymbol* view = tmp_of(type);
  Expression* record = cx_.builder().sym_addr(view);
  store_data(clone_expression(record), first);
  store_bounds(clone_expression(record), 1, range_direction(r), left, right, length);
  return record;
}
