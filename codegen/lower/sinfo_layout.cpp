#include "sinfo_layout.h"

#include <algorithm>

#include "design_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "kernel_abi.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
#include "payload_access.h"
#include "static_values.h"
#include "types.h"

using namespace kernel_abi;

namespace {

constexpr int kTimeAlign = 4;
constexpr int kTimeSize = 8;

int round_up(int n, int align) { return (n + align - 1) / align * align; }

SinfoTables compute_tables() {
  SinfoTables t{};
  for (int code = 0; code < 8; ++code) {
    bool stamps = code & kRequireTimestamps;
    int size = 0;
    t.align[code] = stamps ? kTimeAlign : 1;
    t.flags_off[code] = size;
    if (code & kRequireFlags) size += 1;
    if (stamps) size = round_up(size, kTimeAlign);
    t.last_active[code] = size;
    if (stamps) size += kTimeSize;
    if (stamps) size = round_up(size, kTimeAlign);
    t.last_event[code] = size;
    if (stamps) size += kTimeSize;
    t.size[code] = size;
  }
  return t;
}

bool is_record(symbol_t* t) { return t && t->kind == SK_RECORD_TYPE; }
bool is_array(symbol_t* t) { return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY); }

// The name of a type's table and block records: its identifier, or a
// unique "_anon%x"; a name another type already holds gets the id added.
std::string layout_key(LowerContext& cx, symbol_t* type) {
  char id[16];
  snprintf(id, sizeof id, "%x", cx.object_id(type));
  std::string name = LowerContext::name_of(type);
  if (name.empty()) return std::string("_anon") + id;
  if (cx.sinfo_layouts().name_taken(type, name)) return name + "_" + id;
  return name;
}

SinfoLayout* build_layout(LowerContext& cx, symbol_t* type) {
  const SinfoTables& header = sinfo_tables();
  auto* layout = new SinfoLayout;
  if (is_record(type)) {
    std::vector<symbol_t*> elements;
    for (list_cell_t* cell = record_elements(type); cell; cell = cell->next)
      elements.push_back(cell->elem);
    layout->offsets.assign(elements.size() * 8, 0);
    for (int code = 0; code < 8; ++code) {
      int offset = header.size[code];
      int align = header.align[code];
      for (size_t j = 0; j < elements.size(); ++j) {
        const SinfoLayout& e = sinfo_layout(cx, object_type(elements[j]));
        offset = round_up(offset, e.align[code]);
        layout->offsets[j * 8 + code] = offset;
        offset += e.size[code];
        align = std::max(align, e.align[code]);
      }
      layout->align[code] = align;
      layout->size[code] = round_up(offset, align);
    }
  } else if (is_array(type)) {
    const SinfoLayout& e = sinfo_layout(cx, array_element(type));
    gen_suif_type(cx, type);
    long long count = 1;
    for (int d = 0; d < array_dimensions(type); ++d) {
      range_t* r = index_range(type, d);
      count *= r ? range_length(r) : 0;
    }
    layout->offsets.assign(16, 0);
    for (int code = 0; code < 8; ++code) {
      layout->offsets[code] = e.size[code];
      layout->offsets[8 + code] = round_up(header.size[code], e.align[code]);
      if (type->flags & kStaticArrayFlag) {
        layout->size[code] = static_cast<int>(count) * e.size[code] + layout->offsets[8 + code];
        layout->align[code] = e.align[code];
      }
    }
  } else {
    QualifiedType* value = gen_suif_type(cx, type);
    int value_size = value ? byte_size(value) : 0;
    int value_align = value ? byte_alignment(value) : 1;
    for (int code = 0; code < 8; ++code) {
      layout->size[code] = header.size[code];
      layout->align[code] = header.align[code];
      if (code & kRequireLastValue) {
        layout->size[code] = round_up(header.size[code], value_align) + value_size;
        layout->align[code] = std::max(header.align[code], value_align);
      }
      layout->size[code] = round_up(layout->size[code], layout->align[code]);
    }
  }
  return layout;
}

