#include "instance_flattening.h"

#include <algorithm>
#include <utility>
#include <vector>


#include "call_resolution.h"  // association forms
#include "copying.h"
#include "design_file_writer.h"
#include "elab_evaluation.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "folding.h"
#include "generic_values.h"
#include "ident_table.h"
#include "instances.h"
#include "messages.h"
#include "object_names.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "static_values.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

const uint32_t SF_PASSED_AS_PORT = 0x100;  // formal: passed like a port; kept through flattening
const int32_t MODE_IN = 1, MODE_OUT = 2, MODE_INOUT = 3, MODE_BUFFER = 4;

// The statement whose position new statements take.
const stmt_t* origin = nullptr;

symbol_t* association_actual(symbol_t* a) { return assoc_name(a); }
int32_t form_of(symbol_t* a) { return assoc_form(a); }

symbol_t* new_association(symbol_t* actual, symbol_t* type) {
    symbol_t* a = new_symbol(SK_ASSOCIATION);
    set_assoc_form(a, FORM_NAME);
    set_assoc_name(a, actual);
    set_assoc_type(a, type);
    return a;
}

expr_t* leaf_of(symbol_t* s) {
    expr_t* e = new_expr_node();
    e->leaf = s;
    return e;
}

symbol_t* new_named(int32_t kind, int32_t name, scope_t* decls) {
    symbol_t* s = new_symbol(kind);
    s->name = name;
    add_to_scope(decls, s);
    return s;
}

// A concurrent conditional assignment `target <= value;` after `insertion`.
void insert_assignment(stmt_t* insertion, symbol_t* target, expr_t* value) {
    stmt_t* s = new_stmt(STMT_COND_ASSIGN, origin ? origin->file : 0, origin ? origin->line : 0);
    set_assign_target(s, target);
    auto* element = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
    element->first = value;
    auto* waveform = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
    waveform->first = element;
    set_cond_assign_waveforms(s, waveform);
    insert_after(insertion, s);
}

// The function a conversion names (a call of it, or the function itself).
symbol_t* conversion_function(symbol_t* conversion) {
    if (conversion && conversion->kind == SK_CALL && conversion->payload) return call_subprogram(conversion);
    return conversion;
}

// A call of the function with one actual, the value of the type.
expr_t* converted_value(symbol_t* function, expr_t* value, symbol_t* type) {
    symbol_t* call = new_symbol(SK_CALL);
    set_call_subprogram(call, function);
    set_call_args(call, new_list_cell(expression_association(value, type), nullptr));
    return leaf_of(call);
}

// A call of the function with one actual, the object.
expr_t* converted(symbol_t* function, symbol_t* object) {
    symbol_t* call = new_symbol(SK_CALL);
    set_call_subprogram(call, function);
    set_call_args(call, new_list_cell(new_association(object, ident_type(object)), nullptr));
    return leaf_of(call);
}

// The object inside an actual-side conversion: the call's first actual.
symbol_t* inside_conversion(symbol_t* actual) {
    if (!actual || actual->kind != SK_CALL || !actual->payload) return actual;
    list_cell_t* first = call_args(actual);
    symbol_t* a = first ? first->elem : nullptr;
    if (a && a->kind == SK_ASSOCIATION && a->payload) return association_actual(a);
    return a;
}

bool is_unconstrained_array(symbol_t* type) { return type && strip_subtypes(type)->kind == SK_UNCONSTRAINED_ARRAY; }

// A formal left open keeps its default: a generic becomes a constant.
void keep_default(symbol_t* formal) {
    if (formal->kind == SK_GENERIC) generic_to_constant(formal);
    formal->flags &= ~(SF_SUBSTITUTE | SF_PASSED_AS_PORT);
}

void substitute(symbol_t* formal, symbol_t* by) {
    formal->flags |= SF_SUBSTITUTE;
    set_symbol_substitute(formal, by);
}

