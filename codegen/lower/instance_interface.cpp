// The interface of an instance block that the elaborator left unsubstituted
// (it substitutes it only under -fn): the block's formal generics and ports
// with the instance's generic and port maps. Each formal is bound here the
// way the substitution would bind it: a generic takes its actual's static
// value, a port associated with a whole signal shares that signal's
// storage, and a port associated with an expression or left open is a
// signal of its own initialised with the expression or its default.
#include "blocks.h"

#include "call_resolution.h"
#include "folding.h"
#include "ir_types.h"
#include "lower_context.h"
#include "object_names.h"
#include "payload_access.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

namespace {

// Association flags: a conversion function applies to the actual or the formal.
constexpr uint32_t kActualConversion = 0x10;
constexpr uint32_t kFormalConversion = 0x20;
// Signal usage bits that say how a signal is read, driven and what its
// signal-information block holds.
constexpr uint32_t kSignalUsage = 0x7E0000;

bool is_array_or_record(symbol_t* type) {
  symbol_t* base = base_type_of(type);
  return base && (base->kind == SK_RECORD_TYPE || base->kind == SK_CONSTRAINED_ARRAY ||
                  base->kind == SK_UNCONSTRAINED_ARRAY);
}

int form_of(symbol_t* association) { return static_cast<int>(association->payload[ASSOC_FORM]); }

// The object an association names: a name, or an expression that is a
// single leaf.
symbol_t* named_actual(symbol_t* association) {
  if (form_of(association) == FORM_NAME) return word(association, ASSOC_NAME);
  expr_t* e = word<expr_t>(association, ASSOC_EXPR);
  return e && e->op == 0 && !e->negated ? e->leaf : nullptr;
}

// The static value of a generic's actual, or null.
value_t* static_actual(symbol_t* association) {
  if (form_of(association) == FORM_NAME) {
    symbol_t* actual = word(association, ASSOC_NAME);
    bool constant = actual && (actual->kind == SK_CONSTANT || actual->kind == SK_GENERIC);
    return constant ? reinterpret_cast<value_t*>(actual->payload) : nullptr;
  }
  expr_t* e = word<expr_t>(association, ASSOC_EXPR);
  if (!e || !is_static_expr(e)) return nullptr;
  value_t* value = nullptr;
  int is_static = 0;
  compactor(e, &value, &is_static);
  if (is_static && value) return value;
  // A literal with a unit folds to a constant leaf.
  expr_t* folded = fold_expr(e);
  bool constant = folded && folded->op == 0 && !folded->negated && folded->leaf && folded->leaf->kind == SK_CONSTANT;
  return constant ? reinterpret_cast<value_t*>(folded->leaf->payload) : nullptr;
}

bool declares(scope_t* scope, symbol_t* declaration) {
  for (decl_link_t* link = scope->first; link; link = link->next)
    if (link->symbol == declaration) return true;
  return false;
}

void add_declaration(scope_t* scope, symbol_t* declaration) {
  if (declares(scope, declaration)) return;
  auto* link = new decl_link_t{};
  link->symbol = declaration;
  link->next = scope->first;
  scope->first = link;
}

void remove_declaration(scope_t* scope, symbol_t* declaration) {
  for (decl_link_t** link = &scope->first; *link;)
    if ((*link)->symbol == declaration)
      *link = (*link)->next;
    else
      link = &(*link)->next;
}

// The formal shares the actual signal's storage.
void share_signal(LowerContext& cx, symbol_t* formal, symbol_t* actual) {
  formal->flags |= actual->flags & kSignalUsage;
  for (auto* map : {&cx.variable_of, &cx.sinfo_of, &cx.t_depends_of}) {
    auto found = map->find(actual);
    if (found != map->end()) (*map)[formal] = found->second;
  }
}

bool bind_generic(symbol_t* formal, symbol_t* association) {
  if (form_of(association) == FORM_OPEN) return true;  // keeps its default
  // A composite generic is compared and indexed as an object of its
  // formal type; only scalar values are taken over here.
  if (!formal->payload || is_array_or_record(ident_type(formal))) return false;
  value_t* value = static_actual(association);
  if (!value) return false;
  auto* formal_value = reinterpret_cast<value_t*>(formal->payload);
  symbol_t* type = formal_value->type;
  *formal_value = *value;
  formal_value->object_number = 0;
  formal_value->default_expr = word<expr_t>(association, ASSOC_EXPR);
  if (type) formal_value->type = type;
  return true;
}

bool bind_port(LowerContext& cx, symbol_t* formal, symbol_t* association, scope_t* scope) {
  if (association->flags & (kActualConversion | kFormalConversion)) return false;
  if (!is_constrained_type(ident_type(formal))) return false;
  symbol_t* actual = named_actual(association);
  if (actual && actual->kind == SK_SIGNAL) {
    if (!cx.variable_of.count(actual)) return false;
    share_signal(cx, formal, actual);
    remove_declaration(scope, formal);  // no storage of its own
    return true;
  }
  if (actual && object_of_name(actual)->kind == SK_SIGNAL) return false;  // a part of a signal
  // An expression or open: a signal of its own with that initial value,
  // declared and initialised with the block's declarations.
  if (form_of(association) != FORM_OPEN) formal->payload[2] = association->payload[ASSOC_EXPR];
  add_declaration(scope, formal);
  return true;
}

}  // namespace

bool bind_instance_interface(LowerContext& cx, symbol_t* block) {
  if (!ident_scope(block)) block->payload[5] = reinterpret_cast<word_t>(new_scope());
  bool bound = true;
  for (auto *f = word<list_cell_t>(block, 1), *a = word<list_cell_t>(block, 3); f && a; f = f->next, a = a->next)
    if (f->elem && a->elem && a->elem->payload) bound &= bind_generic(f->elem, a->elem);
  for (auto *f = word<list_cell_t>(block, 2), *a = word<list_cell_t>(block, 4); f && a; f = f->next, a = a->next)
    if (f->elem && a->elem && a->elem->payload) bound &= bind_port(cx, f->elem, a->elem, ident_scope(block));
  if (!bound)
    cx.error("C0034 : Internal error lower_block: interface of " + LowerContext::name_of(block) +
             " not substituted (elaborate with -fn)");
  return bound;
}
