// The walk over statement lists: the step of each statement kind, with the
// removal or replacement of the statement being walked through the node
// before it.
#include "walk.h"

#include <string>

#include "design_file_writer.h"
#include "elab_evaluation.h"
#include "elab_messages.h"
#include "elaborator.h"
#include "folding.h"
#include "ident_table.h"
#include "instances.h"
#include "messages.h"
#include "object_names.h"
#include "generic_values.h"
#include "reductions.h"
#include "payload_access.h"
#include "types.h"
#include "walk_seams.h"

symbol_t* open_placeholder = nullptr;
std::unordered_set<const symbol_t*> open_outputs;
std::unordered_set<const symbol_t*> checked_port_aliases;
stmt_t* walk_previous = nullptr;
stmt_t* walk_current = nullptr;
std::vector<symbol_t*> blocks_walked;
symbol_t* last_return_type = nullptr;
int32_t walk_in_progress = 0;
int32_t body_walk_allowed = 1;

namespace {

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
        target = name_prefix(target);
    }
    return false;
}

// Signal assignments (4, 23, 24): the target first; in phase 10 the
// statement goes when it assigns to the open placeholder. True when the
// rest of the statement is to be walked.
bool scan_assignment_target(stmt_t* s, symbol_t*& target) {
    scan_target(&target);
    bool concurrent = s->kind == STMT_COND_ASSIGN || s->kind == STMT_SELECTED_ASSIGN;
    if (elab_phase == PHASE_SUBSTITUTE &&
        (targets_open_placeholder(target) || (concurrent && open_outputs.count(object_of_name(target))))) {
        replace_current(s, nullptr);
        return false;
    }
    return true;
}

// Loops and generates (17, 18): the label, the while or if condition, the
// parameter's subtype and its range; the parameter itself is not walked.
void scan_loop_head(stmt_t* s) {
    scan_id(&loop_label_cell(s));
    scan_expr(&loop_condition_cell(s));
    if (loop_subtype(s)) scan_id(&loop_subtype_cell(s));
    if (range_t* r = loop_parameter_range(s)) {
        scan_expr(&r->direction);
        scan_expr(&r->left_expr);
        scan_expr(&r->right_expr);
    }
}

// Loops in phase 5 and generates in phase 3 may be replaced by unrolled
// copies (which the walk then takes); a statement that stays has its body
// walked.
void scan_loop(stmt_t* s, bool unroll, stmt_t* (*unroller)(stmt_t*)) {
    scan_loop_head(s);
    if (unroll) {
        stmt_t* replacement = unroller(s);
        if (replacement != s) {
            replace_current(s, replacement);
            return;
        }
    }
    scan(loop_statements(s));
}

void scan_if(stmt_t* s) {
    scan_expr(&if_condition_cell(s));
    scan(if_then(s));
    for (stmt_chain_t* arm = if_arms(s); arm; arm = arm->next) {
        scan_expr(reinterpret_cast<expr_t**>(&arm->first));
        scan(static_cast<stmt_t*>(arm->second));
    }
    if (elab_phase == PHASE_REDUCE && reduce_static == 1) replace_current(s, walk_seams.reduce_static_if(s));
}

void scan_case(stmt_t* s) {
    scan_expr(&case_selector_cell(s));
    scan_id(&case_type_cell(s));
    for (stmt_chain_t* alt = case_alternatives(s); alt; alt = alt->next) {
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
            name = name->kind == SK_CALL ? call_subprogram(name) : name_prefix(name);
            break;
        default:
            return false;
        }
    }
    return false;
}

void scan_return(stmt_t* s) {
    scan_expr(&return_expr_cell(s));
    expr_t* value = return_expr(s);
    symbol_t* leaf = value && value->op == OP_LEAF ? value->leaf : nullptr;
    if (leaf && !reaches_external(leaf)) set_return_type(s, ident_type(leaf));
    scan_id(&return_type_cell(s));
    last_return_type = return_type(s);
}

void scan_process(stmt_t* s) {
    scan_id(&process_symbol_cell(s));
    set_process_sensitivity(s, scan_signal_list(process_sensitivity(s)));
    symbol_t* process = process_symbol(s);
    scope_t* decls = region_scope(process);
    if (decls) push_scope(decls, process);
    scan(process_statements(s));
    if (decls) pop_scope();
}

void scan_block(stmt_t* s) {
    symbol_t* block = block_symbol(s);
    if (!block || !block->payload) {
        scan(block_statements(s));
        return;
    }
    // An instance that shares its architecture's body (-D0) is flattened
    // for that body also when it has no generics or ports.
    if (maps_element_by_element(block_port_map(block))) element_port_maps = true;
    bool has_interface = block_generics(block) || block_ports(block) || (block->flags & BF_HAS_BINDING);
    if (elab_phase == PHASE_FLATTEN && has_interface && !(block->flags & SF_INTERFACE_DONE))
        walk_seams.flatten_instance(s);
    if (s->kind != STMT_BLOCK) return;
    block = block_symbol(s);
    scan_id(&block_symbol_cell(s));
    scan_names(block_generic_map(block));
    scan_names(block_port_map(block));
    if (elab_phase == PHASE_REDUCE && block_instance(s) && block_generics(block)) fold_array_generic_actuals(block);
    blocks_walked.push_back(block);
    scan(block_statements(s));
    blocks_walked.pop_back();
    bool vital = !(block->flags & SF_INTERFACE_DONE) && (block->flags & (SF_VITAL_LEVEL1 | SF_VITAL_LEVEL0));
    if (elab_phase == PHASE_REDUCE && optimize == 1 && vital)
        walk_seams.vital_level1(block_scope(block), block_statements(s));
}

