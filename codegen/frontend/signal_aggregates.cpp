/*
 * Finds the aggregate of plain signal names behind a name, if there is one, and lists its elements
 * for callers that treat each signal in turn.
 */
#include "signal_aggregates.h"

#include "folding.h"
#include "object_names.h"
#include "payload_access.h"
#include "static_values.h"

symbol_t* aggregate_of_signals(symbol_t* prefix) {
  while (prefix && prefix->kind == SK_ALIAS && prefix->payload && alias_name(prefix)) prefix = alias_name(prefix);
  if (!prefix || prefix->kind != SK_AGGREGATE || !prefix->payload || !aggregate_elements(prefix)) return nullptr;
  for (auto* e = aggregate_elements(prefix); e; e = e->next) {
    symbol_t* part = e->expr && e->expr->op == OP_LEAF && !e->expr->negated ? e->expr->leaf : nullptr;
    symbol_t* signal = part ? object_of_name(part) : nullptr;
    // One element that is negated, an expression or no signal rejects the whole aggregate.
    if (!signal || signal->kind != SK_SIGNAL) return nullptr;
  }
  return prefix;
}

// The argument must have passed aggregate_of_signals, whose checks make e->expr->leaf valid here.
std::vector<symbol_t*> aggregate_parts(symbol_t* aggregate) {
  std::vector<symbol_t*> parts;
  for (auto* e = aggregate_elements(aggregate); e; e = e->next) parts.push_back(e->expr->leaf);
  return parts;
}
