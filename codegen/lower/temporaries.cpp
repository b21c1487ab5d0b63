// Temporaries of the expression lowering: plain ones, arrays whose bounds
// are set at run time, "_constvar%d" constants, "_result%d" pinned call
// results and "_aryptr" pinned array values.
#include "definitions.h"
#include "expression_lowering.h"

#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "payload_access.h"
#include "types.h"

namespace {

// Free of side effects and cheap to compute twice.
bool is_pure(const Expression* e) {
  // A variable load counts as pure, so pin() hands it back unstored and each clone reads the
  // variable again.
  if (ir_cast<Constant>(e) || ir_cast<SymbolAddressExpression>(e) || ir_cast<LoadVariableExpression>(e)) return true;
  if (auto* u = ir_cast<UnaryExpression>(e)) return is_pure(u->get_source());
  if (auto* b = ir_cast<BinaryExpression>(e)) return is_pure(b->get_source1()) && is_pure(b->get_source2());
  if (auto* f = ir_cast<FieldAccessExpression>(e)) return is_pure(f->get_base_address());
  // Whatever is not listed above, a call for example, counts as impure and gets stored by pin().
  return false;
}

}  // namespace

// True when an object of the type may live in the procedure's own frame. Only records and static
// arrays are measured. Any other type passes at once, a run-time sized array among them, since its
// variable holds just bounds and a data pointer.
bool ExpressionLowerer::is_frame_object(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (!base || (base->kind != SK_RECORD_TYPE && !is_static_array(type))) return true;
  QualifiedType* ir = gen_suif_type(cx_, type);
  // A size past the range of int is no less too large.
  return !ir || (byte_size(ir) >= 0 && byte_size(ir) <= kLargestFrameObject);
}

VariableSymbol* ExpressionLowerer::tmp_of(symbol_t* type) { return cx_.new_tmp(gen_suif_type(cx_, type)); }

// Makes a temporary that is ready to be filled. An unconstrained array has no bounds to set up, so
// it is reported as an internal error; tmp_like() takes the bounds from a source value instead.
VariableSymbol* ExpressionLowerer::setup_tmp(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY) cx_.error("C0034 : Internal error: mk_and_setup_tmp");
  VariableSymbol* tmp = tmp_of(type);
  // Only a constrained array with run-time bounds needs more work; for the rest the variable is
  // already the whole storage.
  if (!base || base->kind != SK_CONSTRAINED_ARRAY || is_static_array(type)) return tmp;
  // Bounds of every dimension, then element storage from the arena.
  Expression* record = cx_.builder().sym_addr(tmp);
  // The callee deletes the record expression it is given, hence the clone; the original goes to
  // store_data().
  store_subtype_bounds(clone_expression(record), type);
  store_data(record, call_value("_tmpmem", cx_.runtime().void_pointer_type(), {array_byte_size(nullptr, type)}));
  return tmp;
}

// Makes a temporary of `type` with the bounds and byte size of `source`, but copies no elements.
// It owns `source` and deletes it on both paths.
VariableSymbol* ExpressionLowerer::tmp_like(Expression* source, symbol_t* source_type, symbol_t* type) {
  VariableSymbol* tmp = tmp_of(type);
  if (is_static_array(type)) {
    delete source;
    return tmp;
  }
  // The source is cloned several times below, so a call in it must first be stored or it would run
  // once per clone.
  source = pin(source);
  Expression* record = cx_.builder().sym_addr(tmp);
  int dims = array_dimensions(type);
  if (is_static_array(source_type)) {
    // Bounds from the source's static type, one dimension at a time.
    for (int d = 1; d <= dims; ++d)
      store_bounds(clone_expression(record), d, array_direction(nullptr, source_type, d),
                   array_left(nullptr, source_type, d), array_right(nullptr, source_type, d),
                   array_length(nullptr, source_type, d));
  } else {
    // A source with run-time bounds carries them in its record, 16 bytes per dimension, so two
    // dimensions copy 32 bytes in one go.
    memcpy_stmt(cx_.builder().field_addr(clone_expression(record), IdString("info")),
                cx_.builder().field_addr(clone_expression(source), IdString("info")), int_value(16 * dims));
  }
  Expression* bytes = array_byte_size(clone_expression(source), source_type);
  store_data(record, call_value("_tmpmem", cx_.runtime().void_pointer_type(), {bytes}));
  delete source;
  return tmp;
}