// The value of a generic actual, folded; walked in phase 3 first when
// folding alone leaves it not static, and then computed by the evaluator,
// which runs calls of user functions, with the generics of the blocks
// around it that keep their interfaces (-D0 alone flattens only the blocks
// bound to shared bodies) at their values. Null when it is not static.
value_t* static_actual(expr_t** cell) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            int32_t phase = elab_phase;
            elab_phase = 3;
            scan_expr(cell);
            elab_phase = phase;
        }
        if (!*cell) return nullptr;
        value_t* value = nullptr;
        int is_static = 0;
        expr_t* rest = compactor(*cell, &value, &is_static);
        if (is_static && value) return value;
        if (rest) *cell = rest;
    }
    return value_with_block_generics(*cell, blocks_walked);
}

void remove_mapped(scope_t* decls) {
    for (decl_link_t** l = &decls->first; *l;) {
        if ((*l)->symbol && ((*l)->symbol->flags & SF_MAPPED))
            *l = (*l)->next;
        else
            l = &(*l)->next;
    }
}

// The signals, variables and file objects of a block's declarations (and
// of its processes and inner blocks, a GUARD signal too) that are not
// passed like ports, as associations naming them: the storage ports of the
// shared body, in their order.
void collect_storage(scope_t* decls, list_cell_t*** tail) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s) continue;
        if (s->kind == SK_BLOCK || s->kind == SK_PROCESS) collect_storage(region_decls(s), tail);
        if ((s->kind != SK_SIGNAL && s->kind != SK_VARIABLE && s->kind != SK_FILE_OBJECT) || (s->flags & SF_PASSED_AS_PORT))
            continue;
        **tail = new_list_cell(new_association(s, ident_type(s)), nullptr);
        *tail = &(**tail)->next;
    }
}

stmt_t* binding_statement(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next)
        if (s->kind == STMT_INSTANCE_BINDING) return s;
    return nullptr;
}

}  // namespace

symbol_t* the_open_placeholder() {
    if (!open_placeholder) open_placeholder = new_symbol(SK_SIGNAL);
    return open_placeholder;
}

void map_inst_generics(int32_t instance_name, list_cell_t* formals, list_cell_t* map, scope_t* decls) {
    for (list_cell_t *f = formals, *m = map; f && m; f = f->next, m = m->next) {
        symbol_t* formal = f->elem;
        symbol_t* a = m->elem;
        if (!formal || !a || !a->payload) continue;
        switch (form_of(a)) {
        case FORM_OPEN:
            formal->flags |= SF_SUBSTITUTE;
            if ((formal->flags & SF_MODE) == MODE_OUT)
                substitute(formal, the_open_placeholder());
            else
                keep_default(formal);
            break;
        case FORM_NAME_OR_EXPR: case FORM_EXPR: {
            formal->flags |= SF_SUBSTITUTE | SF_MAPPED;
            value_t* value = static_actual(&assoc_expr_cell(a));
            if (!value && is_unconstrained_array(ident_type(formal))) {
                // A value of an array type that elaboration does not compute
                // (a call returning one): a constant of the block initialised
                // with it at run time, as a constant declared with a value
                // that is not static is, taking its bounds from that value.
                symbol_t* constant = new_named(SK_VARIABLE, formal->name, decls);
                set_object_type(constant, ident_type(formal));
                set_object_default(constant, assoc_expr(a));
                constant->flags |= SF_READ_ONLY;
                substitute(formal, constant);
                break;
            }
            if (!value) {
                std::string formal_name = ident_name(formal->name);
                print_error(format_message("C0232 : Unable to statically determine value of generic %s of %s",
                                           formal_name.c_str(), ident_name(instance_name)));
                formal->flags &= ~(SF_SUBSTITUTE | SF_MAPPED);
                break;
            }
            symbol_t* constant = new_named(SK_CONSTANT, formal->name, decls);
            value_t* v = value_payload(constant);
            *v = *value;
            v->object_number = 0;
            // An unconstrained generic takes the bounds of its actual.
            symbol_t* type = ident_type(formal);
            if (type && !(is_unconstrained_array(type) && value->type && is_constrained_type(value->type))) v->type = type;
            v->default_expr = assoc_expr(a);
            substitute(formal, constant);
            break;
        }
        case FORM_NAME:
            formal->flags |= SF_MAPPED;
            substitute(formal, association_actual(a));
            add_to_scope(decls, association_actual(a));
            break;
        default:
            fatal_error("C0034 : Internal error in map_inst_generics");
        }
    }
}

