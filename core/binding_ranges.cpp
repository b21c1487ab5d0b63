#include "binding_ranges.h"

#include "call_resolution.h"
#include "map_checks.h"
#include "object_writer.h"
#include "operand_encoding.h"  // SK_EXTERNAL_REF
#include "payload_access.h"
#include "static_values.h"

namespace {


expr_t* leaf_of(symbol_t* s) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}

int32_t length_of(list_cell_t* list) {
    int32_t n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

// The association at `position` of a list, or null.
symbol_t* association_at(list_cell_t* list, int32_t position) {
    for (; list; list = list->next, --position)
        if (position == 0) return list->elem;
    return nullptr;
}

int32_t position_in(list_cell_t* list, const symbol_t* s) {
    int32_t p = 0;
    for (; list; list = list->next, ++p)
        if (list->elem == s) return p;
    return -1;
}

// What stands for one component generic in the instance: the association
// that the rewritten generic map holds for the entity generic it is bound
// to. An open association stands for the entity generic's default.
void replacement_of(symbol_t* generic, symbol_t* instance, symbol_t** name, expr_t** expr) {
    *name = generic;
    *expr = nullptr;
    symbol_t* config_spec = instance_spec(instance);
    word_t* binding = config_spec ? spec_binding(config_spec) : nullptr;
    symbol_t* entity = bound_entity(binding);
    if (!entity) return;
    list_cell_t* formal_generics = entity_generics(entity);
    int32_t m = 0;
    symbol_t* through =
        binding_association_of(reinterpret_cast<list_cell_t*>(binding[BINDING_GENERIC_MAP]), generic, &m);
    symbol_t* e = through ? find_assoc(formal_generics, through, m) : nullptr;
    symbol_t* a = e ? association_at(instance_generic_map(instance), position_in(formal_generics, e)) : nullptr;
    if (!a) return;
    switch (a->payload[ASSOC_FORM]) {
    case FORM_NAME: *name = word(a, ASSOC_NAME); break;
    case FORM_EXPR: *expr = word<expr_t>(a, ASSOC_EXPR); break;
    case FORM_OPEN:
        if (e->kind == SK_GENERIC) *expr = reinterpret_cast<value_t*>(e->payload)->default_expr;
        break;
    default: break;
    }
}

// Whether a leaf names the generic: the generic itself, or a reference
// from another file to it (an entity loaded from its own object file reads
// its generics so in its port subtypes until its architecture is joined).
bool names_generic(const symbol_t* leaf, const symbol_t* generic) {
    if (!leaf || !generic) return false;
    if (leaf == generic) return true;
    return leaf->kind == SK_EXTERNAL_REF && generic->kind != SK_EXTERNAL_REF && leaf->name == generic->name &&
           leaf->library == generic->library && leaf->unit == generic->unit;
}

}  // namespace

expr_t* subst_generic_refs(int32_t count, symbol_t** ids, symbol_t** names, expr_t** exprs, expr_t* e) {
    if (!e) return e;
    if (e->op != 0) {
        expr_t* copy = new_expr_node();
        *copy = *e;
        copy->left = subst_generic_refs(count, ids, names, exprs, e->left);
        copy->right = subst_generic_refs(count, ids, names, exprs, e->right);
        return copy;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!names_generic(e->leaf, ids[i])) continue;
        if (!exprs[i]) exprs[i] = leaf_of(names[i]);
        return exprs[i];
    }
    return e;
}

namespace {

// What stands for each generic of the instance's component in its
// rewritten generic map.
struct instance_replacements {
    int32_t count = 0;
    symbol_t** ids = nullptr;
    symbol_t** names = nullptr;
    expr_t** exprs = nullptr;

