#include "signal_parts.h"

#include "descriptor_attributes.h"
#include "design_lowering.h"
#include "expression_lowering.h"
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
#include "sinfo_layout.h"
#include "types.h"

namespace {

PointerType* char_pointer_type(LowerContext& cx) {
  return cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type()));
}

Expression* as_char_pointer(LowerContext& cx, Expression* address) {
  return convert_if_needed(address, char_pointer_type(cx));
}

Expression* plus(LowerContext& cx, Expression* address, Expression* offset) {
  if (auto* constant = ir_cast<IntConstant>(offset))
    if (constant->get_value() == IInteger(0L)) {
      delete offset;
      return address;
    }
  return create_binary_expression(cx.env(), char_pointer_type(cx), IdString("add"), address,
                                  convert_if_needed(offset, cx.runtime().int_type()));
}

Expression* times(LowerContext& cx, Expression* position, int factor) {
  IntegerType* int_type = cx.runtime().int_type();
  if (auto* constant = ir_cast<IntConstant>(position)) {
    long long value = constant->get_value().c_long_long() * factor;
    delete position;
    return cx.int_const(static_cast<int>(value));
  }
  return create_binary_expression(cx.env(), int_type, IdString("multiply"), convert_if_needed(position, int_type),
                                  cx.int_const(factor));
}

Expression* add_ints(LowerContext& cx, Expression* a, Expression* b) {
  auto* ca = ir_cast<IntConstant>(a);
  auto* cb = ir_cast<IntConstant>(b);
  if (ca && cb) {
    long long sum = ca->get_value().c_long_long() + cb->get_value().c_long_long();
    delete a;
    delete b;
    return cx.int_const(static_cast<int>(sum));
  }
  IntegerType* int_type = cx.runtime().int_type();
  return create_binary_expression(cx.env(), int_type, IdString("add"), convert_if_needed(a, int_type),
                                  convert_if_needed(b, int_type));
}

// The zero-based position of an index value in a static index range: a
// constant for a static index, else computed at run time.
Expression* position_in(LowerContext& cx, ExpressionLowerer& ex, range_t* range, expr_t* index) {
  bool up = range_ascending(range);
  long long left = range_left(range);
  int32_t value = 0;
  if (folded_bound(index, &value)) return cx.int_const(static_cast<int>(up ? value - left : left - value));
  Expression* v = ex.lower_value(index);
  if (!v) return nullptr;
  IntegerType* int_type = cx.runtime().int_type();
  v = convert_if_needed(v, int_type);
  return up ? create_binary_expression(cx.env(), int_type, IdString("subtract"), v, cx.int_const(static_cast<int>(left)))
            : create_binary_expression(cx.env(), int_type, IdString("subtract"), cx.int_const(static_cast<int>(left)), v);
}

// The zero-based position of an index value in dimension d (from 0) of an
// array whose bounds come with its value: index - left when the dimension
// ascends, left - index when it descends.
Expression* position_at_run_time(LowerContext& cx, ExpressionLowerer& ex, Expression* bounds, symbol_t* array, int d,
                                 Expression* index) {
  IntegerType* int_type = cx.runtime().int_type();
  auto op = [&](const char* opcode, Expression* a, Expression* b) {
    return create_binary_expression(cx.env(), int_type, IdString(opcode), convert_if_needed(a, int_type),
                                    convert_if_needed(b, int_type));
  };
  Expression* left = ex.array_left(clone_expression(bounds), array, d + 1);
  Expression* ascending = ex.array_direction(clone_expression(bounds), array, d + 1);
  Expression* sign = op("subtract", op("multiply", ascending, cx.int_const(2)), cx.int_const(1));
  return op("multiply", op("subtract", index, left), sign);
}

}  // namespace

Expression* run_time_position(LowerContext& cx, ExpressionLowerer& ex, Expression* bounds, symbol_t* array,
                              symbol_t* name, Expression** slice_length) {
  if (name->kind == SK_SLICE_NAME) {
    // Each bound is lowered once: a function called in it runs once.
    range_t* s = slice_range(name);
    Expression* left = s ? ex.range_left(s) : nullptr;
    Expression* right = left ? ex.range_right(s) : nullptr;
    if (!left || !right) {
      delete left;
      return nullptr;
    }
    left = ex.pin(left);
    Expression* length = ex.pin(ex.range_length(s, clone_expression(left), ex.pin(right)));
    Expression* first = ex.pin(position_at_run_time(cx, ex, bounds, array, 0, left));
    ex.check_slice(clone_expression(first), clone_expression(length), ex.array_length(clone_expression(bounds), array, 1));
    *slice_length = length;
    return first;
  }
  Expression* position = nullptr;
  int d = 0;
  for (auto* cell = reinterpret_cast<index_cell_t*>(indexed_indexes(name)); cell; cell = cell->next, ++d) {
    Expression* index = ex.lower_value(cell->expr);
    if (!index) {
      delete position;
      return nullptr;
    }
    Expression* p = ex.checked_position(position_at_run_time(cx, ex, bounds, array, d, index),
                                        ex.array_length(clone_expression(bounds), array, d + 1),
                                        ExpressionLowerer::kHaltIndex);
    if (!position) {
      position = p;
      continue;
    }
    IntegerType* int_type = cx.runtime().int_type();
    Expression* length = convert_if_needed(ex.array_length(clone_expression(bounds), array, d + 1), int_type);
    position = add_ints(cx, create_binary_expression(cx.env(), int_type, IdString("multiply"), position, length), p);
  }
  return position;
}

