#include "map_checks.h"

#include "analyzer_queries.h"
#include "attributes.h"
#include "binding.h"
#include "binding_ranges.h"
#include "call_resolution.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "object_header.h"  // vhdl93
#include "object_writer.h"
#include "payload_access.h"
#include "static_values.h"
#include "types.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Association word 4: the conversion function of the formal.
const int ASSOC_CONVERSION = payload_word::assoc_conversion;

const char* instance_name() { return ident_name(current_instance_name); }

int32_t designator_name(const symbol_t* a) {
    const word_t* part = word<word_t>(a, ASSOC_FORMAL);
    return part ? (int32_t)part[2] : 0;
}

word_t* binding_of(const symbol_t* instance) {
    symbol_t* config_spec = instance_spec(instance);
    return config_spec ? spec_binding(config_spec) : nullptr;
}


// A fresh association with its own copy of the payload and its own object
// id (both may be written to one file), in a fresh cell: a binding's own
// cells are never linked into an instance's map.
list_cell_t* fresh_copy(const symbol_t* a) { return new_list_cell(clone_symbol(a), nullptr); }



// In a binding indication a local's name denotes the component's formal,
// as the search of the binding map by name assumes, even where the name
// also resolved to another object of the architecture (an entity port of
// the same name).
bool denotes(const symbol_t* name, const symbol_t* formal) {
    return name && formal && (name == formal || (name->name != ID_ANONYMOUS && name->name == formal->name));
}

// The component's formal that a name in a binding indication denotes.
symbol_t* component_formal(list_cell_t* formals, const symbol_t* s) {
    for (list_cell_t* f = formals; f; f = f->next)
        if (denotes(s, f->elem)) return f->elem;
    return nullptr;
}

bool is_component_formal(list_cell_t* formals, const symbol_t* s) { return component_formal(formals, s) != nullptr; }

// A constant whose value is known when the design is elaborated (a
// deferred constant whose full declaration calls a function).
bool has_elaboration_value(const symbol_t* s) { return s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY); }

// A name a binding's generic actual may read: a constant (known when the
// design is elaborated too), a generic or an enumeration literal.
bool globally_static_name(const symbol_t* s) {
    return s && (s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL ||
                 has_elaboration_value(s));
}

// A binding's generic actual is globally static: static, or operators and
// calls of pure functions over such and over constants known when the
// design is elaborated.
bool globally_static(expr_t* e) {
    if (!e) return false;
    if (is_static_expr(e)) return true;
    if (e->op != OP_LEAF) return (!e->left || globally_static(e->left)) && (!e->right || globally_static(e->right));
    if (e->leaf && e->leaf->kind == SK_CALL) return is_pure_call_over(e->leaf, globally_static, globally_static_name);
    return e->leaf && (has_elaboration_value(e->leaf) || is_uncompleted_deferred_constant(e->leaf));
}

// The value an instance gives a generic of its component: the actual of
// its generic map, else the generic's default. Null when left open.
expr_t* instance_generic_value(symbol_t* instance, list_cell_t* local_generics, const symbol_t* generic) {
    int32_t n = 0;
    for (list_cell_t* c = instance_generic_map(instance); c; c = c->next, ++n) {
        symbol_t* a = c->elem;
        if (!a || find_assoc(local_generics, a, n) != generic) continue;
        if ((int32_t)a->payload[ASSOC_FORM] == FORM_OPEN) break;
        if (expr_t* e = word<expr_t>(a, ASSOC_EXPR)) return e;
        symbol_t* name = word(a, ASSOC_NAME);
        return name ? leaf_expr(name) : nullptr;
    }
    return generic->kind == SK_GENERIC ? value_payload(generic)->default_expr : nullptr;
}

// A binding's generic actual with each name of a component generic
// replaced by the value the instance gives that generic (`g1 => g1 + g1`
// in a component configuration); the tree is copied where it changes.
// The values an instance gave its component's generics before its generic
// map was routed onto the entity's generics (whose order and designators
// the routed map no longer keeps), with that routed map.
struct component_generic_values {
    list_cell_t* noted_from = nullptr;  // the instance's map they were read from
    list_cell_t* routed = nullptr;
    std::vector<std::pair<const symbol_t*, expr_t*>> values;
};
std::unordered_map<const symbol_t*, component_generic_values> routed_generic_values;

