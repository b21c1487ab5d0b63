/*
 * Turns range bounds that read generics into plain numbers. An expression is copied with its
 * discrete generics replaced by constants, the copy is folded, and the numbers go into a new
 * range, which goes into a cloned index subtype and then a cloned array type. A bound that does
 * not fold makes the enclosing range and array type come back as null.
 */
#include "generic_bounds.h"

#include "folding.h"
#include "payload_access.h"
#include "predefined.h"
#include "static_values.h"
#include "types.h"

namespace {

// A copy of the expression with the generics that hold a discrete value
// replaced by that value.
expr_t* with_generic_values(expr_t* e) {
    if (!e) return nullptr;
    // The folder may put literal leaves into the tree it is given, so it gets this copy and the
    // original keeps its generics.
    expr_t* copy = static_cast<expr_t*>(alloc_node(sizeof(expr_t)));
    *copy = *e;
    if (e->op != OP_LEAF) {
        copy->left = with_generic_values(e->left);
        copy->right = with_generic_values(e->right);
    } else if (e->leaf && e->leaf->kind == SK_GENERIC && e->leaf->payload) {
        auto* v = reinterpret_cast<value_t*>(e->leaf->payload);
        if (v->kind == VK_DISCRETE) copy->leaf = value_constant(v);
    }
    return copy;
}

}  // namespace

bool folded_bound(expr_t* e, int32_t* out) {
    value_t* value = nullptr;
    int is_static = 0;
    if (!e) return false;
    compactor(with_generic_values(e), &value, &is_static);
    // On failure *out stays unwritten, so callers must test the result first.
    if (!is_static || !value || value->kind != VK_DISCRETE) return false;
    *out = value->number;
    return true;
}

range_t* folded_range(range_t* r) {
    if (!r || r->kind != RK_EXPR) return r;
    // A range without a direction expression keeps this 1 and so ends up with one_expr.
    int32_t left, right, direction = 1;
    if (!folded_bound(r->left_expr, &left) || !folded_bound(r->right_expr, &right) ||
        (r->direction && !folded_bound(r->direction, &direction)))
        return nullptr;
    range_t* folded = new_range();
    *folded = *r;
    folded->object_number = 0;
    folded->kind = RK_INTEGER;
    folded->left = left;
    folded->right = right;
    folded->left_expr = folded->right_expr = nullptr;
    folded->direction = direction ? one_expr : zero_expr;
    return folded;
}

symbol_t* folded_array_type(symbol_t* type) {
    symbol_t* array = strip_subtypes(type);
    if (!array || array->kind != SK_CONSTRAINED_ARRAY) return nullptr;
    list_cell_t* indexes = nullptr;
    list_cell_t** tail = &indexes;
    for (list_cell_t* cell = array_indexes(array); cell; cell = cell->next) {
        symbol_t* index = cell->elem;
        range_t* r = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
        if (!r) return nullptr;
        // An index that is already static goes into the new list as the original symbol.
        if (r->kind == RK_EXPR) {
            range_t* folded = folded_range(r);
            if (!folded) return nullptr;
            index = clone_symbol(index);
            set_subtype_constraint(index, folded);
        }
        *tail = new_list_cell(index, nullptr);
        tail = &(*tail)->next;
    }
    symbol_t* copy = clone_symbol(array);
    set_array_indexes(copy, indexes);
    return is_constrained_type(copy) ? copy : nullptr;
}
