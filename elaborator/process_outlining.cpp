/*
 * Moves the body of a large process into a new procedure and leaves a call to it in the process.
 * The architectures of one library are picked out and each of their processes is tested by its
 * waits, its size and its declarations; a process that fails a test is left as it was. Otherwise
 * the process's own statement nodes are relinked under a new list head, not copied, and the
 * entity's generics and ports and the architecture's signals become the procedure's parameters.
 * The new unit is listed before the call is built, and phase 1 walks the moved body last.
 */
#include "process_outlining.h"

#include "binding.h"  // make_assoc_list
#include "copying.h"
#include "ident_table.h"
#include "payload_access.h"
#include "phases.h"
#include "reductions.h"  // each_nested_list
#include "records.h"
#include "scopes.h"
#include "unit_loader.h"

namespace {

// The signature key of the next outline procedure: each has its own.
int32_t outline_counter = 0;

int count_list(stmt_t* list) { return list ? 1 + count_statements(list->next) : 0; }

stmt_t* last_of(stmt_t* first) {
    while (first && first->next) first = first->next;
    return first;
}

bool has_condition(stmt_t* wait) { return wait_condition(wait) != nullptr; }

// A process whose variables or files would be declared afresh at every
// call of the procedure, losing their values between activations.
bool declares_state(scope_t* decls) {
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next)
        if (l->symbol && (l->symbol->kind == SK_VARIABLE || l->symbol->kind == SK_FILE_OBJECT)) return true;
    return false;
}

// The parameters of an outline procedure: the entity's generics and ports,
// then the architecture's signals (as inout formals) pushed at the head.
list_cell_t* outline_parameters(symbol_t* architecture) {
    symbol_t* entity = architecture_entity(architecture);
    list_cell_t* params = nullptr;
    if (entity && entity->payload) {
        params = copy_symbol_list(entity_generics(entity));
        // Starting from the head pointer itself lets the ports be linked in even when the entity
        // has no generics and the list is still null.
        list_cell_t** tail = &params;
        while (*tail) tail = &(*tail)->next;
        *tail = copy_symbol_list(entity_ports(entity));
    }
    for (decl_link_t* l = ident_scope(architecture) ? ident_scope(architecture)->first : nullptr; l; l = l->next) {
        symbol_t* s = l->symbol;
        if (!s || s->kind != SK_SIGNAL) continue;
        // The mode is set on a clone, so the architecture's signal keeps its flags. Pushing at the
        // head reverses the declaration order: signals a, b give the list b, a, generics, ports.
        symbol_t* formal = clone_symbol(s);
        formal->flags = (formal->flags & ~SF_MODE) | 3 | SF_FROM_UNCONSTRAINED;
        params = new_list_cell(formal, params);
        params->small = 3;
    }
    return params;
}

void outline_process(stmt_t* process, symbol_t* architecture) {
    stmt_t* list = process_statements(process);
    stmt_t* first = list ? list->next : nullptr;
    if (!first) return;
    stmt_t* last = last_of(first);
    int waits = count_waits(first);
    stmt_t* leading = first->kind == STMT_WAIT ? first : nullptr;
    stmt_t* trailing = last->kind == STMT_WAIT && last != leading ? last : nullptr;
    // Only the first and the last statement may be a wait on this level; one in between leaves the
    // count above zero and the process is kept whole. A lone wait counts as leading, which leaves
    // no start.
    waits -= (leading != nullptr) + (trailing != nullptr);
    stmt_t* start = leading ? leading->next : first;
    // The trailing wait is still linked here and is counted: six simple statements followed by a
    // wait make 7 and are outlined, six without one are not.
    if (waits != 0 || !start || start == trailing || count_statements(start) <= 6) return;

    symbol_t* symbol = process_symbol(process);
    scope_t* decls = region_scope(symbol);
    // A kept wait with a condition may read the process's declarations,
    // which the procedure would take away.
    bool conditions = has_condition(leading) || has_condition(trailing);
    if (declares_state(decls) || (conditions && decls && decls->first)) return;

    symbol_t* procedure = new_symbol(SK_SUBPROGRAM);
    procedure->name = intern_name_id("outline");
    procedure->flags |= SF_BODY_READ;
    set_subprogram_signature_key(procedure, outline_counter++);
    set_subprogram_params(procedure, outline_parameters(architecture));
    scope_t* own = new_scope();
    set_subprogram_scope(procedure, decls ? decls : own);
    // The declarations go with the statements that use them, so the process is given a new, empty
    // scope.
    if (symbol && symbol->payload) set_region_scope(symbol, own);

    // The chain is cut before the trailing wait, which stays in the process after the call; left
    // linked, it would belong to the body as well. The loop ends because start was checked to
    // differ from trailing.
    if (trailing) {
        stmt_t* before = start;
        while (before->next != trailing) before = before->next;
        before->next = nullptr;
    }
    stmt_t* body = new_stmt_list();
    body->next = start;
    auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    node->symbol = procedure;
    node->statements = body;
    // After the units already listed: the global unit stays at the head.
    append_units(node);
    hash_new_units();

    stmt_t* call = new_stmt(STMT_PROCEDURE_CALL, 0, 0);
    set_procedure_call_subprogram(call, procedure);
    set_procedure_call_actuals(call, make_assoc_list(subprogram_params(procedure)));
    call->next = trailing;
    if (leading)
        leading->next = call;
    else
        list->next = call;

    walk_phase1(subprogram_scope(procedure), body);
}

void outline_processes(stmt_t* list, symbol_t* architecture) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next)
        if (s->kind == STMT_PROCESS && s->payload) outline_process(s, architecture);
}

}  // namespace

// An `if` with two arms of one simple statement each counts 5: itself, and for each arm the list
// head and the statement.
int count_statements(stmt_t* first) {
    int n = 0;
    for (stmt_t* s = first; s; s = s->next) {
        ++n;
        each_nested_list(s, [&n](stmt_t* list) { n += count_list(list); });
    }
    return n;
}

int count_waits(stmt_t* first) {
    int n = 0;
    for (stmt_t* s = first; s; s = s->next) n += s->kind == STMT_WAIT;
    return n;
}

void outline_architectures(unit_node* units, int32_t file_id) {
    // A node holding an outline procedure is a subprogram, so the kind test passes over it if the
    // walk reaches it.
    for (unit_node* n = units; n; n = n->next)
        if (n->symbol && n->symbol->kind == SK_ARCHITECTURE && n->symbol->library == file_id)
            outline_processes(n->statements, n->symbol);
}