void note_component_generic_values(symbol_t* instance, list_cell_t* local_generics) {
    component_generic_values& noted = routed_generic_values[instance];
    noted.values.clear();
    noted.noted_from = instance_generic_map(instance);
    for (list_cell_t* g = local_generics; g; g = g->next)
        if (g->elem) noted.values.push_back({g->elem, instance_generic_value(instance, local_generics, g->elem)});
}

// The value the instance gives a generic of its component, also while and
// once its generic map is routed (routing drops the designators of the
// associations it moves).
expr_t* component_generic_value(symbol_t* instance, list_cell_t* local_generics, const symbol_t* generic) {
    auto noted = routed_generic_values.find(instance);
    list_cell_t* map = instance_generic_map(instance);
    if (noted == routed_generic_values.end() || (noted->second.routed != map && noted->second.noted_from != map))
        return instance_generic_value(instance, local_generics, generic);
    for (const auto& [formal, value] : noted->second.values)
        if (formal == generic) return value;
    return nullptr;
}

expr_t* with_instance_generics(expr_t* e, symbol_t* instance, list_cell_t* local_generics);

// A call of the binding's actual with the component generics among its
// actuals replaced by the instance's values; the call itself when none is.
symbol_t* call_with_instance_generics(symbol_t* call, symbol_t* instance, list_cell_t* local_generics) {
    list_cell_t* args = nullptr;
    list_cell_t** tail = &args;
    bool changed = false;
    for (list_cell_t* c = call_args(call); c; c = c->next) {
        symbol_t* a = c->elem;
        expr_t* actual = nullptr;
        if (a && (int32_t)a->payload[ASSOC_FORM] == FORM_EXPR) {
            expr_t* e = word<expr_t>(a, ASSOC_EXPR);
            actual = with_instance_generics(e, instance, local_generics);
            if (actual == e) actual = nullptr;
        } else if (a && (int32_t)a->payload[ASSOC_FORM] == FORM_NAME) {
            // the name of a generic: as the leaf of an expression, which
            // takes the instance's value of it
            symbol_t* name = word(a, ASSOC_NAME);
            if (name && is_component_formal(local_generics, name)) {
                expr_t* leaf = leaf_expr(name);
                actual = with_instance_generics(leaf, instance, local_generics);
                if (actual == leaf) actual = nullptr;
            }
        }
        if (actual) {
            a = clone_symbol(a);
            a->payload[ASSOC_FORM] = FORM_EXPR;
            set_word(a, ASSOC_NAME, nullptr);
            set_word(a, ASSOC_EXPR, actual);
            changed = true;
        }
        *tail = new_list_cell(a, nullptr);
        tail = &(*tail)->next;
    }
    if (!changed) return call;
    symbol_t* copy = clone_symbol(call);
    set_call_args(copy, args);
    return copy;
}

expr_t* with_instance_generics(expr_t* e, symbol_t* instance, list_cell_t* local_generics) {
    if (!e) return nullptr;
    if (e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CALL) {
        symbol_t* call = call_with_instance_generics(e->leaf, instance, local_generics);
        if (call == e->leaf) return e;
        expr_t* copy = new_expr_node();
        *copy = *e;
        copy->leaf = call;
        return copy;
    }
    if (e->op == OP_LEAF) {
        symbol_t* generic = e->leaf ? component_formal(local_generics, e->leaf) : nullptr;
        expr_t* value = generic ? component_generic_value(instance, local_generics, generic) : nullptr;
        if (!value) return e;
        expr_t* copy = new_expr_node();
        *copy = *value;
        copy->negated ^= e->negated;
        return copy;
    }
    expr_t* left = with_instance_generics(e->left, instance, local_generics);
    expr_t* right = with_instance_generics(e->right, instance, local_generics);
    if (left == e->left && right == e->right) return e;
    expr_t* copy = new_expr_node();
    *copy = *e;
    copy->left = left;
    copy->right = right;
    return copy;
}

bool names_formal(const expr_t* e, const symbol_t* formal) {
    if (!e) return false;
    if (e->op == OP_LEAF && e->leaf && e->leaf->kind == SK_CALL) {
        for (list_cell_t* c = call_args(e->leaf); c; c = c->next) {
            symbol_t* a = c->elem;
            if (!a) continue;
            if ((int32_t)a->payload[ASSOC_FORM] == FORM_NAME && denotes(word(a, ASSOC_NAME), formal)) return true;
            if ((int32_t)a->payload[ASSOC_FORM] == FORM_EXPR && names_formal(word<expr_t>(a, ASSOC_EXPR), formal))
                return true;
        }
        return false;
    }
    if (e->op == OP_LEAF) return denotes(e->leaf, formal);
    return names_formal(e->left, formal) || names_formal(e->right, formal);
}

