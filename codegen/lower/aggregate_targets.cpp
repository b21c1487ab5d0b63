// Assignments to an aggregate of names, (a, b) := r or (a, b) <= r: the
// value is held in a temporary first, then each named target gets its
// part of it (a record element or an array element of the temporary) by
// an assignment of its own in the same mode.
#include "aggregate_targets.h"

#include <vector>

#include "assignments.h"
#include "expression_lowering.h"
#include "folding.h"
#include "ident_table.h"
#include "ir_types.h"
#include "lower_context.h"
#include "object_names.h"
#include "objects.h"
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

// The holder's element at the given indexes, one per dimension.
symbol_t* index_part(symbol_t* holder, const std::vector<long long>& indexes) {
  index_cell_t* cells = nullptr;
  for (auto at = indexes.rbegin(); at != indexes.rend(); ++at) {
    value_t v{};
    v.kind = VK_DISCRETE;
    v.number = static_cast<int32_t>(*at);
    v.type = integer_type;
    cells = new index_cell_t{leaf_expr(value_constant(&v)), cells};
  }
  symbol_t* part = new_symbol(SK_INDEXED_NAME);
  set_name_prefix(part, holder);
  part->payload[payload_word::indexed_indexes] = reinterpret_cast<word_t>(cells);
  return part;
}

// The holder's elements in the range, of a one-dimensional holder.
symbol_t* slice_part(symbol_t* holder, range_t* range) {
  symbol_t* part = new_symbol(SK_SLICE_NAME);
  set_name_prefix(part, holder);
  set_slice_range(part, range);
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

// The index of the holder's element at a position of dimension n (from 0).
long long index_at(symbol_t* array, int n, long long position) {
  range_t* r = index_range(array, n);
  return range_ascending(r) ? range_left(r) + position : range_left(r) - position;
}

// The array parts that the aggregate names at the dimension after the
// indexes already chosen: an association of the last dimension names an
// element, one of an earlier dimension an aggregate of the next (as a
// formal of several dimensions associated element by element is kept).
void assign_array_parts(LowerContext& cx, symbol_t* aggregate, symbol_t* holder, std::vector<long long>& indexes,
                        int mode, int32_t flags, expr_t* delay) {
  symbol_t* base = strip_subtypes(ident_type(holder));
  const int dimension = static_cast<int>(indexes.size());
  const bool last = dimension + 1 == array_dimensions(base);
  auto assign_at = [&](const aggregate_element_t* a, long long at) {
    indexes.push_back(at);
    symbol_t* target = target_name(a);
    if (last)
      gen_assign(cx, target, mode, flags, leaf_expr(index_part(holder, indexes)), delay);
    else if (target && target->kind == SK_AGGREGATE)
      assign_array_parts(cx, target, holder, indexes, mode, flags, delay);
    else
      cx.error("C0034 : Internal error: assign_to_array_aggregate");
    indexes.pop_back();
  };
  int position = 0;
  for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next, ++position) {
    if (!target_name(a)) continue;
    if (!a->choices) {
      assign_at(a, index_at(base, dimension, position));
      continue;
    }
    // A choice list such as 1 | 3 gives one assignment per static index;
    // an element of a formal associated on its own (`P(2) => v`) names its
    // index by an expression.
    for (const choice_t* c = a->choices; c; c = c->next) {
      // A formal associated slice by slice (`q(7 downto 4) => x`): the
      // target takes the holder's elements in the range.
      if (c->kind == CHOICE_RANGE && c->range && dimension == 0 && last) {
        gen_assign(cx, target_name(a), mode, flags, leaf_expr(slice_part(holder, c->range)), delay);
        continue;
      }
      expr_t plain{};
      plain.leaf = c->symbol;
      expr_t* index = c->kind == CHOICE_SIMPLE && c->symbol ? &plain : c->kind == CHOICE_EXPR ? c->expr : nullptr;
      if (!index || !is_static_expr(index)) {
        if (c->kind != CHOICE_OTHERS) cx.error("C0034 : Internal error: assign_to_array_aggregate");
        continue;
      }
      assign_at(a, static_cast<long long>(static_value(index)));
    }
  }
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
  cx.objects().set_variable(holder, cx.new_tmp(ir));
  cx.expressions().assign_variable(holder, value);
  assign_parts_of(cx, aggregate, holder, mode, flags, delay);
}

void assign_parts_of(LowerContext& cx, symbol_t* aggregate, symbol_t* holder, int mode, int32_t flags,
                     expr_t* delay) {
  symbol_t* base = strip_subtypes(ident_type(holder));
  if (!base || base->kind != SK_RECORD_TYPE) {
    std::vector<long long> indexes;
    assign_array_parts(cx, aggregate, holder, indexes, mode, flags, delay);
    return;
  }
  int position = 0;
  for (aggregate_element_t* a = associations_of(aggregate); a; a = a->next, ++position) {
    symbol_t* target = target_name(a);
    if (!target) continue;
    symbol_t* element = record_element_of(base, a, position);
    if (!element) {
      cx.error("C0036 : Unassociated record element");
      continue;
    }
    gen_assign(cx, target, mode, flags, leaf_expr(element_part(holder, element)), delay);
  }
}
