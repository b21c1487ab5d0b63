#include "driver.h"
#include "ir_types.h"

#include <cmath>
#include <unordered_map>

#include "factory.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "static_values.h"

namespace {

constexpr int32_t kUniversalInteger = 127;
constexpr int32_t kUniversalReal = 128;
constexpr int32_t kUniversalString = 130;
constexpr int32_t kUniversalTime = 290;
constexpr int32_t kTimeName = 265;
constexpr int32_t kAnonymous = 126;

bool array_is_static(symbol_t* array) {
  for (int d = 0; d < array_dimensions(array); ++d)
    if (!index_range(array, d)) return false;
  return true;
}

// One dimension [0 .. L-1]; several: lower bounds 0 and upper bounds in
// reverse order of the index list. A null range keeps one element.
QualifiedType* constrained_array_type(LowerContext& cx, symbol_t* array) {
  QualifiedType* element = gen_suif_type(cx, array_element(array));
  if (!element) return nullptr;
  int dims = array_dimensions(array);
  auto upper = [&](int d) {
    long long length = range_length(index_range(array, d));
    return length > 0 ? length - 1 : 0;
  };
  if (dims == 1)
    return cx.qualified(cx.array_type(element, upper(0)));
  std::vector<Expression*> lower_bounds, upper_bounds;
  for (int d = dims - 1; d >= 0; --d) {
    lower_bounds.push_back(cx.int_const(0));
    upper_bounds.push_back(cx.typed_const(cx.runtime().int_type(), upper(d)));
  }
  return cx.qualified(cx.types()->get_multi_dim_array_type(element, lower_bounds, upper_bounds));
}

// The cache key of an anonymous constrained array: the identity of its
// unconstrained base (or of its element type), then every index range.
std::string anonymous_array_key(LowerContext& cx, symbol_t* array) {
  symbol_t* base = array_unconstrained(array);
  std::string key = base ? "#" + std::to_string(cx.object_id(base))
                         : "_#" + std::to_string(cx.object_id(array_element(array))) + "_array";
  for (int d = 0; d < array_dimensions(array); ++d) {
    range_t* r = index_range(array, d);
    key += "_" + std::to_string(range_left(r)) + (range_ascending(r) ? "_to_" : "_downto_") +
           std::to_string(range_right(r));
  }
  return key;
}

QualifiedType* array_type(LowerContext& cx, symbol_t* array) {
  if (!gen_suif_type(cx, array_element(array))) return nullptr;
  bool is_static = array_is_static(array);
  if (array->name != kAnonymous) {
    if (!is_static) return dynamic_array_type(cx, ident_name(array->name), array);
    array->flags |= kStaticArrayFlag;
    return constrained_array_type(cx, array);
  }
  if (is_static) {
    std::string key = anonymous_array_key(cx, array);
    QualifiedType*& cached = cx.ir_types().anonymous_array(key);
    if (!cached) cached = constrained_array_type(cx, array);
    array->flags |= kStaticArrayFlag;
    return cached;
  }
  if (symbol_t* base = array_unconstrained(array)) return gen_suif_type(cx, base);
  return dynamic_array_type(cx, "_unconstrained" + std::to_string(cx.ir_types().next_unconstrained_number()), array);
}

// The elements of a record type go into its IR struct, which is already
// known as the record's type (so that an element of an access type that
// designates this record ends the recursion there).
QualifiedType* fill_record_type(LowerContext& cx, symbol_t* record, StructType* ir) {
  for (list_cell_t* cell = record_elements(record); cell; cell = cell->next) {
    symbol_t* element = cell->elem;
    QualifiedType* field = gen_suif_type(cx, object_type(element));
    if (!field) {
      cx.ir_types().forget(record);
      return nullptr;
    }
    cx.builder().add_field(ir, IdString(ident_name(element->name)), field);
  }
  pad_struct(cx, ir);
  return cx.qualified(ir);
}

QualifiedType* record_type(LowerContext& cx, symbol_t* record) {
  StructType* ir = cx.builder().new_struct_type(IdString(ident_name(record->name)));
  cx.ir_types().set(record, cx.qualified(ir));
  return fill_record_type(cx, record, ir);
}

// An access type that designates a record type not made yet: the struct is
// made first and the access type known as a pointer to it before the
// record's elements, so that an element of this access type (a linked
// list's next field) has the same pointer type as every other value of it.
QualifiedType* access_to_new_record(LowerContext& cx, symbol_t* access, symbol_t* record) {
  StructType* ir = cx.builder().new_struct_type(IdString(ident_name(record->name)));
  cx.ir_types().set(record, cx.qualified(ir));
  QualifiedType* pointer = cx.qualified(cx.types()->get_pointer_type(cx.qualified(ir)));
  cx.ir_types().set(access, pointer);
  if (!fill_record_type(cx, record, ir)) {
    cx.ir_types().forget(access);
    return nullptr;
  }
  return pointer;
}

QualifiedType* make_type(LowerContext& cx, symbol_t* t) {
  RuntimeView& rt = cx.runtime();
  switch (t->kind) {
  case SK_UNIVERSAL_TYPE:
    switch (t->name) {
    case kUniversalInteger: return cx.qualified(rt.int_type());
    case kUniversalReal: return cx.qualified(rt.float_type());
    case kUniversalString: return cx.qualified(cx.types()->get_pointer_type(rt.char_type()));
    case kUniversalTime: return cx.qualified(rt.time_type());
    default: damaged_design_file();
    }
  case SK_ENUM_TYPE:
    // Up to 256 literals fit a byte; positions 128 .. 255 must stay positive,
    // so the byte is unsigned.
    if (enum_literal_count(t) <= 256) return cx.qualified(cx.types()->get_integer_type(IInteger(8L), 8, false));
    return cx.qualified(rt.int_type());
  case SK_SUBTYPE: return gen_suif_type(cx, subtype_base(t));
  case SK_PHYSICAL_TYPE: return cx.qualified(t->name == kTimeName ? rt.time_type() : rt.int_type());
  case SK_RECORD_TYPE: return record_type(cx, t);
  case SK_ACCESS_TYPE: {
    // An access type may designate itself (`type a is access a;`), directly
    // or through other access types: while its designated type is being
    // made, it stands for an untyped pointer, which ends the recursion.
    symbol_t* record = base_type_of(access_designated(t));
    if (record && record->kind == SK_RECORD_TYPE && !cx.ir_types().of(record))
      return access_to_new_record(cx, t, record);
    cx.ir_types().set(t, cx.qualified(rt.void_pointer_type()));
    QualifiedType* designated = gen_suif_type(cx, access_designated(t));
    cx.ir_types().forget(t);
    return designated ? cx.qualified(cx.types()->get_pointer_type(designated)) : nullptr;
  }
  case SK_FILE_TYPE: return cx.qualified(rt.int_type());
  case SK_CONSTRAINED_ARRAY: return array_type(cx, t);
  case SK_UNCONSTRAINED_ARRAY:
    if (!gen_suif_type(cx, array_element(t))) return nullptr;
    return dynamic_array_type(cx, ident_name(t->name), t);
  default: damaged_design_file();  // a type kind the elaborator never writes
  }
}

}  // namespace

