// Reductions of names in phase 3: a signal attribute of an aggregate of
// signals is made of the signals' own; indexes and slices of array aliases
// are mapped onto the aliased object, so that replacing the alias by its
// object keeps every element where it was, and a slice of a slice names
// the same part of the inner slice's prefix; and an aggregate indexed at a
// static position becomes the element it selects.
#include <vector>

#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"  // index_cell_t
#include "payload_access.h"
#include "reductions.h"
#include "types.h"
#include "walk.h"

expr_t* operation(int32_t op, expr_t* left, expr_t* right) {
    expr_t* e = new_expr_node();
    e->op = op;
    e->left = left;
    e->right = right;
    return e;
}

namespace {

expr_t* integer_leaf(int64_t number, symbol_t* type) {
    value_t v{};
    v.kind = VK_DISCRETE;
    v.number = (int32_t)number;
    v.type = type;
    return leaf_expr(value_constant(&v));
}

// ---- Signal attributes of an aggregate ----------------------------------------------

symbol_t* attribute_of(symbol_t* name) {
    return name && name->kind == SK_ATTRIBUTE_NAME && name->payload ? attribute_name_attribute(name) : nullptr;
}

// The element's attribute: a copy of the attribute name (its parameter
// kept) with the element as its prefix.
expr_t* element_attribute(symbol_t* attribute, aggregate_element_t* e) {
    if (!e->expr || e->expr->op != OP_LEAF || !e->expr->leaf) fatal_error("C0034 : Internal error in scan_subexpr");
    symbol_t* n = clone_symbol(attribute);
    set_name_prefix(n, e->expr->leaf);
    return leaf_expr(n);
}

// e1'attr op (e2'attr op (...)).
expr_t* attribute_chain(int32_t op, symbol_t* attribute, aggregate_element_t* e) {
    expr_t* first = element_attribute(attribute, e);
    return e->next ? operation(op, first, attribute_chain(op, attribute, e->next)) : first;
}

// The aggregate with each element replaced by its attribute: the value of
// the aggregate's 'DELAYED.
symbol_t* aggregate_of_attributes(symbol_t* aggregate, symbol_t* attribute) {
    aggregate_element_t* first = nullptr;
    aggregate_element_t** tail = &first;
    for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
        auto* copy = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
        *copy = *e;
        copy->next = nullptr;
        copy->expr = element_attribute(attribute, e);
        *tail = copy;
        tail = &copy->next;
    }
    symbol_t* result = clone_symbol(aggregate);
    set_aggregate_elements(result, first);
    return result;
}

// The operator that joins the elements' values of an attribute of BOOLEAN
// value: any element for 'EVENT and 'ACTIVE, every element for 'STABLE
// and 'QUIET; 0 for the others.
int32_t joining_operator(int32_t id) {
    switch (id) {
    case ID_EVENT: case ID_ACTIVE: return OP_OR;
    case ID_STABLE: case ID_QUIET: return OP_AND;
    default: return 0;
    }
}

// The aggregate a name stands for: itself, or the aggregate a port
// associated element by element is an alias of; null for anything else.
symbol_t* aggregate_behind(symbol_t* prefix) {
    while (prefix && prefix->kind == SK_ALIAS && prefix->payload && alias_name(prefix) &&
           alias_name(prefix)->kind == SK_AGGREGATE)
        prefix = alias_name(prefix);
    return prefix && prefix->kind == SK_AGGREGATE && prefix->payload ? prefix : nullptr;
}

// A slice longer than this is left as it is.
constexpr int64_t kMostSlicePositions = 64;

// The attribute of a static slice of such an aggregate: the attribute of
// each element the slice covers, joined by the operator.
void reduce_attribute_of_aggregate_slice(expr_t** cell, int32_t op) {
    expr_t* e = *cell;
    symbol_t* name = e->leaf;
    symbol_t* slice = name_prefix(name);
    symbol_t* aggregate = aggregate_behind(name_prefix(slice));
    static_bounds range;
    if (!aggregate || !slice_range(slice) || !static_range_bounds(slice_range(slice), &range) || range.count() < 1 ||
        range.count() > kMostSlicePositions)
        return;
    expr_t* chain = nullptr;
    for (int64_t n = range.count() - 1; n >= 0; --n) {
        symbol_t* element = new_symbol(SK_INDEXED_NAME);
        auto* position = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
        position->expr = integer_leaf(range.at(n), nullptr);
        set_name_prefix(element, aggregate);
        set_indexed_indexes(element, position);
        index_aggregate(&element);
        // A position that selects no single signal: the slice is left as it is.
        if (element->kind == SK_INDEXED_NAME && name_prefix(element) == aggregate) return;
        symbol_t* attribute = clone_symbol(name);
        set_name_prefix(attribute, element);
        chain = chain ? operation(op, leaf_expr(attribute), chain) : leaf_expr(attribute);
    }
    if (e->negated) {
        chain = operation(OP_WRAPPER, chain, nullptr);
        chain->negated = 1;
    }
    *cell = chain;
}

