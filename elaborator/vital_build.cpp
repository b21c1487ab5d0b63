/*
 * Builds the tree pieces that a rewrite of VITAL calls is made from (leaves, conditions, names,
 * associations, calls, statements) and reads actuals, static truth values and index ranges back
 * out of existing trees. init_vital_build clears the shared names and constants for a run, and
 * prepare_vital_rewrite then fills in the rest. The latter must have run before true_leaf,
 * false_leaf or zero_time_leaf is used, because these only wrap the constants it makes. In the
 * same way ulogic_leaf needs an earlier ulogic_ready that returned true. The lookup helpers report
 * a miss with null, false or -1.
 */
#include "vital_build.h"

#include "call_resolution.h"
#include "elab_scopes.h"
#include "folding.h"
#include "ident_table.h"
#include "object_names.h"
#include "packages.h"
#include "payload_access.h"
#include "predefined.h"
#include "reductions.h"
#include "specialization.h"  // actual_for
#include "static_values.h"
#include "types.h"
#include "unit_loader.h"

// The four timing check names are set by init_vital_build, the others only by
// prepare_vital_rewrite.
vital_names_t vital_names;

namespace {

// Null until prepare_vital_rewrite runs. zero_time is set last there and so also marks the work as
// done.
symbol_t* true_constant = nullptr;
symbol_t* false_constant = nullptr;
symbol_t* zero_time = nullptr;

// `type` is set only when all three literals were found, so it alone tells whether the leaves are
// usable; `looked` keeps a failed search from being repeated.
struct ulogic_leaves_t {
    bool looked = false;
    symbol_t* type = nullptr;
    symbol_t* zero = nullptr;
    symbol_t* one = nullptr;
    symbol_t* x = nullptr;
};
ulogic_leaves_t ulogic;

// An anonymous constant holding the value of a literal.
symbol_t* literal_constant(const symbol_t* literal) {
    // Works on a copy, so clearing the object number leaves the literal's own payload as it was.
    value_t v = *value_payload(literal);
    v.object_number = 0;
    return value_constant(&v);
}

symbol_t* boolean_constant(int32_t number) {
    value_t v{};
    v.kind = VK_DISCRETE;
    v.number = number;
    v.type = boolean_type;
    return value_constant(&v);
}

symbol_t* literal_of(symbol_t* type, char c) {
    // A character literal is matched by its name id, 134 plus the character code: '0' is 48, so
    // its id is 182, and 'X' is 88, giving 222.
    for (list_cell_t* l = enum_literals(type); l; l = l->next)
        if (l->elem && l->elem->name == 134 + c) return literal_constant(l->elem);
    return nullptr;
}

}  // namespace

expr_t* true_leaf() { return leaf_expr(true_constant); }
expr_t* false_leaf() { return leaf_expr(false_constant); }
expr_t* zero_time_leaf() { return leaf_expr(zero_time); }

// The first call decides: its result, a failure included, stands until init_vital_build resets it.
// The global unit must therefore hold its declarations before anyone asks.
bool ulogic_ready() {
    if (!ulogic.looked) {
        ulogic.looked = true;
        symbol_t* type = global_unit ? find_in_scope(ident_scope(global_unit), intern_name_id("std_ulogic")) : nullptr;
        if (type && type->kind == SK_ENUM_TYPE && type->payload) {
            ulogic.zero = literal_of(type, '0');
            ulogic.one = literal_of(type, '1');
            ulogic.x = literal_of(type, 'X');
            if (ulogic.zero && ulogic.one && ulogic.x) ulogic.type = type;
        }
    }
    return ulogic.type != nullptr;
}

// Any character other than '0' and '1' gives the X leaf.
expr_t* ulogic_leaf(char c) { return leaf_expr(c == '0' ? ulogic.zero : c == '1' ? ulogic.one : ulogic.x); }

