// Function calls: the callee, the actuals associated with the formals in
// formal order (defaults for the missing ones) and the conversion of array
// actuals to the representation of their formals.
#include <cstring>

#include "driver.h"
#include "objects.h"
#include "suif_asmutl/asm_output.h"
#include "call_resolution.h"
#include "definitions.h"
#include "expression_lowering.h"
#include "factory.h"
#include "ident_table.h"
#include "ir_types.h"
#include "ir_utils.h"
#include "lower_context.h"
#include "object_names.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "predefined.h"
#include "subprograms.h"
#include "types.h"
#include "uplevel.h"
#include "vital_calls.h"

namespace {

constexpr uint32_t kForeignSubprogram = 0x400;
constexpr int kBuiltinNow = -1;
constexpr int kBuiltinToInteger = -45;
constexpr int kBuiltinToReal = -46;
constexpr int kCallStatementKind = 6;

int builtin_code(symbol_t* subprogram) { return subprogram_signature_key(subprogram); }

// The formal name of a named association; 0 for a positional one.
int32_t formal_name_of(symbol_t* association) {
  const word_t* formal = assoc_formal(association);
  return formal ? static_cast<int32_t>(formal[DESIGNATOR_NAME]) : 0;
}

// The default expression of a formal, or null.
expr_t* default_of(symbol_t* formal, LowerContext& cx) {
  switch (formal->kind) {
  case SK_VARIABLE: case SK_SIGNAL: return object_default(formal);
  case SK_CONSTANT: case SK_GENERIC: return value_payload(formal)->default_expr;
  default: cx.error("C0034 : Internal error: next_actual_expr"); return nullptr;
  }
}

bool is_signal_name(symbol_t* name) {
  symbol_t* object = name ? object_of_name(name) : nullptr;
  return object && object->kind == SK_SIGNAL;
}

}  // namespace

Expression* ExpressionLowerer::call(Expression* target, symbol_t* subprogram, list_cell_t* associations) {
  if (!subprogram) damaged_design_file();
  int code = builtin_code(subprogram);
  list_cell_t* formals = subprogram_params(subprogram);
  symbol_t* result = strip_subtypes(subprogram_result(subprogram));
  if (code == kBuiltinToReal || code == kBuiltinToInteger) {
    push_actuals(formals, associations);
    Expression* v = next_actual();
    pop_actuals();
    return convert(v, code == kBuiltinToReal ? real_type() : int_type());
  }
  if (code == kVitalCalcDelayKey) return vital_calc_delay_call(*this, subprogram, associations);
  if (code == kBuiltinNow) {
    Expression* now = cx_.runtime().kernel_value("_time_now");
    if (auto* load = ir_cast<LoadVariableExpression>(now)) {
      Expression* address = cx_.builder().sym_addr(load->get_source());
      delete now;
      return address;
    }
    return now;
  }
  Expression* callee = nullptr;
  if (code < 0) {
    VariableSymbol* slot = cx_.objects().variable(subprogram);
    if (slot) callee = cx_.load(slot);
    else callee = predefined_callee(cx_, code);
  } else if (subprogram->flags & kForeignSubprogram) {
    value_t name{};
    name.kind = VK_STRING;
    name.text = const_cast<char*>(ident_name(subprogram_signature_key(subprogram)));
    name.type = string_type;
    Expression* text = constant(nullptr, &name);
    callee = call_value("_foreign_thunk", cx_.runtime().void_pointer_type(),
                        {int_value(static_cast<long long>(strlen(name.text))), convert(text, cx_.runtime().void_pointer_type())});
  } else {
    ProcedureDefinition* procedure = cx_.objects().procedure(subprogram);
    if (procedure)
      callee = cx_.builder().sym_addr(procedure->get_procedure_symbol());
  }
  // Every subprogram the design calls is among its code units.
  if (!callee) damaged_design_file();
  // The call's IR type: composites and TIME come back by address.
  DataType* type;
  if (is_static_array(result)) type = pointer_to(ir_data_type(array_element(result)));
  else if (is_time(result)) type = pointer_to(int_type());
  else if (is_composite(result)) type = pointer_to(ir_data_type(result));
  else type = ir_data_type(result);
  CallExpression* call = create_call_expression(cx_.env(), type, callee);
  push_actuals(formals, associations);
  while (Expression* a = next_actual()) call->append_argument(a);
  pop_actuals();
  if (Expression* link = link_argument(cx_, *this, subprogram)) call->append_argument(link);
  if (cx_.current_statement && code >= 0)
    asm386::set_sloc(call, cx_.current_statement->line, kCallStatementKind, cx_.current_statement->file);
  if (target && !is_composite(result)) {
    cx_.append_stmt(cx_.builder().store(convert(clone_expression(target), pointer_to(type)), call));
    return target;
  }
  return call;
}