// The signal a port actual names as a whole (through aliases), or null.
symbol_t* whole_signal(symbol_t* name) {
    while (name && name->kind == SK_ALIAS) name = alias_name(name);
    return name && name->kind == SK_SIGNAL ? name : nullptr;
}

bool is_driving_mode(const symbol_t* formal) {
    int32_t mode = formal->flags & SF_MODE;
    return mode == MODE_OUT || mode == MODE_INOUT || mode == MODE_BUFFER;
}

// The first range constraint of a subtype, or null for a type without one.
range_t* constraint_of(symbol_t* type) {
    for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
        if (range_t* r = subtype_constraint(t)) return r;
    return nullptr;
}

// The discrete value of an expression that folds now.
bool folded_number(expr_t* e, double* out) {
    value_t* value = nullptr;
    int is_static = 0;
    if (!e) return false;
    compactor(e, &value, &is_static);
    if (!is_static || !value || value->kind != VK_DISCRETE) return false;
    *out = value->number;
    return true;
}

// A bound's integer value when it folds now (the instance's generics are
// constants by the time ports are mapped).
bool bound_value(const range_t* r, bool left, double* out) {
    if (r->kind == RK_INTEGER) {
        *out = left ? r->left : r->right;
        return true;
    }
    if (r->kind == RK_REAL) {
        *out = left ? r->left_real : r->right_real;
        return true;
    }
    return folded_number(left ? r->left_expr : r->right_expr, out);
}

// The low and high bounds of a range whose bounds and direction fold now.
bool range_bounds(const range_t* r, double* low, double* high) {
    double left = 0, right = 0, direction = 1;
    if (!r || !bound_value(r, true, &left) || !bound_value(r, false, &right)) return false;
    // A direction read from an array generic's attributes folds once the
    // instance's generics are constants.
    if (r->direction && !folded_number(r->direction, &direction)) return false;
    const bool ascending = direction != 0.0;
    *low = ascending ? left : right;
    *high = ascending ? right : left;
    return true;
}

// Whether a port that reads its actual needs a check of the actual's
// values: a scalar port whose subtype may not hold every value of the
// actual's, or an array port whose length may differ from the actual's.
bool port_needs_check(symbol_t* formal_type, symbol_t* actual_type) {
    symbol_t* formal_base = strip_subtypes(formal_type);
    symbol_t* actual_base = strip_subtypes(actual_type);
    if (!formal_base || !actual_base) return false;
    double low = 0, high = 0, actual_low = 0, actual_high = 0;
    if (formal_base->kind == SK_CONSTRAINED_ARRAY) {
        if (actual_base->kind != SK_CONSTRAINED_ARRAY || array_dimensions(formal_base) != 1) return false;
        list_cell_t* formal_index = array_indexes(formal_base);
        list_cell_t* actual_index = array_indexes(actual_base);
        range_t* f = formal_index && formal_index->elem ? constraint_of(formal_index->elem) : nullptr;
        range_t* a = actual_index && actual_index->elem ? constraint_of(actual_index->elem) : nullptr;
        if (!f || !a) return false;
        return !range_bounds(f, &low, &high) || !range_bounds(a, &actual_low, &actual_high) ||
               std::max(0.0, high - low + 1) != std::max(0.0, actual_high - actual_low + 1);
    }
    if (formal_base->kind == SK_RECORD_TYPE || formal_base->kind == SK_UNCONSTRAINED_ARRAY) return false;
    range_t* f = constraint_of(formal_type);
    if (!f) return false;
    if (!range_bounds(constraint_of(actual_type), &actual_low, &actual_high)) return true;
    if (actual_low > actual_high) return false;
    return !range_bounds(f, &low, &high) || actual_low < low || actual_high > high;
}

