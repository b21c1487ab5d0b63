/*
 * Works out the value an object starts with when it is given none, either as a block of static
 * data or as statements appended to the code being generated. default_init_block descends through
 * the type and builds the static block. initialize_var_def picks the cheapest form that fits: a
 * store of a run-time bound, a store or copy of the static default, or, for other arrays,
 * init_array_object followed by init_array_elements. The element loop calls initialize_var_def
 * again, so nested arrays give nested loops. Bounds and storage must be in place before that loop
 * is generated.
 */
#include "default_values.h"

#include <cmath>
#include <cstdint>

#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "static_values.h"
#include "types.h"

namespace {

// The left bound of universal REAL: the most negative value that the
// 32-bit floating point of the image holds, as the range functions give it.
constexpr double kUniversalRealLeft = -3.4e38;

ValueBlock* block_of(LowerContext& cx, Expression* e) { return create_expression_value_block(cx.env(), e); }

// The constant is passed on as text. Twelve significant digits are more than a 32-bit float can
// tell apart, and the longest result, such as -1.23456789012e+308 with 19 characters, fits the
// buffer.
Expression* real_constant(LowerContext& cx, DataType* type, double v) {
  char text[32];
  snprintf(text, sizeof text, "%.12g", v);
  return create_float_constant(cx.env(), type, String(text));
}

// A TIME value of the count of femtoseconds: two words, low word first.
ValueBlock* time_block(LowerContext& cx, int64_t fs) {
  // The split works on the unsigned value, so the shift does not depend on the sign. A count of
  // 4294967301 gives the word 5 at bit 0 and the word 1 at bit 32.
  uint64_t count = static_cast<uint64_t>(fs);
  MultiValueBlock* block = create_multi_value_block(cx.env(), cx.runtime().time_type());
  DataType* word = cx.runtime().int_type();
  block->add_sub_block(IInteger(0L), block_of(cx, cx.typed_const(word, static_cast<int32_t>(count & 0xffffffffu))));
  block->add_sub_block(IInteger(32L), block_of(cx, cx.typed_const(word, static_cast<int32_t>(count >> 32))));
  return block;
}

// Subtypes that carry a resolution function stand for their base type.
symbol_t* deciding_type(symbol_t* type) {
  while (type && type->kind == SK_SUBTYPE && subtype_resolution(type)) type = subtype_base(type);
  return type;
}

bool real_range(const range_t* r) { return r->kind == RK_REAL || r->kind == RK_REAL_EXPR; }

// The block of a range's left bound in the IR type.
ValueBlock* left_bound_block(LowerContext& cx, const range_t* r, DataType* ir) {
  // TIME is tested first because its value takes two words, while the last line of this function
  // makes one integer constant.
  if (ir == cx.runtime().time_type()) return time_block(cx, r->kind == RK_INTEGER ? r->left : r->left_physical);
  if (real_range(r) || FloatingPointType::is_kind_of(ir->get_class_code()))
    return block_of(cx, real_constant(cx, ir, range_bound_as_double(r, true)));
  return block_of(cx, cx.typed_const(ir, ::range_left(r)));
}

ValueBlock* record_block(LowerContext& cx, symbol_t* record, DataType* ir) {
  auto* layout = static_cast<StructType*>(ir);
  MultiValueBlock* block = create_multi_value_block(cx.env(), ir);
  long long end = 0;
  for (auto* cell = record_elements(record); cell; cell = cell->next) {
    // An element without a field or a static default gets no sub-block, and end stays where it
    // was.
    FieldSymbol* field = cx.builder().find_field(layout, IdString(ident_name(cell->elem->name)));
    ValueBlock* element = default_init_block(cx, object_type(cell->elem));
    if (!field || !element) continue;
    long long offset = get_int_constant_value(field->get_bit_offset()).c_long_long();
    block->add_sub_block(IInteger(offset), element);
    end = offset + unqualified_data_type(field->get_type())->get_bit_size().c_long_long();
  }
  // The filler after the last element holds zero bytes.
  DataType* byte = cx.runtime().char_type();
  // With a last element that ends at bit 40 in a record of 64 bits, zero bytes go to bits 40, 48
  // and 56.
  for (long long bit = end; bit + 8 <= ir->get_bit_size().c_long_long(); bit += 8)
    block->add_sub_block(IInteger(bit), block_of(cx, cx.typed_const(byte, 0)));
  return block;
}

}  // namespace