// A component generic that the binding reads inside an expression actual:
// its value reaches the entity through that expression.
bool read_by_binding_expression(list_cell_t* binding_map, const symbol_t* formal) {
    for (list_cell_t* c = binding_map; c; c = c->next)
        if (c->elem && (int32_t)c->elem->payload[ASSOC_FORM] == FORM_EXPR &&
            names_formal(word<expr_t>(c->elem, ASSOC_EXPR), formal))
            return true;
    return false;
}

void clear_pending(list_cell_t* formals) {
    for (list_cell_t* f = formals; f; f = f->next)
        if (f->elem) f->elem->pending_assoc = nullptr;
}

// The pending slot doubles as the mark that an association was found.
void pend(symbol_t* formal, list_cell_t* cell) { formal->pending_assoc = cell; }

symbol_t* association_type(const symbol_t* a) {
    if (a->payload[ASSOC_FORM] == FORM_NAME) return ident_type(word(a, ASSOC_NAME));
    return word(a, ASSOC_TYPE);
}

// The conversion function written around the formal (`f(formal) => actual`),
// or null.
symbol_t* formal_conversion(const symbol_t* a) {
    if (symbol_t* f = word(a, ASSOC_CONVERSION)) return f;
    const word_t* part = word<word_t>(a, ASSOC_FORMAL);
    return part ? reinterpret_cast<symbol_t*>(part[3]) : nullptr;
}

// The actual itself: for an actual wrapped in a conversion call, the
// call's first association.
symbol_t* actual_proper(symbol_t* a) {
    if (!(a->flags & SF_LANGUAGE_ATTR) || a->payload[ASSOC_FORM] != FORM_EXPR) return a;
    const expr_t* e = word<expr_t>(a, ASSOC_EXPR);
    symbol_t* call = e ? e->leaf : nullptr;
    list_cell_t* actuals = call && call->kind == SK_CALL ? call_args(call) : nullptr;
    return actuals && actuals->elem ? actuals->elem : a;
}

// A type conversion of a name between array types of the same form
// (`std_logic_vector(u)` as an actual, or `t(formal)` as a formal part)
// keeps the name itself in the association, which holds the type the
// conversion gives.
static bool converted_name_fits(symbol_t* formal, symbol_t* a, symbol_t* name_type) {
    if (a->payload[ASSOC_FORM] != FORM_NAME) return false;
    symbol_t* converted = word(a, ASSOC_TYPE);
    return converted && type_compatible(ident_type(formal), converted) && same_form_arrays(converted, name_type);
}

// Types of one association: through the formal's conversion function when
// there is one (its parameter takes the formal, its result goes to the
// actual), else the formal's type against the actual's.
void check_types(symbol_t* formal, symbol_t* a, const char* what) {
    const char* formal_name = ident_name(formal->name);
    if (symbol_t* conversion = formal_conversion(a)) {
        list_cell_t* params = subprogram_params(conversion);
        symbol_t* param_type = params && params->elem ? ident_type(params->elem) : nullptr;
        if (param_type && !type_compatible(param_type, ident_type(formal)))
            report_error(format_message("C0222 : Type mismatch of formal %s \"%s\" with actual of conversion function in instance %s",
                                        what, formal_name, instance_name()));
        symbol_t* result = subprogram_result(conversion);
        symbol_t* type = association_type(actual_proper(a));
        if (result && type && !type_compatible(result, type))
            report_error(format_message("C0050 : Type mismatch of formal %s conversion of \"%s\" with actual of instance %s",
                                        what, formal_name, instance_name()));
        return;
    }
    symbol_t* type = association_type(a);
    if (type && !type_compatible(ident_type(formal), type) && !converted_name_fits(formal, a, type))
        report_error(format_message("C0050 : Type mismatch of formal %s \"%s\" with actual of instance %s", what,
                                    formal_name, instance_name()));
}

