// VITAL level-1 handling of phase 3 (without -O0), in the blocks of VITAL
// cells:
// - path delays (VitalPathDelay01, VitalPathDelay01Z) become an `if` that
//   selects the delay of the path whose input changed now, then a call of
//   the simulator's built-in VitalGlitch;
// - wire delays (VitalWireDelay) become transport signal assignments;
// - state and truth tables in the behaviour process become `if` chains
//   (vital_tables.cpp);
// - timing checks get the signature keys that select the simulator's
//   built-in implementations, and recovery/removal and period/pulse checks
//   whose limits are all zero are removed.
// A call whose actuals do not have the form a rewrite needs stays a call.
#include "vital_level1.h"

#include <set>
#include <vector>

#include "call_resolution.h"
#include "design_file_writer.h"  // elab_phase
#include "elab_scopes.h"
#include "elaborator.h"
#include "folding.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "predefined.h"
#include "specialization.h"  // actual_for
#include "static_values.h"
#include "types.h"
#include "unit_loader.h"
#include "vital_build.h"
#include "vital_tables.h"
#include "walk.h"

namespace {

// Fixed signature keys of the built-in VITAL routines.
enum vital_key : int32_t {
    KEY_GLITCH = -40,
    KEY_RECOVERY_REMOVAL_CHECK = -41,
    KEY_SETUP_HOLD_CHECK = -42,
    KEY_PERIOD_PULSE_CHECK = -43,
    KEY_CALC_DELAY = -44
};

// More formals than any VITAL routine has: order_actuals refuses them.
const int MAX_ORDERED_FORMALS = 20;

// ---- Actuals -------------------------------------------------------------------------

// The actuals put in formal order, an `open` association for each formal
// without one; the call's list is rewritten in that order.
std::vector<symbol_t*> order_actuals(symbol_t* subprogram, list_cell_t** actuals) {
    std::vector<symbol_t*> ordered;
    int position = 0;
    for (list_cell_t* f = subprogram_params(subprogram); f; f = f->next, ++position) {
        if (position == MAX_ORDERED_FORMALS) fatal_error("C0034 : Internal error in order_actuals");
        symbol_t* a = f->elem ? actual_for(*actuals, f->elem, position) : nullptr;
        ordered.push_back(a ? a : open_association(f->elem));
    }
    list_cell_t* list = nullptr;
    for (size_t i = ordered.size(); i-- > 0;) list = new_list_cell(ordered[i], list);
    *actuals = list;
    return ordered;
}

bool is_open(const symbol_t* a) { return !a || !a->payload || assoc_form(a) == FORM_OPEN; }

// ---- Delay values --------------------------------------------------------------------

// The object a delay names, through a call VitalExtendToFillDelay(x) whose
// actual x is a name.
symbol_t* delay_object(const expr_t* e) {
    if (!e || e->op != OP_LEAF || e->negated || !e->leaf) return nullptr;
    symbol_t* s = e->leaf;
    if (s->kind != SK_CALL || !s->payload) return s;
    symbol_t* function = call_subprogram(s);
    list_cell_t* inner = call_args(s);
    if (!function || function->name != vital_names.extend_to_fill_delay || !inner || inner->next) return nullptr;
    return actual_name(inner->elem);
}

// Generics of the cell's block that its instance maps to an actual: their
// value records hold the defaults, not their values.
std::set<const symbol_t*> mapped_generics;

// The cell's block statement is the one being walked (phase 3); a shared
// copy has no formal generics left, its mapped generics being variables.
void note_mapped_generics(scope_t* decls) {
    mapped_generics.clear();
    symbol_t* block = walk_current && walk_current->kind == STMT_BLOCK ? block_symbol(walk_current) : nullptr;
    if (!block || !block->payload || block_scope(block) != decls) return;
    int position = 0;
    for (list_cell_t* g = block_generics(block); g; g = g->next, ++position)
        if (g->elem && !is_open(actual_for(block_generic_map(block), g->elem, position)))
            mapped_generics.insert(g->elem);
}

// A constant, or a generic that keeps its default: its value record holds
// its value.
bool has_value(const symbol_t* s) {
    if (!s || !s->payload) return false;
    return s->kind == SK_CONSTANT || (s->kind == SK_GENERIC && !mapped_generics.count(s));
}

// A constant whose time (or every time of its array) is 0.
bool zero_value(const expr_t* e) {
    symbol_t* s = delay_object(e);
    if (!s || s->kind != SK_CONSTANT || !s->payload) return false;
    const value_t* v = value_payload(s);
    if (v->kind == VK_PHYSICAL) return v->physical == 0;
    if (v->kind != VK_PHYSICAL_ARRAY || !v->reals) return false;
    for (int32_t i = 0; i < v->number; ++i)
        if (v->reals[i] != 0.0) return false;
    return true;
}

// Absent, or a name of a zero value.
bool zero_limit(symbol_t* actual) {
    if (is_open(actual)) return true;
    expr_t* e = actual_expr(actual);
    return e && e->op == OP_LEAF && zero_value(e);
}

// The delay as one TIME constant, when it is one (not under -sdf, whose
// values may differ by transition): a constant or generic holding equal
// times, or a constant time. Null otherwise.
symbol_t* collapsed_delay(const expr_t* e) {
    if (opt_sdf) return nullptr;
    symbol_t* s = delay_object(e);
    if (!has_value(s)) return nullptr;
    const value_t* v = value_payload(s);
    if (v->kind == VK_PHYSICAL && s->kind == SK_CONSTANT) return s;
    if (v->kind != VK_PHYSICAL_ARRAY || !v->reals || v->number < 1) return nullptr;
    for (int32_t i = 1; i < v->number; ++i)
        if (v->reals[i] != v->reals[0]) return nullptr;
    value_t time{};
    time.kind = VK_PHYSICAL;
    time.physical = saturate_to_int64(v->reals[0]);
    time.number = saturate_to_int32(v->reals[0]);
    time.type = time_type;
    return value_constant(&time);
}

// Two delays that are constants holding the same times.
bool equal_delays(const expr_t* a, const expr_t* b) {
    symbol_t* x = delay_object(a);
    symbol_t* y = delay_object(b);
    if (!has_value(x) || !has_value(y)) return false;
    const value_t* u = value_payload(x);
    const value_t* v = value_payload(y);
    if (u->kind != VK_PHYSICAL_ARRAY || v->kind != VK_PHYSICAL_ARRAY || u->number != v->number) return false;
    if (u->number > 0 && (!u->reals || !v->reals)) return false;
    for (int32_t i = 0; i < u->number; ++i)
        if (u->reals[i] != v->reals[i]) return false;
    return true;
}

// A call VitalCalcDelay(new, old, delay) of the overload for the delay's
// type, marked built in; null when the design has no such overload.
expr_t* calc_delay(expr_t* new_value, expr_t* old_value, expr_t* delay, int32_t delay_type_name) {
    symbol_t* f = subprogram_by_parameter_type(vital_names.calc_delay, 2, delay_type_name);
    if (!f) return nullptr;
    set_subprogram_signature_key(f, KEY_CALC_DELAY);
    list_cell_t* params = subprogram_params(f);
    list_cell_t* actuals = nullptr;
    list_cell_t** tail = &actuals;
    for (expr_t* e : {new_value, old_value, delay}) {
        *tail = new_list_cell(expression_association(e, params && params->elem ? ident_type(params->elem) : nullptr),
                              nullptr);
        tail = &(*tail)->next;
        if (params) params = params->next;
    }
    return leaf_expr(call_of(f, actuals));
}

// ---- Rewrites ------------------------------------------------------------------------

// What a rewrite adds: the statements in place of the call (a list head)
// and the variables the enclosing region declares.
struct rewrite_t {
    stmt_t* statements = nullptr;
    std::vector<symbol_t*> declared;
};

// The elements of one path of a path delay's aggregate.
struct path_t {
    expr_t* input_change_time;
    expr_t* delay;
    expr_t* condition;
    bool merged = false;
};

// Paths given as an aggregate of aggregates, each of three positional
// elements with a leaf first.
bool paths_of(symbol_t* association, std::vector<path_t>* paths) {
    symbol_t* aggregate = actual_aggregate(association);
    if (!aggregate) return false;
    for (aggregate_element_t* e = aggregate_elements(aggregate); e; e = e->next) {
        symbol_t* path = e->expr && e->expr->op == OP_LEAF && !e->expr->negated ? e->expr->leaf : nullptr;
        if (!path || path->kind != SK_AGGREGATE || !path->payload) return false;
        aggregate_element_t* first = aggregate_elements(path);
        aggregate_element_t* second = first ? first->next : nullptr;
        aggregate_element_t* third = second ? second->next : nullptr;
        if (!third || third->next || first->choices || second->choices || third->choices) return false;
        if (!first->expr || first->expr->op != OP_LEAF || !second->expr || !third->expr) return false;
        paths->push_back({first->expr, second->expr, third->expr});
    }
    return !paths->empty();
}

expr_t* changed_now(const expr_t* input_change_time) {
    return operation(OP_EQUAL, copy_leaf(input_change_time), zero_time_leaf());
}

// VitalPathDelay01 and VitalPathDelay01Z.
bool rewrite_path_delay(stmt_t* call, symbol_t* procedure, const std::vector<symbol_t*>& a, rewrite_t* out) {
    if (a.size() < 10) return false;
    symbol_t* out_signal = actual_name(a[0]);
    symbol_t* glitch_data = actual_name(a[1]);
    symbol_t* out_temp = actual_name(a[3]);
    std::vector<path_t> paths;
    if (!out_signal || !glitch_data || !out_temp || !paths_of(a[4], &paths)) return false;
    symbol_t* glitch = find_subprogram_unit(vital_names.glitch);
    symbol_t* now = predefined_symbol(ID_NOW, SK_SUBPROGRAM);
    symbol_t* boolean = boolean_type;
    if (!glitch || !now) return false;
    // The delays are of the type of the paths' PathDelay element.
    symbol_t* path_array = strip_subtypes(ident_type(formal_at(procedure, 4)));
    symbol_t* path_record = path_array && path_array->payload ? strip_subtypes(array_element(path_array)) : nullptr;
    list_cell_t* elements = path_record && path_record->kind == SK_RECORD_TYPE ? record_elements(path_record) : nullptr;
    symbol_t* delay_type = elements && elements->next && elements->next->elem ? ident_type(elements->next->elem) : nullptr;
    if (!delay_type) return false;

    symbol_t* prop_delay = new_variable(vital_names.prop_delay, time_type, zero_time_leaf());
    symbol_t* temp_delay = new_variable(vital_names.temp_delay, time_type, nullptr);
    symbol_t* default_delay = new_variable(vital_names.default_delay, boolean, nullptr);
    auto last_value = [&] { return leaf_expr(selected_name(glitch_data, vital_names.last_value)); };
    // The value of a delay: its collapsed constant, or VitalCalcDelay of a
    // constant variable initialised with it.
    auto delay_value = [&](expr_t* delay) -> expr_t* {
        if (symbol_t* c = collapsed_delay(delay)) return leaf_expr(c);
        symbol_t* constant = new_variable(vital_names.delay_const, delay_type, delay);
        constant->flags |= SF_READ_ONLY;
        out->declared.push_back(constant);
        return calc_delay(leaf_expr(out_temp), last_value(), leaf_expr(constant), delay_type->name);
    };

    stmt_t* body = new_stmt_list();
    append_stmt(body, variable_assign(default_delay, true_leaf(), call));
    bool first = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        path_t& p = paths[i];
        int truth = static_truth(p.condition);
        if (p.merged || truth == 0) continue;
        expr_t* selection = nullptr;
        if (truth == 1) {
            selection = changed_now(p.input_change_time);
            for (size_t j = i + 1; j < paths.size(); ++j)
                if (!paths[j].merged && static_truth(paths[j].condition) == 1 && equal_delays(p.delay, paths[j].delay)) {
                    selection = operation(OP_OR, selection, changed_now(paths[j].input_change_time));
                    paths[j].merged = true;
                }
        } else {
            selection = operation(OP_AND, p.condition, changed_now(p.input_change_time));
        }
        expr_t* value = delay_value(p.delay);
        if (!value) return false;
        stmt_t* selected = new_stmt_list();
        if (first) {
            append_stmt(selected, variable_assign(prop_delay, value, call));
            append_stmt(selected, variable_assign(default_delay, false_leaf(), call));
        } else {
            append_stmt(selected, variable_assign(temp_delay, value, call));
            stmt_t* shorter = new_stmt_list();
            append_stmt(shorter, variable_assign(prop_delay, leaf_expr(temp_delay), call));
            append_stmt(shorter, variable_assign(default_delay, false_leaf(), call));
            expr_t* take = operation(OP_OR, leaf_expr(default_delay),
                                   operation(OP_LESS, leaf_expr(temp_delay), leaf_expr(prop_delay)));
            append_stmt(selected, if_statement(take, shorter, call));
        }
        append_stmt(body, if_statement(selection, selected, call));
        first = false;
    }
    // No path selected: the call's DefaultDelay, as the VITAL routine takes
    // it, instead of a delay left from an earlier activation.
    expr_t* default_value = is_open(a[5]) ? zero_time_leaf() : delay_value(actual_expr(a[5]));
    if (!default_value) return false;
    stmt_t* fallback = new_stmt_list();
    append_stmt(fallback, variable_assign(prop_delay, default_value, call));
    append_stmt(body, if_statement(leaf_expr(default_delay), fallback, call));
    append_stmt(body, variable_assign(selected_name(glitch_data, vital_names.last_value), leaf_expr(out_temp), call));