// ---- Aliases of arrays -----------------------------------------------------------------

// The first index range of an array type (subtypes followed) when static.
bool first_index_bounds(symbol_t* type, static_bounds* out) {
    type = strip_subtypes(type);
    if (!type || type->kind != SK_CONSTRAINED_ARRAY || !type->payload) return false;
    list_cell_t* indexes = array_indexes(type);
    symbol_t* index = indexes ? indexes->elem : nullptr;
    if (!index || index->kind != SK_SUBTYPE || !index->payload) return false;
    return static_range_bounds(subtype_constraint(index), out);
}

symbol_t* aliased_object(symbol_t* s) {
    return s && s->kind == SK_ALIAS && s->payload ? alias_name(s) : nullptr;
}

// The left bound and direction of what an alias names: a slice's range,
// or the first index of the object's array type; false for anything else
// (an unconstrained object keeps its own indexing).
bool object_left(symbol_t* object, expr_t** left, bool* ascending, symbol_t** index_type) {
    static_bounds b;
    if (object->kind == SK_SLICE_NAME && object->payload) {
        range_t* r = slice_range(object);
        if (!r || !static_range_bounds(r, &b)) return false;
        *index_type = r->base;
    } else if (!first_index_bounds(ident_type(object), &b)) {
        return false;
    }
    *left = integer_leaf(b.left, *index_type);
    *ascending = b.ascending;
    return true;
}

// The index of the aliased object for an index of the alias, folded; null
// when the alias or its object has no static first index.
expr_t* map_alias_index(symbol_t* alias, expr_t* index) {
    static_bounds a;
    symbol_t* object = aliased_object(alias);
    if (!object || !first_index_bounds(alias_type(alias), &a)) return nullptr;
    expr_t* left = nullptr;
    bool ascending = true;
    symbol_t* type = nullptr;
    if (!object_left(object, &left, &ascending, &type)) return nullptr;
    int64_t low = a.ascending ? a.left : a.right, high = a.ascending ? a.right : a.left;
    // The distance from the alias's left end.
    expr_t* distance = a.ascending ? operation(OP_SUBTRACT, index, integer_leaf(low, type))
                                   : operation(OP_SUBTRACT, integer_leaf(high, type), index);
    return fold_expr(operation(ascending ? OP_ADD : OP_SUBTRACT, left, distance));
}

void map_indexed_alias(symbol_t* name) {
    for (;;) {
        symbol_t* prefix = name_prefix(name);
        if (prefix && prefix->kind == SK_SLICE_NAME && prefix->payload) {
            prefix = name_prefix(prefix);
            set_name_prefix(name, prefix);
        }
        index_cell_t* index = indexed_indexes(name);
        if (!aliased_object(prefix) || !index || index->next) return;
        expr_t* mapped = map_alias_index(prefix, index->expr);
        if (!mapped) return;
        index->expr = mapped;
        set_name_prefix(name, aliased_object(prefix));
    }
}

expr_t* bound_expr(const range_t* r, bool left) {
    if (r->kind == RK_INTEGER) return integer_leaf(left ? r->left : r->right, r->base);
    return left ? r->left_expr : r->right_expr;
}

// A slice of a static slice is the same slice of the slice's prefix: a
// slice keeps the indexes of what it slices, and its bounds were checked
// against the inner slice's.
void drop_inner_slices(symbol_t* name) {
    static_bounds outer, inner;
    if (!static_range_bounds(slice_range(name), &outer)) return;
    for (symbol_t* prefix = name_prefix(name);
         prefix && prefix->kind == SK_SLICE_NAME && prefix->payload && static_range_bounds(slice_range(prefix), &inner);
         prefix = name_prefix(name))
        set_name_prefix(name, name_prefix(prefix));
}