// The block of a scalar: flags, times and last value as the code asks.
QualifiedType* scalar_block(LowerContext& cx, QualifiedType* value, int code) {
  RuntimeView& rt = cx.runtime();
  switch (code) {
  case 0: return nullptr;
  case 1: return cx.qualified(rt.char_type());
  case 2: return cx.qualified(rt.timestamps_type());
  case 4: return value;
  default: break;
  }
  StructType* record = cx.builder().new_struct_type(IdString(("_requirements" + std::to_string(cx.sinfo_layouts().requirements_number())).c_str()));
  QualifiedType* time = cx.qualified(rt.time_type());
  if (code & kRequireFlags) cx.builder().add_field(record, IdString("flags"), cx.qualified(rt.char_type()));
  if (code & kRequireTimestamps) {
    cx.builder().add_field(record, IdString("last_active"), time);
    cx.builder().add_field(record, IdString("last_event"), time);
  }
  if (code & kRequireLastValue) cx.builder().add_field(record, IdString("last_value"), value);
  pad_struct(cx, record);
  return cx.qualified(record);
}

QualifiedType* make_requirement_type(LowerContext& cx, symbol_t* type, int code) {
  int own = code & ~kRequireLastValue;  // a composite keeps no last value of its own
  if (is_record(type)) {
    char name[64];
    std::string key = layout_key(cx, type);
    snprintf(name, sizeof name, "_req%d", code);
    StructType* record = cx.builder().new_struct_type(IdString(("_" + key + name).c_str()));
    if (own) cx.builder().add_field(record, IdString("_record"), scalar_block(cx, nullptr, own));
    for (list_cell_t* cell = record_elements(type); cell; cell = cell->next) {
      QualifiedType* field = get_requirement_type(cx, object_type(cell->elem), code);
      if (field) cx.builder().add_field(record, IdString(ident_name(cell->elem->name)), field);
    }
    pad_struct(cx, record);
    return cx.qualified(record);
  }
  if (type->kind == SK_CONSTRAINED_ARRAY) {
    QualifiedType* element = get_requirement_type(cx, array_element(type), code);
    if (!element) return nullptr;
    int dims = array_dimensions(type);
    Type* elements;
    if (dims == 1) {
      elements = cx.types()->get_array_type_from_bounds(element, IInteger(0L),
                                                         IInteger(range_length(index_range(type, 0)) - 1));
    } else {
      std::vector<Expression*> lower_bounds, upper_bounds;
      for (int d = dims - 1; d >= 0; --d) {
        lower_bounds.push_back(cx.int_const(0));
        upper_bounds.push_back(cx.typed_const(cx.runtime().int_type(), range_length(index_range(type, d)) - 1));
      }
      elements = cx.types()->get_multi_dim_array_type(element, lower_bounds, upper_bounds);
    }
    StructType* record =
        cx.builder().new_struct_type(IdString(("_" + layout_key(cx, type) + "_req" + std::to_string(code) + "_str").c_str()));
    if (own) cx.builder().add_field(record, IdString("_array"), scalar_block(cx, nullptr, own));
    cx.builder().add_field(record, IdString("_elements"), cx.qualified(elements));
    pad_struct(cx, record);
    return cx.qualified(record);
  }
  if (is_array(type) || type->kind == SK_ACCESS_TYPE || type->kind == SK_FILE_TYPE) {
    cx.error("C0034 : Internal error in get_requirement_type");
    return nullptr;
  }
  QualifiedType* value = gen_suif_type(cx, type);
  QualifiedType* block = scalar_block(cx, value, code);
  cx.sinfo_layouts().next_requirements_number();
  return block;
}

}  // namespace

const SinfoTables& sinfo_tables() {
  static const SinfoTables tables = compute_tables();
  return tables;
}

VariableSymbol* define_int_table(LowerContext& cx, const std::string& name, const std::vector<int>& values) {
  IntegerType* int_type = cx.runtime().int_type();
  long count = static_cast<long>(values.size());
  ArrayType* type = cx.types()->get_array_type_from_bounds(cx.qualified(int_type), IInteger(0L),
                                                           IInteger(count > 0 ? count - 1 : 0));
  VariableSymbol* variable = cx.new_global(name, cx.qualified(type));
  MultiValueBlock* block = create_multi_value_block(cx.env(), type);
  for (size_t i = 0; i < values.size(); ++i)
    block->add_sub_block(IInteger(static_cast<long>(32 * i)),
                         create_expression_value_block(cx.env(), cx.int_const(values[i])));
  cx.define_global(variable, block);
  return variable;
}

