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

namespace {

// What a collector adds for a name of a part of a signal: the whole signal,
// or the longest static prefix of the name (the part itself when it is
// static, else the static part it is a part of) as a wait of a concurrent
// statement does.
enum class Reach { whole_signals, static_prefixes };

void collect(list_cell_t** list, expr_t* e, Reach reach);
void collect_name(list_cell_t** list, symbol_t* s, Reach reach);
void collect_actuals(list_cell_t** list, list_cell_t* associations, Reach reach);

void collect_aggregate(list_cell_t** list, symbol_t* aggregate, Reach reach) {
    for (aggregate_element_t* el = aggregate_elements(aggregate); el; el = el->next) collect(list, el->expr, reach);
}

// The signals a part reads of what it is a part of: a signal, or the
// signals of an aggregate (the actuals of a port associated part by part
// that the elaborator put in the port's place).
void add_whole_signals(list_cell_t** list, symbol_t* whole, Reach reach) {
    if (whole && whole->kind == SK_AGGREGATE && whole->payload)
        collect_aggregate(list, whole, reach);
    else
        add_if_signal(list, whole);
}

void collect(list_cell_t** list, expr_t* e, Reach reach) {
    if (!e) return;
    if (e->op != 0) {
        collect(list, e->left, reach);
        collect(list, e->right, reach);
        return;
    }
    collect_name(list, e->leaf, reach);
}

// A static name of a part of a signal (an element, a slice, a record
// element); not an attribute name, which denotes a value or a signal of
// its own.
bool is_static_signal_part(symbol_t* name) {
    if (!name || name->kind == SK_ATTRIBUTE_NAME) return false;
    symbol_t* signal = object_of_name(name);
    return name != signal && signal && signal->kind == SK_SIGNAL && is_static_part(name);
}

// What a part of a signal reaches when the name is not static: the whole
// signal, or (for the longest static prefix) what its prefix reaches.
void collect_prefix(list_cell_t** list, symbol_t* s, Reach reach) {
    if (reach == Reach::static_prefixes)
        collect_name(list, name_prefix(s), reach);
    else
        add_whole_signals(list, object_of_name(s), reach);
}

// The signals a name reads: the signal it denotes (of an element, a slice
// or a record field, the whole signal or the longest static prefix) and
// those of its index and bound expressions.
void collect_name(list_cell_t** list, symbol_t* s, Reach reach) {
    if (!s) return;
    if (reach == Reach::static_prefixes && is_static_signal_part(s)) {
        add_signal(list, s);
        return;
    }
    switch (s->kind) {
    case SK_INDEXED_NAME:
        for (index_cell_t* c = indexed_indexes(s); c; c = c->next) collect(list, c->expr, reach);
        collect_prefix(list, s, reach);
        break;
    case SK_SLICE_NAME: {
        range_t* r = slice_range(s);
        if (r && r->kind == RK_EXPR) {
            collect(list, r->left_expr, reach);
            collect(list, r->right_expr, reach);
        }
        collect_prefix(list, s, reach);
        break;
    }
    case SK_SELECTED_NAME:
        if (reach == Reach::static_prefixes && !is_region_symbol(resolve_selected(name_prefix(s))))
            collect_name(list, name_prefix(s), reach);
        else
            add_if_signal(list, object_of_name(s));
        break;
    case SK_ATTRIBUTE_NAME:
        collect(list, attribute_name_parameter(s), reach);
        if (is_implicit_signal_attribute(s))
            add_signal(list, s);
        else if (symbol_t* implicit = implicit_signal_named(name_prefix(s)))
            add_signal(list, implicit);
        else if (reach == Reach::static_prefixes)
            collect_name(list, name_prefix(s), reach);  // v(3)'EVENT reads v(3)
        else
            add_if_signal(list, object_of_name(name_prefix(s)));
        break;
    case SK_AGGREGATE:
        collect_aggregate(list, s, reach);
        break;
    case SK_CALL:
        collect_actuals(list, call_args(s), reach);
        break;
    default:
        if (symbol_t* implicit = implicit_signal_named(s))
            add_signal(list, implicit);
        else
            add_if_signal(list, object_of_name(s));
        break;
    }
}

void collect_actuals(list_cell_t** list, list_cell_t* associations, Reach reach) {
    for (list_cell_t* c = associations; c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || a->kind != SK_ASSOCIATION) fatal_error("C0034 Internal error: wait_actual");
        switch (assoc_form(a)) {
        case 0:
            collect_name(list, assoc_name(a), reach);
            break;
        case 1:
            if (assoc_name(a))
                collect_name(list, assoc_name(a), reach);
            else
                collect(list, assoc_expr(a), reach);
            break;
        case 2:
            collect(list, assoc_expr(a), reach);
            break;
        case 3:
            break;
        default:
            fatal_error("C0034 : Internal error: wait_actual.1");
        }
    }
}

}  // namespace

void collect_signals(list_cell_t** list, expr_t* e) { collect(list, e, Reach::whole_signals); }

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

void collect_static_prefixes(list_cell_t** list, expr_t* e) { collect(list, e, Reach::static_prefixes); }

void collect_signals_list(list_cell_t** list, symbol_t* aggregate) {
    collect_aggregate(list, aggregate, Reach::whole_signals);
}

void wait_actual(list_cell_t** list, list_cell_t* associations) {
    collect_actuals(list, associations, Reach::whole_signals);
}

void add_sensitivity(symbol_t* name, list_cell_t** sensitivity) {
    symbol_t* signal = (name && (name->kind == SK_SIGNAL || is_implicit_signal_attribute(name)))
                           ? name : object_of_name(name);
    for (list_cell_t* c = *sensitivity; c; c = c->next)
        if (c->elem == signal) return;
    add_signal(sensitivity, signal);
}

symbol_t* named_actual(symbol_t* association) {
    if (assoc_form(association) == 0) return assoc_name(association);
    expr_t* e = assoc_expr(association);
    return e && e->op == 0 && !e->negated ? e->leaf : nullptr;
}

symbol_t* part_port_alias(const symbol_t* port, symbol_t* association) {
    if (!port || port->kind != SK_SIGNAL || !association || association->kind != SK_ASSOCIATION ||
        !association->payload)
        return nullptr;
    symbol_t* actual = named_actual(association);
    return actual && actual->kind == SK_ALIAS ? actual : nullptr;
}
