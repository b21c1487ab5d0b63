#include "generic_values.h"

#include <algorithm>
#include <set>

#include "call_resolution.h"  // association words
#include "copying.h"
#include "elab_evaluation.h"
#include "folding.h"
#include "ident_table.h"
#include "payload_access.h"
#include "types.h"
#include "walk.h"

namespace {

// The value an instance block's generic takes from its association (its
// default when the association is open or missing), as a static literal or
// constant; null when it is not static. Generics of the blocks around it
// that are marked stand for their values.
symbol_t* static_generic_value(symbol_t* generic, symbol_t* association) {
    expr_t* actual = nullptr;
    int32_t form = association && association->payload ? assoc_form(association) : FORM_OPEN;
    if (form == FORM_NAME) {
        actual = new_expr_node();
        actual->leaf = assoc_name(association);
    } else if (form == FORM_EXPR || form == FORM_NAME_OR_EXPR) {
        actual = assoc_expr(association);
    } else {
        actual = value_payload(generic)->default_expr;
    }
    if (!actual) return nullptr;
    expr_t* copy = copy_expr(actual);
    int64_t number = 0;
    if (static_integer(copy, &number)) {
        symbol_t* c = new_symbol(SK_CONSTANT);
        c->name = ID_ANONYMOUS;
        value_t* v = value_payload(c);
        v->kind = VK_DISCRETE;
        v->number = (int32_t)number;
        v->type = value_payload(generic)->type;
        return c;
    }
    expr_t* folded = fold_expr(copy);
    if (folded && folded->op == OP_LEAF && !folded->negated && is_static_expr(folded)) return folded->leaf;
    return nullptr;
}

// The actual name a port of an unconstrained array type is associated
// with (not through a conversion): the port has its bounds. Null for
// another port or association.
symbol_t* bounds_giving_actual(symbol_t* port, symbol_t* association) {
    if (!port || port->kind != SK_SIGNAL || !port->payload || (port->flags & SF_SUBSTITUTE)) return nullptr;
    symbol_t* type = ident_type(port);
    if (!type || strip_subtypes(type)->kind != SK_UNCONSTRAINED_ARRAY) return nullptr;
    if (!association || !association->payload || assoc_form(association) != FORM_NAME || (association->flags & 0x30))
        return nullptr;
    symbol_t* actual = assoc_name(association);
    // The actual is itself such a port of a block around: what it stands for.
    while (actual && (actual->flags & SF_SUBSTITUTE) && symbol_substitute(actual)) actual = symbol_substitute(actual);
    return actual;
}

}  // namespace

enclosing_generic_values::enclosing_generic_values(const std::vector<symbol_t*>& blocks) {
    for (symbol_t* block : blocks) {
        // A port of an unconstrained array type stands for its actual, whose
        // bounds are the port's ('RANGE, 'LEFT... of the port).
        list_cell_t* port_map = block_port_map(block);
        for (list_cell_t* p = block_ports(block); p; p = p->next, port_map = port_map ? port_map->next : nullptr) {
            symbol_t* actual = bounds_giving_actual(p->elem, port_map ? port_map->elem : nullptr);
            if (!actual) continue;
            p->elem->flags |= SF_SUBSTITUTE;
            set_symbol_substitute(p->elem, actual);
            marked_.push_back(p->elem);
        }
        list_cell_t* map = block_generic_map(block);
        for (list_cell_t* g = block_generics(block); g; g = g->next, map = map ? map->next : nullptr) {
            symbol_t* generic = g->elem;
            if (!generic || generic->kind != SK_GENERIC || !generic->payload || (generic->flags & SF_SUBSTITUTE))
                continue;
            symbol_t* value = static_generic_value(generic, map ? map->elem : nullptr);
            if (!value) continue;
            generic->flags |= SF_SUBSTITUTE;
            set_symbol_substitute(generic, value);
            marked_.push_back(generic);
        }
    }
}

enclosing_generic_values::~enclosing_generic_values() {
    for (symbol_t* generic : marked_) {  // and ports
        generic->flags &= ~SF_SUBSTITUTE;
        set_symbol_substitute(generic, nullptr);
    }
}

value_t* value_with_block_generics(expr_t* e, const std::vector<symbol_t*>& blocks) {
    if (!e) return nullptr;
    if (value_t* v = try_eval_expr(e)) return v;
    enclosing_generic_values values(blocks);
    return try_eval_expr(copy_expr(e));
}