// ---------------------------------------------------------------- actuals

void ExpressionLowerer::push_actuals(list_cell_t* formals, list_cell_t* associations) {
  actuals_.push_back(ActualState{formals, associations, associations});
}

void ExpressionLowerer::pop_actuals() {
  if (!actuals_.empty()) actuals_.pop_back();
}

Expression* ExpressionLowerer::next_actual(symbol_t** type_out) {
  if (actuals_.empty() || !actuals_.back().formal) return nullptr;
  ActualState& state = actuals_.back();
  symbol_t* formal = state.formal->elem;
  symbol_t* association = nullptr;
  for (list_cell_t* a = state.associations; a; a = a->next)
    if (a->elem && formal_name_of(a->elem) == formal->name) association = a->elem;
  if (!association && state.next_positional && state.next_positional->elem &&
      !formal_name_of(state.next_positional->elem)) {
    association = state.next_positional->elem;
    state.next_positional = state.next_positional->next;
  }
  state.formal = state.formal->next;
  int mode = static_cast<int>(formal->flags & 7) + (formal->kind == SK_SIGNAL ? 16 : 0);
  if (association && assoc_form(association) != FORM_OPEN)
    return actual(mode, formal, association, type_out);
  symbol_t* formal_type = ident_type(formal);
  if ((mode & 7) == 1) {
    // An input without an actual takes its default.
    symbol_t* target_type = formal_value_type(formal);
    symbol_t* saved = current_target_type_;
    current_target_type_ = target_type;
    symbol_t* type = nullptr;
    Expression* v = lower(nullptr, default_of(formal, cx_), &type);
    current_target_type_ = saved;
    if (type_out) *type_out = type;
    return v && type ? fit_to_formal(v, type, target_type) : v;
  }
  // An output without an actual writes into an object of its own.
  if (type_out) *type_out = formal_type;
  return cx_.builder().sym_addr(setup_tmp(formal_type));
}

// The type an actual of this formal is lowered to: a constrained array
// whose bounds are not static stands for its base array.
symbol_t* ExpressionLowerer::formal_value_type(symbol_t* formal) {
  symbol_t* formal_type = strip_subtypes(ident_type(formal));
  if (formal_type && formal_type->kind == SK_CONSTRAINED_ARRAY && !is_static_array(formal_type) &&
      array_unconstrained(formal_type))
    formal_type = array_unconstrained(formal_type);
  return formal_type;
}

// An input's value in the form its formal receives: a static array formal
// takes the bare data, a dynamic one a view that carries the bounds.
Expression* ExpressionLowerer::fit_to_formal(Expression* v, symbol_t* type, symbol_t* formal_type) {
  bool formal_dynamic = is_array(formal_type) && !is_static_array(formal_type);
  bool actual_dynamic = is_array(type) && !is_static_array(type);
  if (!formal_dynamic && actual_dynamic) return array_data(pin_array_pointer(v, type), type);
  if (formal_dynamic && !actual_dynamic && is_array(type)) return to_uvect(v, type, formal_type);
  return v;
}