void check_port_types(symbol_t* port, symbol_t* a) {
    if (vhdl93 && a->payload[ASSOC_FORM] == FORM_EXPR && !(a->flags & SF_LANGUAGE_ATTR) && (port->flags & SF_MODE) != 1)
        report_error(format_message(
            "C0161 : Port actual expressions can only be associated with formal ports of mode IN (instance %s)",
            instance_name()));
    check_types(port, a, "port");
}

// An aggregate actual (an individual association) takes the port's type
// when the port's first index range is known.
void type_aggregate_actual(symbol_t* a, symbol_t* port_type, symbol_t* instance, list_cell_t* entity_generics) {
    symbol_t* aggregate = word(a, ASSOC_NAME);
    if (a->payload[ASSOC_FORM] != FORM_NAME || !aggregate || aggregate->kind != SK_AGGREGATE) return;
    symbol_t* array = strip_subtypes(port_type);
    if (!array || (array->kind != SK_CONSTRAINED_ARRAY && array->kind != SK_UNCONSTRAINED_ARRAY)) return;
    list_cell_t* index = array_indexes(array);
    if (!index || !index->elem) return;
    if (get_range_kind(index->elem, nullptr) == RK_EXPR) {
        // Bounds read the entity's generics: the aggregate of the actuals
        // (a port associated part by part) takes the bounds the instance's
        // generic map gives, once that map is routed onto those generics.
        auto noted = routed_generic_values.find(instance);
        if (noted == routed_generic_values.end() || noted->second.routed != instance_generic_map(instance)) return;
        port_type = with_entity_generic_bounds(port_type, entity_generics, instance_generic_map(instance));
        if (!port_type) return;
    }
    set_word(a, ASSOC_TYPE, port_type);
    set_aggregate_type(aggregate, port_type);
}

// 1 when a = b folds to true.
int static_equal(expr_t* a, expr_t* b) {
    expr_t* e = new_expr_node();
    e->op = 16;
    e->left = a;
    e->right = b;
    e = fold_expr(e);
    if (e && e->op == 0 && e->leaf && e->leaf->kind == SK_CONSTANT && e->leaf->payload) return value_payload(e->leaf)->number;
    return 0;
}

}  // namespace

list_cell_t* new_association(int32_t form, expr_t* e, symbol_t* name, symbol_t* type) {
    symbol_t* a = new_symbol(SK_ASSOCIATION);
    a->payload[ASSOC_FORM] = form;
    set_word(a, ASSOC_EXPR, e);
    set_word(a, ASSOC_NAME, name);
    set_word(a, ASSOC_TYPE, type);
    return new_list_cell(a, nullptr);
}

map_binding_texts_t map_binding_texts = analyzer_map_binding_texts;

symbol_t* bound_entity(const word_t* binding) {
    symbol_t* unit = binding ? reinterpret_cast<symbol_t*>(binding[BINDING_UNIT]) : nullptr;
    if (unit && unit->kind == SK_CONFIGURATION) {
        word_t* node = configuration_items(unit);
        symbol_t* architecture = node ? reinterpret_cast<symbol_t*>(node[CONFIG_SYMBOL]) : nullptr;
        unit = architecture && architecture->kind == SK_ARCHITECTURE ? architecture_entity(architecture) : nullptr;
    }
    return unit && unit->kind == SK_ENTITY ? unit : nullptr;
}

symbol_t* binding_association_of(list_cell_t* binding_map, const symbol_t* component_formal, int32_t* position) {
    *position = -1;
    return next_binding_association(binding_map, component_formal, position);
}

symbol_t* next_binding_association(list_cell_t* binding_map, const symbol_t* component_formal, int32_t* position) {
    int32_t p = 0;
    for (list_cell_t* c = binding_map; c; c = c->next, ++p) {
        symbol_t* a = c->elem;
        if (p <= *position || !a || a->payload[ASSOC_FORM] != FORM_NAME) continue;
        symbol_t* actual = word(a, ASSOC_NAME);
        if (actual && actual->name == component_formal->name) {
            *position = p;
            return a;
        }
    }
    return nullptr;
}

