// Inlining of phase 6 (-si): a call of a subprogram whose body is in a body
// list is replaced by a copy of that body, its formals standing for the
// actuals. A procedure call statement gives way to the copied statements; a
// function call leaf becomes the value of the body's final `return`, the
// statements before it going in front of the statement holding the call.
//
// Only what keeps the design's meaning is inlined: calls in variable and
// sequential signal assignments and in procedure call statements of a
// process, not under a short-circuit operator; bodies without `return`
// (procedures) or with one final `return` (functions); declarations
// without files or nested subprograms, whose variables get their initial
// values again at every inlined call; and never a subprogram inside its own
// inlined copy. Every other call stays a call, and the bodies stay written.
#include <map>
#include <set>
#include <vector>

#include "copying.h"
#include "call_resolution.h"
#include "elab_scopes.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "reductions.h"
#include "specialization.h"
#include "types.h"
#include "unit_loader.h"
#include "walk.h"

namespace {

typedef std::set<const symbol_t*> subprogram_set;

// The subprograms inlined at a statement or into the copies it came from.
std::map<const stmt_t*, subprogram_set> inlined_into;
// A call stayed a call: its subprogram's body is still needed.
bool call_kept = false;

// ---- Which calls and bodies ----------------------------------------------------------

int count_returns(stmt_t* list) {
    int n = 0;
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        n += s->kind == STMT_RETURN;
        each_nested_list(s, [&n](stmt_t* nested) { n += count_returns(nested); });
    }
    return n;
}

stmt_t* last_of(stmt_t* list) {
    while (list && list->next) list = list->next;
    return list;
}

bool is_formal(const symbol_t* s, list_cell_t* formals) {
    for (list_cell_t* f = formals; f; f = f->next)
        if (f->elem == s) return true;
    return false;
}

// Declarations whose copies can live in the caller's region: no files, no
// nested subprograms, and every variable with an initial value to restore.
bool copyable_decls(scope_t* decls, list_cell_t* formals) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || is_formal(s, formals)) continue;
        if (s->kind == SK_FILE_OBJECT || s->kind == SK_SUBPROGRAM) return false;
        if (s->kind == SK_VARIABLE && !object_default(s)) return false;
    }
    return true;
}

bool inlinable(symbol_t* subprogram, stmt_t* body, bool function) {
    if (!subprogram->payload || !body) return false;
    int returns = count_returns(body);
    stmt_t* last = last_of(body);
    bool shape = function ? returns == 1 && last != body && last->kind == STMT_RETURN : returns == 0;
    return shape && copyable_decls(subprogram_scope(subprogram), subprogram_params(subprogram));
}

// The node before `s` in a list, from `list` on.
stmt_t* node_before_in(stmt_t* list, stmt_t* s) {
    while (list && list->next != s) list = list->next;
    return list;
}

// The node before `s` in the list being walked.
stmt_t* node_before(stmt_t* s) { return node_before_in(walk_previous, s); }

// Inlined statements go into a process's statements only.
bool in_process() {
    scope_t* scope = nullptr;
    symbol_t* owner = nullptr;
    current_scope_info(&scope, &owner);
    return !walk_in_progress && owner && owner->kind == SK_PROCESS;
}

// Where the leaf sits in the tree: -1 not there, 1 under an operator whose
// right operand is not always evaluated, 0 otherwise.
int leaf_place(const expr_t* e, const expr_t* leaf, bool short_circuit) {
    if (!e) return -1;
    if (e == leaf) return short_circuit ? 1 : 0;
    if (e->op == OP_LEAF) {
        // A leaf may hold the call as an actual of another call.
        symbol_t* s = e->leaf;
        if (s && s->kind == SK_CALL && s->payload)
            for (list_cell_t* c = call_args(s); c; c = c->next)
                if (c->elem && c->elem->kind == SK_ASSOCIATION && c->elem->payload) {
                    int place = leaf_place(assoc_expr(c->elem), leaf, short_circuit);
                    if (place >= 0) return place;
                }
        return -1;
    }
    bool lazy = short_circuit || e->op == OP_AND || e->op == OP_OR || e->op == OP_NAND || e->op == OP_NOR;
    int place = leaf_place(e->left, leaf, lazy);
    return place >= 0 ? place : leaf_place(e->right, leaf, lazy);
}