// A null operand means "no condition" and drops out, so a condition can be built up from null; two
// nulls give null.
expr_t* and_expr(expr_t* a, expr_t* b) { return !a ? b : !b ? a : operation(OP_AND, a, b); }
// Null drops out here too and does not count as true: or_expr(nullptr, b) is just b.
expr_t* or_expr(expr_t* a, expr_t* b) { return !a ? b : !b ? a : operation(OP_OR, a, b); }

// Shallow copy: the new node can be changed by itself, but the symbol and any operands are shared
// with the original.
expr_t* copy_leaf(const expr_t* e) {
    expr_t* c = new_expr_node();
    *c = *e;
    return c;
}

// 1 or 0 for a plain boolean constant or literal, -1 when the value can't be told. A negated leaf
// also gives -1, so callers must test for 0 or 1 explicitly.
int static_truth(const expr_t* e) {
    if (!e || e->op != OP_LEAF || e->negated || !e->leaf || !e->leaf->payload) return -1;
    if (e->leaf->kind != SK_CONSTANT && e->leaf->kind != SK_ENUM_LITERAL) return -1;
    const value_t* v = value_payload(e->leaf);
    // Other enumerations are discrete values too; without the type test a bit literal would pass
    // for true or false.
    if (v->kind != VK_DISCRETE || !v->type || strip_subtypes(v->type) != boolean_type) return -1;
    return v->number != 0;
}

symbol_t* named_object_of(const expr_t* e) {
    if (!e || e->op != OP_LEAF || e->negated || !e->leaf) return nullptr;
    switch (e->leaf->kind) {
    case SK_VARIABLE: case SK_CONSTANT: case SK_SIGNAL: case SK_GENERIC: case SK_ALIAS:
    case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME:
        return e->leaf;
    default:
        return nullptr;
    }
}

symbol_t* actual_name(symbol_t* a) {
    if (!a || a->kind != SK_ASSOCIATION || !a->payload) return nullptr;
    int32_t form = assoc_form(a);
    if (form == FORM_OPEN) return nullptr;
    // In the expression form the name is passed over, and the object is taken from the expression
    // if that is a plain name.
    if (symbol_t* name = assoc_name(a); name && form != FORM_EXPR) return name;
    return named_object_of(assoc_expr(a));
}

// Prefers the stored expression; an actual held only as a name is wrapped in a new leaf.
expr_t* actual_expr(symbol_t* a) {
    if (!a || a->kind != SK_ASSOCIATION || !a->payload || assoc_form(a) == FORM_OPEN) return nullptr;
    if (expr_t* e = assoc_expr(a)) return e;
    symbol_t* name = assoc_name(a);
    return name ? leaf_expr(name) : nullptr;
}

symbol_t* actual_aggregate(symbol_t* a) {
    if (!a || a->kind != SK_ASSOCIATION || !a->payload || assoc_form(a) == FORM_NAME) return nullptr;
    expr_t* e = assoc_expr(a);
    return e && e->op == OP_LEAF && !e->negated && e->leaf && e->leaf->kind == SK_AGGREGATE ? e->leaf : nullptr;
}

symbol_t* selected_name(symbol_t* prefix, int32_t element) {
    symbol_t* s = new_symbol(SK_SELECTED_NAME);
    set_name_prefix(s, prefix);
    set_selected_suffix(s, element);
    s->flags |= SF_NAME_SUFFIX;
    return s;
}

// Makes a single index cell, so the prefix must be a one-dimensional array. The index is a value
// of the index type, not an offset from its left bound.
symbol_t* indexed_name(symbol_t* prefix, int32_t index, symbol_t* index_type) {
    value_t v{};
    v.kind = VK_DISCRETE;
    v.number = index;
    v.type = index_type;
    auto* cell = static_cast<index_cell_t*>(alloc_mem(sizeof(index_cell_t)));
    cell->expr = leaf_expr(value_constant(&v));
    symbol_t* s = new_symbol(SK_INDEXED_NAME);
    set_name_prefix(s, prefix);
    set_indexed_indexes(s, cell);
    return s;
}

