/*
 * Emits the statements that duplicate a waiting procedure's composite arguments at its entry, and
 * the matching frees for its return. keep_in_arguments selects the parameters and passes each to
 * keep_copy, which redirects the formal's own variable to the copy, so that later loads of the
 * formal reach the copy. The returned list links the two ends: release_kept_arguments needs that
 * same list, because it frees whatever pointer each listed formal holds at that point.
 */
#include "kept_arguments.h"

#include "design_lowering.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "objects.h"
#include "payload_access.h"
#include "processes.h"
#include "runtime_decls.h"
#include "types.h"

namespace {

constexpr int kModeIn = 1;

// The parameter points at a copy of its value: the elements alone for an
// array of static layout, the bounds record followed by the elements for
// any other array, the whole value for a record or a TIME.
void keep_copy(LowerContext& cx, ExpressionLowerer& x, VariableSymbol* formal, symbol_t* type) {
  DataType* pointer = unqualified_data_type(formal->get_type());
  PointerType* byte_pointer = x.pointer_to(cx.runtime().char_type());
  VariableSymbol* copy = cx.new_tmp(cx.qualified(byte_pointer));
  if (ExpressionLowerer::is_array(type) && !x.is_static_array(type)) {
    // Record and elements share one block: with a 24-byte record and 10 bytes of elements, 34
    // bytes are requested and the elements start at offset 24.
    int record_bytes = static_cast<int>(byte_size(x.ir_data_type(type)));
    Expression* element_bytes = x.pin(x.array_byte_size(cx.load(formal), type));
    Expression* total = x.binary("add", x.int_type(), clone_expression(element_bytes), x.int_value(record_bytes));
    cx.append_stmt(cx.builder().store_var(copy, x.convert(x.heap_block(total), byte_pointer)));
    x.memcpy_stmt(cx.load(copy), cx.load(formal), x.int_value(record_bytes));
    Expression* elements = x.pin(x.binary("add", byte_pointer, cx.load(copy), x.int_value(record_bytes)));
    x.memcpy_stmt(clone_expression(elements), x.array_data(cx.load(formal), type), element_bytes);
    // The first memcpy also copied the record's data pointer, which still leads to the caller's
    // elements; this store turns it to the copied ones.
    x.store_data(x.convert(cx.load(copy), pointer), elements);
  } else {
    Expression* bytes = x.is_static_array(type) ? x.array_byte_size(nullptr, type)
                                                : x.int_value(static_cast<int>(byte_size(x.ir_data_type(type))));
    Expression* size = x.pin(bytes);
    cx.append_stmt(cx.builder().store_var(copy, x.convert(x.heap_block(clone_expression(size)), byte_pointer)));
    x.memcpy_stmt(cx.load(copy), cx.load(formal), size);
  }
  // This comes last because the loads of the formal above must still read the caller's argument.
  cx.append_stmt(cx.builder().store_var(formal, x.convert(cx.load(copy), pointer)));
}

}  // namespace

std::vector<VariableSymbol*> keep_in_arguments(LowerContext& cx, ExpressionLowerer& x, symbol_t* subprogram) {
  std::vector<symbol_t*> composite;
  for (list_cell_t* cell = subprogram_params(subprogram); cell; cell = cell->next) {
    symbol_t* parameter = cell->elem;
    // Parameters of mode in are read-only values: constants and variables
    // (the analyzer gives both the variable kind).
    bool value = parameter && (parameter->kind == SK_VARIABLE || parameter->kind == SK_CONSTANT);
    if (!value || !(parameter->flags & kInterfaceObject)) continue;
    // The low three bits of the flags are compared as the mode, so other flag bits do not disturb
    // the test.
    if ((parameter->flags & 7) != kModeIn || !ExpressionLowerer::is_composite(ident_type(parameter))) continue;
    if (cx.objects().has_variable(parameter)) composite.push_back(parameter);
  }
  std::vector<VariableSymbol*> kept;
  if (composite.empty() || subprogram_result(subprogram) || !may_wait(subprogram)) return kept;
  for (symbol_t* parameter : composite) {
    VariableSymbol* formal = cx.objects().variable(parameter);
    keep_copy(cx, x, formal, ident_type(parameter));
    kept.push_back(formal);
  }
  return kept;
}

void release_kept_arguments(LowerContext& cx, ExpressionLowerer& x, const std::vector<VariableSymbol*>& kept) {
  // One free per formal is enough even for an array with a bounds record, since its elements lie
  // in the same block.
  for (VariableSymbol* formal : kept)
    cx.append_stmt(cx.call_entry("_freemem", {x.convert(cx.load(formal), cx.runtime().void_pointer_type())}));
}