void map_sliced_alias(symbol_t* name) {
    drop_inner_slices(name);
    while (symbol_t* object = aliased_object(name_prefix(name))) {
        symbol_t* alias = name_prefix(name);
        range_t* r = slice_range(name);
        expr_t* ignored_left = nullptr;
        bool ascending = true;
        symbol_t* type = nullptr;
        if (!r || !object_left(object, &ignored_left, &ascending, &type)) return;
        expr_t* left = map_alias_index(alias, bound_expr(r, true));
        expr_t* right = map_alias_index(alias, bound_expr(r, false));
        if (!left || !right) return;
        range_t* mapped = new_range();
        *mapped = *r;
        mapped->object_number = 0;
        mapped->kind = RK_EXPR;
        mapped->left_expr = left;
        mapped->right_expr = right;
        mapped->direction = integer_leaf(ascending ? 1 : 0, nullptr);
        set_slice_range(name, mapped);
        set_name_prefix(name, object);
    }
}

bool is_bound_attribute(int32_t id) {
    return id == ID_LEFT || id == ID_RIGHT || id == ID_HIGH || id == ID_LOW || id == ID_LENGTH;
}

}  // namespace

void reduce_attribute_of_aggregate(expr_t** cell) {
    expr_t* e = *cell;
    symbol_t* name = e && e->op == OP_LEAF ? e->leaf : nullptr;
    symbol_t* attribute = attribute_of(name);
    if (!attribute) return;
    int32_t op = joining_operator(attribute->name);
    // 'LAST_VALUE is left alone: the value of the whole port before its last
    // event is not the aggregate of its parts' own last values.
    bool aggregated = attribute->name == ID_DELAYED;
    if (!op && !aggregated) return;
    symbol_t* prefix = name_prefix(name);
    if (op && prefix && prefix->kind == SK_SLICE_NAME && prefix->payload) {
        reduce_attribute_of_aggregate_slice(cell, op);
        return;
    }
    prefix = aggregate_behind(prefix);
    if (!prefix) return;
    auto* first = aggregate_elements(prefix);
    if (!first || !first->expr || first->expr->op != OP_LEAF || !first->expr->leaf) return;
    if (!first->next && op) {
        set_name_prefix(name, first->expr->leaf);
        return;
    }
    if (aggregated) {
        e->leaf = aggregate_of_attributes(prefix, name);
        return;
    }
    expr_t* chain = attribute_chain(op, name, first);
    if (e->negated) {
        expr_t* wrapper = operation(OP_WRAPPER, chain, nullptr);
        wrapper->negated = 1;
        chain = wrapper;
    }
    *cell = chain;
}

std::vector<symbol_t*> delayed_of_each_actual(symbol_t* name) {
    std::vector<symbol_t*> parts;
    symbol_t* attribute = attribute_of(name);
    symbol_t* aggregate = attribute && attribute->name == ID_DELAYED ? aggregate_behind(name_prefix(name)) : nullptr;
    for (auto* e = aggregate ? aggregate_elements(aggregate) : nullptr; e; e = e->next)
        parts.push_back(element_attribute(name, e)->leaf);
    return parts;
}

bool alias_keeps_bounds(symbol_t* alias) {
    symbol_t* object = aliased_object(alias);
    symbol_t* type = strip_subtypes(alias_type(alias));
    if (!object || !type || (type->kind != SK_CONSTRAINED_ARRAY && type->kind != SK_UNCONSTRAINED_ARRAY)) return false;
    static_bounds own;
    expr_t* left = nullptr;
    bool ascending = true;
    symbol_t* index_type = nullptr;
    return type->kind == SK_CONSTRAINED_ARRAY &&
           (!first_index_bounds(alias_type(alias), &own) || !object_left(object, &left, &ascending, &index_type));
}