bool is_resolved(symbol_t* type) {
    for (symbol_t* t = type; t && t->kind == SK_SUBTYPE; t = subtype_base(t))
        if (subtype_resolution(t)) return true;
    return false;
}

// A port mapped to a signal it does not fit: a process of the block, run at
// initialisation (before the block's own processes) and whenever the
// actual changes, gives the actual's value to a variable of the port's
// subtype, whose assignment checks it (an array's length once, a scalar's
// range every time). What a port drives is assigned to its actual, which
// checks it against the actual's subtype; the port's own subtype is checked
// by the process too, except for an out port whose actual may take values
// from other drivers (a resolved signal, or a part of one).
void insert_port_check(stmt_t* insertion, scope_t* decls, symbol_t* formal, symbol_t* actual, symbol_t* actual_type) {
    symbol_t* object = actual ? object_of_name(actual) : nullptr;
    if (!object || object->kind != SK_SIGNAL) return;
    if ((formal->flags & SF_MODE) == MODE_OUT && (object != actual || is_resolved(ident_type(object)))) return;
    symbol_t* type = ident_type(formal);
    if (!actual_type) actual_type = object == actual ? ident_type(actual) : nullptr;
    if (!port_needs_check(type, actual_type)) return;
    const int32_t file = origin ? origin->file : 0, line = origin ? origin->line : 0;
    symbol_t* process = new_named(SK_PROCESS, 0, decls);
    set_region_scope(process, new_scope());
    symbol_t* checked = new_named(SK_VARIABLE, formal->name, region_scope(process));
    set_object_type(checked, type);
    stmt_t* body = new_stmt_list();
    stmt_t* assignment = insert_after(body, new_stmt(STMT_VARIABLE_ASSIGN, file, line));
    set_variable_assign_target(assignment, checked);
    set_variable_assign_value(assignment, leaf_of(actual));
    stmt_t* statement = new_stmt(STMT_PROCESS, file, line);
    set_process_symbol(statement, process);
    if (strip_subtypes(type)->kind == SK_CONSTRAINED_ARRAY)
        insert_after(assignment, new_stmt(STMT_WAIT, file, line));
    else
        set_process_sensitivity(statement, new_list_cell(actual, nullptr));
    set_process_statements(statement, body);
    insert_after(insertion, statement);
}

// The subtype of what a port's actual names: the association's, else that
// of the name (an array element, or the port of an enclosing instance that
// keeps its subtype); null when unknown.
symbol_t* actual_subtype(symbol_t* association, symbol_t* actual) {
    if (symbol_t* type = association ? assoc_type(association) : nullptr) return type;
    while (actual && actual->kind == SK_ALIAS && !checked_port_aliases.count(actual)) actual = alias_name(actual);
    if (!actual) return nullptr;
    if (actual->kind == SK_ALIAS) return alias_type(actual);
    if (actual->kind == SK_INDEXED_NAME) {
        symbol_t* array = strip_subtypes(actual_subtype(nullptr, name_prefix(actual)));
        return array && array->kind == SK_CONSTRAINED_ARRAY ? array_element(array) : nullptr;
    }
    return actual->kind == SK_SIGNAL ? ident_type(actual) : nullptr;
}

// An out port of a scalar subtype narrower than its actual's, whose actual
// takes values from other drivers too (a resolved signal, or a part of a
// signal): what it drives cannot be checked by reading the actual, so the
// port's name keeps its subtype and the assignments check it. The port's
// subtype lies within the actual's, so that check covers the actual's.
bool drives_shared_actual(symbol_t* formal, symbol_t* association, symbol_t* actual) {
    symbol_t* object = actual ? object_of_name(actual) : nullptr;
    if (!object || object->kind != SK_SIGNAL || (formal->flags & SF_MODE) != MODE_OUT) return false;
    if (object == actual && !is_resolved(ident_type(object))) return false;
    symbol_t* type = ident_type(formal);
    symbol_t* base = strip_subtypes(type);
    if (!base || base->kind == SK_RECORD_TYPE || base->kind == SK_CONSTRAINED_ARRAY ||
        base->kind == SK_UNCONSTRAINED_ARRAY || !constraint_of(type))
        return false;
    symbol_t* shared = actual_subtype(association, actual);
    return shared && port_needs_check(type, shared) && !port_needs_check(shared, type);
}

