// Allocators: `new` takes storage for the designated object from the
// kernel's `_getmem` and gives it the value of the qualified expression,
// or the designated type's default value. An array whose bounds are not
// static is a record {data, info} followed by its elements in the same
// block, so that DEALLOCATE, which releases one block, releases both.
#include "expression_lowering.h"

#include "default_values.h"
#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "types.h"

Expression* ExpressionLowerer::allocator(symbol_t* allocator) {
  // The access type of the target decides the layout of the new object;
  // the allocator's own type serves where there is no target.
  symbol_t* access = strip_subtypes(current_target_type_);
  if (!access || access->kind != SK_ACCESS_TYPE) access = strip_subtypes(object_type(allocator));
  if (!access || access->kind != SK_ACCESS_TYPE) {
    cx_.error("C0034 : Internal error: gen_allocator");
    return nullptr;
  }
  symbol_t* designated = access_designated(access);
  symbol_t* own = strip_subtypes(object_type(allocator));
  symbol_t* given = own && own->kind == SK_ACCESS_TYPE ? access_designated(own) : designated;
  expr_t* initial = object_default(allocator);
  DataType* pointer = ir_data_type(access);
  PointerType* vp = cx_.runtime().void_pointer_type();

  VariableSymbol* object = cx_.new_tmp(cx_.qualified(vp));
  Expression* at = nullptr;  // the new object, as a value of the designated type
  if (!is_array(designated) || is_static_array(designated)) {
    cx_.append_stmt(cx_.builder().store_var(object, heap_block(int_value(byte_size(gen_suif_type(cx_, designated))))));
    at = cx_.load(object);
    if (is_array(designated)) at = element_pointer(at, designated);
  } else {
    // The record with the bounds of the value (or of the subtype), then
    // the elements.
    DataType* record = ir_data_type(designated);
    Expression* source = nullptr;
    symbol_t* shape = given;
    if (initial) {
      source = lower(nullptr, initial, &shape);
      if (!source) return nullptr;
      source = pin_array_pointer(pin_call_result(source), shape);
      source = pin(source);
    } else if (!is_array(shape) || strip_subtypes(shape)->kind != SK_CONSTRAINED_ARRAY) {
      cx_.error("C0102 : Array allocator type must be constrained");
      return nullptr;
    }
    if (!is_static_array(shape) && !source) {
      // Bounds of a subtype given at run time: a value of that shape first.
      source = cx_.builder().sym_addr(setup_tmp(shape));
    }
    Expression* elements = pin(array_byte_size(clone_expression(source), shape));
    cx_.append_stmt(cx_.builder().store_var(
        object, heap_block(binary("add", int_type(), int_value(byte_size(record)), clone_expression(elements)))));
    at = pin(convert(cx_.load(object), pointer_to(record)));
    for (int d = 1; d <= array_dimensions(shape); ++d)
      store_bounds(clone_expression(at), d, array_direction(clone_expression(source), shape, d),
                   array_left(clone_expression(source), shape, d), array_right(clone_expression(source), shape, d),
                   array_length(clone_expression(source), shape, d));
    PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
    store_data(clone_expression(at),
               binary("add", byte_pointer, convert(cx_.load(object), byte_pointer), int_value(byte_size(record))));
    if (initial) {
      memcpy_stmt(array_data(clone_expression(at), designated), array_data(clone_expression(source), shape), elements);
      delete source;
      delete at;
      return convert(cx_.load(object), pointer);
    }
    delete elements;
    delete source;
  }
  if (initial) {
    store_value(at, designated, initial);
  } else {
    initialize_var_def(*this, at, designated);
  }
  return convert(cx_.load(object), pointer);
}