    // VitalGlitch(OutSignal, GlitchData, OutSignalName, OutTemp, PropDelay,
    // Mode, XOn, MsgOn, MsgSeverity), MsgOn TRUE when it was left open.
    set_subprogram_signature_key(glitch, KEY_GLITCH);
    list_cell_t* actuals = nullptr;
    list_cell_t** tail = &actuals;
    auto add = [&tail](symbol_t* association) {
        *tail = new_list_cell(association, nullptr);
        tail = &(*tail)->next;
    };
    for (int i = 0; i < 4; ++i) add(positional_copy(a[i]));
    add(name_association(prop_delay, time_type));
    for (int i = 6; i < 10; ++i)
        add(i == 8 && is_open(a[i]) ? expression_association(true_leaf(), boolean) : positional_copy(a[i]));
    stmt_t* glitch_call = new_stmt(STMT_PROCEDURE_CALL, call->file, call->line);
    set_procedure_call_subprogram(glitch_call, glitch);
    set_procedure_call_actuals(glitch_call, actuals);
    append_stmt(body, glitch_call);

    // Nothing to do when the value is the one already scheduled.
    expr_t* scheduled =
        operation(OP_AND,
                operation(OP_LESS_EQUAL, leaf_expr(selected_name(glitch_data, vital_names.sched_time)),
                        leaf_expr(call_of(now, nullptr))),
                operation(OP_EQUAL, leaf_expr(selected_name(glitch_data, vital_names.sched_value)), leaf_expr(out_temp)));
    out->statements = new_stmt_list();
    append_stmt(out->statements, if_statement(operation(OP_NOT, scheduled, nullptr), body, call));
    out->declared.push_back(prop_delay);
    out->declared.push_back(temp_delay);
    out->declared.push_back(default_delay);
    return true;
}