bool generate_bounds(range_t* range, static_bounds* bounds, const std::vector<symbol_t*>& blocks) {
    if (static_range_bounds(range, bounds)) return true;
    enclosing_generic_values values(blocks);
    return static_range_bounds(copy_range(range), bounds);
}

bool generate_condition(expr_t* condition, int64_t* value, const std::vector<symbol_t*>& blocks) {
    if (static_integer(condition, value)) return true;
    enclosing_generic_values values(blocks);
    return static_integer(copy_expr(condition), value);
}

bool generate_holds(stmt_t* generate, const std::vector<symbol_t*>& blocks, bool* holds) {
    // Evaluated in copies: folding changes an expression in place, and the
    // generate is copied for each instance before it is expanded.
    if (range_t* range = loop_parameter_range(generate)) {
        static_bounds bounds;
        if (!generate_bounds(copy_range(range), &bounds, blocks)) return false;
        *holds = bounds.count() > 0;
        return true;
    }
    int64_t value = 0;
    if (!loop_condition(generate) || !generate_condition(copy_expr(loop_condition(generate)), &value, blocks))
        return false;
    *holds = value != 0;
    return true;
}

namespace {

bool holds_aggregate(const expr_t* e) {
    if (!e) return false;
    if (e->op == OP_LEAF) return e->leaf && e->leaf->kind == SK_AGGREGATE;
    return holds_aggregate(e->left) || holds_aggregate(e->right);
}

bool reads_generic(const expr_t* e) {
    if (!e) return false;
    if (e->op == OP_LEAF) return e->leaf && e->leaf->kind == SK_GENERIC;
    return reads_generic(e->left) || reads_generic(e->right);
}

}  // namespace

void give_static_generic_actuals(symbol_t* block, const std::vector<symbol_t*>& outer) {
    // Actuals static by themselves stay as they are.
    std::vector<list_cell_t*> cells;
    list_cell_t* map = block_generic_map(block);
    for (list_cell_t* g = block_generics(block); g; g = g->next, map = map ? map->next : nullptr) {
        symbol_t* association = map ? map->elem : nullptr;
        if (!map || !association || !association->payload || !g->elem || g->elem->kind != SK_GENERIC) continue;
        int32_t form = assoc_form(association);
        if (form != FORM_EXPR && form != FORM_NAME_OR_EXPR && form != FORM_NAME) continue;
        expr_t* actual = form == FORM_NAME ? nullptr : assoc_expr(association);
        if (form == FORM_NAME) {
            actual = new_expr_node();
            actual->leaf = assoc_name(association);
        }
        // Discrete values are given (what bounds types), and physical ones:
        // a 'VALUE text that is no value stops the elaboration as it does
        // in a constant's value.
        symbol_t* type = value_payload(g->elem)->type;
        if (!type || (value_class(type) != VK_DISCRETE && value_class(type) != VK_PHYSICAL)) continue;
        // A literal or a constant's name is static by itself.
        bool plain = actual && actual->op == OP_LEAF && actual->leaf &&
                     (actual->leaf->kind == SK_CONSTANT || actual->leaf->kind == SK_ENUM_LITERAL);
        if (!actual || (plain && !reads_generic(actual))) continue;
        cells.push_back(map);
    }
    if (cells.empty()) return;
    enclosing_generic_values values(outer);
    list_cell_t* generic = block_generics(block);
    map = block_generic_map(block);
    for (; generic && map; generic = generic->next, map = map->next) {
        if (std::find(cells.begin(), cells.end(), map) == cells.end()) continue;
        symbol_t* value = static_generic_value(generic->elem, map->elem);
        if (!value) {
            // Calls and attributes ('VALUE, 'IMAGE...) have values at
            // elaboration.
            expr_t* actual = assoc_expr(map->elem);
            if (assoc_form(map->elem) == FORM_NAME) {
                actual = new_expr_node();
                actual->leaf = assoc_name(map->elem);
            }
            value_t* v = actual && !holds_aggregate(actual) ? try_eval_expr(copy_expr(actual)) : nullptr;
            if (v && (v->kind == VK_DISCRETE || v->kind == VK_PHYSICAL)) {
                value = new_symbol(SK_CONSTANT);
                value->name = ID_ANONYMOUS;
                value_t* held = value_payload(value);
                held->kind = v->kind;
                held->number = v->number;
                held->physical = v->physical;
                held->type = value_payload(generic->elem)->type;
            }
        }
        if (!value || value->kind != SK_CONSTANT || value->name != ID_ANONYMOUS ||
            (value_payload(value)->kind != VK_DISCRETE && value_payload(value)->kind != VK_PHYSICAL))
            continue;
        symbol_t* association = clone_symbol(map->elem);
        expr_t* leaf = new_expr_node();
        leaf->leaf = value;
        association->payload[payload_word::assoc_form] = FORM_EXPR;
        set_word(association->payload, payload_word::assoc_expr, leaf);
        map->elem = association;
    }
}