// An association with conversions on both the formal and the actual side.
bool converted_on_both_sides(symbol_t* a) { return (a->flags & 0x20) && assoc_formal(a) && form_of(a) != FORM_NAME; }

// A port that stays a port of its block, bound by the code generator as an
// instance's port: one converted on both sides, whose driving value (the
// formal's) and effective value (the converted actual's) one substituted
// name cannot both be.
// So is an out, inout or buffer port whose actual is a part of a signal:
// its default (its type's left value without one) is that part's initial
// value, which the binding gives it.
// So is a scalar in port whose actual is an expression (converted or
// not): a signal of its own that starts from the actual's value, while its
// last value starts from the port's own initial value, which the binding
// knows; and an in port of any type whose actual a function converts.
bool kept_as_port(symbol_t* formal, symbol_t* a) {
    if (converted_on_both_sides(a)) return true;
    const int32_t mode = formal->flags & SF_MODE;
    if (mode == MODE_IN && !(a->flags & 0x20) &&
        ((a->flags & 0x10) || form_of(a) == FORM_EXPR || form_of(a) == FORM_NAME_OR_EXPR)) {
        // A converted actual of any type: the binding has the port follow
        // the converted value in the cycle its actual is active.
        if (a->flags & 0x10) return true;
        symbol_t* base = strip_subtypes(ident_type(formal));
        return base && base->kind != SK_RECORD_TYPE && base->kind != SK_CONSTRAINED_ARRAY &&
               base->kind != SK_UNCONSTRAINED_ARRAY;
    }
    // A port converted on the formal side alone: the binding has its actual
    // follow the converted value in the cycle the port is active.
    if (is_driving_mode(formal) && (a->flags & 0x30) == 0x20 && assoc_formal(a)) return true;
    if (!is_driving_mode(formal) || (a->flags & 0x30) || form_of(a) != FORM_NAME) return false;
    symbol_t* actual = association_actual(a);
    symbol_t* object = actual ? object_of_name(actual) : nullptr;
    return object && object->kind == SK_SIGNAL && !whole_signal(actual);
}