// VitalWireDelay: OutSig <= transport InSig after the delay.
bool rewrite_wire_delay(stmt_t* call, symbol_t* procedure, const std::vector<symbol_t*>& a, rewrite_t* out) {
    symbol_t* out_signal = a.size() == 3 ? actual_name(a[0]) : nullptr;
    symbol_t* in_signal = a.size() == 3 ? actual_name(a[1]) : nullptr;
    if (!out_signal || !in_signal || is_open(a[2])) return false;
    symbol_t* delay_type = ident_type(formal_at(procedure, 2));
    int32_t type_name = delay_type ? delay_type->name : 0;
    expr_t* delay = nullptr;
    if (type_name == vital_names.delay_type01 || type_name == vital_names.delay_type01z) {
        expr_t* e = actual_expr(a[2]);
        if (!e || e->op != OP_LEAF) return false;
        if (symbol_t* c = collapsed_delay(e)) {
            delay = leaf_expr(c);
        } else {
            symbol_t* last_value = attribute_name(in_signal, ID_LAST_VALUE);
            if (!last_value) return false;
            delay = calc_delay(leaf_expr(in_signal), leaf_expr(last_value), e, type_name);
        }
    } else {
        delay = actual_expr(a[2]);
    }
    if (!delay) return false;

    auto* element = static_cast<stmt_chain_t*>(alloc_node(sizeof(stmt_chain_t)));
    element->first = leaf_expr(in_signal);
    element->second = delay;
    stmt_t* s = new_stmt(STMT_SIGNAL_ASSIGN, call->file, call->line);
    set_assign_options(s, DELAY_TRANSPORT);
    set_assign_target(s, out_signal);
    set_assign_waveform(s, element);
    out->statements = new_stmt_list();
    append_stmt(out->statements, s);
    return true;
}