// The constraint nearest to the given subtype decides. If that one is static the result is null,
// even when a subtype nearer the base has a run-time range.
expr_t* run_time_left_bound(symbol_t* type) {
  type = deciding_type(type);
  int32_t kind = value_class(type);
  if (kind != VK_DISCRETE && kind != VK_PHYSICAL && kind != VK_REAL) return nullptr;
  for (; type && type->kind == SK_SUBTYPE; type = subtype_base(type))
    if (range_t* r = subtype_constraint(type)) return r->kind == RK_EXPR ? r->left_expr : nullptr;
  return nullptr;
}

// Follows element types through at most 32 nested arrays. Only constrained arrays are entered, so
// a record or an unconstrained array on the way ends the search with false.
bool run_time_element_default(symbol_t* type) {
  symbol_t* base = strip_subtypes(deciding_type(type));
  for (int depth = 0; base && base->kind == SK_CONSTRAINED_ARRAY && depth < 32; ++depth) {
    symbol_t* element = array_element(base);
    if (run_time_left_bound(element)) return true;
    base = strip_subtypes(deciding_type(element));
  }
  return false;
}

ValueBlock* default_init_block(LowerContext& cx, symbol_t* type) {
  type = deciding_type(type);
  QualifiedType* q = gen_suif_type(cx, type);
  if (!type || !q) return nullptr;
  DataType* ir = unqualified_data_type(q);
  switch (type->kind) {
  case SK_UNIVERSAL_TYPE:
    if (type->name == ID_UNIVERSAL_INTEGER) return block_of(cx, cx.typed_const(ir, INT32_MIN));
    if (type->name == ID_UNIVERSAL_REAL) return block_of(cx, real_constant(cx, ir, kUniversalRealLeft));
    cx.error("C0034 : Internal error2 type_size");
    return nullptr;
  // Position 0 is the first literal, which is the leftmost value of an enumeration.
  case SK_ENUM_TYPE: return block_of(cx, cx.typed_const(ir, 0));
  case SK_SUBTYPE: {
    range_t* r = subtype_constraint(type);
    // A subtype with no range, or with one known only at run time, takes the default of its base
    // here. initialize_var_def asks run_time_left_bound before it comes to this function.
    if (r && r->kind != RK_EXPR) return left_bound_block(cx, r, ir);
    return default_init_block(cx, subtype_base(type));
  }
  case SK_PHYSICAL_TYPE: {
    // TIME too starts at its leftmost value, TIME'LEFT, as every scalar does.
    range_t* r = physical_range(type);
    return r ? left_bound_block(cx, r, ir) : block_of(cx, cx.typed_const(ir, 0));
  }
  case SK_RECORD_TYPE: return record_block(cx, type, ir);
  case SK_ACCESS_TYPE: return block_of(cx, cx.typed_const(ir, 0));
  case SK_FILE_TYPE: return block_of(cx, cx.typed_const(ir, 0));
  case SK_CONSTRAINED_ARRAY: {
    if (!(type->flags & kStaticArrayFlag)) return nullptr;
    // A null range keeps one element, as its IR array type does.
    long long count = 1;
    // Dimensions of 3 and 4 elements give 12 copies; 3 and a null range give 3 * 1 = 3. The
    // product must fit an int, since it is narrowed below.
    for (int d = 0; d < array_dimensions(type); ++d) {
      long long length = range_length(index_range(type, d));
      count *= length ? length : 1;
    }
    ValueBlock* element = default_init_block(cx, array_element(type));
    if (!element) return nullptr;
    return create_repeat_value_block(cx.env(), static_cast<int>(count), element, ir);
  }
  case SK_UNCONSTRAINED_ARRAY: return nullptr;
  default: cx.error("C0034 : Internal error in default_init_block"); return nullptr;
  }
}

// Takes over the object expression: it is deleted when there is nothing to set up, and otherwise
// pinned because every dimension needs a copy of it.
void init_array_object(ExpressionLowerer& x, Expression* object, symbol_t* type) {
  symbol_t* array = strip_subtypes(type);
  if (!array || array->kind != SK_CONSTRAINED_ARRAY || x.is_static_array(type)) {
    delete object;
    return;
  }
  object = x.pin(object);
  int d = 1;
  // The dimension number starts at 1 and advances for an index without a constraint too, so the
  // bounds that follow still go to their own dimension.
  for (auto* index = array_indexes(array); index; index = index->next, ++d) {
    range_t* r = index->elem ? subtype_constraint(index->elem) : nullptr;
    if (r)
      x.store_bounds(clone_expression(object), d, x.range_direction(r), x.range_left(r), x.range_right(r),
                     x.range_length(r));
  }
  x.store_data(object, x.heap_block(x.array_byte_size(nullptr, type)));
}

