/*
 * Builds the native form of VitalCalcDelay, a call of `_vital_CD`, and tells which actual of a
 * keyed VITAL procedure must be passed by address.
 */
#include "vital_calls.h"

#include "expression_lowering.h"
#include "factory.h"
#include "lower_context.h"
#include "payload_access.h"
#include "types.h"

Expression* vital_calc_delay_call(ExpressionLowerer& x, symbol_t* subprogram, list_cell_t* associations) {
  LowerContext& cx = x.context();
  list_cell_t* formals = subprogram_params(subprogram);
  // The third formal, or null when the list is shorter; its type backs up that of the actual.
  symbol_t* delay_formal = formals && formals->next && formals->next->next ? formals->next->next->elem : nullptr;
  x.push_actuals(formals, associations);
  Expression* new_value = x.next_actual();
  Expression* old_value = x.next_actual();
  symbol_t* delay_type = nullptr;
  Expression* delays = x.next_actual(&delay_type);
  x.pop_actuals();
  if (!x.is_static_array(delay_type) && delay_formal) delay_type = ident_type(delay_formal);
  if (!new_value || !old_value || !delays || !x.is_static_array(delay_type)) {
    // Until an operand is appended to the call it belongs to this function, so the error path
    // frees all three; deleting a null one does nothing.
    delete new_value;
    delete old_value;
    delete delays;
    cx.error("C0034 : Internal error: suif_call_expr");
    return nullptr;
  }
  CallExpression* call = create_call_expression(cx.env(), x.pointer_to(x.int_type()), cx.runtime().callee("_vital_CD"));
  call->append_argument(x.convert(new_value, x.int_type()));
  call->append_argument(x.convert(old_value, x.int_type()));
  call->append_argument(x.convert(delays, cx.runtime().void_pointer_type()));
  call->append_argument(x.array_element_count(nullptr, delay_type));
  return call;
}

bool vital_value_by_address(int key, list_cell_t* formals, symbol_t* formal) {
  // Counted from zero, so 3 is the fourth formal.
  constexpr int kGlitchNewValue = 3;
  if (key != kVitalGlitchKey) return false;
  int position = 0;
  for (list_cell_t* cell = formals; cell; cell = cell->next, ++position)
    if (cell->elem == formal) return position == kGlitchNewValue;
  return false;
}