void check_formal_lengths(list_cell_t* formals, list_cell_t* map) {
    // Lengths are compared by the analyzer; other tools do not check them.
    const AnalyzerQueries* queries = analyzer_queries();
    if (!queries) return;
    for (; formals && map; formals = formals->next, map = map->next) {
        symbol_t* formal = formals->elem;
        symbol_t* a = map->elem;
        // Through a conversion function the formal and the actual may
        // differ in length: the function maps one onto the other.
        if (!formal || !a || a->payload[ASSOC_FORM] == FORM_OPEN || formal_conversion(a)) continue;
        symbol_t* type = association_type(a);
        if (type && !queries->same_array_lengths(ident_type(formal), type))
            report_error(format_message("C0198 : Length mismatch with formal %s of instance %s", ident_name(formal->name),
                                        instance_name()));
    }
}

symbol_t* find_assoc(list_cell_t* formals, symbol_t* association, int32_t position) {
    int32_t name = association ? designator_name(association) : 0;
    if (!name) {
        for (list_cell_t* f = formals; f; f = f->next, --position)
            if (position == 0) return f->elem;
        return nullptr;
    }
    symbol_t* found = nullptr;
    for (list_cell_t* f = formals; f; f = f->next)
        if (f->elem && f->elem->name == name) found = f->elem;
    return found;
}

void copy_assoc_list(list_cell_t** map, list_cell_t* formals) {
    list_cell_t* first = nullptr;
    list_cell_t** tail = &first;
    for (list_cell_t* f = formals; f; f = f->next) {
        symbol_t* formal = f->elem;
        list_cell_t* cell = formal ? formal->pending_assoc : nullptr;
        if (cell) {
            formal->pending_assoc = nullptr;
            cell->next = nullptr;
        } else {
            cell = new_association(FORM_OPEN, nullptr, nullptr, nullptr);
        }
        *tail = cell;
        tail = &cell->next;
    }
    *map = first;
}

// An entity generic that the binding gives a component generic the
// instance leaves at its default: that default, as a constant of its own
// when it is static, else as the default's expression.
static void pend_component_default(symbol_t* e, symbol_t* g, expr_t* default_expr) {
    if (is_static_expr(default_expr)) {
        expr_t* own = e->kind == SK_GENERIC ? reinterpret_cast<value_t*>(e->payload)->default_expr : nullptr;
        if (own && is_static_expr(own) && static_equal(default_expr, own)) return;
        // A constant of its own: it shares neither the id nor the value
        // record of the component's generic, which a design file writes
        // once under the generic's kind.
        symbol_t* actual = clone_symbol(g);
        if (actual->payload) actual->payload[payload_word::object_number] = 0;
        actual->name = ID_ANONYMOUS;
        if (actual->kind == SK_GENERIC) actual->kind = SK_CONSTANT;
        // A generic of an unconstrained array type takes the bounds of
        // its default (a literal of its own subtype).
        symbol_t* type = ident_type(g);
        symbol_t* default_type = default_expr->op == OP_LEAF && default_expr->leaf ? ident_type(default_expr->leaf)
                                                                                      : nullptr;
        if (type && !is_constrained_type(type) && default_type && is_constrained_type(default_type)) {
            type = default_type;
            value_payload(actual)->type = type;
        }
        pend(e, new_association(FORM_NAME, nullptr, actual, type));
    } else {
        pend(e, new_association(FORM_EXPR, default_expr, nullptr, ident_type(g)));
    }
}

