// The walk over names, declarations, expressions, ranges and choices.
#include <cstddef>
#include <unordered_set>

#include "copying.h"  // region_decls
#include "design_file_writer.h"
#include "elaborator.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "operand_encoding.h"
#include "packages.h"
#include "payload_access.h"
#include "reductions.h"
#include "static_values.h"
#include "unit_loader.h"
#include "walk.h"
#include "walk_seams.h"

// An attribute specification shares its attribute's name and kind but is
// a declaration of its own, one of many of that name: it has a value
// (its `attribute_value` word), the attribute declaration none.
static bool is_attribute_specification(const symbol_t* s) {
    return s->kind == SK_ATTRIBUTE && attribute_value(s);
}

// The first declaration of the scope with the name, library and owning
// unit of the external reference.
static symbol_t* declaration_like(scope_t* decls, const symbol_t* ref) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* d = l->symbol;
        if (d && d->name == ref->name && d->library == ref->library && d->unit == ref->unit &&
            !is_attribute_specification(d))
            return d;
    }
    return nullptr;
}

namespace {
// The entity whose architecture is being joined to it (PHASE_ENTITY_REFS).
symbol_t* joined_entity = nullptr;

// The subprogram that an external reference names in its loaded package:
// same name and signature key (the reference's id), or null.
symbol_t* package_subprogram(const symbol_t* ref) {
    unit_node* package = find_unit(SK_PACKAGE, ref->unit, ref->library);
    scope_t* decls = package ? ident_scope(package->symbol) : nullptr;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* d = l->symbol;
        if (d && d->kind == SK_SUBPROGRAM && d->name == ref->name && d->payload &&
            subprogram_signature_key(d) == ref->id)
            return d;
    }
    return nullptr;
}

// The generic or port of the reference among the formals of the
// components a declaration list declares, or null.
symbol_t* component_formal_in(scope_t* decls, const symbol_t* ref) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* d = l->symbol;
        if (!d || d->kind != SK_COMPONENT || !d->payload) continue;
        for (list_cell_t* formals : {component_generics(d), component_ports(d)})
            for (list_cell_t* f = formals; f; f = f->next)
                if (f->elem && f->elem->name == ref->name && f->elem->library == ref->library &&
                    f->elem->unit == ref->unit)
                    return f->elem;
    }
    return nullptr;
}

// A generic or port of a component that a loaded unit of another design
// file declares (a port subtype bounded by the component's generic, read
// by the copy of the component that a configuration's file holds): the
// declaration of it in the package, or in an architecture of the file,
// that owns the reference (the formal's own unit tells the entity).
symbol_t* unit_component_formal(const symbol_t* ref) {
    if (unit_node* package = find_unit(SK_PACKAGE, ref->unit, ref->library))
        if (symbol_t* formal = component_formal_in(ident_scope(package->symbol), ref)) return formal;
    for (unit_node* n = unit_list; n; n = n->next) {
        const symbol_t* s = n->symbol;
        if (!s || s->kind != SK_ARCHITECTURE || s->library != ref->library) continue;
        if (symbol_t* formal = component_formal_in(ident_scope(n->symbol), ref)) return formal;
    }
    return nullptr;
}
}  // namespace

symbol_t* external_reference_target(symbol_t* ref) {
    if (!(ref->flags & SF_EXTERNAL_RESOLVED)) {
        scope_t* global = global_unit ? ident_scope(global_unit) : nullptr;
        symbol_t* target = declaration_like(global, ref);
        if (!target && top_entity_node && top_entity_node->symbol)
            target = declaration_like(ident_scope(top_entity_node->symbol), ref);
        // A generic or port of an entity of another file, read by the copy
        // of its interface that an instantiating unit holds (a port type
        // bounded by a generic, a port default): the loaded entity's own.
        if (!target)
            if (unit_node* entity = find_unit(SK_ENTITY, ref->unit, ref->library))
                target = declaration_like(ident_scope(entity->symbol), ref);
        // A subprogram of a package of another design file named but not
        // called ('PATH_NAME of it): the package's declaration of it.
        if (!target) target = package_subprogram(ref);
        if (!target) target = unit_component_formal(ref);
        // A package of another design file named by itself ('PATH_NAME of
        // it): the loaded package.
        if (!target)
            if (unit_node* package = find_unit(SK_PACKAGE, ref->name, ref->library)) target = package->symbol;
        if (!target) return nullptr;
        set_symbol_substitute(ref, target);
        ref->flags |= SF_EXTERNAL_RESOLVED;
    }
    return symbol_substitute(ref);
}