namespace {

// A constant whose value was not known when it was analysed (a read-only
// variable until the elaborator gives it its value), of a scalar type.
bool is_unvalued_constant(const symbol_t* s) {
    return s && s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY) && s->payload && object_default(s) &&
           !is_composite_type(object_type(s));
}

}  // namespace

namespace {

using symbol_set = std::set<const symbol_t*>;

// Whether the expression reads one of `named` (or any generic, when
// `generics` is set).
bool reads_any(const expr_t* e, const symbol_set& named, bool generics = false) {
    if (!e) return false;
    if (e->op == OP_LEAF) return named.count(e->leaf) != 0 || (generics && e->leaf && e->leaf->kind == SK_GENERIC);
    return reads_any(e->left, named, generics) || reads_any(e->right, named, generics);
}

bool range_reads(const range_t* r, const symbol_set& named, bool generics = false) {
    return r && r->kind == RK_EXPR && (reads_any(r->left_expr, named, generics) || reads_any(r->right_expr, named, generics));
}

// Whether the bounds of a type (its index and element subtypes) read them.
bool type_reads(symbol_t* type, const symbol_set& named, bool generics = false, int depth = 0) {
    for (; type && type->payload && depth < 32; ++depth) {
        if (type->kind == SK_SUBTYPE) {
            if (range_reads(subtype_constraint(type), named, generics)) return true;
            type = subtype_base(type);
        } else if (type->kind == SK_CONSTRAINED_ARRAY) {
            for (list_cell_t* c = array_indexes(type); c; c = c->next)
                if (type_reads(c->elem, named, generics, depth + 1)) return true;
            type = array_element(type);
        } else {
            return false;
        }
    }
    return false;
}

// Array types whose element subtypes read generics, and constants whose
// subtypes do: the code generator takes their bounds only when static.
bool generic_bounded_types(scope_t* decls) {
    const symbol_set none;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload) continue;
        if (s->kind == SK_CONSTRAINED_ARRAY && type_reads(array_element(s), none, true)) return true;
        if (s->kind == SK_CONSTANT && type_reads(ident_type(s), none, true)) return true;
    }
    return false;
}

// The static counterpart of a type whose bounds read generics that have
// values: an anonymous type is copied with static bounds, a named type of
// the block's own gets them in place; a type shared with the architecture
// stays as it is. This runs while the instance is expanded, before its
// generics are settled: they stand for the values of the enclosing maps
// (enclosing_generic_values). Once they are settled, bounds read from them
// fold by folded_array_type (core/generic_bounds.cpp), which owns that
// rule for the elaborator and the code generator alike.
symbol_t* static_type(symbol_t* type, const symbol_set& shared, int depth = 0) {
    const symbol_set none;
    if (!type || !type->payload || depth > 32 || shared.count(type) || !type_reads(type, none, true)) return type;
    bool own = type->name != ID_ANONYMOUS;
    if (type->kind == SK_SUBTYPE) {
        range_t* r = subtype_constraint(type);
        range_t* fixed = r;
        static_bounds bounds;
        if (r && r->kind == RK_EXPR && range_reads(r, none, true)) {
            range_t* copy = copy_range(r);
            if (static_range_bounds(copy, &bounds) && copy->base && value_class(copy->base) == VK_DISCRETE) {
                copy->kind = RK_INTEGER;
                copy->left = (int32_t)bounds.left;
                copy->right = (int32_t)bounds.right;
                fixed = copy;
            }
        }
        symbol_t* base = static_type(subtype_base(type), shared, depth + 1);
        if (fixed == r && base == subtype_base(type)) return type;
        symbol_t* result = own ? type : clone_symbol(type);
        set_subtype_constraint(result, fixed);
        set_subtype_base(result, base);
        return result;
    }
    if (type->kind == SK_CONSTRAINED_ARRAY) {
        bool changed = false;
        list_cell_t* indexes = nullptr;
        list_cell_t** tail = &indexes;
        for (list_cell_t* c = array_indexes(type); c; c = c->next) {
            symbol_t* index = static_type(c->elem, shared, depth + 1);
            changed = changed || index != c->elem;
            *tail = new_list_cell(index, nullptr);
            tail = &(*tail)->next;
        }
        symbol_t* element = static_type(array_element(type), shared, depth + 1);
        if (!changed && element == array_element(type)) return type;
        symbol_t* result = own ? type : clone_symbol(type);
        set_array_indexes(result, indexes);
        set_array_element(result, element);
        return result;
    }
    return type;
}