// The rule for one procedure call: true when it is to be removed; a
// rewrite fills `out`. Delays are rewritten only in processes (a
// concurrent call reaches the elaborator as a process holding the call).
bool rewrite_call(stmt_t* call, bool sequential, rewrite_t* out) {
    symbol_t* procedure = procedure_call_subprogram(call);
    if (!procedure || procedure->kind != SK_SUBPROGRAM || !procedure->payload) return false;
    int32_t name = procedure->name;
    list_cell_t*& actuals = procedure_call_actuals_cell(call);
    if (name == vital_names.path_delay01 || name == vital_names.path_delay01z) {
        std::vector<symbol_t*> a = order_actuals(procedure, &actuals);
        if (sequential) rewrite_path_delay(call, procedure, a, out);
        return false;
    }
    if (name == vital_names.wire_delay) {
        std::vector<symbol_t*> a = order_actuals(procedure, &actuals);
        if (sequential) rewrite_wire_delay(call, procedure, a, out);
        return false;
    }
    if (name == vital_names.setup_hold_check) {
        // The overload whose test signal is a single std_ulogic.
        symbol_t* test = formal_at(procedure, 2);
        symbol_t* type = test ? strip_subtypes(ident_type(test)) : nullptr;
        if (type && type->kind == SK_ENUM_TYPE) set_subprogram_signature_key(procedure, KEY_SETUP_HOLD_CHECK);
        return false;
    }
    if (name == vital_names.recovery_removal_check) {
        set_subprogram_signature_key(procedure, KEY_RECOVERY_REMOVAL_CHECK);
        return zero_limit(actual_at(procedure, actuals, 8)) && zero_limit(actual_at(procedure, actuals, 9));
    }
    if (name == vital_names.period_pulse_check) {
        set_subprogram_signature_key(procedure, KEY_PERIOD_PULSE_CHECK);
        return zero_limit(actual_at(procedure, actuals, 6)) && zero_limit(actual_at(procedure, actuals, 7));
    }
    return false;
}