// Declarations that a package declares once under their name: types,
// subtypes, attributes and objects (enumeration literals and subprograms
// can be overloaded).
static bool declared_once(int32_t kind) {
    switch (kind) {
    case 1: case 2: case 4: case 7: case 8: case 9: case 10: case 11: case 12: case 38:
    case SK_VARIABLE: case SK_ATTRIBUTE: case SK_CONSTANT: case SK_SIGNAL: case SK_FILE_OBJECT:
        return true;
    default:
        return false;
    }
}

// The generic and port maps of the instances declared in the list and in
// the regions (blocks, generates) in it: no walk reaches them before the
// instances are placed.
static void scan_instance_maps(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || !s->payload) continue;
        if (s->kind == SK_INSTANCE) {
            scan_names(instance_generic_map(s));
            scan_names(instance_port_map(s));
        } else if (s->kind != SK_SUBPROGRAM) {
            scan_instance_maps(region_decls(s));
        }
    }
}

void resolve_entity_references(symbol_t* entity, scope_t* decls, stmt_t* statements) {
    if (!entity || !entity->library) return;
    int32_t saved_phase = elab_phase;
    symbol_t* saved_entity = joined_entity;
    joined_entity = entity;
    elab_phase = PHASE_ENTITY_REFS;
    walk_declarations(decls);
    scan_instance_maps(decls);
    scan(statements);
    elab_phase = saved_phase;
    joined_entity = saved_entity;
}

// The parameters and local declarations of the subprograms that the scope
// declares, nested subprograms' too.
static void collect_subprogram_locals(scope_t* scope, std::unordered_set<symbol_t*>& locals, int depth) {
    for (decl_link_t* l = scope && depth < 32 ? scope->first : nullptr; l; l = l->next) {
        symbol_t* d = l->symbol;
        if (!d || d->kind != SK_SUBPROGRAM || !d->payload) continue;
        scope_t* own = subprogram_scope(d);
        for (decl_link_t* m = own ? own->first : nullptr; m; m = m->next)
            if (m->symbol) locals.insert(m->symbol);
        collect_subprogram_locals(own, locals, depth + 1);
    }
}

// A declaration of a subprogram of a package body shares the name, library
// and unit of the package's declarations (`constant c` in a function and
// in the body around it) but is a declaration of its own.
static bool is_subprogram_local(symbol_t* s) {
    static symbol_t* collected_for = nullptr;
    static std::unordered_set<symbol_t*> locals;
    if (collected_for != global_unit) {
        locals.clear();
        collect_subprogram_locals(ident_scope(global_unit), locals, 0);
        collected_for = global_unit;
    }
    return locals.count(s) != 0;
}

symbol_t* counterpart_in_design(symbol_t* s) {
    if (s->kind == SK_EXTERNAL_REF) return external_reference_target(s);
    // Unnamed symbols (anonymous subtypes) share one name: matching by it
    // would give every one of a unit the first declared in the design.
    if (s->name == ID_ANONYMOUS) return nullptr;
    if (s->library == 0 || !declared_once(s->kind) || is_attribute_specification(s) || !global_unit) return nullptr;
    symbol_t* found = declaration_like(ident_scope(global_unit), s);
    if (found && found != s && is_subprogram_local(s)) return nullptr;
    return found && found->kind == s->kind ? found : nullptr;
}