// Object types and instance generic actuals of the declarations (and of
// the regions in them) that read them.
bool decls_read(scope_t* decls, const symbol_set& named) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload || s->kind == SK_SUBPROGRAM) continue;
        if (s->kind == SK_SIGNAL || s->kind == SK_VARIABLE || s->kind == SK_CONSTANT) {
            if (type_reads(ident_type(s), named)) return true;
        } else if (s->kind == SK_INSTANCE) {
            for (list_cell_t* c = instance_generic_map(s); c; c = c->next) {
                symbol_t* a = c->elem;
                if (!a || !a->payload) continue;
                int32_t form = assoc_form(a);
                if (form == FORM_NAME && named.count(assoc_name(a))) return true;
                if ((form == FORM_EXPR || form == FORM_NAME_OR_EXPR) && reads_any(assoc_expr(a), named)) return true;
            }
        } else if (s->kind == SK_BLOCK || s->kind == SK_PROCESS || s->kind == SK_GENERATE_LABEL || s->kind == SK_REGION) {
            if (decls_read(region_decls(s), named)) return true;
        }
    }
    return false;
}

// Generate ranges and conditions of the statements (and of the blocks and
// generates in them) that read them.
bool generates_read(stmt_t* statements, const symbol_set& named) {
    for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_BLOCK && generates_read(block_statements(s), named)) return true;
        if (s->kind != STMT_GENERATE) continue;
        if (range_reads(loop_parameter_range(s), named) || reads_any(loop_condition(s), named)) return true;
        if (generates_read(loop_statements(s), named)) return true;
    }
    return false;
}

}  // namespace

bool declares_unvalued_constants(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
        if (is_unvalued_constant(l->symbol)) return true;
    return false;
}

bool bounds_from_unvalued_constants(scope_t* decls, stmt_t* statements) {
    symbol_set named;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
        if (is_unvalued_constant(l->symbol)) named.insert(l->symbol);
    if (generic_bounded_types(decls)) return true;
    if (named.empty()) return false;
    // A constant read by another such constant stands for it too.
    for (bool grown = true; grown;) {
        grown = false;
        for (decl_link_t* l = decls->first; l; l = l->next)
            if (is_unvalued_constant(l->symbol) && !named.count(l->symbol) &&
                reads_any(object_default(l->symbol), named)) {
                named.insert(l->symbol);
                grown = true;
            }
    }
    return decls_read(decls, named) || generates_read(statements, named);
}

void value_block_constants(scope_t* decls, scope_t* original, const std::vector<symbol_t*>& blocks) {
    // Declarations the block shares with the architecture keep reading the
    // generics when the design runs.
    std::set<const symbol_t*> shared;
    for (decl_link_t* l = original ? original->first : nullptr; l; l = l->next) shared.insert(l->symbol);
    enclosing_generic_values values(blocks);
    // Types, then the objects of the block's own, take static bounds.
    for (decl_link_t* l = decls->first; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload || shared.count(s)) continue;
        if (s->kind == SK_CONSTRAINED_ARRAY || s->kind == SK_SUBTYPE) static_type(s, shared);
    }
    for (decl_link_t* l = decls->first; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload || shared.count(s)) continue;
        if (s->kind == SK_SIGNAL || s->kind == SK_VARIABLE) set_object_type(s, static_type(object_type(s), shared));
        else if (s->kind == SK_CONSTANT) value_payload(s)->type = static_type(value_payload(s)->type, shared);
    }
    // In declaration order: a constant may read the ones declared before it.
    std::vector<symbol_t*> in_order;
    for (decl_link_t* l = decls->first; l; l = l->next)
        if (is_unvalued_constant(l->symbol) && !shared.count(l->symbol)) in_order.insert(in_order.begin(), l->symbol);
    for (symbol_t* constant : in_order) {
        expr_t* declared = object_default(constant);
        set_object_default(constant, copy_expr(declared));
        if (make_constant(constant) != 0) set_object_default(constant, declared);
    }
}