// The table rules of a behaviour process's own statements.
bool rewrite_table(stmt_t* s, rewrite_t* out) {
    if (s->kind == STMT_PROCEDURE_CALL) {
        symbol_t* procedure = procedure_call_subprogram(s);
        if (procedure && procedure->name == vital_names.state_table)
            out->statements = expand_state_table(s, &out->declared);
    } else if (s->kind == STMT_VARIABLE_ASSIGN) {
        out->statements = expand_truth_table(s, &out->declared);
    }
    return out->statements != nullptr;
}

// The calls the new statements make are bound to bodies as phase 2 binds
// them (To_X01 and the rest), and their variables declared in `region`.
void settle(const rewrite_t& r, scope_t* region) {
    int32_t saved = elab_phase;
    elab_phase = PHASE_BIND;
    for (symbol_t* v : r.declared) {
        add_to_scope(region, v);
        scan_decl(&v);
    }
    scan(r.statements);
    elab_phase = saved;
}

// Puts the rewritten statements in place of `s` (after `previous`);
// returns the last of them, the new previous node.
stmt_t* replace(stmt_t* previous, stmt_t* s, const rewrite_t& r) {
    stmt_t* first = r.statements->next;
    if (!first) {
        previous->next = s->next;
        return previous;
    }
    stmt_t* last = first;
    while (last->next) last = last->next;
    last->next = s->next;
    previous->next = first;
    return last;
}