namespace {

// Phase 4: an external reference becomes its target, a declaration of the
// global unit or else of the top entity.
void resolve_external(symbol_t** cell) {
    symbol_t* target = external_reference_target(*cell);
    if (!target) unresolved_reference(*cell);
    *cell = target;
}

// A reference to a declaration of the entity being joined becomes that
// declaration; others wait for phase 4.
void resolve_to_joined_entity(symbol_t** cell) {
    symbol_t* ref = *cell;
    // One reference stands in every cell that names the declaration.
    if (ref->flags & SF_EXTERNAL_RESOLVED) {
        *cell = symbol_substitute(ref);
        return;
    }
    if (!joined_entity || ref->library != joined_entity->library) return;
    symbol_t* target = declaration_like(ident_scope(joined_entity), ref);
    if (!target) return;
    set_symbol_substitute(ref, target);
    ref->flags |= SF_EXTERNAL_RESOLVED;
    *cell = target;
}

// An external reference is only resolved, in phase 4 or when its
// architecture is joined to its entity; true for one.
bool is_external_reference(symbol_t** cell) {
    if ((*cell)->kind != SK_EXTERNAL_REF) return false;
    if (elab_phase == PHASE_EXTERNALS) resolve_external(cell);
    else if (elab_phase == PHASE_ENTITY_REFS) resolve_to_joined_entity(cell);
    return true;
}

// A conversion function named by the formal part of an association: a
// call, or the function itself.
void scan_formal_conversion(word_t* designator) {
    auto*& conversion = reinterpret_cast<symbol_t*&>(designator[DESIGNATOR_OPERAND]);
    if (!conversion) return;
    if (conversion->kind == SK_CALL && conversion->payload) {
        scan_call(conversion->payload, call_args(conversion), 0);
    } else if (conversion->kind == SK_SUBPROGRAM || conversion->kind == SK_EXTERNAL_REF) {
        word_t call[2] = {reinterpret_cast<word_t>(conversion), 0};
        scan_call(call, nullptr, 0);
        conversion = word_at(call, payload_word::call_subprogram);
    }
}

// Phase 3: an actual that is a signal attribute of a port associated
// element by element reduces, as it does in an expression, to one made of
// the port's actuals; the association then passes that expression.
static bool reduces_to_expression(symbol_t* a) {
    symbol_t* name = assoc_name(a);
    if (elab_phase != PHASE_REDUCE || !name || name->kind != SK_ATTRIBUTE_NAME || !name->payload) return false;
    expr_t* leaf = leaf_expr(name);
    walk_seams.reduce_leaf(&leaf);
    if (leaf->op == OP_LEAF && leaf->leaf == name) return false;
    set_assoc_form(a, 1);
    set_assoc_expr(a, leaf);
    set_assoc_name(a, nullptr);
    return true;
}

void scan_association(symbol_t* a) {
    if (word_t* designator = assoc_formal(a)) scan_formal_conversion(designator);
    switch (assoc_form(a)) {
    case 0:
        if (reduces_to_expression(a)) {
            scan_association(a);
            break;
        }
        scan_id(&assoc_name_cell(a));
        scan_id(&assoc_type_cell(a));
        if (open_placeholder && assoc_name(a) == open_placeholder) set_assoc_form(a, 3);
        break;
    case 1: case 2: {
        scan_expr(&assoc_expr_cell(a));
        scan_id(&assoc_type_cell(a));
        expr_t* e = assoc_expr(a);
        if (elab_phase != PHASE_BIND || !e || e->op != 0 || !e->leaf || e->leaf->kind != SK_CALL) break;
        symbol_t* function = call_subprogram(e->leaf);
        if (function && function->kind == SK_SUBPROGRAM && function->payload)
            set_assoc_type(a, subprogram_result(function));
        break;
    }
    default:
        break;
    }
}

void scan_index_list(index_cell_t* first) {
    for (index_cell_t* c = first; c; c = c->next) scan_expr(&c->expr);
}

// An array type: its element type and the ranges of its index subtypes.
void scan_array_type(symbol_t* array) {
    scan_id(&array_element_cell(array));
    for (list_cell_t* c = array_indexes(array); c; c = c->next)
        if (c->elem && c->elem->kind == SK_SUBTYPE && c->elem->payload) scan_range(subtype_constraint(c->elem));
}

// Phase 3 reductions of indexed, slice and attribute names; a name that
// they replace is walked as what replaced it.
bool reduced_to_other_name(symbol_t** cell) {
    if (elab_phase != PHASE_REDUCE) return false;
    symbol_t* before = *cell;
    walk_seams.reduce_name(cell);
    if (*cell == before) return false;
    scan_id(cell);
    return true;
}

void scan_aggregate(symbol_t* aggregate) {
    for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
        scan_choices(e->choices);
        scan_expr(&e->expr);
    }
    scan_id(&aggregate_type_cell(aggregate));
}