void init_sinfo_tables(LowerContext& cx) {
  const SinfoTables& t = sinfo_tables();
  define_int_table(cx, "_sinfo_size_table", std::vector<int>(t.size, t.size + 8));
  define_int_table(cx, "_sinfo_flags_off_table", std::vector<int>(t.flags_off, t.flags_off + 8));
  define_int_table(cx, "_sinfo_last_active_table", std::vector<int>(t.last_active, t.last_active + 8));
  define_int_table(cx, "_sinfo_last_event_table", std::vector<int>(t.last_event, t.last_event + 8));
  for (int n = 1; n <= 7; ++n) fill_type(cx, n);
}

const SinfoLayout& sinfo_layout(LowerContext& cx, symbol_t* type) {
  type = base_type_of(type);
  if (const SinfoLayout* known = cx.sinfo_layouts().of(type)) return *known;
  SinfoLayout* layout = build_layout(cx, type);
  if (is_record(type) || is_array(type)) {
    std::string key = layout_key(cx, type);
    cx.sinfo_layouts().add(type, layout);
    layout->table = define_int_table(cx, key + "_table", layout->offsets);
  } else {
    cx.sinfo_layouts().add(type, layout);
  }
  return *layout;
}

int requirement_code(const symbol_t* signal) { return usage_requirement(signal->flags); }

int sinfo_record_element_offset(LowerContext& cx, symbol_t* signal, symbol_t* record, int32_t element_name) {
  record = base_type_of(record);
  int index = 0;
  for (list_cell_t* cell = record_elements(record); cell; cell = cell->next, ++index)
    if (cell->elem->name == element_name) return sinfo_layout(cx, record).offsets[index * 8 + requirement_code(signal)];
  cx.error("C0034 : Internal error: inner_sinfo_offset");
  return 0;
}

int sinfo_array_element_offset(LowerContext& cx, symbol_t* signal, symbol_t* array, int k) {
  const SinfoLayout& layout = sinfo_layout(cx, array);
  int code = requirement_code(signal);
  return layout.offsets[code] * k + layout.offsets[8 + code];
}

QualifiedType* get_requirement_type(LowerContext& cx, symbol_t* type, int code) {
  if (code == 0 || !type) return nullptr;
  type = base_type_of(type);
  if (cx.sinfo_layouts().has_requirement_type(type, code)) return cx.sinfo_layouts().requirement_type(type, code);
  QualifiedType* made = make_requirement_type(cx, type, code);
  cx.sinfo_layouts().set_requirement_type(type, code, made);
  return made;
}

namespace {

// The position of an index in a static range: counted from the left bound
// in the range's direction.
long long position_in(range_t* range, long long index) {
  return range_ascending(range) ? index - range_left(range) : range_left(range) - index;
}

int inner_offset_error(LowerContext& cx) {
  cx.error("C0034 : Internal error: inner_sinfo_offset");
  return 0;
}

}  // namespace

namespace {

// The index range of an array name's first dimension that positions
// count from: a slice's own range, else its type's.
range_t* positions_range(symbol_t* name, int dimension) {
  if (name->kind == SK_SLICE_NAME && dimension == 0) return folded_range(slice_range(name));
  return index_range(ident_type(name), dimension);
}

// The offset of the block of the element at position k of an array name.
int element_offset(LowerContext& cx, symbol_t* signal, symbol_t* prefix, long long k) {
  symbol_t* array = ident_type(prefix);
  int offset = sinfo_array_element_offset(cx, signal, array, static_cast<int>(k));
  if (sinfo_at_first_element(prefix)) offset -= sinfo_array_element_offset(cx, signal, array, 0);
  return offset;
}

}  // namespace

bool sinfo_at_first_element(symbol_t* name) {
  while (name && name->kind == SK_ALIAS) name = alias_name(name);
  return name && name->kind == SK_SLICE_NAME;
}