Expression* ExpressionLowerer::actual(int mode, symbol_t* formal, symbol_t* association, symbol_t** type_out) {
  symbol_t* formal_type = formal_value_type(formal);
  symbol_t* saved = current_target_type_;
  current_target_type_ = formal_type;
  bool signal_formal = mode & 16;
  bool named_value = formal->name == ID_VALUE;
  symbol_t* type = nullptr;
  Expression* v = nullptr;
  int form = assoc_form(association);
  expr_t* e = assoc_expr(association);
  symbol_t* name = assoc_name(association);
  if (form == FORM_NAME || (form == FORM_NAME_OR_EXPR && name)) {
    if (mode == 1) {
      v = ident(nullptr, name, &type);
    } else {
      type = name_type(name);
      if (signal_formal && !is_signal_name(name))
        cx_.error("C0152 : Signal formals must be associated with signal actuals");
      else if (!signal_formal && is_signal_name(name) && !named_value && (mode & 7) != 1)
        cx_.error("C0151 : Variable formals of mode INOUT or OUT can not be associated with signal actuals");
      v = signal_formal && is_signal_name(name) ? signal_descriptor_actual(cx_, name, formal_type, mode)
                                                 : name_address(name);
    }
  } else if (form == FORM_EXPR || form == FORM_NAME_OR_EXPR) {
    if ((mode & 7) == 1) {
      v = lower(nullptr, e, &type);
    } else if (named_value) {
      // A TEXTIO-style "value" formal takes the address of the value.
      v = lower_address(e);
      type = nullptr;
    } else {
      cx_.error("C0153 : Formal parameters of mode INOUT or OUT can not be associated with expression actuals");
      v = lower(nullptr, e, &type);
    }
  } else {
    damaged_design_file();  // an association form the elaborator never writes
  }
  current_target_type_ = saved;
  if (type_out) *type_out = type;
  if (!v || !type || signal_formal) return v;
  // An input's scalar value (a TIME's at its address) is of the formal's
  // subtype; an array of a constrained formal has its length.
  if (mode == 1 && (!is_composite(type) || is_time(type)))
    v = range_checked(v, ident_type(formal), form == FORM_EXPR ? e : nullptr);
  if (is_array(type) && is_array(formal_type) && is_static_array(formal_type)) {
    v = pin_array_pointer(pin_call_result(v), type);
    check_association_length(array_element_count(clone_expression(v), type),
                             array_element_count(nullptr, formal_type));
  }
  return fit_to_formal(v, type, formal_type);
}

// The view lives in the caller's frame, one per call: its `data` can never
// be overwritten by a recursive call or by another process while a call
// that received it is suspended.
Expression* ExpressionLowerer::to_uvect(Expression* v, symbol_t* actual_type, symbol_t* formal_type) {
  if (!is_static_array(actual_type)) return v;
  symbol_t* view_type = formal_type && !is_static_array(formal_type) ? formal_type : actual_type;
  if (is_link_time_address(v)) return static_view(v, actual_type, view_type);
  VariableSymbol* view = cx_.new_tmp(gen_suif_type(cx_, view_type));
  Expression* record = cx_.builder().sym_addr(view);
  store_data(clone_expression(record), v);
  // The view has the formal's dimensions: a folded array of arrays may
  // carry its elements' index ranges after its own.
  for (int d = 1; d <= array_dimensions(view_type) && d <= array_dimensions(actual_type); ++d)
    store_bounds(clone_expression(record), d, array_direction(nullptr, actual_type, d),
                 array_left(nullptr, actual_type, d), array_right(nullptr, actual_type, d),
                 array_length(nullptr, actual_type, d));
  return record;
}

// The view of data at a fixed address (a signal's value, a constant) with
// static bounds never changes: one view in initialised data serves every
// reader of the same data as of the same view type.
Expression* ExpressionLowerer::static_view(Expression* v, symbol_t* actual_type, symbol_t* view_type) {
  QualifiedType* type = gen_suif_type(cx_, view_type);
  const int dimensions = std::min(array_dimensions(view_type), array_dimensions(actual_type));
  std::vector<long long> words;  // direction, left, right, length of each dimension
  for (int d = 1; d <= dimensions; ++d)
    for (int f = 0; f < 4; ++f) {
      Expression* bound = array_bound(nullptr, actual_type, d, f);
      auto* constant = ir_cast<IntConstant>(bound);
      words.push_back(constant ? constant->get_value().c_long_long() : 0);
      delete bound;
    }
  std::string key = "view " + std::to_string(reinterpret_cast<uintptr_t>(type)) + " " + link_time_address_key(v);
  for (long long word : words) key += " " + std::to_string(word);
  VariableSymbol* view = cx_.definitions().table(key);
  if (!view) {
    MultiValueBlock* block = create_multi_value_block(cx_.env(), unqualified_data_type(type));
    // The image writer takes one conversion of an address.
    Expression* data = v;
    while (auto* conversion = ir_cast<UnaryExpression>(data)) data = conversion->get_source();
    block->add_sub_block(IInteger(0L), create_expression_value_block(
                                           cx_.env(), convert_if_needed(clone_expression(data),
                                                                        cx_.runtime().void_pointer_type())));
    for (size_t i = 0; i < words.size(); ++i)
      block->add_sub_block(IInteger(static_cast<long>(32 * (i + 1))),
                           create_expression_value_block(cx_.env(), int_value(words[i])));
    view = make_constvar(type, block);
    cx_.definitions().add_table(key, view);
  }
  delete v;
  return cx_.builder().sym_addr(view);
}