// A resolution function is handled as a called function; in phase 2 the
// subtype then names the symbol of the body.
void scan_resolution_function(symbol_t* subtype) {
    word_t call[2] = {reinterpret_cast<word_t>(subtype_resolution(subtype)), 0};
    unit_node* body = scan_call(call, nullptr, 0);
    set_subtype_resolution(subtype, word_at(call, payload_word::call_subprogram));
    if (elab_phase == PHASE_BIND && body && body->symbol) set_subtype_resolution(subtype, body->symbol);
}

// A read-only variable whose initial value names a constant becomes that
// constant (with a payload of its own).
void variable_to_constant(symbol_t* v) {
    expr_t* init = object_default(v);
    if (!(v->flags & SF_READ_ONLY) || !init || init->op != 0 || !init->leaf) return;
    symbol_t* constant = init->leaf;
    if (constant->kind != SK_CONSTANT || !constant->payload) return;
    v->kind = SK_CONSTANT;
    v->payload = constant->payload;
    copy_payload(v);
}

bool is_unit_or_region(const symbol_t* s) {
    switch (s->kind) {
    case SK_ARCHITECTURE: case SK_ENTITY: case SK_CONFIGURATION: case SK_BLOCK: case SK_PACKAGE:
    case SK_LOOP_LABEL: case SK_PROCESS: case SK_LIBRARY:
        return true;
    default:
        return false;
    }
}

// Phase 4: the attribute specification is pushed on the list of each
// entity it names.
void record_attribute_specification(symbol_t* attribute) {
    for (list_cell_t* c = attribute_names(attribute); c; c = c->next)
        if (symbol_t* entity = c->elem) set_attribute_specs(entity, new_list_cell(attribute, attribute_specs(entity)));
}

void walk_leaves(expr_t** cell, bool reduce);

void scan_leaf(expr_t** cell, bool reduce) {
    if (reduce) {
        expr_t* before = *cell;
        walk_seams.reduce_leaf(cell);
        if (*cell != before) {
            walk_leaves(cell, false);
            return;
        }
    }
    expr_t* e = *cell;
    if (!e || !e->leaf) return;
    symbol_t* leaf = e->leaf;
    if (elab_phase == PHASE_INLINE && leaf->kind == SK_CALL && leaf->payload) {
        list_cell_t* actuals = call_args(leaf);
        scan_names(actuals);
        symbol_t* function = call_subprogram(leaf);
        if (function && body_list_node(function))
            *cell = walk_seams.inline_function(e);
        else
            scan_call(leaf->payload, actuals, 1);
        return;
    }
    // A function named without actuals (`work.p.f`) is called: its body is
    // needed as for any other call.
    if (leaf->kind == SK_SUBPROGRAM && subprogram_result(leaf)) {
        word_t call[2] = {reinterpret_cast<word_t>(leaf), 0};
        scan_call(call, nullptr, 0);
        e->leaf = word_at(call, payload_word::call_subprogram);
        return;
    }
    scan_id(&e->leaf);
}

// An operator walks its left operand and then its right one; a leaf is
// walked as a name.
void walk_leaves(expr_t** cell, bool reduce) {
    while (expr_t* e = *cell) {
        if (e->op == OP_LEAF) {
            scan_leaf(cell, reduce);
            return;
        }
        walk_leaves(&e->left, reduce);
        cell = &e->right;
    }
}