namespace {

// The actual of an association of a generic of an array type when it is
// an expression (not a literal or name); null otherwise.
expr_t* array_expression_actual(symbol_t* generic, symbol_t* association) {
    if (!generic || generic->kind != SK_GENERIC || !generic->payload || !association || !association->payload)
        return nullptr;
    int32_t form = assoc_form(association);
    expr_t* actual = form == FORM_EXPR || form == FORM_NAME_OR_EXPR ? assoc_expr(association) : nullptr;
    symbol_t* type = strip_subtypes(value_payload(generic)->type);
    if (!actual || actual->op == OP_LEAF || holds_aggregate(actual) || !type ||
        (type->kind != SK_UNCONSTRAINED_ARRAY && type->kind != SK_CONSTRAINED_ARRAY))
        return nullptr;
    return actual;
}

}  // namespace

namespace {

// Whether the expression calls a function or reads an attribute ('VALUE).
bool calls(const expr_t* e) {
    if (!e) return false;
    if (e->op == OP_LEAF) return e->leaf && (e->leaf->kind == SK_CALL || e->leaf->kind == SK_ATTRIBUTE_NAME);
    return calls(e->left) || calls(e->right);
}

// An association whose actual is computed by calls or attributes.
bool computed_actual(symbol_t* association) {
    if (!association || !association->payload) return false;
    int32_t form = assoc_form(association);
    if (form == FORM_NAME) {
        symbol_t* name = assoc_name(association);
        return name && (name->kind == SK_CALL || name->kind == SK_ATTRIBUTE_NAME);
    }
    return (form == FORM_EXPR || form == FORM_NAME_OR_EXPR) && calls(assoc_expr(association));
}

// A generic left open whose default is computed by calls.
bool open_with_computed_default(symbol_t* generic, symbol_t* association) {
    if (!generic || generic->kind != SK_GENERIC || !generic->payload) return false;
    if (association && association->payload && assoc_form(association) != FORM_OPEN) return false;
    return calls(value_payload(generic)->default_expr);
}

}  // namespace

bool maps_elaboration_values(list_cell_t* generics, list_cell_t* map) {
    for (; generics && map; generics = generics->next, map = map->next)
        if (array_expression_actual(generics->elem, map->elem) || computed_actual(map->elem) ||
            open_with_computed_default(generics->elem, map->elem))
            return true;
    return false;
}

void fold_array_generic_actuals(symbol_t* block) {
    list_cell_t* map = block_generic_map(block);
    for (list_cell_t* g = block_generics(block); g && map; g = g->next, map = map->next) {
        symbol_t* association = map->elem;
        expr_t* actual = array_expression_actual(g->elem, association);
        if (!actual) continue;
        value_t* v = try_eval_expr(copy_expr(actual));
        if (!v || (v->kind != VK_STRING && v->kind != VK_DISCRETE_ARRAY) || !v->type) continue;
        // The value as an array of its own bounds, as a folded
        // concatenation holds it.
        value_t none{};
        none.kind = VK_DISCRETE_ARRAY;
        none.type = v->type;
        value_t* held = new_value();
        if (!arraycat(held, v, &none)) continue;
        symbol_t* constant = new_symbol(SK_CONSTANT);
        constant->name = ID_ANONYMOUS;
        *value_payload(constant) = *held;
        expr_t* leaf = new_expr_node();
        leaf->leaf = constant;
        symbol_t* own = clone_symbol(association);
        own->payload[payload_word::assoc_form] = FORM_EXPR;
        set_word(own->payload, payload_word::assoc_expr, leaf);
        map->elem = own;
    }
}
