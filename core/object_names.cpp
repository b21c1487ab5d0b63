#include "object_names.h"

#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "static_values.h"
#include "types.h"

static int32_t attribute_id(const symbol_t* attribute_name) {
    const symbol_t* attr = attribute_name_attribute(attribute_name);
    return attr ? attr->name : 0;
}

bool is_implicit_signal_attribute(const symbol_t* s) {
    if (!s || s->kind != SK_ATTRIBUTE_NAME) return false;
    int32_t id = attribute_id(s);
    return id == ID_DELAYED || id == ID_STABLE || id == ID_QUIET || id == ID_TRANSACTION;
}

bool is_signal_attribute_id(int32_t id) {
    switch (id) {
    case ID_EVENT: case ID_ACTIVE: case ID_LAST_EVENT: case ID_LAST_ACTIVE: case ID_LAST_VALUE: case ID_DRIVING:
    case ID_DRIVING_VALUE:
        return true;
    default: return false;
    }
}

symbol_t* implicit_signal_named(symbol_t* s) {
    while (s && s->kind == SK_ALIAS) s = alias_name(s);
    return is_implicit_signal_attribute(s) ? s : nullptr;
}

symbol_t* object_of_name(symbol_t* s) {
    if (!s) return placeholder_constant;
    switch (s->kind) {
    case SK_ALIAS:
        return object_of_name(alias_name(s));
    case SK_SELECTED_NAME:
        // The prefix may itself be a selected name (lib.pkg.obj): resolving
        // it first tells a region prefix from a record prefix.
        if (is_region_symbol(resolve_selected(name_prefix(s)))) return object_of_name(resolve_selected(s));
        return object_of_name(name_prefix(s));
    case SK_INDEXED_NAME:
    case SK_SLICE_NAME:
        return object_of_name(name_prefix(s));
    case SK_ATTRIBUTE_NAME:
        if (attribute_id(s) == QUALIFIED_EXPRESSION_ID) {
            expr_t* argument = attribute_name_parameter(s);
            if (argument && argument->op == 0 && argument->leaf) return object_of_name(argument->leaf);
            return s;
        }
        return object_of_name(name_prefix(s));
    default:
        return s;
    }
}

static void add_signal(list_cell_t** list, symbol_t* s) { *list = new_list_cell(s, *list); }

static void add_if_signal(list_cell_t** list, symbol_t* s) {
    if (s && s->kind == SK_SIGNAL) add_signal(list, s);
}

static void collect_name_signals(list_cell_t** list, symbol_t* s);

// The signals a part reads of what it is a part of: a signal, or the
// signals of an aggregate (the actuals of a port associated part by part
// that the elaborator put in the port's place).
static void add_whole_signals(list_cell_t** list, symbol_t* whole) {
    if (whole && whole->kind == SK_AGGREGATE && whole->payload)
        collect_signals_list(list, whole);
    else
        add_if_signal(list, whole);
}

void collect_signals(list_cell_t** list, expr_t* e) {
    if (!e) return;
    if (e->op != 0) {
        collect_signals(list, e->left);
        collect_signals(list, e->right);
        return;
    }
    collect_name_signals(list, e->leaf);
}

// The signals a name reads: the signal it denotes (of an element, a slice
// or a record field, the whole signal) and those of its index and bound
// expressions.
static void collect_name_signals(list_cell_t** list, symbol_t* s) {
    if (!s) return;
    switch (s->kind) {
    case SK_INDEXED_NAME:
        for (index_cell_t* c = indexed_indexes(s); c; c = c->next) collect_signals(list, c->expr);
        add_whole_signals(list, object_of_name(s));
        break;
    case SK_SLICE_NAME: {
        range_t* r = slice_range(s);
        if (r && r->kind == RK_EXPR) {
            collect_signals(list, r->left_expr);
            collect_signals(list, r->right_expr);
        }
        add_whole_signals(list, object_of_name(s));
        break;
    }
    case SK_ATTRIBUTE_NAME:
        collect_signals(list, attribute_name_parameter(s));
        if (is_implicit_signal_attribute(s))
            add_signal(list, s);
        else if (symbol_t* implicit = implicit_signal_named(name_prefix(s)))
            add_signal(list, implicit);
        else
            add_if_signal(list, object_of_name(name_prefix(s)));
        break;
    case SK_AGGREGATE:
        collect_signals_list(list, s);
        break;
    case SK_CALL:
        wait_actual(list, call_args(s));
        break;
    default:
        if (symbol_t* implicit = implicit_signal_named(s))
            add_signal(list, implicit);
        else
            add_if_signal(list, object_of_name(s));
        break;
    }
}

bool is_static_part(symbol_t* name) {
    if (!name) return false;
    switch (name->kind) {
    case SK_SIGNAL: case SK_VARIABLE: case SK_CONSTANT: return true;
    case SK_ALIAS: return is_static_part(alias_name(name));
    case SK_SELECTED_NAME: return (name->flags & SF_NAME_SUFFIX) && is_static_part(name_prefix(name));
    case SK_INDEXED_NAME:
        for (index_cell_t* cell = indexed_indexes(name); cell; cell = cell->next)
            if (!is_static_expr(cell->expr)) return false;
        return is_static_part(name_prefix(name));
    case SK_SLICE_NAME:
        return slice_range(name) && slice_range(name)->kind != RK_EXPR && is_static_part(name_prefix(name));
    default: return false;
    }
}

void collect_static_prefixes(list_cell_t** list, expr_t* e) {
    if (!e) return;
    if (e->op != 0) {
        collect_static_prefixes(list, e->left);
        collect_static_prefixes(list, e->right);
        return;
    }
    symbol_t* name = e->leaf;
    symbol_t* signal = name ? object_of_name(name) : nullptr;
    if (name && name != signal && name->kind != SK_ATTRIBUTE_NAME && signal && signal->kind == SK_SIGNAL &&
        is_static_part(name)) {
        add_signal(list, name);
        return;
    }
    collect_signals(list, e);
}

void collect_signals_list(list_cell_t** list, symbol_t* aggregate) {
    for (aggregate_element_t* el = aggregate_elements(aggregate); el; el = el->next) collect_signals(list, el->expr);
}

void wait_actual(list_cell_t** list, list_cell_t* associations) {
    for (list_cell_t* c = associations; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || a->kind != SK_ASSOCIATION) fatal_error("C0034 Internal error: wait_actual");
        switch (assoc_form(a)) {
        case 0:
            collect_name_signals(list, assoc_name(a));
            break;
        case 1:
            if (assoc_name(a))
                collect_name_signals(list, assoc_name(a));
            else
                collect_signals(list, assoc_expr(a));
            break;
        case 2:
            collect_signals(list, assoc_expr(a));
            break;
        case 3:
            break;
        default:
            fatal_error("C0034 : Internal error: wait_actual.1");
        }
    }
}

void add_sensitivity(symbol_t* name, list_cell_t** sensitivity) {
    symbol_t* signal = (name && (name->kind == SK_SIGNAL || is_implicit_signal_attribute(name)))
                           ? name : object_of_name(name);
    for (list_cell_t* c = *sensitivity; c; c = c->next)
        if (c->elem == signal) return;
    add_signal(sensitivity, signal);
}