// The call leaf is evaluated exactly once whenever the statement runs.
bool evaluated_once(stmt_t* s, const expr_t* leaf) {
    std::vector<const expr_t*> trees;
    switch (s->kind) {
    case STMT_VARIABLE_ASSIGN:
        trees.push_back(variable_assign_value(s));
        break;
    case STMT_SIGNAL_ASSIGN:
        for (auto* w = assign_waveform(s); w; w = w->next) {
            trees.push_back(static_cast<expr_t*>(w->first));
            trees.push_back(static_cast<expr_t*>(w->second));
        }
        break;
    case STMT_PROCEDURE_CALL:
        for (list_cell_t* c = procedure_call_actuals(s); c; c = c->next)
            if (c->elem && c->elem->kind == SK_ASSOCIATION && c->elem->payload)
                trees.push_back(assoc_expr(c->elem));
        break;
    default:
        return false;
    }
    for (const expr_t* t : trees) {
        int place = leaf_place(t, leaf, false);
        if (place >= 0) return place == 0;
    }
    return false;
}

// ---- The copy ------------------------------------------------------------------------

stmt_t* variable_assignment(symbol_t* target, expr_t* value, const stmt_t* at) {
    stmt_t* s = new_stmt(STMT_VARIABLE_ASSIGN, at ? at->file : 0, at ? at->line : 0);
    set_variable_assign_target(s, target);
    set_variable_assign_value(s, value);
    return s;
}

// A variable of the caller's region standing for a formal whose actual is
// computed once, or that keeps its default.
symbol_t* formal_variable(symbol_t* formal) {
    symbol_t* v = new_symbol(SK_VARIABLE);
    v->name = formal->name;
    set_object_type(v, ident_type(formal));
    add_to_scope(current_scope(), v);
    return v;
}

expr_t* formal_default(symbol_t* formal) {
    if (!formal->payload) return nullptr;
    if (formal->kind == SK_GENERIC || formal->kind == SK_CONSTANT)
        return value_payload(formal)->default_expr;
    return object_default(formal);
}

struct inline_result {
    stmt_t* statements;  // list head of what goes in front
    expr_t* value;       // a function's result
};

// Associates the formals: each is marked and stands for its actual's
// object, or for a new variable assigned the actual's value (or the
// formal's default) by a statement appended to `before`.
bool associate_formals(list_cell_t* formals, list_cell_t* actuals, stmt_t* before, const stmt_t* at) {
    int position = 0;
    for (list_cell_t* f = formals; f; f = f->next, ++position) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        symbol_t* a = actual_for(actuals, formal, position);
        int form = a && a->payload ? assoc_form(a) : FORM_OPEN;
        symbol_t* stands_for = nullptr;
        expr_t* value = nullptr;
        switch (form) {
        case FORM_NAME:
            stands_for = assoc_name(a);
            break;
        case FORM_NAME_OR_EXPR: case FORM_EXPR: {
            expr_t* e = assoc_expr(a);
            // A call as a leaf is still computed once, into a variable.
            if (e && e->op == OP_LEAF && !e->negated && e->leaf && e->leaf->kind != SK_CALL)
                stands_for = e->leaf;
            else
                value = copy_expr(e);
            break;
        }
        case FORM_OPEN:
            value = copy_expr(formal_default(formal));
            if (!value) return false;
            break;
        default:
            fatal_error("C0034 : Internal error in associate_formals");
        }
        if (value) {
            stands_for = formal_variable(formal);
            last_of(before)->next = variable_assignment(stands_for, value, at);
        }
        if (!stands_for) return false;
        formal->flags |= SF_SUBSTITUTE;
        set_symbol_substitute(formal, stands_for);
    }
    return true;
}