// A bound that folding has made a value: a leaf naming a constant, generic
// or enumeration literal. A static tree that did not fold (an attribute of
// a constant parameter, say) has no value yet, nor has an interface object
// that is still one (a subprogram's parameter of class constant: its value
// comes with each call).
bool folded_bound(expr_t* e) {
    if (!e || e->op != OP_LEAF || !is_static_expr(e)) return false;
    const symbol_t* s = e->leaf;
    return s && !(s->flags & SF_MODE) &&
           (s->kind == SK_CONSTANT || s->kind == SK_GENERIC || s->kind == SK_ENUM_LITERAL) && s->payload &&
           reinterpret_cast<const value_t*>(s->payload)->kind != VK_STRING;
}

// Range bounds that are static become the bounds of a static range of the
// range's kind: integers, exact TIME counts or reals.
void make_static_range(range_t* r) {
    if (!folded_bound(r->left_expr) || !folded_bound(r->right_expr)) return;
    int32_t kind = r->base ? value_class(r->base) : VK_DISCRETE;
    if (kind == VK_PHYSICAL) {
        r->left_physical = static_physical(r->left_expr);
        r->right_physical = static_physical(r->right_expr);
        r->kind = RK_PHYSICAL;
    } else if (kind == VK_REAL) {
        r->left_real = static_value(r->left_expr);
        r->right_real = static_value(r->right_expr);
        r->kind = RK_REAL;
    } else if (kind == VK_DISCRETE) {
        r->left = checked_double_to_int32(static_value(r->left_expr));
        r->right = checked_double_to_int32(static_value(r->right_expr));
        r->kind = RK_INTEGER;
    }
}

}  // namespace

void scan_id(symbol_t** cell) {
    symbol_t* s = *cell;
    if (!s) return;
    switch (elab_phase) {
    case PHASE_COLLECT_OUTER:
        if ((s->flags & SF_MAPPED) && !(s->flags & SF_COLLECTED)) {
            walk_seams.collect_outer_object(s);
            s->flags |= SF_COLLECTED;
        }
        break;
    case PHASE_SUBSTITUTE:
        if ((s->flags & SF_SUBSTITUTE) && symbol_substitute(s)) {
            *cell = symbol_substitute(s);
            return;
        }
        break;
    case PHASE_WRITE:
        return;  // the writer marks its references itself
    default:
        break;
    }
    if (is_external_reference(cell)) return;
    word_t* p = s->payload;
    if (!p) return;
    switch (s->kind) {
    case SK_RECORD_TYPE:
        for (list_cell_t* c = record_elements(s); c; c = c->next) scan_id(&c->elem);
        break;
    case SK_CONSTRAINED_ARRAY:
        scan_array_type(s);
        break;
    case SK_VARIABLE:
        scan_id(&object_type_cell(s));
        if (elab_phase == PHASE_REDUCE && (s->flags & SF_READ_ONLY)) walk_seams.evaluate_variable(s);
        break;
    case SK_CONSTANT:
        scan_id(&value_payload(s)->type);
        break;
    case SK_SIGNAL: case SK_RECORD_ELEMENT:
        scan_id(&object_type_cell(s));
        break;
    case SK_ALIAS:
        if (alias_name(s)) scan_id(&alias_name_cell(s));
        if (alias_type(s)) scan_id(&alias_type_cell(s));
        if (elab_phase == PHASE_REDUCE && alias_name(s) && !alias_keeps_bounds(s) && !checked_port_aliases.count(s))
            *cell = alias_name(s);
        break;
    case SK_SELECTED_NAME:
        scan_id(&name_prefix_cell(s));
        if (elab_phase == PHASE_REDUCE) walk_seams.index_aggregate(cell);
        break;
    case SK_INDEXED_NAME:
        if (reduced_to_other_name(cell)) break;
        scan_id(&name_prefix_cell(s));
        scan_index_list(indexed_indexes(s));
        if (elab_phase == PHASE_REDUCE) walk_seams.index_aggregate(cell);
        break;
    case SK_SLICE_NAME:
        if (reduced_to_other_name(cell)) break;
        scan_id(&name_prefix_cell(s));
        scan_range(slice_range(s));
        break;
    case SK_ATTRIBUTE_NAME:
        if (reduced_to_other_name(cell)) break;
        scan_id(&name_prefix_cell(s));
        scan_expr(&attribute_name_parameter_cell(s));
        break;
    case SK_ASSOCIATION:
        scan_association(s);
        break;
    case SK_AGGREGATE:
        scan_aggregate(s);
        break;
    case SK_CALL:
        scan_names(call_args(s));
        scan_call(p, call_args(s), 1);
        break;
    case SK_ALLOCATOR:  // also qualified expressions and conversions
        scan_id(&object_type_cell(s));
        scan_expr(&object_default_cell(s));
        break;
    default:
        break;
    }
}