void map_inst_ports(list_cell_t* formals, list_cell_t* map, scope_t* decls, stmt_t* insertion,
                    std::vector<std::pair<symbol_t*, symbol_t*>>& driven, list_cell_t** kept_formals,
                    list_cell_t** kept_map) {
    for (list_cell_t *f = formals, *m = map; f && m; f = f->next, m = m->next) {
        symbol_t* formal = f->elem;
        symbol_t* a = m->elem;
        if (!formal || !a || !a->payload) continue;
        // Under a binding to a shared body, the binding's map (which holds
        // the same associations) converts a formal-side converted port.
        if (kept_formals ? kept_as_port(formal, a) : (a->flags & 0x20) && assoc_formal(a)) {
            if (!kept_formals) continue;
            *kept_formals = new_list_cell(formal, nullptr);
            kept_formals = &(*kept_formals)->next;
            *kept_map = new_list_cell(a, nullptr);
            kept_map = &(*kept_map)->next;
            continue;
        }
        formal->flags |= SF_SUBSTITUTE;
        // A converted port is a signal of its own type, checked where the
        // conversion's result is assigned.
        const bool converts = (a->flags & 0x30) != 0;
        word_t* designator = assoc_formal(a);
        if ((a->flags & 0x20) && designator) {
            // formal => conversion: a signal of the formal's type, and the
            // actual assigned the converted value of it.
            symbol_t* type = ident_type(formal);
            if (is_unconstrained_array(type)) fatal_error("C0034 : Internal error in map_inst_ports.3");
            if (form_of(a) != FORM_NAME) fatal_error("C0034 : Internal error in map_inst_ports.2");
            symbol_t* signal = new_named(SK_SIGNAL, formal->name, decls);
            set_object_type(signal, type);
            symbol_t* target = association_actual(a);
            if (a->flags & 0x10) target = inside_conversion(target);
            symbol_t* function = conversion_function(word_at(designator, DESIGNATOR_OPERAND));
            insert_assignment(insertion, target, converted(function, signal));
            // An unresolved signal that only the port drives starts from the
            // converted default, as the port's driver does.
            symbol_t* whole = whole_signal(target);
            if (whole && is_driving_mode(formal) && object_default(formal) && !is_resolved(ident_type(whole)))
                set_object_default(whole, converted_value(function, copy_expr(object_default(formal)), type));
            set_assoc_name(a, signal);
            a->flags &= ~0x30u;
        }
        switch (form_of(a)) {
        case FORM_NAME:
            formal->flags |= SF_MAPPED;
            set_symbol_substitute(formal, association_actual(a));
            if (!converts) insert_port_check(insertion, decls, formal, association_actual(a), assoc_type(a));
            if (symbol_t* signal = whole_signal(association_actual(a)))
                if (is_driving_mode(formal)) driven.push_back({signal, formal});
            break;
        case FORM_NAME_OR_EXPR: case FORM_EXPR: {
            formal->flags |= SF_MAPPED;
            // A converted actual takes the formal's subtype (the function's
            // result subtype may have bounds only a call knows); so does any
            // actual of an unconstrained type.
            symbol_t* type = assoc_type(a);
            if (!type || is_unconstrained_array(type) || ((a->flags & 0x10) && !is_unconstrained_array(ident_type(formal))))
                type = ident_type(formal);
            if (is_unconstrained_array(type)) fatal_error("C0034 : Internal error in map_inst_ports.1");
            symbol_t* signal = new_named(SK_SIGNAL, formal->name, decls);
            set_object_type(signal, type);
            expr_t* value = assoc_expr(a);
            // The converted actual is also the signal's initial value, as
            // the effective value of the port starts from it.
            if (a->flags & 0x10) insert_assignment(insertion, signal, copy_expr(value));
            set_object_default(signal, value);
            set_symbol_substitute(formal, signal);
            break;
        }
        case FORM_OPEN:
            // An open port stays a signal of the block, with its default:
            // an out port too, which its processes may drive and read
            // through 'DRIVING_VALUE, and whose drivers start from it.
            if ((formal->flags & SF_MODE) == MODE_OUT) open_outputs.insert(formal);
            keep_default(formal);
            continue;
        default:
            fatal_error("C0034 : Internal error in map_inst_ports.2");
        }
        // The formal's name stays an alias of what replaces it, of its base
        // type; an array formal is reached through the alias.
        symbol_t* base = strip_subtypes(ident_type(formal));
        symbol_t* alias = new_named(SK_ALIAS, formal->name, decls);
        set_alias_type(alias, base);
        set_alias_name(alias, symbol_substitute(formal));
        if (base && base->kind == SK_CONSTRAINED_ARRAY) {
            set_symbol_substitute(formal, alias);
        } else if (!converts && drives_shared_actual(formal, a, symbol_substitute(formal))) {
            // What the port drives is checked against its own subtype where
            // it is assigned: the actual's value, which other drivers share,
            // cannot be.
            set_alias_type(alias, ident_type(formal));
            set_symbol_substitute(formal, alias);
            checked_port_aliases.insert(alias);
        }
    }
}

// The left value of an integer port's own range, which its driver starts
// from without a default: the actual, whose range may be wider, takes it.
// Null for a port of any other type.
expr_t* port_left_value(symbol_t* formal) {
    symbol_t* type = ident_type(formal);
    symbol_t* base = strip_subtypes(type);
    range_t* r = constraint_of(type);
    if (!base || base->kind == SK_ENUM_TYPE || !r || (r->kind != RK_INTEGER && r->kind != RK_EXPR)) return nullptr;
    expr_t* left = left_bound_expr(r);
    return r->kind == RK_EXPR && left ? copy_expr(left) : left;
}