QualifiedType* gen_suif_type(LowerContext& cx, symbol_t* type) {
  if (!type) return nullptr;
  if (QualifiedType* known = cx.ir_types().of(type)) return known;
  QualifiedType* made = make_type(cx, type);
  if (made) cx.ir_types().set(type, made);
  return made;
}

QualifiedType* dynamic_array_type(LowerContext& cx, const std::string& name, symbol_t* type) {
  QualifiedType* element = gen_suif_type(cx, array_element(type));
  if (!element) return nullptr;
  StructType* record = cx.builder().new_struct_type(IdString(name.c_str()));
  cx.builder().add_field(record, IdString("data"), cx.qualified(cx.types()->get_pointer_type(element)));
  long long dims = array_dimensions(type);
  ArrayType* info = cx.types()->get_array_type_from_bounds(cx.qualified(cx.runtime().array_info_type()),
                                                           IInteger(0L), IInteger(dims - 1));
  cx.builder().add_field(record, IdString("info"), cx.qualified(info));
  pad_struct(cx, record);
  return cx.qualified(record);
}

QualifiedType* fill_type(LowerContext& cx, int bytes) {
  QualifiedType*& fill = cx.ir_types().fill(bytes);
  if (!fill) {
    DataType* c = cx.runtime().char_type();
    fill = cx.qualified(bytes == 1 ? c : cx.types()->get_array_type_from_bounds(cx.qualified(c), IInteger(0L),
                                                                                 IInteger(static_cast<long>(bytes - 1))));
  }
  return fill;
}

void pad_struct(LowerContext& cx, StructType* record) {
  int align = byte_alignment(record);
  int size = byte_size(record);
  if (align > 1 && size % align) cx.builder().add_field(record, IdString("_fill"), fill_type(cx, align - size % align));
}

int byte_size(Type* type) {
  DataType* data = unqualified_data_type(type);
  return static_cast<int>(data->get_bit_size().c_long_long() / 8);
}