void map_generic_binding(symbol_t* instance) {
    word_t* binding = binding_of(instance);
    symbol_t* entity = bound_entity(binding);
    symbol_t* component = instance_unit(instance);
    if (!entity || !component) return;
    list_cell_t* formal_generics = entity_generics(entity);
    list_cell_t* local_generics = component_generics(component);
    list_cell_t* binding_map = reinterpret_cast<list_cell_t*>(binding[BINDING_GENERIC_MAP]);
    clear_pending(formal_generics);
    note_component_generic_values(instance, local_generics);

    int32_t n = 1;
    for (list_cell_t* c = instance_generic_map(instance); c; c = c->next, ++n) {
        symbol_t* a = c->elem;
        if (!a) continue;
        symbol_t* formal = find_assoc(local_generics, a, n - 1);
        if (!formal) {
            if (map_binding_texts.generic_not_in_component)
                report_error(format_message(map_binding_texts.generic_not_in_component, n, instance_name()));
            continue;
        }
        int32_t m = 0;
        symbol_t* through = binding_association_of(binding_map, formal, &m);
        if (!through) {
            if (read_by_binding_expression(binding_map, formal)) continue;
            if (map_binding_texts.generic_not_in_binding)
                report_error(format_message(map_binding_texts.generic_not_in_binding, n, instance_name()));
            continue;
        }
        // One component generic may give several entity generics their
        // value (A => LB, C => LB): each gets an association of its own.
        bool first = true;
        for (; through; through = next_binding_association(binding_map, formal, &m)) {
            symbol_t* e = find_assoc(formal_generics, through, m);
            if (!e) continue;
            check_types(e, a, "generic");
            list_cell_t* cell = first ? new_list_cell(a, nullptr) : fresh_copy(a);
            first = false;
            set_word(cell->elem, ASSOC_FORMAL, nullptr);
            pend(e, cell);
        }
    }

    int32_t k = 0;
    for (list_cell_t* c = binding_map; c; c = c->next, ++k) {
        symbol_t* a = c->elem;
        if (!a) continue;
        int32_t form = (int32_t)a->payload[ASSOC_FORM];
        if (form == FORM_EXPR) {
            symbol_t* e = find_assoc(formal_generics, a, k);
            if (!e) continue;
            if (globally_static(word<expr_t>(a, ASSOC_EXPR))) {
                list_cell_t* cell = fresh_copy(a);
                expr_t* actual = word<expr_t>(cell->elem, ASSOC_EXPR);
                set_word(cell->elem, ASSOC_EXPR, with_instance_generics(actual, instance, local_generics));
                pend(e, cell);
            } else
                report_error("C0053 : Generic map aspect must contain static expressions");
        } else if (form == FORM_NAME && !is_component_formal(local_generics, word(a, ASSOC_NAME))) {
            symbol_t* e = find_assoc(formal_generics, a, k);
            if (!e) continue;
            symbol_t* named = word(a, ASSOC_NAME);
            if (named && !globally_static_name(named))
                report_error("C0053 : Generic map aspect must contain static expressions");
            pend(e, fresh_copy(a));
        }
    }

    for (list_cell_t* c = local_generics; c; c = c->next) {
        symbol_t* g = c->elem;
        if (!g || g->kind != SK_GENERIC) continue;
        auto* value = reinterpret_cast<value_t*>(g->payload);
        expr_t* default_expr = value->default_expr;
        if (!default_expr) continue;
        int32_t m = 0;
        for (symbol_t* through = binding_association_of(binding_map, g, &m); through;
             through = next_binding_association(binding_map, g, &m))
            if (symbol_t* e = find_assoc(formal_generics, through, m); e && !e->pending_assoc)
                pend_component_default(e, g, default_expr);
    }

    bool open_without_default = false;
    for (list_cell_t* c = formal_generics; c; c = c->next) {
        symbol_t* e = c->elem;
        if (!e) continue;
        if (!e->pending_assoc && e->kind == SK_GENERIC && !value_payload(e)->default_expr)
            open_without_default = true;
    }
    if (open_without_default && map_binding_texts.generics_left_open)
        report_error(format_message(map_binding_texts.generics_left_open, instance_name()));
    list_cell_t* map = nullptr;
    copy_assoc_list(&map, formal_generics);
    set_instance_generic_map(instance, map);
    routed_generic_values[instance].routed = map;
}

std::unordered_map<const symbol_t*, std::vector<unrouted_port_t>> unrouted_ports;