// Makes an expression cheap to repeat: the store is appended now, ahead of the statement that will
// use the value, and the caller gets a load it may clone freely.
Expression* ExpressionLowerer::pin(Expression* e) {
  if (!e || is_pure(e)) return e;
  VariableSymbol* tmp = cx_.new_tmp(cx_.qualified(e->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(tmp, e));
  return cx_.load(tmp);
}

// Looks at the outermost node only, so a call buried inside another expression is left in place.
// The counter keeps the local names distinct.
Expression* ExpressionLowerer::pin_call_result(Expression* e) {
  if (!ir_cast<CallExpression>(e)) return e;
  VariableSymbol* result =
      cx_.new_local("_result" + std::to_string(result_counter_++), cx_.qualified(e->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(result, e));
  return cx_.load(result);
}

// Static arrays and non-arrays pass through, as do plain symbol addresses and variable loads,
// which already repeat at no cost.
Expression* ExpressionLowerer::pin_array_pointer(Expression* v, symbol_t* type) {
  if (!v || !is_array(type) || is_static_array(type)) return v;
  if (ir_cast<SymbolAddressExpression>(v) || ir_cast<LoadVariableExpression>(v)) return v;
  VariableSymbol* pointer = cx_.new_local("_aryptr", cx_.qualified(v->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(pointer, v));
  return cx_.load(pointer);
}

VariableSymbol* ExpressionLowerer::make_constvar(QualifiedType* type, ValueBlock* block) {
  VariableSymbol* constant = cx_.new_global(cx_.definitions().next_constant_name(), type);
  cx_.define_global(constant, block);
  return constant;
}

// The data pointer is the first word of the array record, which is why the bounds start at byte 4.
void ExpressionLowerer::store_data(Expression* record, Expression* data) {
  PointerType* vp = cx_.runtime().void_pointer_type();
  cx_.append_stmt(cx_.builder().store(convert(record, pointer_to(vp)), convert(data, vp)));
}

// Dimensions count from 1, and a null field leaves its word untouched. The length (f = 3) of
// dimension 2 lands at 4 + 16 + 12 = byte 32. Deletes `record`, so callers that still need it pass
// a clone.
void ExpressionLowerer::store_bounds(Expression* record, int n, Expression* direction, Expression* left,
                                     Expression* right, Expression* length) {
  PointerType* byte_pointer = pointer_to(cx_.runtime().char_type());
  Expression* fields[] = {direction, left, right, length};
  for (int f = 0; f < 4; ++f) {
    if (!fields[f]) continue;
    Expression* at = add(convert(clone_expression(record), byte_pointer), int_value(4 + 16 * (n - 1) + 4 * f));
    cx_.append_stmt(cx_.builder().store(convert(at, pointer_to(int_type())), convert(fields[f], int_type())));
  }
  delete record;
}

// The dimension number advances even when an index has no range, so later dimensions keep their
// own places in the record.
void ExpressionLowerer::store_subtype_bounds(Expression* record, symbol_t* type) {
  int d = 1;
  for (list_cell_t* index = array_indexes(strip_subtypes(type)); index; index = index->next, ++d) {
    range_t* r = subtype_constraint(index->elem);
    if (r) store_bounds(clone_expression(record), d, range_direction(r), range_left(r), range_right(r), range_length(r));
  }
  delete record;
}

void ExpressionLowerer::memcpy_stmt(Expression* destination, Expression* source, Expression* bytes) {
  PointerType* vp = cx_.runtime().void_pointer_type();
  cx_.append_stmt(cx_.call_entry("_memcpy", {convert(destination, vp), convert(source, vp), convert(bytes, int_type())}));
}