    explicit instance_replacements(symbol_t* instance) {
        symbol_t* component = instance_unit(instance);
        list_cell_t* generics = component ? component_generics(component) : nullptr;
        count = length_of(generics);
        if (count == 0) return;
        ids = static_cast<symbol_t**>(alloc_mem(count * (int32_t)sizeof(symbol_t*)));
        names = static_cast<symbol_t**>(alloc_mem(count * (int32_t)sizeof(symbol_t*)));
        exprs = static_cast<expr_t**>(alloc_mem(count * (int32_t)sizeof(expr_t*)));
        int32_t i = 0;
        for (list_cell_t* c = generics; c; c = c->next, ++i) {
            ids[i] = c->elem;
            if (c->elem) replacement_of(c->elem, instance, &names[i], &exprs[i]);
        }
    }
    expr_t* subst(expr_t* e) { return count ? subst_generic_refs(count, ids, names, exprs, e) : e; }
};

}  // namespace

expr_t* subst_instance_generics(expr_t* e, symbol_t* instance) { return instance_replacements(instance).subst(e); }

namespace {

// The constrained array type whose first index range is an expression,
// with that range copied through `subst`; null for another type. The type,
// its first index subtype and the range are copied: the originals belong
// to a port and serve every instance.
template <typename Subst>
symbol_t* with_substituted_range(symbol_t* type, Subst subst) {
    if (!type || type->kind != SK_CONSTRAINED_ARRAY) return nullptr;
    list_cell_t* first_index = array_indexes(type);
    symbol_t* index = first_index ? first_index->elem : nullptr;
    range_t* range = index && index->kind == SK_SUBTYPE ? subtype_constraint(index) : nullptr;
    if (!range || range->kind != RK_EXPR) return nullptr;
    auto* new_range = static_cast<range_t*>(alloc_mem(sizeof(range_t)));
    *new_range = *range;
    new_range->left_expr = subst(range->left_expr);
    new_range->right_expr = subst(range->right_expr);
    symbol_t* new_index = clone_symbol(index);
    set_subtype_constraint(new_index, new_range);
    symbol_t* new_type = clone_symbol(type);
    set_array_indexes(new_type, new_list_cell(new_index, first_index->next));
    return new_type;
}

}  // namespace

symbol_t* subst_range_generics(symbol_t* aggregate, symbol_t* instance) {
    symbol_t* type = aggregate ? aggregate_type(aggregate) : nullptr;
    if (!type || type->kind != SK_CONSTRAINED_ARRAY) return aggregate;
    instance_replacements replacements(instance);
    if (replacements.count == 0) return aggregate;
    symbol_t* new_type = with_substituted_range(type, [&](expr_t* e) { return replacements.subst(e); });
    if (!new_type) return aggregate;
    symbol_t* copy = clone_symbol(aggregate);
    set_aggregate_type(copy, new_type);
    return copy;
}

symbol_t* with_entity_generic_bounds(symbol_t* type, list_cell_t* entity_generics, list_cell_t* routed_map) {
    int32_t count = length_of(entity_generics);
    if (count == 0) return nullptr;
    auto** ids = static_cast<symbol_t**>(alloc_mem(count * (int32_t)sizeof(symbol_t*)));
    auto** names = static_cast<symbol_t**>(alloc_mem(count * (int32_t)sizeof(symbol_t*)));
    auto** exprs = static_cast<expr_t**>(alloc_mem(count * (int32_t)sizeof(expr_t*)));
    list_cell_t* m = routed_map;
    int32_t i = 0;
    for (list_cell_t* g = entity_generics; g; g = g->next, m = m ? m->next : nullptr, ++i) {
        ids[i] = names[i] = g->elem;
        exprs[i] = nullptr;
        symbol_t* a = m ? m->elem : nullptr;
        if (!g->elem || !a || !a->payload) continue;
        switch (a->payload[ASSOC_FORM]) {
        case FORM_NAME: names[i] = word(a, ASSOC_NAME); break;
        case FORM_EXPR: case FORM_NAME_OR_EXPR: exprs[i] = word<expr_t>(a, ASSOC_EXPR); break;
        case FORM_OPEN:
            if (g->elem->kind == SK_GENERIC) exprs[i] = reinterpret_cast<value_t*>(g->elem->payload)->default_expr;
            break;
        default: break;
        }
        if (!names[i]) names[i] = g->elem;
    }
    return with_substituted_range(type, [&](expr_t* e) { return subst_generic_refs(count, ids, names, exprs, e); });
}
