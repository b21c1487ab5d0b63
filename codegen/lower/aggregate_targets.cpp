// Assignments to an aggregate of names, (a, b) := r or (a, b) <= r: the
// value is held in a temporary first, then each named target gets its
// part of it (a record element or an array element of the temporary) by
// an assignment of its own in the same mode.
#include "aggregate_targets.h"

#include "assignments.h"
#include "expression_lowering.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "types.h"

namespace {

aggregate_element_t* associations_of(symbol_t* aggregate) {
  return reinterpret_cast<aggregate_element_t*>(aggregate->payload[payload_word::aggregate_elements]);
}

symbol_t* target_name(const aggregate_element_t* a) {
  return a->expr && a->expr->op == OP_LEAF ? a->expr->leaf : nullptr;
}

symbol_t* element_part(symbol_t* holder, symbol_t* element) {
  symbol_t* part = new_symbol(SK_SELECTED_NAME);
  set_name_prefix(part, holder);
  set_selected_suffix(part, element->name);
  part->flags |= SF_NAME_SUFFIX;
  return part;
}

symbol_t* index_part(symbol_t* holder, long long index, symbol_t* index_type) {
  value_t v{};
  v.kind = VK_DISCRETE;
  v.number = static_cast<int32_t>(index);
  v.type = index_type ? index_type : integer_type;
  symbol_t* part = new_symbol(SK_INDEXED_NAME);
  set_name_prefix(part, holder);
  part->payload[payload_word::indexed_indexes] = reinterpret_cast<word_t>(new index_cell_t{leaf_expr(value_constant(&v)), nullptr});
  return part;
}

// The record element the association names, or the one at its position.
symbol_t* record_element_of(symbol_t* record, const aggregate_element_t* a, int position) {
  int at = 0;
  for (auto* cell = record_elements(record); cell; cell = cell->next, ++at) {
    if (!a->choices && at == position) return cell->elem;
    for (const choice_t* c = a->choices; c; c = c->next)
      if (c->kind == CHOICE_SIMPLE && c->symbol && c->symbol->name == cell->elem->name) return cell->elem;
  }
  return nullptr;
}

// The index of the holder's element at the position of its first dimension.
long long index_at(symbol_t* array, long long position) {
  range_t* r = index_range(array, 0);
  return range_ascending(r) ? range_left(r) + position : range_left(r) - position;
}

}  // namespace

void assign_to_aggregate(LowerContext& cx, symbol_t* aggregate, int mode, int32_t flags, expr_t* value,
                         expr_t* delay) {
  // The value's own type shapes the temporary; the aggregate's type serves
  // when the value is no plain name.
  symbol_t* type = value && value->op == OP_LEAF && value->leaf ? ident_type(value->leaf) : nullptr;
  if (!type || type == error_type) type = ident_type(aggregate);
  symbol_t* base = strip_subtypes(type);
  // An array of the aggregate's unconstrained type holds one element per
  // association.
  if (base && base->kind == SK_UNCONSTRAINED_ARRAY) {
    int count = 0;
    for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next) ++count;
    type = ExpressionLowerer::one_to(array_element(base), base, count);
    base = strip_subtypes(type);
  }
  bool record = base && base->kind == SK_RECORD_TYPE;
  bool array = base && base->kind == SK_CONSTRAINED_ARRAY && index_range(base, 0);
  QualifiedType* ir = record || array ? gen_suif_type(cx, type) : nullptr;
  if (!ir || (array && !(base->flags & kStaticArrayFlag))) {
    cx.error(record || !base || base->kind != SK_CONSTRAINED_ARRAY ? "C0155 : Ambiguous aggregate type"
                                                                  : "C0034 : Internal error: assign_to_array_aggregate");
    return;
  }
  symbol_t* holder = new_symbol(SK_VARIABLE);
  set_object_type(holder, type);
  cx.variable_of[holder] = cx.new_tmp(ir);
  cx.expressions().assign_variable(holder, value);
  assign_parts_of(cx, aggregate, holder, mode, flags, delay);
}

void assign_parts_of(LowerContext& cx, symbol_t* aggregate, symbol_t* holder, int mode, int32_t flags,
                     expr_t* delay) {
  symbol_t* base = strip_subtypes(ident_type(holder));
  bool record = base && base->kind == SK_RECORD_TYPE;
  int position = 0;
  for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next, ++position) {
    symbol_t* target = target_name(a);
    if (!target) continue;
    if (record) {
      symbol_t* element = record_element_of(base, a, position);
      if (!element) {
        cx.error("C0036 : Unassociated record element");
        continue;
      }
      gen_assign(cx, target, mode, flags, leaf_expr(element_part(holder, element)), delay);
      continue;
    }
    symbol_t* index_type = nullptr;
    if (!a->choices) {
      gen_assign(cx, target, mode, flags, leaf_expr(index_part(holder, index_at(base, position), index_type)), delay);
      continue;
    }
    // A choice list such as 1 | 3 gives one assignment per static index;
    // an element of a formal associated on its own (`P(2) => v`) names its
    // index by an expression.
    for (const choice_t* c = a->choices; c; c = c->next) {
      expr_t plain{};
      plain.leaf = c->symbol;
      expr_t* index = c->kind == CHOICE_SIMPLE && c->symbol ? &plain : c->kind == CHOICE_EXPR ? c->expr : nullptr;
      if (!index || !is_static_expr(index) || array_dimensions(base) != 1) {
        if (c->kind != CHOICE_OTHERS) cx.error("C0034 : Internal error: assign_to_array_aggregate");
        continue;
      }
      auto at = static_cast<long long>(static_value(index));
      gen_assign(cx, target, mode, flags, leaf_expr(index_part(holder, at, index_type)), delay);
    }
  }
}