void scan_subprogram_body(stmt_t* s) {
    scan_id(&body_subprogram_cell(s));
    symbol_t* subprogram = body_subprogram(s);
    if (subprogram && subprogram->payload) walk_declarations(subprogram_scope(subprogram));
    scan(body_statements(s));
}

void scan_cond_assign(stmt_t* s) {
    if (!scan_assignment_target(s, assign_target_cell(s))) return;
    scan_expr(&assign_reject_cell(s));
    for (stmt_chain_t* c = cond_assign_waveforms(s); c; c = c->next) {
        scan_waveform(static_cast<stmt_chain_t*>(c->first));
        scan_expr(reinterpret_cast<expr_t**>(&c->second));
    }
}

void scan_selected_assign(stmt_t* s) {
    if (!scan_assignment_target(s, selected_assign_target_cell(s))) return;
    scan_id(&selected_assign_type_cell(s));
    scan_expr(&selected_assign_selector_cell(s));
    scan_expr(&selected_assign_reject_cell(s));
    for (stmt_chain_t* c = selected_assign_waveforms(s); c; c = c->next) {
        scan_waveform(static_cast<stmt_chain_t*>(c->first));
        scan_choices(static_cast<choice_t*>(c->second));
    }
}

void scan_instance_ref(stmt_t* s) {
    if (elab_phase == PHASE_FLATTEN) walk_seams.resolve_cached_instance(s);
    symbol_t* instance = instance_ref_instance(s);
    if (!instance || !instance->payload) return;
    // The instance holds its maps in words 1 and 2; the block that a reader
    // of the design file makes for it, in words 3 and 4.
    bool is_instance = instance->kind == SK_INSTANCE;
    scan_names(is_instance ? instance_generic_map(instance) : block_generic_map(instance));
    scan_names(is_instance ? instance_port_map(instance) : block_port_map(instance));
}

void scan_statement(stmt_t* s) {
    switch (s->kind) {
    case STMT_WAIT:
        set_wait_sensitivity(s, scan_signal_list(wait_sensitivity(s)));
        scan_expr(&wait_condition_cell(s));
        scan_expr(&wait_timeout_cell(s));
        break;
    case STMT_ASSERT:
        scan_expr(&assert_condition_cell(s));
        scan_expr(&assert_report_cell(s));
        scan_expr(&assert_severity_cell(s));
        if (elab_phase == PHASE_REDUCE && reduce_static == 1 && walk_seams.static_assertion_holds(s))
            replace_current(s, nullptr);
        break;
    case STMT_REPORT:
        scan_expr(&report_message_cell(s));
        scan_expr(&report_severity_cell(s));
        break;
    case STMT_SIGNAL_ASSIGN:
        if (!scan_assignment_target(s, assign_target_cell(s))) break;
        scan_expr(&assign_reject_cell(s));
        scan_waveform(assign_waveform(s));
        break;
    case STMT_VARIABLE_ASSIGN:
        scan_target(&variable_assign_target_cell(s));
        scan_expr(&variable_assign_value_cell(s));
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
        scan_expr(&loop_exit_condition_cell(s));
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
        scan_loop(s,
                  elab_phase == PHASE_REDUCE ||
                      (elab_phase == PHASE_FLATTEN && expands_before_flattening(s)),
                  walk_seams.unroll_generate);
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
        symbol_t* block = instance_binding_block(s);
        if (block && block->payload) scan_names(block_port_map(block));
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

namespace {

// Whether every `return` of a statement list (its nested lists too) gives
// a value of the one type `type`.
bool returns_all_of(stmt_t* list, symbol_t* type) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_RETURN && return_type(s) != type) return false;
        bool same = true;
        each_nested_list(s, [&same, type](stmt_t* nested) { same = same && returns_all_of(nested, type); });
        if (!same) return false;
    }
    return true;
}

}  // namespace

void narrow_result_to_return(symbol_t* function, stmt_t* body) {
    symbol_t* declared = subprogram_result(function);
    if (!declared || !last_return_type || !is_composite_type(declared)) return;
    // A result subtype with static bounds is what every call gives: a value
    // of other bounds but the same length takes them (bv8'(7 downto 0)
    // from a (0 to 7) variable), so the returns must not replace it.
    symbol_t* base = strip_subtypes(declared);
    bool array = base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY);
    if (array && is_constrained_type(declared)) return;
    // Returns of values of other lengths leave the result unconstrained:
    // each call then has the bounds of the value its own return gave.
    if (!returns_all_of(body, last_return_type)) return;
    set_subprogram_result(function, last_return_type);
}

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
    blocks_walked.clear();
}
