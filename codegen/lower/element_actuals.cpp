// Variable formals of mode out or inout associated part by part: the call
// takes an object of the formal's type filled from the parts, and the
// results are assigned back part by part when the call returns.
#include "element_actuals.h"

#include "aggregate_targets.h"
#include "assignments.h"
#include "call_resolution.h"
#include "expression_lowering.h"
#include "folding.h"
#include "ir_types.h"
#include "lower_context.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

namespace {

constexpr uint32_t kModeMask = 7;
constexpr uint32_t kModeOut = 2, kModeInout = 3;

// The variable formal of mode out or inout whose parts the association
// gathers into an aggregate, or null.
symbol_t* formal_of_parts(list_cell_t* formals, symbol_t* association) {
  auto* designator = word<const word_t>(association, ASSOC_FORMAL);
  symbol_t* actual = word<symbol_t>(association, ASSOC_NAME);
  if (!designator || association->payload[ASSOC_FORM] != FORM_NAME || !actual || actual->kind != SK_AGGREGATE)
    return nullptr;
  for (list_cell_t* cell = formals; cell; cell = cell->next) {
    symbol_t* formal = cell->elem;
    if (!formal || formal->name != static_cast<int32_t>(designator[2])) continue;
    uint32_t mode = formal->flags & kModeMask;
    return formal->kind != SK_SIGNAL && (mode == kModeOut || mode == kModeInout) ? formal : nullptr;
  }
  return nullptr;
}

// A new variable of the aggregate's type (the formal's when the aggregate
// has none) holding the parts' values; null where the parts cannot be told
// apart again (the choices of a formal of several dimensions keep only
// their first index).
symbol_t* holder_of(LowerContext& cx, ExpressionLowerer& x, symbol_t* aggregate, symbol_t* formal) {
  symbol_t* type = ident_type(aggregate);
  if (!type || type == error_type) type = ident_type(formal);
  symbol_t* base = strip_subtypes(type);
  if (!base || (base->kind != SK_RECORD_TYPE && !(ExpressionLowerer::is_array(base) && array_dimensions(base) == 1)))
    return nullptr;
  symbol_t* holder = new_symbol(SK_VARIABLE);
  set_object_type(holder, type);
  cx.variable_of[holder] = x.setup_tmp(type);
  cx.expressions().assign_variable(holder, leaf_expr(aggregate));
  return holder;
}

}  // namespace

ElementActuals hold_element_actuals(LowerContext& cx, ExpressionLowerer& x, list_cell_t* formals,
                                    list_cell_t* associations) {
  ElementActuals held;
  list_cell_t* first = nullptr;
  list_cell_t** tail = &first;
  for (list_cell_t* cell = associations; cell; cell = cell->next) {
    symbol_t* association = cell->elem;
    symbol_t* formal = association ? formal_of_parts(formals, association) : nullptr;
    symbol_t* aggregate = formal ? word<symbol_t>(association, ASSOC_NAME) : nullptr;
    if (symbol_t* holder = formal ? holder_of(cx, x, aggregate, formal) : nullptr) {
      symbol_t* named = name_association(holder, ident_type(holder));
      named->payload[ASSOC_FORMAL] = association->payload[ASSOC_FORMAL];
      held.copies.emplace_back(aggregate, holder);
      association = named;
    }
    *tail = new_list_cell(association, nullptr);
    tail = &(*tail)->next;
  }
  held.associations = held.copies.empty() ? associations : first;
  return held;
}

void copy_element_actuals_back(LowerContext& cx, const ElementActuals& held) {
  for (const auto& [aggregate, holder] : held.copies)
    assign_parts_of(cx, aggregate, holder, kAssignVariable, 0, nullptr);
}