namespace {

bool part_error(LowerContext& cx) {
  cx.error("C0034 : Internal error: gen_signal_assign");
  return false;
}

}  // namespace

int record_field_offset(LowerContext& cx, symbol_t* record, int32_t element) {
  auto* group = static_cast<GroupType*>(unqualified_data_type(gen_suif_type(cx, record)));
  FieldSymbol* field = cx.builder().find_field(group, IdString(ident_name(element)));
  if (!field) return -1;
  return static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8);
}

symbol_t* signal_name_type(symbol_t* name) {
  if (name && name->kind == SK_ALIAS && !alias_type(name)) return signal_name_type(alias_name(name));
  if (name && name->kind == SK_INDEXED_NAME) return array_element(strip_subtypes(signal_name_type(name_prefix(name))));
  if (name && name->kind == SK_SLICE_NAME && !slice_type(name)) return signal_name_type(name_prefix(name));
  return name ? ident_type(name) : nullptr;
}

Expression* descriptor_pointer(LowerContext& cx, symbol_t* signal) {
  VariableSymbol* found = cx.objects().variable(signal);
  if (!found) return nullptr;
  return convert_if_needed(cx.load(found), cx.types()->get_pointer_type(cx.qualified(rt.sd_t)));
}

Expression* descriptor_field(LowerContext& cx, symbol_t* signal, const char* field) {
  Expression* sd = descriptor_pointer(cx, signal);
  return sd ? cx.builder().load(cx.builder().field_addr(sd, IdString(field))) : nullptr;
}

Expression* signal_sinfo_address(LowerContext& cx, symbol_t* signal) {
  if (signal->flags & kDescriptorSignal) return as_char_pointer(cx, descriptor_field(cx, signal, "sinfo"));
  if (!requirement_code(signal)) return nullptr;
  VariableSymbol* found = cx.objects().sinfo(signal);
  if (!cx.objects().has_sinfo(signal)) return nullptr;
  return as_char_pointer(cx, cx.builder().sym_addr(found));
}

