// Temporaries of the expression lowering: plain ones, arrays whose bounds
// are set at run time, "_constvar%d" constants, "_result%d" pinned call
// results and "_aryptr" pinned array values.
#include "expression_lowering.h"

#include "factory.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "types.h"

namespace {

// Free of side effects and cheap to compute twice.
bool is_pure(const Expression* e) {
  if (ir_cast<Constant>(e) || ir_cast<SymbolAddressExpression>(e) || ir_cast<LoadVariableExpression>(e)) return true;
  if (auto* u = ir_cast<UnaryExpression>(e)) return is_pure(u->get_source());
  if (auto* b = ir_cast<BinaryExpression>(e)) return is_pure(b->get_source1()) && is_pure(b->get_source2());
  if (auto* f = ir_cast<FieldAccessExpression>(e)) return is_pure(f->get_base_address());
  return false;
}

}  // namespace

VariableSymbol* ExpressionLowerer::tmp_of(symbol_t* type) { return cx_.new_tmp(gen_suif_type(cx_, type)); }

VariableSymbol* ExpressionLowerer::setup_tmp(symbol_t* type) {
  symbol_t* base = strip_subtypes(type);
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY) cx_.error("C0034 : Internal error: mk_and_setup_tmp");
  VariableSymbol* tmp = tmp_of(type);
  if (!base || base->kind != SK_CONSTRAINED_ARRAY || is_static_array(type)) return tmp;
  // Bounds of every dimension, then element storage from the arena.
  Expression* record = cx_.builder().sym_addr(tmp);
  for (int d = 0; d < array_dimensions(base); ++d) {
    auto* indexes = reinterpret_cast<list_cell_t*>(base->payload[4]);
    for (int i = 0; i < d && indexes; ++i) indexes = indexes->next;
    range_t* r = indexes && indexes->elem ? reinterpret_cast<range_t*>(indexes->elem->payload[2]) : nullptr;
    if (!r) continue;
    Expression* info = add(convert(cx_.builder().field_addr(clone_expression(record), IdString("info")),
                                   pointer_to(cx_.runtime().array_info_type())),
                           int_value(16 * d));
    Expression* fields[] = {range_direction(r), range_left(r), range_right(r), range_length(r)};
    const char* names[] = {"direction", "left", "right", "length"};
    for (int f = 0; f < 4; ++f) {
      if (!fields[f]) continue;
      FieldAccessExpression* at = cx_.builder().field_addr(clone_expression(info), IdString(names[f]));
      DataType* field_type = unqualified_data_type(cx_.builder().pointee_type(at->get_result_type()));
      cx_.append_stmt(cx_.builder().store(at, convert(fields[f], field_type)));
    }
    delete info;
  }
  Expression* bytes = array_byte_size(nullptr, type);
  Expression* storage = call_value("_tmpmem", cx_.runtime().void_pointer_type(), {bytes});
  FieldAccessExpression* data = cx_.builder().field_addr(record, IdString("data"));
  DataType* data_type = unqualified_data_type(cx_.builder().pointee_type(data->get_result_type()));
  cx_.append_stmt(cx_.builder().store(data, convert(storage, data_type)));
  return tmp;
}

VariableSymbol* ExpressionLowerer::tmp_like(Expression* source, symbol_t* source_type, symbol_t* type) {
  VariableSymbol* tmp = tmp_of(type);
  if (is_static_array(type)) {
    delete source;
    return tmp;
  }
  source = pin(source);
  Expression* record = cx_.builder().sym_addr(tmp);
  int dims = array_dimensions(type);
  if (is_static_array(source_type)) {
    // Bounds from the source's static type, one dimension at a time.
    for (int d = 1; d <= dims; ++d) {
      Expression* info = add(convert(cx_.builder().field_addr(clone_expression(record), IdString("info")),
                                     pointer_to(cx_.runtime().array_info_type())),
                             int_value(16 * (d - 1)));
      Expression* fields[] = {array_direction(nullptr, source_type, d), array_left(nullptr, source_type, d),
                              array_right(nullptr, source_type, d), array_length(nullptr, source_type, d)};
      const char* names[] = {"direction", "left", "right", "length"};
      for (int f = 0; f < 4; ++f) {
        FieldAccessExpression* at = cx_.builder().field_addr(clone_expression(info), IdString(names[f]));
        DataType* field_type = unqualified_data_type(cx_.builder().pointee_type(at->get_result_type()));
        cx_.append_stmt(cx_.builder().store(at, convert(fields[f], field_type)));
      }
      delete info;
    }
  } else {
    memcpy_stmt(cx_.builder().field_addr(clone_expression(record), IdString("info")),
                cx_.builder().field_addr(clone_expression(source), IdString("info")), int_value(16 * dims));
  }
  Expression* bytes = array_byte_size(clone_expression(source), source_type);
  Expression* storage = call_value("_tmpmem", cx_.runtime().void_pointer_type(), {bytes});
  FieldAccessExpression* data = cx_.builder().field_addr(record, IdString("data"));
  DataType* data_type = unqualified_data_type(cx_.builder().pointee_type(data->get_result_type()));
  cx_.append_stmt(cx_.builder().store(data, convert(storage, data_type)));
  delete source;
  return tmp;
}

Expression* ExpressionLowerer::pin(Expression* e) {
  if (!e || is_pure(e)) return e;
  VariableSymbol* tmp = cx_.new_tmp(cx_.qualified(e->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(tmp, e));
  return cx_.load(tmp);
}

Expression* ExpressionLowerer::pin_call_result(Expression* e) {
  if (!ir_cast<CallExpression>(e)) return e;
  VariableSymbol* result =
      cx_.new_local("_result" + std::to_string(result_counter_++), cx_.qualified(e->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(result, e));
  return cx_.load(result);
}

Expression* ExpressionLowerer::pin_array_pointer(Expression* v, symbol_t* type) {
  if (!v || !is_array(type) || is_static_array(type)) return v;
  if (ir_cast<SymbolAddressExpression>(v) || ir_cast<LoadVariableExpression>(v)) return v;
  VariableSymbol* pointer = cx_.new_local("_aryptr", cx_.qualified(v->get_result_type()));
  cx_.append_stmt(cx_.builder().store_var(pointer, v));
  return cx_.load(pointer);
}

VariableSymbol* ExpressionLowerer::make_constvar(QualifiedType* type, ValueBlock* block) {
  VariableSymbol* constant = cx_.new_global("_constvar" + std::to_string(cx_.constvar_counter++), type);
  cx_.define_global(constant, block);
  return constant;
}

void ExpressionLowerer::memcpy_stmt(Expression* destination, Expression* source, Expression* bytes) {
  PointerType* vp = cx_.runtime().void_pointer_type();
  cx_.append_stmt(cx_.call_entry("_memcpy", {convert(destination, vp), convert(source, vp), convert(bytes, int_type())}));
}