namespace {

// ---- binding actuals that read parts of component ports ---------------------------------
//
// A binding may associate an entity port with an element or a slice of a
// component port, or element by element with parts of component ports
// (`c(0) => c(1), c(1) => c(0)`, an aggregate actual). The instance's actual
// of such a component port then reaches the entity through those parts.

// The instance's associations of the component ports that its binding reads
// in parts.
using port_actuals_t = std::vector<std::pair<const symbol_t*, symbol_t*>>;

// The object a name starts from: the prefix of its indexed names, slices and
// selected names (of objects, not of regions) followed to the end.
symbol_t* name_root(symbol_t* name) {
    while (name && name->payload &&
           (name->kind == SK_INDEXED_NAME || name->kind == SK_SLICE_NAME ||
            (name->kind == SK_SELECTED_NAME && !is_region_symbol(name_prefix(name)))))
        name = name_prefix(name);
    return name;
}

// Whether a binding actual reads the component port in parts: a part of
// it, or the port itself or a part of it inside an aggregate.
bool reads_in_parts(symbol_t* actual, const symbol_t* port, bool in_aggregate) {
    if (!actual) return false;
    if (actual->kind == SK_AGGREGATE && actual->payload) {
        for (auto* el = aggregate_elements(actual); el; el = el->next)
            if (el->expr && el->expr->op == OP_LEAF && reads_in_parts(el->expr->leaf, port, true)) return true;
        return false;
    }
    symbol_t* root = name_root(actual);
    return denotes(root, port) && (in_aggregate || root != actual);
}

bool binding_reads_in_parts(list_cell_t* binding_map, const symbol_t* port) {
    for (list_cell_t* c = binding_map; c; c = c->next)
        if (c->elem && (int32_t)c->elem->payload[ASSOC_FORM] == FORM_NAME &&
            reads_in_parts(word(c->elem, ASSOC_NAME), port, false))
            return true;
    return false;
}

// What stands for the component port in a binding actual: for the whole
// port, the instance's actual itself; for a part, an alias of the port's
// subtype onto that actual, so that indexes and slices keep addressing the
// port's own positions. Null when the instance gives the port no name.
symbol_t* port_stand_in(const symbol_t* port, const port_actuals_t& actuals, bool whole) {
    for (const auto& [local, association] : actuals) {
        if (local != port) continue;
        if ((int32_t)association->payload[ASSOC_FORM] != FORM_NAME) return nullptr;
        symbol_t* actual = word(association, ASSOC_NAME);
        if (whole || !actual) return actual;
        symbol_t* alias = new_symbol(SK_ALIAS);
        set_alias_type(alias, ident_type(const_cast<symbol_t*>(port)));
        set_alias_name(alias, actual);
        return alias;
    }
    return nullptr;
}

// A binding actual with every component port that it reads replaced by
// what stands for it; copied where it changes. A port the instance gives no
// name is reported (the instance's name ends the text).
symbol_t* with_port_actuals(symbol_t* actual, list_cell_t* local_ports, const port_actuals_t& actuals, bool whole) {
    if (!actual || !actual->payload) return actual;
    if (actual->kind == SK_AGGREGATE) {
        aggregate_element_t* first = nullptr;
        aggregate_element_t** tail = &first;
        bool changed = false;
        for (auto* el = aggregate_elements(actual); el; el = el->next) {
            auto* copy = static_cast<aggregate_element_t*>(alloc_node(sizeof(aggregate_element_t)));
            *copy = *el;
            copy->next = nullptr;
            symbol_t* leaf = el->expr && el->expr->op == OP_LEAF ? el->expr->leaf : nullptr;
            symbol_t* replaced = with_port_actuals(leaf, local_ports, actuals, true);
            if (replaced != leaf) {
                copy->expr = leaf_expr(replaced);
                changed = true;
            }
            *tail = copy;
            tail = &copy->next;
        }
        if (!changed) return actual;
        symbol_t* aggregate = clone_symbol(actual);
        set_aggregate_elements(aggregate, first);
        return aggregate;
    }
    if (name_root(actual) != actual) {
        symbol_t* prefix = name_prefix(actual);
        symbol_t* replaced = with_port_actuals(prefix, local_ports, actuals, false);
        if (replaced == prefix) return actual;
        symbol_t* name = clone_symbol(actual);
        set_name_prefix(name, replaced);
        return name;
    }
    symbol_t* port = component_formal(local_ports, actual);
    if (!port) return actual;
    symbol_t* stand_in = port_stand_in(port, actuals, whole);
    if (!stand_in)
        report_error(format_message("C0135 : Component port %s is read in parts by the binding of instance %s "
                                    "and needs a name as its actual",
                                    ident_name(port->name), instance_name()));
    return stand_in ? stand_in : actual;
}

}  // namespace