void scan_decl(symbol_t** cell) {
    symbol_t* s = *cell;
    if (!s) return;
    if (elab_phase == PHASE_SUBSTITUTE && (s->flags & SF_SUBSTITUTE) && symbol_substitute(s))
        *cell = s = symbol_substitute(s);
    if (is_external_reference(cell)) return;
    word_t* p = s->payload;
    if (!p) {
        if (elab_phase == PHASE_SUBSTITUTE) scan_id(cell);
        return;
    }
    switch (s->kind) {
    case SK_SUBTYPE:
        if (!opt_rr && subtype_resolution(s)) scan_resolution_function(s);
        if (subtype_constraint(s)) scan_range(subtype_constraint(s));
        break;
    case SK_RECORD_TYPE:
        for (list_cell_t* c = record_elements(s); c; c = c->next) scan_decl(&c->elem);
        break;
    case SK_CONSTRAINED_ARRAY:
        scan_array_type(s);
        break;
    case SK_VARIABLE:
        scan_id(&object_type_cell(s));
        scan_expr(&object_default_cell(s));
        variable_to_constant(s);
        if (elab_phase == PHASE_REDUCE && s->kind == SK_VARIABLE && (s->flags & SF_READ_ONLY))
            walk_seams.evaluate_variable(s);
        break;
    case SK_ATTRIBUTE:
        if (elab_phase == PHASE_EXTERNALS) record_attribute_specification(s);
        // A flattened instance's attribute specification of its formals names what
        // replaces them, as the attribute names that read it do.
        if (elab_phase == PHASE_SUBSTITUTE)
            for (list_cell_t* c = attribute_names(s); c; c = c->next)
                if (c->elem && (c->elem->flags & SF_SUBSTITUTE) && symbol_substitute(c->elem)) c->elem = symbol_substitute(c->elem);
        // The value is an expression like any other: what it calls is needed.
        scan_expr(&attribute_value_cell(s));
        break;
    case SK_CONSTANT: case SK_GENERIC:
        scan_id(&value_payload(s)->type);
        scan_expr(&value_payload(s)->default_expr);
        break;
    case SK_SIGNAL:
        scan_id(&object_type_cell(s));
        scan_expr(&object_default_cell(s));
        scan_expr(&signal_disconnect_cell(s));
        break;
    case SK_FILE_OBJECT:
        scan_id(&file_object_type_cell(s));
        scan_expr(&file_name_expr_cell(s));
        break;
    case SK_ALIAS:
        if (alias_name(s) && !is_unit_or_region(alias_name(s))) scan_id(&alias_name_cell(s));
        scan_id(&alias_type_cell(s));
        break;
    case SK_INDEXED_NAME:
        scan_id(&name_prefix_cell(s));
        scan_index_list(indexed_indexes(s));
        break;
    case SK_SLICE_NAME:
        scan_id(&name_prefix_cell(s));
        if (range_t* r = slice_range(s)) {
            scan_expr(&r->left_expr);
            scan_expr(&r->right_expr);
        }
        break;
    case SK_BLOCK:
        walk_declarations(block_scope(s));
        break;
    case SK_PROCESS: case SK_GENERATE_LABEL: case SK_LOOP_LABEL:
        walk_declarations(region_scope(s));
        break;
    case SK_RECORD_ELEMENT:
        scan_id(&object_type_cell(s));
        break;
    default:
        if (elab_phase == PHASE_SUBSTITUTE) scan_id(cell);
        break;
    }
}

