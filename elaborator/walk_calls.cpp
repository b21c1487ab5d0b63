// Calls met by the walk: the body of each called subprogram is found,
// queued in phase 1 when it is not loaded, bound to a node of body list A
// or B in phase 2, and walked once per phase.
#include <initializer_list>

#include "design_file_writer.h"
#include "ident_table.h"
#include "payload_access.h"
#include "predefined.h"
#include "walk.h"
#include "walk_seams.h"

namespace {

int32_t signature_key(const symbol_t* s) {
    if (s->kind == SK_EXTERNAL_REF) return s->id;
    return s->payload ? subprogram_signature_key(s) : -1;
}

// Built-in subprograms (negative key) that have no body to load.
bool built_in_without_body(const symbol_t* s, int32_t key, bool function) {
    if (key >= 0) return false;
    if (function) {
        switch (s->name) {
        case ID_NOW: case ID_ENDLINE: case ID_ENDFILE: case ID_VALUE: case ID_IMAGE:
        case TO_INTEGER_CONVERSION_ID: case TO_REAL_CONVERSION_ID: case ID_QN_RUN_INIT: case ID_QN_SIM:
            return true;
        default:
            return false;
        }
    }
    switch (s->name) {
    case ID_READ: case ID_WRITE: case ID_WRITELINE: case ID_READLINE: case ID_DEALLOCATE:
        return true;
    default:
        return key == KEY_FILE_OPEN || key == KEY_FILE_OPEN_STATUS || key == KEY_FILE_CLOSE;
    }
}

// The body of the subprogram in the call's word, or null. `stop` is set
// when the call needs nothing more: no body exists, or the subprogram is
// built in or foreign. An external reference is replaced by the symbol it
// stands for.
unit_node* find_called_body(word_t* callee, bool function, bool* stop) {
    symbol_t* sub = reinterpret_cast<symbol_t*>(*callee);
    int32_t key = signature_key(sub);
    *stop = key == -1;
    if (*stop) return nullptr;
    unit_node* body = find_body(sub->name, sub->library, sub->unit, key);
    // A package's declaration of a subprogram whose body was analysed from
    // a file of its own (a resolution function named by a subtype of the
    // package) has parameters of its own: the body's statements read the
    // body's, so the call names the body's symbol.
    bool declared_apart = body && body->symbol && body->symbol != sub && sub->kind == SK_SUBPROGRAM &&
                          !find_unit_node(sub);
    if (body && (sub->kind == SK_EXTERNAL_REF || declared_apart)) {
        sub = body->symbol;
        *callee = reinterpret_cast<word_t>(sub);
    }
    if (!body) {
        *stop = built_in_without_body(sub, key, function);
        if (!*stop && sub->kind == SK_EXTERNAL_REF) {
            if (symbol_t* foreign = find_global_subprogram(sub->name, key)) {
                *callee = reinterpret_cast<word_t>(foreign);
                *stop = true;
            }
        }
        return nullptr;
    }
    // A body found inside a statement list, or the body of an instance's
    // copy of a subprogram: the call's own subprogram node.
    if (unit_node* own = find_unit_node(sub)) body = own;
    return body;
}

// Phase 1: the subprogram's file is referred to; a body not loaded is queued.
void collect_called(symbol_t* sub, unit_node* body) {
    note_file_ref(sub->library);
    if (!body && !is_pending(sub)) add_pending(sub);
}

void push_body_node(unit_node* node, const symbol_t* sub) {
    unit_node*& list = (sub->flags & SF_BODY_READ) ? body_list_a : body_list_b;
    node->next = list;
    list = node;
}

unit_node* listed_body(const symbol_t* sub, const unit_node* body) {
    for (unit_node* list : {body_list_a, body_list_b})
        for (unit_node* n = list; n; n = n->next)
            if (n->symbol == sub || (body->statements && n->statements == body->statements)) return n;
    return nullptr;
}

// Walks a called body (its declarations and statements) in the current
// phase and marks it walked.
void walk_body(unit_node* body) {
    body->scan_mark = elab_phase;
    int32_t saved = walk_in_progress;
    walk_in_progress = 1;
    symbol_t* sub = body->symbol;
    walk_declarations(subprogram_scope(sub));
    scan(body->statements);
    walk_in_progress = saved;
}

// Phase 2: the call uses an existing specialization or a new one; returns
// its node, null when the call is not specialized.
unit_node* specialize(word_t* callee, list_cell_t* actuals, unit_node* body) {
    symbol_t* sub = reinterpret_cast<symbol_t*>(*callee);
    if (symbol_t* existing = walk_seams.find_specialization(actuals, sub)) {
        *callee = reinterpret_cast<word_t>(existing);
        return body_list_node(existing);
    }
    if (!walk_seams.should_specialize(actuals, sub)) return nullptr;
    unit_node* copy = walk_seams.specialize_subprogram(actuals, sub, body);
    if (!copy || !copy->symbol) return nullptr;
    set_next_specialization(copy->symbol, next_specialization(sub));
    set_next_specialization(sub, copy->symbol);
    push_body_node(copy, sub);
    int32_t saved = body_walk_allowed;
    body_walk_allowed = 0;
    walk_body(copy);
    body_walk_allowed = saved;
    *callee = reinterpret_cast<word_t>(copy->symbol);
    return copy;
}

// Phase 2: a body in neither list gets a node {subprogram, body}; returns
// the node in the lists and whether it is new.
unit_node* bind_body(symbol_t* sub, unit_node* body, bool* is_new) {
    *is_new = false;
    if (unit_node* listed = listed_body(sub, body)) return listed;
    *is_new = true;
    auto* node = static_cast<unit_node*>(alloc_node(sizeof(unit_node)));
    node->symbol = sub;
    node->statements = body->statements;
    push_body_node(node, sub);
    return node;
}

}  // namespace