static bool map_port_actuals(symbol_t* instance, word_t* binding, symbol_t* entity) {
    symbol_t* component = instance_unit(instance);
    list_cell_t* formal_ports = entity_ports(entity);
    list_cell_t* local_ports = component_ports(component);
    list_cell_t* binding_map = reinterpret_cast<list_cell_t*>(binding[BINDING_PORT_MAP]);
    clear_pending(formal_ports);
    unrouted_ports.erase(instance);

    port_actuals_t read_in_parts;
    int32_t p = 0;
    for (list_cell_t* c = instance_port_map(instance); c; c = c->next, ++p) {
        symbol_t* a = c->elem;
        if (!a || a->payload[ASSOC_FORM] == FORM_OPEN) continue;
        symbol_t* formal = find_assoc(local_ports, a, p);
        if (!formal) {
            report_error(format_message(map_binding_texts.port_not_in_component, p + 1, instance_name()));
            continue;
        }
        int32_t q = 0;
        symbol_t* through = binding_association_of(binding_map, formal, &q);
        if (!through && binding_reads_in_parts(binding_map, formal)) {
            read_in_parts.push_back({formal, a});
            continue;
        }
        if (!through) {
            if (map_binding_texts.port_not_in_binding)
                report_error(format_message(map_binding_texts.port_not_in_binding, p + 1, instance_name()));
            else
                unrouted_ports[instance].push_back({formal->name, a});
            continue;
        }
        symbol_t* e = find_assoc(formal_ports, through, q);
        if (!e) continue;
        list_cell_t* cell = new_list_cell(a, nullptr);
        const word_t* part = word<word_t>(a, ASSOC_FORMAL);
        if (!part || part[1] != 1) set_word(a, ASSOC_FORMAL, nullptr);
        type_aggregate_actual(a, ident_type(e), instance, entity_generics(entity));
        check_port_types(e, a);
        pend(e, cell);
    }

    int32_t k = 0;
    for (list_cell_t* c = binding_map; c; c = c->next, ++k) {
        symbol_t* a = c->elem;
        if (!a) continue;
        int32_t form = (int32_t)a->payload[ASSOC_FORM];
        bool direct = form == FORM_EXPR || (form == FORM_NAME && !is_component_formal(local_ports, word(a, ASSOC_NAME)));
        if (!direct) continue;
        symbol_t* e = find_assoc(formal_ports, a, k);
        if (!e) continue;
        list_cell_t* cell = fresh_copy(a);
        if (form == FORM_NAME) {
            symbol_t* actual = word(a, ASSOC_NAME);
            symbol_t* routed = with_port_actuals(actual, local_ports, read_in_parts, false);
            if (routed != actual) {
                set_word(cell->elem, ASSOC_NAME, routed);
                type_aggregate_actual(cell->elem, ident_type(e), instance, entity_generics(entity));
            }
        }
        pend(e, cell);
    }

    for (list_cell_t* c = local_ports; c; c = c->next) {
        symbol_t* port = c->elem;
        if (!port || !object_default(port)) continue;
        int32_t m = 0;
        symbol_t* through = binding_association_of(binding_map, port, &m);
        symbol_t* e = through ? find_assoc(formal_ports, through, m) : nullptr;
        if (!e || e->pending_assoc) continue;
        // The default reads the component's generics with the values the
        // instance gives them (the port's subtype already does).
        expr_t* default_expr = with_instance_generics(object_default(port), instance, component_generics(component));
        symbol_t* type = ident_type(port);
        if (default_expr->op == 0 && default_expr->leaf && default_expr->leaf->kind == SK_AGGREGATE) {
            symbol_t* aggregate = subst_range_generics(default_expr->leaf, instance);
            if (aggregate != default_expr->leaf) {
                // An aggregate of the port's subtype has the bounds the
                // instance gives the port.
                if (aggregate_type(default_expr->leaf) == type) type = aggregate_type(aggregate);
                default_expr = new_expr_node();
                default_expr->leaf = aggregate;
            }
        }
        pend(e, new_association(FORM_EXPR, default_expr, nullptr, type));
    }

    // An open port of mode in needs a default (a linkage port is not of mode in).
    bool open_in_port = false;
    for (list_cell_t* c = formal_ports; c; c = c->next)
        if (c->elem && !c->elem->pending_assoc && (c->elem->flags & SF_MODE) == 1 && !object_default(c->elem))
            open_in_port = true;
    list_cell_t* map = nullptr;
    copy_assoc_list(&map, formal_ports);
    set_instance_port_map(instance, map);
    check_formal_lengths(formal_ports, map);
    return open_in_port;
}

void map_port_binding(symbol_t* instance) {
    word_t* binding = binding_of(instance);
    symbol_t* entity = bound_entity(binding);
    if (!entity || !instance_unit(instance)) return;
    bool failed = map_port_actuals(instance, binding, entity);
    if (failed)
        report_error(format_message(map_binding_texts.in_ports_left_open, instance_name()));
}