// The standard package is searched first, so a visible declaration of the same name can't hide the
// predefined one; a missing name or one of another kind falls back to the ordinary lookup.
symbol_t* predefined_symbol(int32_t name, int32_t kind) {
    symbol_t* s = standard_package ? find_in_scope(ident_scope(standard_package), name) : nullptr;
    return s && s->kind == kind ? s : elab_lookup_kind(name, kind);
}

symbol_t* attribute_name(symbol_t* prefix, int32_t attribute) {
    symbol_t* a = predefined_symbol(attribute, SK_ATTRIBUTE);
    if (!a) return nullptr;
    symbol_t* s = new_symbol(SK_ATTRIBUTE_NAME);
    set_name_prefix(s, prefix);
    set_attribute_name_attribute(s, a);
    return s;
}

symbol_t* call_of(symbol_t* function, list_cell_t* actuals) {
    symbol_t* call = new_symbol(SK_CALL);
    set_call_subprogram(call, function);
    set_call_args(call, actuals);
    return call;
}

symbol_t* open_association(symbol_t* formal) {
    symbol_t* a = expression_association(nullptr, formal ? ident_type(formal) : nullptr);
    set_assoc_form(a, FORM_OPEN);
    return a;
}

// With the formal cleared, the clone's place in its new list decides which parameter it belongs
// to.
symbol_t* positional_copy(symbol_t* association) {
    symbol_t* c = clone_symbol(association);
    set_assoc_formal(c, nullptr);
    return c;
}

symbol_t* new_variable(int32_t name, symbol_t* type, expr_t* initial) {
    symbol_t* v = new_symbol(SK_VARIABLE);
    v->name = name;
    set_object_type(v, type);
    set_object_default(v, initial);
    return v;
}

// `at` must not be null: the new statement takes its file and line from it.
stmt_t* variable_assign(symbol_t* target, expr_t* value, const stmt_t* at) {
    stmt_t* s = new_stmt(STMT_VARIABLE_ASSIGN, at->file, at->line);
    set_variable_assign_target(s, target);
    set_variable_assign_value(s, value);
    return s;
}

stmt_t* if_statement(expr_t* condition, stmt_t* list, const stmt_t* at) {
    stmt_t* s = new_stmt(STMT_IF, at->file, at->line);
    set_if_condition(s, condition);
    set_if_then(s, list);
    return s;
}

void add_arm(stmt_t* if_stmt, expr_t* condition, stmt_t* list) {
    auto* arm = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
    arm->first = condition;
    arm->second = list;
    // Walking the links rather than the cells lets an empty arm list need no special case. Arms
    // stay in the order added, which matters because the first true condition wins.
    stmt_chain_t** tail = &if_arms_cell(if_stmt);
    while (*tail) tail = &(*tail)->next;
    *tail = arm;
}

// `list` must not be null. Passing the returned statement as the next `list` avoids walking the
// whole chain again.
stmt_t* append_stmt(stmt_t* list, stmt_t* s) {
    while (list->next) list = list->next;
    list->next = s;
    return s;
}

// Succeeds only for a constrained array whose first index has a static range; further dimensions
// are ignored. `index_type` is written only on success.
bool static_first_index(symbol_t* array_type, static_bounds* bounds, symbol_t** index_type) {
    symbol_t* t = strip_subtypes(array_type);
    if (!t || t->kind != SK_CONSTRAINED_ARRAY || !t->payload) return false;
    list_cell_t* first = array_indexes(t);
    symbol_t* index = first ? first->elem : nullptr;
    while (index && index->kind == SK_SUBTYPE && !subtype_constraint(index)) index = subtype_base(index);
    // The loop above passed through subtypes without a constraint of their own; ending at anything
    // but a subtype means no range was found.
    if (!index || index->kind != SK_SUBTYPE) return false;
    range_t* r = subtype_constraint(index);
    if (!static_range_bounds(r, bounds)) return false;
    *index_type = r->base ? r->base : index;
    return true;
}