unit_node* body_list_node(symbol_t* subprogram) {
    for (unit_node* list : {body_list_a, body_list_b})
        for (unit_node* n = list; n; n = n->next)
            if (n->symbol == subprogram) return n;
    return nullptr;
}

void add_body_node(unit_node* node, const symbol_t* subprogram) { push_body_node(node, subprogram); }

void scan_procedure_call(stmt_t* s) {
    word_t* p = s->payload;
    list_cell_t* actuals = procedure_call_actuals(s);
    scan_names(actuals);
    symbol_t* procedure = procedure_call_subprogram(s);
    if (!procedure || (procedure->kind == SK_SUBPROGRAM && (procedure->flags & SF_KEY_IS_NAME))) return;
    if (elab_phase == PHASE_INLINE) {
        if (body_list_node(procedure)) walk_seams.inline_procedure(s);
        return;
    }
    if (elab_phase == PHASE_EXTRA_ACTUALS) {
        walk_seams.add_extra_actuals(procedure, &p[stmt_word::procedure_call_actuals]);
        return;
    }
    if (elab_phase != PHASE_COLLECT && elab_phase != PHASE_BIND) return;
    bool stop = false;
    unit_node* body = find_called_body(&p[stmt_word::procedure_call_subprogram], false, &stop);
    if (stop) return;
    procedure = procedure_call_subprogram(s);
    if (elab_phase == PHASE_COLLECT) {
        collect_called(procedure, body);
        // A body already loaded is walked once here, so that what it calls
        // is queued too.
        if (body && body_walk_allowed && body->scan_mark != elab_phase) walk_body(body);
        return;
    }
    if (!body || specialize(&p[stmt_word::procedure_call_subprogram], actuals, body)) return;
    bool is_new = false;
    unit_node* node = bind_body(procedure, body, &is_new);
    if (is_new) walk_body(node);
}

unit_node* scan_call(word_t* call, list_cell_t* actuals, int specialize_flag) {
    word_t* callee = &call[payload_word::call_subprogram];
    symbol_t* function = word_at(call, payload_word::call_subprogram);
    if (!function || (function->kind == SK_SUBPROGRAM && (function->flags & SF_KEY_IS_NAME))) return nullptr;
    bool stop = false;
    unit_node* body = find_called_body(callee, true, &stop);
    function = word_at(call, payload_word::call_subprogram);
    if (stop) {
        last_return_type = nullptr;
        return nullptr;
    }
    if (elab_phase == PHASE_COLLECT) collect_called(function, body);
    if (elab_phase == PHASE_BIND && body) {
        unit_node* specialized = specialize_flag ? specialize(callee, actuals, body) : nullptr;
        bool is_new = false;
        body = specialized ? specialized : bind_body(function, body, &is_new);
        function = word_at(call, payload_word::call_subprogram);
    } else if (body && elab_phase != PHASE_COLLECT) {
        // After phase 2 the body walked is the one in the body lists.
        if (unit_node* listed = body_list_node(function)) body = listed;
    }
    if (elab_phase == PHASE_EXTRA_ACTUALS) walk_seams.add_extra_actuals(function, &call[payload_word::call_args]);
    // The body is walked once per phase; the type its last `return`
    // walked may give the function a narrower return type. The type recorded
    // before the walk is forgotten so that no other function's leaks in.
    if (body && body_walk_allowed && body->scan_mark != elab_phase) {
        last_return_type = nullptr;
        walk_body(body);
        narrow_result_to_return(function, body->statements);
    }
    last_return_type = nullptr;
    return body;
}