bool signal_part(LowerContext& cx, ExpressionLowerer& ex, symbol_t* name, SignalPart* part) {
  if (!name) return part_error(cx);
  switch (name->kind) {
  case SK_SIGNAL: {
    Expression* address = cx.expressions().signal_value_address(name);
    if (!address) return part_error(cx);
    part->signal = name;
    part->type = ident_type(name);
    part->sinfo = signal_sinfo_address(cx, name);
    if ((name->flags & kDescriptorSignal) && ExpressionLowerer::is_array(part->type) &&
        !ex.is_static_array(part->type)) {
      // A formal whose bounds come with its value (through a descriptor):
      // its elements, as many as the value has.
      Expression* view = ex.pin(address);
      part->count = ex.array_element_count(clone_expression(view), part->type);
      part->bounds = clone_expression(view);
      address = ex.array_data(view, part->type);
    }
    part->address = as_char_pointer(cx, address);
    return true;
  }
  case SK_ALIAS:
    if (!signal_part(cx, ex, alias_name(name), part)) return false;
    if (alias_type(name)) part->type = alias_type(name);
    return true;
  case SK_SELECTED_NAME: {
    if (!signal_part(cx, ex, name_prefix(name), part)) return false;
    symbol_t* record = base_type_of(part->type);
    int offset = record && record->kind == SK_RECORD_TYPE ? record_field_offset(cx, record, selected_suffix(name)) : -1;
    if (offset < 0) return part_error(cx);
    part->address = plus(cx, part->address, cx.int_const(offset));
    if (part->sinfo)
      part->sinfo = plus(cx, part->sinfo,
                         part->signal->flags & kDescriptorSignal
                             ? descriptor_record_element_offset(ex, part->signal, record, selected_suffix(name))
                             : cx.int_const(sinfo_record_element_offset(cx, part->signal, record, selected_suffix(name))));
    part->type = ident_type(name);
    part->sinfo_at_first_element = false;
    return true;
  }
  case SK_INDEXED_NAME: case SK_SLICE_NAME: {
    if (!signal_part(cx, ex, name_prefix(name), part)) return false;
    symbol_t* array = part->type;
    symbol_t* base = strip_subtypes(array);
    // A formal whose bounds come with its value has its positions counted
    // from them at run time.
    Expression* bounds = part->bounds && !ex.is_static_array(array) ? part->bounds : nullptr;
    if (!base || (base->kind != SK_CONSTRAINED_ARRAY && !(bounds && base->kind == SK_UNCONSTRAINED_ARRAY)))
      return part_error(cx);
    // The row-major position of the element (of the slice's first element).
    Expression* position = nullptr;
    Expression* slice_length = nullptr;  // of a slice with bounds computed at run time
    if (bounds) {
      position = run_time_position(cx, ex, bounds, array, name, &slice_length);
    } else if (name->kind == SK_INDEXED_NAME) {
      int d = 0;
      for (auto* cell = indexed_indexes(name) ? reinterpret_cast<index_cell_t*>(indexed_indexes(name)) : nullptr; cell;
           cell = cell->next, ++d) {
        range_t* r = index_range(array, d);
        Expression* p = r ? position_in(cx, ex, r, cell->expr) : nullptr;
        if (!p) return part_error(cx);
        if (!ExpressionLowerer::index_known_in_range(cell->expr, r))
          p = ex.checked_position(p, cx.int_const(static_cast<int>(range_length(r))), ExpressionLowerer::kHaltIndex);
        position = position ? add_ints(cx, times(cx, position, static_cast<int>(range_length(r))), p) : p;
      }
    } else {
      range_t* r = index_range(array, 0);
      range_t* s = slice_range(name);
      if (!r || !s) return part_error(cx);
      if (s->kind == RK_EXPR) {
        // Each bound is lowered once: a function called in it runs once.
        Expression* left = ex.range_left(s);
        Expression* right = left ? ex.range_right(s) : nullptr;
        if (!left || !right) {
          delete left;
          return part_error(cx);
        }
        IntegerType* int_type = cx.runtime().int_type();
        left = ex.pin(convert_if_needed(left, int_type));
        right = ex.pin(convert_if_needed(right, int_type));
        slice_length = ex.pin(ex.range_length(s, clone_expression(left), right));
        Expression* l = cx.int_const(static_cast<int>(range_left(r)));
        position = ex.pin(range_ascending(r) ? create_binary_expression(cx.env(), int_type, IdString("subtract"), left, l)
                                             : create_binary_expression(cx.env(), int_type, IdString("subtract"), l, left));
        ex.check_slice(clone_expression(position), clone_expression(slice_length),
                       cx.int_const(static_cast<int>(range_length(r))));
      } else {
        long long left = range_left(s);
        position = cx.int_const(static_cast<int>(range_ascending(r) ? left - range_left(r) : range_left(r) - left));
      }
    }
    if (!position) return part_error(cx);
    position = ex.pin(position);
    part->address = plus(cx, part->address, times(cx, clone_expression(position), ex.element_bytes(array)));
    if (part->sinfo && (part->signal->flags & kDescriptorSignal)) {
      // The block of the actual is laid out for the descriptor's code.
      part->sinfo = plus(cx, part->sinfo,
                         descriptor_array_element_offset(ex, part->signal, array, clone_expression(position),
                                                         !part->sinfo_at_first_element));
    } else if (part->sinfo) {
      const SinfoLayout& layout = sinfo_layout(cx, array);
      int code = requirement_code(part->signal);
      // Past the array's own header, unless the prefix is a slice whose
      // block is already its first element's.
      int first = part->sinfo_at_first_element ? 0 : layout.offsets[8 + code];
      part->sinfo = plus(cx, part->sinfo,
                         add_ints(cx, cx.int_const(first), times(cx, clone_expression(position),
                                                                                     layout.offsets[code])));
    }
    delete position;
    part->type = name->kind == SK_INDEXED_NAME ? array_element(base) : signal_name_type(name);
    part->sinfo_at_first_element = name->kind == SK_SLICE_NAME;
    delete part->count;
    part->count = nullptr;
    delete part->bounds;
    part->bounds = nullptr;
    if (name->kind == SK_SLICE_NAME && (!slice_type(name) || !ex.is_static_array(slice_type(name)))) {
      range_t* s = slice_range(name);
      part->count = slice_length                ? slice_length
                    : s->kind == RK_EXPR ? ex.range_length(s)
                                         : cx.int_const(static_cast<int>(range_length(s)));
      slice_length = nullptr;
    }
    delete slice_length;
    return true;
  }
  default: return part_error(cx);
  }
}