void reduce_alias_name(symbol_t** cell) {
    symbol_t* name = *cell;
    if (!name || !name->payload) return;
    switch (name->kind) {
    case SK_INDEXED_NAME:
        map_indexed_alias(name);
        break;
    case SK_SLICE_NAME:
        map_sliced_alias(name);
        break;
    case SK_ATTRIBUTE_NAME: {
        symbol_t* prefix = name_prefix(name);
        symbol_t* attribute = attribute_of(name);
        if (aliased_object(prefix) && attribute && is_bound_attribute(attribute->name) && alias_type(prefix)) {
            // An alias of an unconstrained array subtype has the bounds of
            // the name it stands for; its subtype has none to give.
            symbol_t* own = strip_subtypes(alias_type(prefix));
            set_name_prefix(name, own && own->kind == SK_UNCONSTRAINED_ARRAY ? alias_name(prefix) : alias_type(prefix));
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// The element of the aggregate that position b selects: a simple choice
// naming a constant of that value, or a static expression choice of that
// value; for a range choice holding b, its element and b's distance from
// the choice's left end.
aggregate_element_t* selected_element(symbol_t* aggregate, int64_t b, int64_t* distance, bool* by_range) {
    for (auto* e = aggregate_elements(aggregate); e; e = e->next)
        for (choice_t* c = e->choices; c; c = c->next) {
            int64_t value = 0;
            static_bounds range;
            switch (c->kind) {
            case CHOICE_SIMPLE:
                if (c->symbol && c->symbol->kind == SK_CONSTANT && c->symbol->payload &&
                    value_payload(c->symbol)->kind == VK_DISCRETE &&
                    value_payload(c->symbol)->number == b) {
                    *by_range = false;
                    return e;
                }
                break;
            case CHOICE_EXPR:
                if (static_integer(c->expr, &value) && value == b) {
                    *by_range = false;
                    return e;
                }
                break;
            case CHOICE_RANGE:
                if (static_range_bounds(c->range, &range) && range.count() > 0 &&
                    (range.ascending ? b >= range.left && b <= range.right : b <= range.left && b >= range.right)) {
                    *by_range = true;
                    *distance = range.ascending ? b - range.left : range.left - b;
                    return e;
                }
                break;
            default:
                break;
            }
        }
    return nullptr;
}

}  // namespace

namespace {

// A record aggregate selected by an element's name (a record port
// associated element by element): the value of the element so named.
void select_aggregate(symbol_t** cell) {
    symbol_t* name = *cell;
    symbol_t* aggregate = name_prefix(name);
    if (!aggregate || aggregate->kind != SK_AGGREGATE || !aggregate->payload || !(name->flags & SF_NAME_SUFFIX)) return;
    for (aggregate_element_t* e = aggregate_elements(aggregate); e; e = e->next) {
        choice_t* choice = e->choices;
        if (!choice || choice->next || choice->kind != CHOICE_SIMPLE || !choice->symbol ||
            choice->symbol->kind != SK_RECORD_ELEMENT || choice->symbol->name != selected_suffix(name))
            continue;
        if (e->expr && e->expr->op == OP_LEAF && !e->expr->negated && e->expr->leaf) *cell = e->expr->leaf;
        return;
    }
}

}  // namespace

void index_aggregate(symbol_t** cell) {
    symbol_t* name = *cell;
    if (name && name->kind == SK_SELECTED_NAME && name->payload) {
        select_aggregate(cell);
        return;
    }
    if (!name || name->kind != SK_INDEXED_NAME || !name->payload) return;
    symbol_t* aggregate = name_prefix(name);
    index_cell_t* index = indexed_indexes(name);
    int64_t b = 0;
    if (!aggregate || aggregate->kind != SK_AGGREGATE || !aggregate->payload || !index || index->next ||
        !static_integer(index->expr, &b))
        return;
    int64_t distance = 0;
    bool by_range = false;
    aggregate_element_t* e = selected_element(aggregate, b, &distance, &by_range);
    symbol_t* value = e && e->expr && e->expr->op == OP_LEAF && !e->expr->negated ? e->expr->leaf : nullptr;
    if (!value) return;
    if (!by_range) {
        *cell = value;
        return;
    }
    // Position b of a range choice is an element of the array it names.
    static_bounds array;
    if (!first_index_bounds(ident_type(value), &array)) return;
    symbol_t* element = clone_symbol(name);
    auto* position = static_cast<index_cell_t*>(alloc_node(sizeof(index_cell_t)));
    position->expr = integer_leaf(array.at(distance), nullptr);
    set_name_prefix(element, value);
    set_indexed_indexes(element, position);
    *cell = element;
    scan_id(cell);
}