void flatten_instance(stmt_t* s) {
    // Phase 9 also runs for -D1 and -D0 alone, only to share bodies: a
    // block bound to a shared body (-D0) is flattened for its binding, its
    // actuals and its own objects passed to that body. A block whose ports
    // are associated element by element is flattened in every mode.
    symbol_t* block = block_symbol(s);
    if (!opt_fn && !opt_fb && !(block->flags & BF_HAS_BINDING) && !maps_element_by_element(block_port_map(block)))
        return;
    stmt_t* statements = block_statements(s);
    scope_t* decls = block_scope(block);
    if (!decls) set_block_scope(block, decls = new_scope());
    const stmt_t* saved_origin = origin;
    origin = s;

    stmt_t* binding = (block->flags & BF_HAS_BINDING) ? binding_statement(statements) : nullptr;
    // A bound instance is flattened once: then its binding names the
    // shared body and its interface is cleared.
    symbol_t* bound = binding ? instance_binding_architecture(binding) : nullptr;
    if (binding && !block_generics(block) && !block_ports(block) && !(bound && bound->kind == SK_ARCHITECTURE)) {
        origin = saved_origin;
        return;
    }
    list_cell_t* storage = nullptr;
    if (binding) {
        symbol_t* entity = instance_binding_entity(binding);
        symbol_t* architecture = instance_binding_architecture(binding);
        std::set<int> fixed;
        if (architecture && architecture->kind == SK_ARCHITECTURE)
            set_instance_binding_architecture(binding,
                                              shared_instance(entity, architecture, block_generic_map(block),
                                                              block_port_map(block), &fixed));
        // The storage the shared body declares, in its order: a VITAL
        // body's copy was rewritten when it was made, with objects that the
        // instance's own declarations get only later.
        symbol_t* body = instance_binding_architecture(binding);
        list_cell_t** tail = &storage;
        collect_storage(body && body->kind == SK_BLOCK && block_scope(body) ? block_scope(body) : decls, &tail);
        int position = 0;
        for (list_cell_t* c = block_generic_map(block); c; c = c->next, ++position)
            if (c->elem && c->elem->payload && form_of(c->elem) != FORM_OPEN && !fixed.count(position)) {
                *tail = new_list_cell(copy_name(c->elem), nullptr);
                tail = &(*tail)->next;
            }
    }

    map_inst_generics(block->name, block_generics(block), block_generic_map(block), decls);
    std::vector<std::pair<symbol_t*, symbol_t*>> driven;
    list_cell_t* kept_formals = nullptr;
    list_cell_t* kept_map = nullptr;
    map_inst_ports(block_ports(block), block_port_map(block), decls, statements, driven,
                   binding ? nullptr : &kept_formals, &kept_map);
    remove_mapped(decls);

    int32_t phase = elab_phase;
    elab_phase = 10;
    walk_declarations(decls);
    scan(statements);
    // The driving value of an out, inout or buffer port starts from the
    // port's default (its type's left value without one): the signal it is
    // mapped to starts from it, and so do the drivers the block's processes
    // now have for that signal directly.
    for (auto& [signal, formal] : driven) {
        expr_t* initial = object_default(formal) ? copy_expr(object_default(formal)) : port_left_value(formal);
        if (initial) scan_expr(&initial);
        set_object_default(signal, initial);
    }
    elab_phase = phase;

    for (list_cell_t* formals : {block_generics(block), block_ports(block)})
        for (list_cell_t* c = formals; c; c = c->next)
            if (c->elem) c->elem->flags &= ~SF_SUBSTITUTE;
    if (binding) {
        symbol_t* binding_block = instance_binding_block(binding);
        list_cell_t** tail = &block_port_map_cell(binding_block);
        while (*tail) tail = &(*tail)->next;
        *tail = storage;
    }
    // Formals and maps cleared, the block is not flattened again. It gets no
    // flag 4: that marks a shared copy, whose VITAL handling has run when it
    // was made, while this block's runs in the reduction phase after this.
    set_block_generics(block, nullptr);
    set_block_ports(block, kept_formals);
    set_block_generic_map(block, nullptr);
    set_block_port_map(block, kept_map);
    // Ports kept: the interface is done all the same.
    if (kept_formals) block->flags |= SF_INTERFACE_DONE;
    origin = saved_origin;
}
