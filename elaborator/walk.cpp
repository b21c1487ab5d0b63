// The walk over statement lists: the step of each statement kind, with the
// removal or replacement of the statement being walked through the node
// before it.
#include "walk.h"

#include <string>

#include "design_file_writer.h"
#include "elab_messages.h"
#include "elaborator.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "types.h"
#include "walk_seams.h"

symbol_t* open_placeholder = nullptr;
stmt_t* walk_previous = nullptr;
stmt_t* walk_current = nullptr;
symbol_t* last_return_type = nullptr;
int32_t walk_in_progress = 0;
int32_t body_walk_allowed = 1;

namespace {

template <typename T>
T*& word(word_t* payload, int n) {
    return reinterpret_cast<T*&>(payload[n]);
}

// The statement being walked is replaced by `replacement` (null: removed);
// a chain is already linked to the statement after it.
void replace_current(stmt_t* s, stmt_t* replacement) {
    if (replacement == s) return;
    walk_previous->next = replacement ? replacement : s->next;
}

void scan_waveform(stmt_chain_t* elements) {
    for (stmt_chain_t* e = elements; e; e = e->next) {
        scan_expr(reinterpret_cast<expr_t**>(&e->first));
        scan_expr(reinterpret_cast<expr_t**>(&e->second));
    }
}

// The target is the open placeholder or a name whose prefix leads to it.
bool targets_open_placeholder(symbol_t* target) {
    while (target && open_placeholder) {
        if (target == open_placeholder) return true;
        int k = target->kind;
        if ((k != SK_SELECTED_NAME && k != SK_INDEXED_NAME && k != SK_SLICE_NAME) || !target->payload) return false;
        target = reinterpret_cast<symbol_t*>(target->payload[0]);
    }
    return false;
}

// Signal assignments (4, 23, 24): the target first; in phase 10 the
// statement goes when it assigns to the open placeholder. True when the
// rest of the statement is to be walked.
bool scan_assignment_target(stmt_t* s, int target_word) {
    symbol_t*& target = word<symbol_t>(s->payload, target_word);
    scan_target(&target);
    if (elab_phase == PHASE_SUBSTITUTE && targets_open_placeholder(target)) {
        replace_current(s, nullptr);
        return false;
    }
    return true;
}

// Loops and generates (17, 18): the label, the while or if condition, the
// parameter's subtype and its range; the parameter itself is not walked.
void scan_loop_head(word_t* p) {
    scan_id(&word<symbol_t>(p, 0));
    scan_expr(&word<expr_t>(p, 1));
    if (p[4]) scan_id(&word<symbol_t>(p, 4));
    if (range_t* r = word<range_t>(p, 3)) {
        scan_expr(&r->direction);
        scan_expr(&r->left_expr);
        scan_expr(&r->right_expr);
    }
}

// Loops in phase 5 and generates in phase 3 may be replaced by unrolled
// copies (which the walk then takes); a statement that stays has its body
// walked.
void scan_loop(stmt_t* s, bool unroll, stmt_t* (*unroller)(stmt_t*)) {
    scan_loop_head(s->payload);
    if (unroll) {
        stmt_t* replacement = unroller(s);
        if (replacement != s) {
            replace_current(s, replacement);
            return;
        }
    }
    scan(word<stmt_t>(s->payload, 5));
}

void scan_if(stmt_t* s) {
    word_t* p = s->payload;
    scan_expr(&word<expr_t>(p, 0));
    scan(word<stmt_t>(p, 1));
    for (stmt_chain_t* arm = word<stmt_chain_t>(p, 2); arm; arm = arm->next) {
        scan_expr(reinterpret_cast<expr_t**>(&arm->first));
        scan(static_cast<stmt_t*>(arm->second));
    }
    if (elab_phase == PHASE_REDUCE && reduce_static == 1) replace_current(s, walk_seams.reduce_static_if(s));
}

void scan_case(stmt_t* s) {
    word_t* p = s->payload;
    scan_expr(&word<expr_t>(p, 0));
    scan_id(&word<symbol_t>(p, 1));
    for (stmt_chain_t* alt = word<stmt_chain_t>(p, 2); alt; alt = alt->next) {
        scan_choices(static_cast<choice_t*>(alt->first));
        scan(static_cast<stmt_t*>(alt->second));
    }
}

// The name is an external reference, a call of one, or a name whose
// prefix is one: its type cannot be known before phase 4 resolves it.
bool reaches_external(symbol_t* name) {
    while (name) {
        switch (name->kind) {
        case SK_EXTERNAL_REF:
            return true;
        case SK_CALL: case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
            name = name->payload ? word<symbol_t>(name->payload, 0) : nullptr;
            break;
        default:
            return false;
        }
    }
    return false;
}

void scan_return(stmt_t* s) {
    word_t* p = s->payload;
    scan_expr(&word<expr_t>(p, 1));
    expr_t* value = word<expr_t>(p, 1);
    symbol_t* leaf = value && value->op == OP_LEAF ? value->leaf : nullptr;
    if (leaf && !reaches_external(leaf)) word<symbol_t>(p, 0) = ident_type(leaf);
    scan_id(&word<symbol_t>(p, 0));
    last_return_type = word<symbol_t>(p, 0);
}

void scan_process(stmt_t* s) {
    word_t* p = s->payload;
    scan_id(&word<symbol_t>(p, 0));
    word<list_cell_t>(p, 1) = scan_signal_list(word<list_cell_t>(p, 1));
    symbol_t* process = word<symbol_t>(p, 0);
    scope_t* decls = process && process->payload ? word<scope_t>(process->payload, 1) : nullptr;
    if (decls) push_scope(decls, process);
    scan(word<stmt_t>(p, 2));
    if (decls) pop_scope();
}

void scan_block(stmt_t* s) {
    word_t* p = s->payload;
    symbol_t* block = word<symbol_t>(p, 0);
    if (!block || !block->payload) {
        scan(word<stmt_t>(p, 2));
        return;
    }
    bool has_interface = block->payload[1] || block->payload[2];
    if (elab_phase == PHASE_FLATTEN && has_interface && !(block->flags & SF_INTERFACE_DONE))
        walk_seams.flatten_instance(s);
    if (s->kind != STMT_BLOCK) return;
    block = word<symbol_t>(p, 0);
    scan_id(&word<symbol_t>(p, 0));
    scan_names(word<list_cell_t>(block->payload, 3));
    scan_names(word<list_cell_t>(block->payload, 4));
    scan(word<stmt_t>(p, 2));
    bool vital = !(block->flags & SF_INTERFACE_DONE) && (block->flags & (SF_VITAL_LEVEL1 | SF_VITAL_LEVEL0));
    if (elab_phase == PHASE_REDUCE && optimize == 1 && vital)
        walk_seams.vital_level1(word<scope_t>(block->payload, 5), word<stmt_t>(p, 2));
}

void scan_subprogram_body(stmt_t* s) {
    word_t* p = s->payload;
    scan_id(&word<symbol_t>(p, 0));
    symbol_t* subprogram = word<symbol_t>(p, 0);
    if (subprogram && subprogram->payload) walk_declarations(word<scope_t>(subprogram->payload, 2));
    scan(word<stmt_t>(p, 1));
}

void scan_cond_assign(stmt_t* s) {
    if (!scan_assignment_target(s, 2)) return;
    word_t* p = s->payload;
    scan_expr(&word<expr_t>(p, 1));
    for (stmt_chain_t* c = word<stmt_chain_t>(p, 3); c; c = c->next) {
        scan_waveform(static_cast<stmt_chain_t*>(c->first));
        scan_expr(reinterpret_cast<expr_t**>(&c->second));
    }
}

void scan_selected_assign(stmt_t* s) {
    if (!scan_assignment_target(s, 3)) return;
    word_t* p = s->payload;
    scan_id(&word<symbol_t>(p, 4));
    scan_expr(&word<expr_t>(p, 1));
    scan_expr(&word<expr_t>(p, 2));
    for (stmt_chain_t* c = word<stmt_chain_t>(p, 5); c; c = c->next) {
        scan_waveform(static_cast<stmt_chain_t*>(c->first));
        scan_choices(static_cast<choice_t*>(c->second));
    }
}

void scan_instance_ref(stmt_t* s) {
    if (elab_phase == PHASE_FLATTEN) walk_seams.resolve_cached_instance(s);
    symbol_t* instance = word<symbol_t>(s->payload, 1);
    if (!instance || !instance->payload) return;
    // The instance holds its maps in words 1 and 2; the block that a reader
    // of the design file makes for it, in words 3 and 4.
    int maps = instance->kind == SK_INSTANCE ? 1 : 3;
    scan_names(word<list_cell_t>(instance->payload, maps));
    scan_names(word<list_cell_t>(instance->payload, maps + 1));
}

void scan_statement(stmt_t* s) {
    word_t* p = s->payload;
    switch (s->kind) {
    case STMT_WAIT:
        word<list_cell_t>(p, 0) = scan_signal_list(word<list_cell_t>(p, 0));
        scan_expr(&word<expr_t>(p, 1));
        scan_expr(&word<expr_t>(p, 2));
        break;
    case STMT_ASSERT:
        for (int i = 0; i < 3; ++i) scan_expr(&word<expr_t>(p, i));
        if (elab_phase == PHASE_REDUCE && reduce_static == 1 && walk_seams.static_assertion_holds(s))
            replace_current(s, nullptr);
        break;
    case STMT_REPORT:
        scan_expr(&word<expr_t>(p, 0));
        scan_expr(&word<expr_t>(p, 1));
        break;
    case STMT_SIGNAL_ASSIGN:
        if (!scan_assignment_target(s, 2)) break;
        scan_expr(&word<expr_t>(p, 1));
        scan_waveform(word<stmt_chain_t>(p, 3));
        break;
    case STMT_VARIABLE_ASSIGN:
        scan_target(&word<symbol_t>(p, 0));
        scan_expr(&word<expr_t>(p, 1));
        break;
    case STMT_PROCEDURE_CALL:
        scan_procedure_call(s);
        break;
    case STMT_IF:
        scan_if(s);
        break;
    case STMT_CASE:
        scan_case(s);
        break;
    case STMT_NEXT: case STMT_EXIT:
        scan_expr(&word<expr_t>(p, 1));
        break;
    case STMT_RETURN:
        scan_return(s);
        break;
    case STMT_NULL: case STMT_REMOVED:
        break;
    case STMT_PROCESS:
        scan_process(s);
        break;
    case STMT_LOOP:
        scan_loop(s, elab_phase == PHASE_UNROLL, walk_seams.unroll_loop);
        break;
    case STMT_GENERATE:
        // Generates are always expanded: the code generator takes none.
        scan_loop(s, elab_phase == PHASE_REDUCE, walk_seams.unroll_generate);
        break;
    case STMT_BLOCK:
        scan_block(s);
        break;
    case STMT_SUBPROGRAM_BODY:
        scan_subprogram_body(s);
        break;
    case STMT_COND_ASSIGN:
        scan_cond_assign(s);
        break;
    case STMT_SELECTED_ASSIGN:
        scan_selected_assign(s);
        break;
    case STMT_INSTANCE_BINDING: {
        symbol_t* block = word<symbol_t>(p, 0);
        if (block && block->payload) scan_names(word<list_cell_t>(block->payload, 4));
        break;
    }
    case STMT_INSTANCE_REF:
        scan_instance_ref(s);
        break;
    default:
        fatal_error("C0034 : Internal error in scan");
    }
}

}  // namespace

void scan(stmt_t* list) {
    if (!list) return;
    std::string saved_context = context_text;
    stmt_t* saved_previous = walk_previous;
    stmt_t* saved_current = walk_current;
    walk_previous = list;
    for (stmt_t* s = list->next; s; s = walk_previous->next) {
        context_text = format_message("%s(%d)", ident_name(s->file), s->line);
        walk_current = s;
        scan_statement(s);
        // A statement that stays is the previous node of the next one; a
        // removed or replaced one leaves the walk at what now follows.
        if (walk_previous->next == s) walk_previous = s;
    }
    context_text = saved_context;
    walk_previous = saved_previous;
    walk_current = saved_current;
}

void walk_declarations(scope_t* decls) {
    // Declarations belong to no statement.
    stmt_t* saved_current = walk_current;
    walk_current = nullptr;
    for (decl_link_t* l = decls ? decls->first : nullptr; l; l = l->next) scan_decl(&l->symbol);
    walk_current = saved_current;
}

void reset_walk_state() {
    last_return_type = nullptr;
    walk_in_progress = 0;
    body_walk_allowed = 1;
    walk_previous = nullptr;
    walk_current = nullptr;
}