// Tells overloads apart by the type name of one parameter, counted from 0. Only subprograms in the
// unit list are seen, and the first match in list order wins.
symbol_t* subprogram_by_parameter_type(int32_t name, int position, int32_t type_name) {
    for (unit_node* n = unit_list; n; n = n->next) {
        symbol_t* s = n->symbol;
        if (!s || s->kind != SK_SUBPROGRAM || s->name != name || !s->payload) continue;
        list_cell_t* p = subprogram_params(s);
        // A position past the last parameter leaves `p` null, so that overload is skipped.
        for (int i = 0; p && i < position; ++i) p = p->next;
        symbol_t* type = p && p->elem ? ident_type(p->elem) : nullptr;
        if (type && type->name == type_name) return s;
    }
    return nullptr;
}

symbol_t* formal_at(symbol_t* subprogram, int position) {
    list_cell_t* f = subprogram ? subprogram_params(subprogram) : nullptr;
    for (int i = 0; f && i < position; ++i) f = f->next;
    return f ? f->elem : nullptr;
}

// The position is checked against the formals first, so one past the last parameter gives null.
symbol_t* actual_at(symbol_t* subprogram, list_cell_t* actuals, int position) {
    symbol_t* formal = formal_at(subprogram, position);
    return formal ? actual_for(actuals, formal, position) : nullptr;
}

void init_vital_build() {
    // Only the names of the timing checks at start-up: every name entered
    // here comes before the names of the files read, in every design file.
    vital_names_t& n = vital_names;
    n = vital_names_t{};
    n.setup_hold_check = intern_name_id("vitalsetupholdcheck");
    n.recovery_removal_check = intern_name_id("vitalrecoveryremovalcheck");
    n.period_pulse_check = intern_name_id("vitalperiodpulsecheck");
    n.extend_to_fill_delay = intern_name_id("vitalextendtofilldelay");
    // Clearing zero_time makes the next prepare_vital_rewrite do its work again, and the fresh
    // ulogic record makes ulogic_ready search again.
    true_constant = false_constant = zero_time = nullptr;
    ulogic = ulogic_leaves_t{};
}

// Can be called before every rewrite, as later calls return at once. boolean_type and time_type
// must be set by the first call, since the constants keep them as their types.
void prepare_vital_rewrite() {
    if (zero_time) return;
    vital_names_t& n = vital_names;
    n.path_delay01 = intern_name_id("vitalpathdelay01");
    n.path_delay01z = intern_name_id("vitalpathdelay01z");
    n.truth_table = intern_name_id("vitaltruthtable");
    n.state_table = intern_name_id("vitalstatetable");
    n.wire_delay = intern_name_id("vitalwiredelay");
    n.delay_type = intern_name_id("vitaldelaytype");
    n.delay_type01 = intern_name_id("vitaldelaytype01");
    n.delay_type01z = intern_name_id("vitaldelaytype01z");
    n.calc_delay = intern_name_id("vitalcalcdelay");
    n.to_x01 = intern_name_id("to_x01");
    n.glitch = intern_name_id("vitalglitch");
    n.behavior = intern_name_id("vitalbehavior");
    n.sched_time = intern_name_id("schedtime");
    n.sched_value = intern_name_id("schedvalue");
    n.last_value = intern_name_id("lastvalue");
    n.previous_data_in = intern_name_id("previousdatain");
    n.prop_delay = intern_name_id("PropDelay");
    n.temp_delay = intern_name_id("TempDelay");
    n.default_delay = intern_name_id("DefaultDelay");
    n.delay_const = intern_name_id("DelayConst");
    n.data_x01 = intern_name_id("data_X01");

    true_constant = boolean_constant(1);
    false_constant = boolean_constant(0);
    value_t v{};
    v.kind = VK_PHYSICAL;
    v.physical = 0;
    v.type = time_type;
    zero_time = value_constant(&v);
}