void scan_expr(expr_t** cell) {
    if (!*cell || elab_phase == PHASE_WRITE) return;  // the writer hands expressions on itself
    bool reduce = elab_phase == PHASE_REDUCE;
    walk_leaves(cell, reduce);
    if (reduce && *cell) *cell = fold_expr(*cell);
}

void scan_range(range_t* r) {
    if (!r) return;
    scan_id(&r->base);
    scan_expr(&r->direction);
    if (r->kind != RK_EXPR && r->kind != RK_REAL_EXPR) return;
    scan_expr(&r->left_expr);
    scan_expr(&r->right_expr);
    if (r->kind == RK_EXPR && elab_phase == PHASE_REDUCE) make_static_range(r);
}

void scan_names(list_cell_t* list) {
    for (list_cell_t* c = list; c; c = c->next) scan_id(&c->elem);
}

void scan_choices(choice_t* list) {
    for (choice_t* c = list; c; c = c->next) {
        if (c->symbol && (c->symbol->kind == SK_EXTERNAL_REF || c->symbol->payload)) scan_id(&c->symbol);
        scan_range(c->range);
        scan_expr(&c->expr);
    }
}

void scan_target(symbol_t** cell) {
    scan_id(cell);
    symbol_t* s = *cell;
    if (!s || s->kind != SK_AGGREGATE || !s->payload) return;
    auto* only = aggregate_elements(s);
    if (only && !only->next && !only->choices && only->expr && only->expr->op == OP_LEAF && only->expr->leaf)
        *cell = only->expr->leaf;
}

// Adds to the list each actual of an aggregate of port actuals, through the
// aggregates of its levels (`p(1)(2) => s`), and the signals that an
// actual's conversion reads.
static void add_aggregate_actuals(list_cell_t** rebuilt, symbol_t* aggregate) {
    for (auto* e = aggregate_elements(aggregate); e; e = e->next) {
        if (!e->expr) fatal_error("C0034 : Internal error: scan_signal_list");
        symbol_t* leaf = e->expr->op == OP_LEAF && !e->expr->negated ? e->expr->leaf : nullptr;
        if (leaf && leaf->kind == SK_AGGREGATE && leaf->payload) {
            add_aggregate_actuals(rebuilt, leaf);
            continue;
        }
        if (leaf && leaf->kind != SK_CALL) {
            *rebuilt = new_list_cell(leaf, *rebuilt);
            scan_id(&(*rebuilt)->elem);
            continue;
        }
        list_cell_t* read = nullptr;
        collect_signals(&read, e->expr);
        for (list_cell_t* r = read; r; r = r->next) {
            *rebuilt = new_list_cell(r->elem, *rebuilt);
            scan_id(&(*rebuilt)->elem);
        }
    }
}

list_cell_t* scan_signal_list(list_cell_t* list) {
    list_cell_t* rebuilt = nullptr;
    for (list_cell_t* c = list; c; c = c->next) {
        symbol_t* s = c->elem;
        bool reduce = elab_phase == PHASE_REDUCE && s && s->payload;
        if (reduce && s->kind == SK_ALIAS && alias_name(s)) s = alias_name(s);
        std::vector<symbol_t*> delayed = reduce ? delayed_of_each_actual(s) : std::vector<symbol_t*>{};
        for (symbol_t* part : delayed) {
            rebuilt = new_list_cell(part, rebuilt);
            scan_id(&rebuilt->elem);
        }
        if (!delayed.empty()) continue;
        if (reduce && s->kind == SK_AGGREGATE) {
            // A port associated part by part stands for the aggregate of its
            // actuals: the process waits on each of them.
            add_aggregate_actuals(&rebuilt, s);
            continue;
        }
        rebuilt = new_list_cell(s, rebuilt);
        scan_id(&rebuilt->elem);
    }
    return rebuilt;
}
