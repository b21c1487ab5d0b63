#include "signal_descriptors.h"

#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "signal_parts.h"
#include "sinfo_layout.h"
#include "types.h"

namespace {

int calc_error(LowerContext& cx, int offset) {
  cx.error("C0034 : Internal error: calc_address");
  return offset;
}

int ir_size(LowerContext& cx, symbol_t* type) {
  QualifiedType* q = gen_suif_type(cx, type);
  return q ? byte_size(q) : 0;
}

long long position_in(range_t* range, long long index) {
  return range_ascending(range) ? index - range_left(range) : range_left(range) - index;
}

index_cell_t* indexes_of(symbol_t* name) { return reinterpret_cast<index_cell_t*>(indexed_indexes(name)); }

}  // namespace

bool is_static_part(symbol_t* name) {
  if (!name) return false;
  switch (name->kind) {
  case SK_SIGNAL: case SK_VARIABLE: case SK_CONSTANT: return true;
  case SK_ALIAS: return is_static_part(alias_name(name));
  case SK_SELECTED_NAME: return (name->flags & SF_NAME_SUFFIX) && is_static_part(name_prefix(name));
  case SK_INDEXED_NAME:
    for (index_cell_t* cell = indexes_of(name); cell; cell = cell->next)
      if (!is_static_expr(cell->expr)) return false;
    return is_static_part(name_prefix(name));
  case SK_SLICE_NAME: return slice_range(name) && slice_range(name)->kind != RK_EXPR && is_static_part(name_prefix(name));
  default: return false;
  }
}

int calc_address(LowerContext& cx, symbol_t* name, int offset) {
  if (!name) return calc_error(cx, offset);
  switch (name->kind) {
  case SK_SIGNAL: case SK_VARIABLE: case SK_CONSTANT: return offset;
  case SK_ALIAS: return calc_address(cx, alias_name(name), offset);
  case SK_SELECTED_NAME: {
    symbol_t* record = base_type_of(signal_name_type(name_prefix(name)));
    if (!record || record->kind != SK_RECORD_TYPE || !(name->flags & SF_NAME_SUFFIX)) return calc_error(cx, offset);
    auto* group = static_cast<GroupType*>(unqualified_data_type(gen_suif_type(cx, record)));
    FieldSymbol* field = cx.builder().find_field(group, IdString(ident_name(selected_suffix(name))));
    if (!field) return calc_error(cx, offset);
    int field_offset = static_cast<int>(get_int_constant_value(field->get_bit_offset()).c_long_long() / 8);
    return calc_address(cx, name_prefix(name), offset) + field_offset;
  }
  case SK_INDEXED_NAME: case SK_SLICE_NAME: {
    symbol_t* array = signal_name_type(name_prefix(name));
    symbol_t* base = strip_subtypes(array);
    if (!base || (base->kind != SK_CONSTRAINED_ARRAY && base->kind != SK_UNCONSTRAINED_ARRAY))
      return calc_error(cx, offset);
    long long position = 0;
    if (name->kind == SK_INDEXED_NAME) {
      int d = 0;
      for (index_cell_t* cell = indexes_of(name); cell; cell = cell->next, ++d) {
        range_t* r = index_range(array, d);
        if (!r || !is_static_expr(cell->expr)) return calc_error(cx, offset);
        position = position * range_length(r) + position_in(r, static_cast<long long>(static_value(cell->expr)));
      }
    } else {
      range_t* r = index_range(array, 0);
      range_t* s = slice_range(name);
      if (!r || !s || s->kind == RK_EXPR) return calc_error(cx, offset);
      position = position_in(r, range_left(s));
    }
    return calc_address(cx, name_prefix(name), offset) +
           static_cast<int>(position) * ir_size(cx, array_element(base));
  }
  default: return calc_error(cx, offset);
  }
}

int part_size(LowerContext& cx, symbol_t* name) {
  if (name && name->kind == SK_SLICE_NAME && !slice_type(name)) {
    range_t* s = slice_range(name);
    symbol_t* base = strip_subtypes(signal_name_type(name_prefix(name)));
    if (s && s->kind != RK_EXPR && base) return static_cast<int>(range_length(s)) * ir_size(cx, array_element(base));
  }
  return ir_size(cx, signal_name_type(name));
}

ValueBlock* sinfo_default_block(LowerContext& cx, symbol_t* type, int* size) {
  // A block of requirement code 1 is made of flags bytes alone (the
  // composite's own and every element's, all of alignment 1): every byte
  // of it starts active.
  QualifiedType* q = get_requirement_type(cx, type, 1);
  if (!q) return nullptr;
  DataType* block_type = unqualified_data_type(q);
  int bytes = byte_size(q);
  if (size) *size = bytes * 8;
  DataType* byte = cx.runtime().char_type();
  if (bytes == 1 && IntegerType::is_kind_of(block_type->get_class_code()))
    return create_expression_value_block(cx.env(), cx.typed_const(byte, kDriverActiveFlags));
  MultiValueBlock* block = create_multi_value_block(cx.env(), block_type);
  for (int k = 0; k < bytes; ++k)
    block->add_sub_block(IInteger(static_cast<long>(8 * k)),
                         create_expression_value_block(cx.env(), cx.typed_const(byte, kDriverActiveFlags)));
  return block;
}