// The copy of the body with the formals standing for the actuals; null
// when an actual cannot be had.
bool copy_inlined(symbol_t* subprogram, stmt_t* body, list_cell_t* actuals, const stmt_t* at, inline_result* out) {
    scope_t* decls = subprogram_scope(subprogram);
    list_cell_t* formals = subprogram_params(subprogram);
    mark_decls(decls, 0);
    out->statements = new_stmt_list();
    out->value = nullptr;
    bool ok = associate_formals(formals, actuals, out->statements, at);
    if (ok) {
        scope_t* copy = copy_decls(decls, 0);
        copy_subtypes(decls);
        redirect_decls(copy);
        stmt_t* statements = copy_body(body);
        // The copied locals join the caller's region, their initial values
        // assigned again at each call.
        decl_link_t* original = decls ? decls->first : nullptr;
        for (decl_link_t* l = copy->first; l; l = l->next, original = original ? original->next : nullptr) {
            symbol_t* s = l->symbol;
            if (!s || (original && is_formal(original->symbol, formals)) || s->name == ID_ANONYMOUS) continue;
            add_to_scope(current_scope(), s);
            if (s->kind == SK_VARIABLE && object_default(s))
                last_of(out->statements)->next = variable_assignment(s, copy_expr(object_default(s)), at);
        }
        stmt_t* last = last_of(statements);
        if (last != statements && last->kind == STMT_RETURN) {
            out->value = return_expr(last);
            node_before_in(statements, last)->next = nullptr;
        }
        last_of(out->statements)->next = statements->next;
    }
    unmark_decls(decls, 0);
    for (list_cell_t* f = formals; f; f = f->next)
        if (f->elem) {
            f->elem->flags &= ~SF_SUBSTITUTE;
            set_symbol_substitute(f->elem, nullptr);
        }
    return ok;
}

// Every statement of the lists, nested ones too, is known as a copy made
// from the subprograms of `from`.
void note_inlined_into(stmt_t* list, const subprogram_set& from) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        inlined_into[s] = from;
        each_nested_list(s, [&from](stmt_t* nested) { note_inlined_into(nested, from); });
    }
}

// Inlines the subprogram called at statement `site`: its statements go
// after `after`, followed by `then`. False when the call is to stay.
bool inline_at(symbol_t* subprogram, list_cell_t* actuals, stmt_t* site, stmt_t* after, bool function,
               inline_result* out) {
    unit_node* node = body_list_node(subprogram);
    stmt_t* body = node ? node->statements : nullptr;
    subprogram_set from = inlined_into[site];
    if (!after || !in_process() || from.count(subprogram) || !inlinable(subprogram, body, function) ||
        !copy_inlined(subprogram, body, actuals, site, out)) {
        call_kept = true;
        return false;
    }
    from.insert(subprogram);
    note_inlined_into(out->statements, from);
    return true;
}

}  // namespace

void inline_procedure(stmt_t* call) {
    symbol_t* procedure = procedure_call_subprogram(call);
    stmt_t* after = node_before(call);
    inline_result r{};
    if (!inline_at(procedure, procedure_call_actuals(call), call, after, false, &r)) return;
    last_of(r.statements)->next = call->next;
    after->next = r.statements->next ? r.statements->next : call->next;
}

expr_t* inline_function(expr_t* leaf) {
    stmt_t* site = walk_current;
    symbol_t* call = leaf->leaf;
    if (!site || !evaluated_once(site, leaf)) {
        call_kept = true;
        return leaf;
    }
    inline_result r{};
    stmt_t* after = node_before(site);
    if (!inline_at(call_subprogram(call), call_args(call), site, after, true, &r) || !r.value)
        return leaf;
    inlined_into[site].insert(call_subprogram(call));
    if (r.statements->next) {
        last_of(r.statements)->next = site;
        after->next = r.statements->next;
    }
    expr_t* value = r.value;
    if (leaf->negated) {
        // The negation of the call applies to its value.
        expr_t* wrapper = new_expr_node();
        wrapper->op = OP_WRAPPER;
        wrapper->negated = 1;
        wrapper->left = value;
        value = wrapper;
    }
    return value;
}

bool inlining_kept_calls() { return call_kept; }

void reset_inlining() {
    inlined_into.clear();
    call_kept = false;
}
