// The elaborator's range queries: which parts of a range are static by
// now, the type of a range's bounds, lengths of ranges whose bounds are
// linear in generics (computed symbolically), and leaves for bounds and
// attributes that the walk puts into expressions.
#include <cstdint>

#include "attributes.h"
#include "elab_evaluation.h"
#include "elab_scopes.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "predefined.h"
#include "scopes.h"
#include "payload_access.h"
#include "types.h"

namespace {

// The scalar type behind a prefix: its type, an array's index subtype at
// the dimension, subtypes without a constraint followed to their parents.
symbol_t* scalar_of(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = is_type_symbol(prefix) ? prefix : ident_type(prefix);
    symbol_t* base = strip_subtypes(t);
    if (base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY)) {
        while (t && t->kind == SK_SUBTYPE) t = subtype_base(t);
        t = index_subtype(t, dimension);
    }
    while (t && t->kind == SK_SUBTYPE && (subtype_resolution(t) || !subtype_constraint(t))) t = subtype_base(t);
    return t;
}

// The symbolic accumulator: a constant term and the coefficients of at
// most 15 interface constants. Sums are kept in 64 bits; a term that
// leaves the 32-bit range fails the difference.
struct sym_accumulator {
    int64_t constant = 0;
    const symbol_t* symbols[15];
    int64_t coefficients[15];
    int count = 0;
    bool overflow = false;
};
sym_accumulator acc;

void add_term(const symbol_t* x, int64_t k) {
    for (int i = 0; i < acc.count; ++i)
        if (acc.symbols[i] == x) {
            acc.coefficients[i] += k;
            return;
        }
    if (acc.count == 15) {
        acc.overflow = true;
        return;
    }
    acc.symbols[acc.count] = x;
    acc.coefficients[acc.count++] = k;
}

bool constant_leaf(const expr_t* e) { return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CONSTANT; }
bool interface_leaf(const expr_t* e) { return e && e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_VARIABLE; }

bool in_int32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Adds s * e to the accumulator; false when e is not linear in interface
// constants. Every operator other than *, + and - fails: passing such a
// subtree over would give a wrong length.
bool sym_collect(expr_t* e, int64_t s) {
    if (!e) return false;
    if (e->negated) s = -s;
    switch (e->op) {
    case OP_LEAF: {
        if (!constant_leaf(e)) return false;
        expr_t plain = *e;
        plain.negated = 0;
        acc.constant += s * (int64_t)saturate_to_int32(static_value(&plain));
        return in_int32(acc.constant);
    }
    case OP_WRAPPER:
        return sym_collect(e->left ? e->left : e->right, s);
    case OP_MULTIPLY: {
        expr_t* c = constant_leaf(e->left) ? e->left : constant_leaf(e->right) ? e->right : nullptr;
        expr_t* x = c == e->left ? e->right : e->left;
        if (!c || !interface_leaf(x)) return false;
        expr_t plain = *c;
        plain.negated = 0;
        int64_t k = s * (int64_t)saturate_to_int32(static_value(&plain)) * (c->negated ? -1 : 1) * (x->negated ? -1 : 1);
        if (!in_int32(k)) return false;
        add_term(x->leaf, k);
        return true;
    }
    case OP_ADD:
        return sym_collect(e->left, s) && sym_collect(e->right, s);
    case OP_SUBTRACT:
        return sym_collect(e->left, s) && sym_collect(e->right, -s);
    default:
        return false;
    }
}

expr_t* integer_leaf(int32_t n) {
    value_t v{};
    v.kind = VK_DISCRETE;
    v.number = n;
    v.type = integer_type;
    symbol_t* c = value_constant(&v);
    if (declarative_frames) add_to_scope(declarative_frames->scope, c);
    return leaf_expr(c);
}

expr_t* bound_expr(range_t* r, bool left) {
    switch (r ? r->kind : -1) {
    case RK_INTEGER: return integer_leaf(left ? r->left : r->right);
    case RK_PHYSICAL: case RK_REAL: return integer_leaf(saturate_to_int32(range_bound_as_double(r, left)));
    case RK_REAL_EXPR: case RK_EXPR: return left ? r->left_expr : r->right_expr;
    default: return nullptr;
    }
}

}  // namespace

int32_t range_stat(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = scalar_of(prefix, dimension);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        if (t == error_type) return 0;
        if (t->name == ID_UNIVERSAL_INTEGER || t->name == ID_UNIVERSAL_REAL) return RANGE_STATIC;
        fatal_error("C0034 : Internal error: range_stat");
    case SK_ENUM_TYPE:
        return RANGE_STATIC;
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        range_t* r = t->kind == SK_SUBTYPE ? subtype_constraint(t) : physical_range(t);
        if (!r || r->kind != RK_EXPR) return RANGE_STATIC;
        return (is_locally_static(r->left_expr) ? RANGE_LEFT_STATIC : 0) |
               (is_locally_static(r->direction) ? RANGE_DIRECTION_STATIC : 0) |
               (is_locally_static(r->right_expr) ? RANGE_RIGHT_STATIC : 0);
    }
    default:
        fatal_error("C0034 : Internal error: range_stat");
    }
}

symbol_t* get_range_type(symbol_t* prefix, expr_t* dimension) {
    symbol_t* t = scalar_of(prefix, dimension);
    switch (t ? t->kind : -1) {
    case SK_UNIVERSAL_TYPE:
        if (t == error_type) return t;
        if (t->name == ID_UNIVERSAL_INTEGER) return univ_integer_type;
        if (t->name == ID_UNIVERSAL_REAL) return univ_real_type;
        fatal_error("C0034 : Internal error: get_range_type.2");
    case SK_ENUM_TYPE:
        return univ_integer_type;
    case SK_SUBTYPE: case SK_PHYSICAL_TYPE: {
        range_t* r = t->kind == SK_SUBTYPE ? subtype_constraint(t) : physical_range(t);
        if (r) return r->base;
        fatal_error("C0034 : Internal error: get_range_type.1");
    }
    default:
        fatal_error("C0034 : Internal error: get_range_type.1");
    }
}

int32_t sym_diff(expr_t* a, expr_t* b) {
    acc = sym_accumulator();
    bool ok = sym_collect(a, 1) && sym_collect(b, -1) && !acc.overflow;
    // Every interface constant must cancel: a term left over means the
    // difference depends on the generic.
    for (int i = 0; ok && i < acc.count; ++i)
        if (acc.coefficients[i] != 0) ok = false;
    if (!ok || !in_int32(acc.constant)) {
        report_error("Internal error: sym_diff");
        return 0;
    }
    return (int32_t)acc.constant;
}

expr_t* left_bound_expr(range_t* r) { return bound_expr(r, true); }
expr_t* right_bound_expr(range_t* r) { return bound_expr(r, false); }

expr_t* make_attribute_expr(symbol_t* prefix, int32_t attribute_id) {
    symbol_t* name = make_attribute_name(prefix, attribute_id, one_expr);
    if (declarative_frames) add_to_scope(declarative_frames->scope, name);
    return leaf_expr(name);
}