int byte_alignment(Type* type) {
  int bits = unqualified_data_type(type)->get_bit_alignment();
  return bits >= 8 ? bits / 8 : 1;
}

symbol_t* base_type_of(symbol_t* type) {
  while (type && type->kind == SK_SUBTYPE) type = subtype_base(type);
  return type;
}

// The base type when it is an array type, else null (a scalar, or a kind
// a damaged design file put where an array belongs).
static symbol_t* base_array_type(symbol_t* type) {
  type = base_type_of(type);
  return type && type->payload && (type->kind == SK_CONSTRAINED_ARRAY || type->kind == SK_UNCONSTRAINED_ARRAY)
             ? type
             : nullptr;
}

int array_dimensions(symbol_t* array) {
  array = base_array_type(array);
  return array ? static_cast<int>(array->payload[payload_word::array_dimensions]) : 0;
}

symbol_t* array_element(symbol_t* array) {
  array = base_array_type(array);
  return array ? word(array, payload_word::array_element) : nullptr;
}

// The range of all the literals of an enumeration type, made once.
range_t* enumeration_range(symbol_t* enumeration) {
  static std::unordered_map<symbol_t*, range_t*> ranges;
  range_t*& r = ranges[enumeration];
  if (!r) {
    r = new_range();
    r->kind = RK_INTEGER;
    r->left = 0;
    r->right = enum_literal_count(enumeration) - 1;
  }
  return r;
}

range_t* index_range(symbol_t* array, int dimension) {
  array = base_type_of(array);
  if (!array || array->kind != SK_CONSTRAINED_ARRAY) return nullptr;
  list_cell_t* cell = array_indexes(array);
  for (int d = 0; cell && d < dimension; ++d) cell = cell->next;
  if (!cell || !cell->elem) return nullptr;
  // An index of an enumeration type without a range runs over all its
  // literals.
  symbol_t* enumeration = cell->elem;
  while (enumeration && enumeration->kind == SK_SUBTYPE && !subtype_constraint(enumeration))
    enumeration = subtype_base(enumeration);
  if (enumeration && enumeration->kind == SK_ENUM_TYPE) return enumeration_range(enumeration);
  if (cell->elem->kind != SK_SUBTYPE) return nullptr;
  range_t* r = subtype_constraint(cell->elem);
  return r && r->kind != RK_EXPR && static_direction(r) ? r : nullptr;
}

range_t* static_subtype_range(symbol_t* type) {
  for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
    if (range_t* r = subtype_constraint(t)) return r->kind != RK_EXPR && static_direction(r) ? r : nullptr;
  symbol_t* base = base_type_of(type);
  return base && base->kind == SK_ENUM_TYPE ? enumeration_range(base) : nullptr;
}

// An attribute of a constant parameter (`in1'ASCENDING` for an
// unconstrained formal) counts as static but has its value only at run
// time: only a leaf that holds a value is a direction known now.
bool static_direction(const range_t* range) {
  expr_t* d = range->direction;
  if (!d) return true;
  symbol_t* s = d->op == OP_LEAF ? d->leaf : nullptr;
  return s && (s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL) && is_static_expr(d);
}

bool range_ascending(const range_t* range) { return !range->direction || static_value(range->direction) != 0.0; }

long long range_left(const range_t* range) {
  if (range->kind == RK_PHYSICAL) return range->left_physical;
  return range->kind == RK_INTEGER ? range->left : static_cast<long long>(std::trunc(range->left_real));
}

long long range_right(const range_t* range) {
  if (range->kind == RK_PHYSICAL) return range->right_physical;
  return range->kind == RK_INTEGER ? range->right : static_cast<long long>(std::trunc(range->right_real));
}

long long range_length(const range_t* range) {
  long long n = range_ascending(range) ? range_right(range) - range_left(range) : range_left(range) - range_right(range);
  return n < 0 ? 0 : n + 1;
}

int enum_literal_count(symbol_t* enumeration) {
  int n = 0;
  for (list_cell_t* cell = enum_literals(enumeration); cell; cell = cell->next) ++n;
  return n;
}

QualifiedType* IrTypeTable::of(symbol_t* type) const {
  auto found = of_.find(type);
  return found != of_.end() ? found->second : nullptr;
}

void IrTypeTable::set(symbol_t* type, QualifiedType* ir) { of_[type] = ir; }

void IrTypeTable::forget(symbol_t* type) { of_.erase(type); }

QualifiedType*& IrTypeTable::anonymous_array(const std::string& shape) { return anonymous_arrays_[shape]; }

QualifiedType*& IrTypeTable::fill(int bytes) { return fill_[bytes]; }

int IrTypeTable::next_unconstrained_number() { return unconstrained_count_++; }
