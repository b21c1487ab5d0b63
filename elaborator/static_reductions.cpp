// Static reductions of phase 3: assertions that always hold are removed and
// `if` statements lose the arms whose conditions are statically decided.
#include "reductions.h"

#include "folding.h"
#include "ident_table.h"
#include "payload_access.h"
#include "static_values.h"

namespace {

// The last statement of a list whose head is `list` (the head when empty).
stmt_t* last_of(stmt_t* list) {
    while (list->next) list = list->next;
    return list;
}

}  // namespace

// Folds `e` with generics_are_static cleared, and restores the flag before the result is judged,
// so each return leaves it as found. `*value` is written only on success. The sign lives on the
// folded expression, not in the symbol: number 5 with `negated` set gives -5.
bool static_integer(expr_t* e, int64_t* value) {
    if (!e) return false;
    int32_t saved = generics_are_static;
    generics_are_static = 0;
    expr_t* folded = fold_expr(e);
    bool is_static = folded && folded->op == OP_LEAF && is_static_expr(folded);
    generics_are_static = saved;
    if (!is_static) return false;
    symbol_t* s = folded->leaf;
    if (!s || !s->payload || (s->kind != SK_CONSTANT && s->kind != SK_ENUM_LITERAL)) return false;
    const value_t* v = value_payload(s);
    if (v->kind != VK_DISCRETE) return false;
    *value = folded->negated ? -(int64_t)v->number : (int64_t)v->number;
    return true;
}

// 3 to 7 gives 7 - 3 + 1 = 5; a null range such as 5 to 2 gives -2, which becomes 0.
int64_t static_bounds::count() const {
    int64_t n = ascending ? right - left + 1 : left - right + 1;
    return n > 0 ? n : 0;
}

// `n` counts from 0 and isn't checked against count(): for 7 downto 3, at(2) is 5.
int64_t static_bounds::at(int64_t n) const { return ascending ? left + n : left - n; }

// On false, `*out` may already be partly written, so read it only after true. A range without a
// direction expression counts as ascending.
bool static_range_bounds(range_t* r, static_bounds* out) {
    if (!r) return false;
    int64_t direction = 1;
    if (r->direction && !static_integer(r->direction, &direction)) return false;
    out->ascending = direction != 0;
    switch (r->kind) {
    case RK_INTEGER:
        out->left = r->left;
        out->right = r->right;
        return true;
    case RK_EXPR:
        return static_integer(r->left_expr, &out->left) && static_integer(r->right_expr, &out->right);
    default:
        return false;
    }
}

symbol_t* parameter_constant(symbol_t* parameter, int64_t value) {
    symbol_t* c = new_symbol(SK_CONSTANT);
    c->name = ID_ANONYMOUS;
    auto* v = value_payload(c);
    symbol_t* type = parameter && parameter->payload ? object_type(parameter) : nullptr;
    v->kind = VK_DISCRETE;
    v->number = (int32_t)value;
    v->type = type;
    return c;
}

// Zero means "not known to hold": a condition that isn't static gives the same answer as one that
// is false.
int static_assertion_holds(stmt_t* assertion) {
    int64_t value = 0;
    return static_integer(assert_condition(assertion), &value) && value != 0;
}

// With c not static, `if false A elsif c B elsif true C else D` becomes `if c B else C`. A null
// result means nothing is left to run; otherwise the caller puts the result in the place of `s`.
stmt_t* reduce_static_if(stmt_t* s) {
    // The arms in order, the first one held in the statement's own words.
    stmt_chain_t first{};
    first.first = if_condition(s);
    first.second = if_then(s);
    first.next = if_arms(s);
    stmt_chain_t head{};
    stmt_chain_t* kept = &head;
    bool changed = false;
    for (stmt_chain_t* arm = &first; arm; arm = arm->next) {
        int64_t value = 0;
        auto* condition = static_cast<expr_t*>(arm->first);
        if (condition && static_integer(condition, &value)) {
            changed = true;
            if (!value) continue;  // never taken: unlinked
            arm->first = nullptr;  // always taken: the arms after it go
            kept->next = arm;
            kept = arm;
            break;
        }
        kept->next = arm;
        kept = arm;
    }
    kept->next = nullptr;
    if (!changed) {
        set_if_arms(s, first.next);
        return s;
    }
    stmt_chain_t* arms = head.next;
    if (!arms) return nullptr;
    // The first arm left has no condition, so its statements replace the `if`. Their list starts
    // with a head node, hence `statements->next`, and the last one is linked to what followed `s`.
    if (!arms->first) {
        auto* statements = static_cast<stmt_t*>(arms->second);
        if (!statements || !statements->next) return nullptr;
        last_of(statements)->next = s->next;
        return statements->next;
    }
    // `first` is a local, so its contents are copied into `s` and no pointer to it survives.
    set_if_condition(s, static_cast<expr_t*>(arms->first));
    set_if_then(s, static_cast<stmt_t*>(arms->second));
    set_if_arms(s, arms->next);
    return s;
}