void initialize_var_def(ExpressionLowerer& x, Expression* address, symbol_t* type) {
  LowerContext& cx = x.context();
  symbol_t* deciding = deciding_type(type);
  symbol_t* base = strip_subtypes(deciding);
  if (!base) {
    delete address;
    return;
  }
  // Flat means that the whole default can be static data. An array of static bounds is still not
  // flat when its elements start at a bound known only at run time.
  bool flat = (!x.is_array(base) || x.is_static_array(deciding)) && !run_time_element_default(deciding);
  if (expr_t* left = run_time_left_bound(deciding)) {
    Expression* v = x.lower_value(left);
    // A TIME value is lowered as the address of its two words.
    if (ExpressionLowerer::is_time(deciding)) {
      x.memcpy_stmt(address, v, x.int_value(byte_size(gen_suif_type(cx, deciding))));
      return;
    }
    // The address is converted to point to the type of the value, so that the store is as wide as
    // the value itself.
    cx.append_stmt(cx.builder().store(x.convert(address, x.pointer_to(v->get_result_type())), v));
    return;
  }
  if (flat) {
    ValueBlock* block = default_init_block(cx, deciding);
    if (!block) {
      delete address;
      return;
    }
    if (auto* value = ir_cast<ExpressionValueBlock>(block)) {
      // A scalar: one store of its constant.
      Expression* v = clone_expression(value->get_expression());
      cx.append_stmt(cx.builder().store(x.convert(address, x.pointer_to(v->get_result_type())), v));
      return;
    }
    // A composite default becomes a constant variable, and the object is filled from it with one
    // copy.
    VariableSymbol* constant = x.make_constvar(cx.qualified(block->get_type()), block);
    x.memcpy_stmt(address, cx.builder().sym_addr(constant), x.int_value(byte_size(block->get_type())));
    return;
  }
  // An array laid out at run time: its bounds and storage first (when its
  // type gives them), then the element loop.
  address = x.pin(address);
  // Works on a clone, since the element loop needs the address afterwards. For an array of static
  // bounds this call only deletes the clone.
  init_array_object(x, clone_expression(address), deciding);
  init_array_elements(x, address, deciding);
}

void init_array_elements(ExpressionLowerer& x, Expression* address, symbol_t* type) {
  LowerContext& cx = x.context();
  symbol_t* deciding = deciding_type(type);
  symbol_t* base = strip_subtypes(deciding);
  address = x.pin(address);
  symbol_t* element = array_element(base);
  PointerType* byte_pointer = x.pointer_to(cx.runtime().char_type());
  // Data address and count are pinned ahead of the loop, so they are worked out once and not on
  // each pass.
  Expression* data = x.pin(x.convert(x.array_data(clone_expression(address), deciding), byte_pointer));
  Expression* count = x.pin(x.array_element_count(address, deciding));
  VariableSymbol* i = cx.new_tmp(cx.qualified(x.int_type()));
  cx.append_stmt(cx.builder().store_var(i, x.int_value(0)));
  cx.push_while(x.binary("is_less_than", x.int_type(), cx.load(i), count), cx.new_label(), cx.new_label());
  // The address is counted in bytes: with elements of 8 bytes, element 3 lies at data + 24.
  Expression* at = x.binary("add", byte_pointer, data,
                            x.binary("multiply", x.int_type(), cx.load(i), x.int_value(x.element_bytes(base))));
  // push_while has made the loop body the current statement list, so whatever this call appends
  // runs once for each element.
  initialize_var_def(x, x.element_pointer(at, element), element);
  cx.append_stmt(cx.builder().store_var(i, x.binary("add", x.int_type(), cx.load(i), x.int_value(1))));
  cx.pop_statement_list();
}

bool init_run_time_default(LowerContext& cx, symbol_t* object) {
  symbol_t* type = ident_type(object);
  symbol_t* array = strip_subtypes(deciding_type(type));
  VariableSymbol* found = cx.objects().variable(object);
  auto* x = &cx.expressions();
  // An array of static bounds is accepted only if its elements start at a run-time bound, which a
  // static block cannot hold.
  if (!array || array->kind != SK_CONSTRAINED_ARRAY || (x->is_static_array(type) && !run_time_element_default(type)) ||
      !cx.objects().has_variable(object) ||
      !found)
    return false;
  initialize_var_def(*x, cx.builder().sym_addr(found), type);
  return true;
}