// The declarations of a process or block statement; a process without
// declarations gets a list for the variables a rewrite declares.
scope_t* own_region(stmt_t* s) {
    symbol_t* owner = s->kind == STMT_PROCESS ? process_symbol(s) : block_symbol(s);
    if (!owner || !owner->payload) return nullptr;
    if (s->kind != STMT_PROCESS) return block_scope(owner);
    if (!region_scope(owner)) set_region_scope(owner, new_scope());
    return region_scope(owner);
}

void rewrite_list(stmt_t* list, scope_t* region, bool sequential);

void rewrite_nested(stmt_t* s, scope_t* region, bool sequential) {
    switch (s->kind) {
    case STMT_IF:
        rewrite_list(if_then(s), region, sequential);
        for (auto* arm = if_arms(s); arm; arm = arm->next)
            rewrite_list(static_cast<stmt_t*>(arm->second), region, sequential);
        break;
    case STMT_PROCESS: case STMT_BLOCK: {
        scope_t* own = own_region(s);
        rewrite_list(s->kind == STMT_PROCESS ? process_statements(s) : block_statements(s), own ? own : region,
                     s->kind == STMT_PROCESS);
        symbol_t* process = s->kind == STMT_PROCESS ? process_symbol(s) : nullptr;
        if (s->kind != STMT_PROCESS || !process || process->name != vital_names.behavior) break;
        stmt_t* body = process_statements(s);
        for (stmt_t* previous = body; previous && previous->next;) {
            stmt_t* t = previous->next;
            rewrite_t r;
            if (!rewrite_table(t, &r)) {
                previous = t;
                continue;
            }
            settle(r, own ? own : region);
            previous = replace(previous, t, r);
        }
        break;
    }
    default:
        break;
    }
}

void rewrite_list(stmt_t* list, scope_t* region, bool sequential) {
    for (stmt_t* previous = list; previous && previous->next;) {
        stmt_t* s = previous->next;
        if (!s->payload) {
            previous = s;
            continue;
        }
        if (s->kind == STMT_PROCEDURE_CALL) {
            rewrite_t r;
            if (rewrite_call(s, sequential, &r)) {
                previous->next = s->next;
                continue;
            }
            if (r.statements) {
                settle(r, region);
                previous = replace(previous, s, r);
                continue;
            }
        }
        rewrite_nested(s, region, sequential);
        previous = s;
    }
}

}  // namespace

void init_vital_names() { init_vital_build(); }

void vital_level1(scope_t* decls, stmt_t* statements) {
    prepare_vital_rewrite();
    note_mapped_generics(decls);
    rewrite_list(statements, decls, false);
}
