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
#include "objects.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

namespace {

constexpr uint32_t kModeMask = 7;
constexpr uint32_t kModeOut = 2, kModeInout = 3;
// Association flags: a conversion function applies to the actual or the formal.
constexpr uint32_t kActualConversion = 0x10, kFormalConversion = 0x20;

// The variable formal of mode out or inout that the association names.
symbol_t* output_formal(list_cell_t* formals, const word_t* designator) {
  for (list_cell_t* cell = formals; cell; cell = cell->next) {
    symbol_t* formal = cell->elem;
    if (!formal || formal->name != static_cast<int32_t>(designator[DESIGNATOR_NAME])) continue;
    uint32_t mode = formal->flags & kModeMask;
    return formal->kind != SK_SIGNAL && (mode == kModeOut || mode == kModeInout) ? formal : nullptr;
  }
  return nullptr;
}

// The object inside an actual-side conversion: the call's first actual.
symbol_t* converted_object(expr_t* actual) {
  symbol_t* call = actual && actual->op == OP_LEAF ? actual->leaf : nullptr;
  if (!call || call->kind != SK_CALL || !call_args(call)) return nullptr;
  symbol_t* argument = call_args(call)->elem;
  if (!argument || argument->kind != SK_ASSOCIATION) return argument;
  if (argument->payload[ASSOC_FORM] == FORM_NAME) return word<symbol_t>(argument, ASSOC_NAME);
  expr_t* e = word<expr_t>(argument, ASSOC_EXPR);
  return e && e->op == OP_LEAF && !e->negated ? e->leaf : nullptr;
}

// A call of the conversion function with the object as its one actual.
expr_t* conversion_call(symbol_t* conversion, symbol_t* object) {
  symbol_t* function = conversion->kind == SK_CALL ? call_subprogram(conversion) : conversion;
  symbol_t* call = new_symbol(SK_CALL);
  set_call_subprogram(call, function);
  set_call_args(call, new_list_cell(name_association(object, ident_type(object)), nullptr));
  return leaf_expr(call);
}

// For an output formal with a conversion function: its holder, given the
// converted actual when the formal is read too; false for any other.
bool hold_converted(LowerContext& cx, ExpressionLowerer& x, list_cell_t* formals, symbol_t* association,
                    ConvertedActual* out) {
  if (!(association->flags & (kActualConversion | kFormalConversion))) return false;
  auto* designator = word<const word_t>(association, ASSOC_FORMAL);
  symbol_t* formal = designator ? output_formal(formals, designator) : nullptr;
  if (!formal) return false;
  bool actual_conversion = association->flags & kActualConversion;
  expr_t* actual = word<expr_t>(association, ASSOC_EXPR);
  symbol_t* object = actual_conversion ? converted_object(actual) : word<symbol_t>(association, ASSOC_NAME);
  if (!object) return false;
  symbol_t* type = ident_type(formal);
  symbol_t* holder = new_symbol(SK_VARIABLE);
  set_object_type(holder, type);
  cx.objects().set_variable(holder, x.setup_tmp(type));
  if ((formal->flags & kModeMask) == kModeInout)
    cx.expressions().assign_variable(holder, actual_conversion ? actual : leaf_expr(object));
  out->object = object;
  out->holder = holder;
  out->conversion = association->flags & kFormalConversion
                        ? reinterpret_cast<symbol_t*>(designator[DESIGNATOR_OPERAND])
                        : nullptr;
  return true;
}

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
// has none) holding the parts' values; null for a type that has no parts.
symbol_t* holder_of(LowerContext& cx, ExpressionLowerer& x, symbol_t* aggregate, symbol_t* formal) {
  symbol_t* type = ident_type(aggregate);
  if (!type || type == error_type) type = ident_type(formal);
  symbol_t* base = strip_subtypes(type);
  if (!base || (base->kind != SK_RECORD_TYPE && !ExpressionLowerer::is_array(base)))
    return nullptr;
  symbol_t* holder = new_symbol(SK_VARIABLE);
  set_object_type(holder, type);
  cx.objects().set_variable(holder, x.setup_tmp(type));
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
    ConvertedActual converted;
    if (symbol_t* holder = formal ? holder_of(cx, x, aggregate, formal) : nullptr) {
      symbol_t* named = name_association(holder, ident_type(holder));
      named->payload[ASSOC_FORMAL] = association->payload[ASSOC_FORMAL];
      held.copies.emplace_back(aggregate, holder);
      association = named;
    } else if (association && hold_converted(cx, x, formals, association, &converted)) {
      symbol_t* named = name_association(converted.holder, ident_type(converted.holder));
      named->payload[ASSOC_FORMAL] = association->payload[ASSOC_FORMAL];
      held.converted.push_back(converted);
      association = named;
    }
    *tail = new_list_cell(association, nullptr);
    tail = &(*tail)->next;
  }
  held.associations = held.copies.empty() && held.converted.empty() ? associations : first;
  return held;
}

void copy_element_actuals_back(LowerContext& cx, const ElementActuals& held) {
  for (const auto& [aggregate, holder] : held.copies)
    assign_parts_of(cx, aggregate, holder, kAssignVariable, 0, nullptr);
  for (const ConvertedActual& c : held.converted)
    cx.expressions().assign_variable(c.object, c.conversion ? conversion_call(c.conversion, c.holder) : leaf_expr(c.holder));
}