int inner_sinfo_offset(LowerContext& cx, symbol_t* signal, symbol_t* name) {
  if (!name) return inner_offset_error(cx);
  auto prefix = [&] { return name_prefix(name); };
  switch (name->kind) {
  case SK_SIGNAL: return 0;
  case SK_ALIAS: return inner_sinfo_offset(cx, signal, alias_name(name));
  case SK_SELECTED_NAME:
    return inner_sinfo_offset(cx, signal, prefix()) +
           sinfo_record_element_offset(cx, signal, ident_type(prefix()), selected_suffix(name));
  case SK_INDEXED_NAME: {
    long long k = 0;
    int dimension = 0;
    for (index_cell_t* cell = indexed_indexes(name); cell; cell = cell->next, ++dimension) {
      range_t* range = positions_range(prefix(), dimension);
      int32_t index = 0;
      if (!range || !folded_bound(cell->expr, &index)) return inner_offset_error(cx);
      long long position = position_in(range, index);
      k = dimension == 0 ? position : k * range_length(range) + position;
    }
    return inner_sinfo_offset(cx, signal, prefix()) + element_offset(cx, signal, prefix(), k);
  }
  case SK_SLICE_NAME: {
    range_t* range = positions_range(prefix(), 0);
    range_t* slice = folded_range(slice_range(name));
    if (!range || !slice) return inner_offset_error(cx);
    long long k = position_in(range, range_left(slice));
    return inner_sinfo_offset(cx, signal, prefix()) + element_offset(cx, signal, prefix(), k);
  }
  default: return inner_offset_error(cx);
  }
}

int sinfo_offset_of_name(LowerContext& cx, symbol_t* name) {
  return inner_sinfo_offset(cx, object_of_name(name), name);
}

namespace {

constexpr uint32_t kDescriptor = 0x800000;

Expression* char_pointer(LowerContext& cx, Expression* address) {
  return convert_if_needed(address, cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type())));
}

Expression* null_char_pointer(LowerContext& cx) {
  return cx.typed_const(cx.types()->get_pointer_type(cx.qualified(cx.runtime().char_type())), 0);
}

bool behind_descriptor(LowerContext& cx, symbol_t* signal) {
  if (!(signal->flags & kDescriptor)) return false;
  cx.error("C0034 : Internal error: signal descriptor");
  return true;
}

}  // namespace

Expression* baseflag_of(LowerContext& cx, symbol_t* signal) {
  if (behind_descriptor(cx, signal)) return null_char_pointer(cx);
  VariableSymbol* found = cx.objects().sinfo(signal);
  if (!cx.objects().has_sinfo(signal)) return null_char_pointer(cx);
  Expression* block = cx.builder().sym_addr(found);
  symbol_t* type = base_type_of(ident_type(signal));
  if ((requirement_code(signal) & ~kRequireLastValue) != 0 && (is_record(type) || is_array(type)))
    block = cx.builder().field_addr(block, IdString(is_record(type) ? "_record" : "_array"));
  return char_pointer(cx, block);
}

Expression* address2_of(LowerContext& cx, symbol_t* signal) {
  if (behind_descriptor(cx, signal)) return null_char_pointer(cx);
  VariableSymbol* found = cx.objects().variable(signal);
  if (!cx.objects().has_variable(signal)) return null_char_pointer(cx);
  return char_pointer(cx, cx.builder().sym_addr(found));
}

Expression* t_depends_address(LowerContext& cx, symbol_t* signal) {
  PointerType* int_pointer = cx.types()->get_pointer_type(cx.qualified(cx.runtime().int_type()));
  if (behind_descriptor(cx, signal)) return cx.typed_const(int_pointer, 0);
  VariableSymbol* found = cx.objects().t_depends(signal);
  if (!cx.objects().has_t_depends(signal)) return cx.typed_const(int_pointer, 0);
  return convert_if_needed(cx.builder().sym_addr(found), int_pointer);
}

// ---------------------------------------------------------------- the layout table

const SinfoLayout* SinfoLayoutTable::of(symbol_t* type) const {
  auto found = layouts_.find(type);
  return found != layouts_.end() ? found->second.get() : nullptr;
}

bool SinfoLayoutTable::name_taken(symbol_t* type, const std::string& name) const {
  for (const auto& entry : layouts_)
    if (entry.first != type && LowerContext::name_of(entry.first) == name) return true;
  return false;
}

QualifiedType* SinfoLayoutTable::requirement_type(symbol_t* type, int code) const {
  auto found = requirement_types_.find({type, code});
  return found != requirement_types_.end() ? found->second : nullptr;
}

void SinfoLayoutTable::add(symbol_t* type, SinfoLayout* layout) { layouts_[type].reset(layout); }

void SinfoLayoutTable::set_requirement_type(symbol_t* type, int code, QualifiedType* ir) { requirement_types_[{type, code}] = ir; }

void SinfoLayoutTable::next_requirements_number() { ++requirements_count_; }
