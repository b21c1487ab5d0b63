#include "usage_flags.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "design_reader.h"
#include "driver.h"
#include "ident_table.h"
#include "messages.h"
#include "object_names.h"
#include "operand_encoding.h"
#include "payload_access.h"
#include "predefined.h"
#include "scopes.h"
#include "signal_aggregates.h"
#include "static_values.h"
#include "statement_records.h"
#include "types.h"

using namespace kernel_abi;

symbol_t* usage_process = nullptr;

namespace {

enum { MODE_IN = 1, MODE_OUT = 2, MODE_INOUT = 3 };

// The name id of a block's GUARD signal.
constexpr int32_t kGuardName = 288;


// Attribute name ids of the predefined signal attributes.
enum {
    ATTR_STABLE = 294, ATTR_QUIET = 295, ATTR_TRANSACTION = 296, ATTR_EVENT = 297, ATTR_ACTIVE = 298,
    ATTR_LAST_EVENT = 299, ATTR_LAST_ACTIVE = 300, ATTR_LAST_VALUE = 301
};

bool is_resolved_subtype(symbol_t* t) { return t && t->kind == SK_SUBTYPE && subtype_resolution(t); }

bool is_array_kind(const symbol_t* t) {
    return t && (t->kind == SK_CONSTRAINED_ARRAY || t->kind == SK_UNCONSTRAINED_ARRAY);
}

// The resolved subtype of a resolved type: itself or its element type.
symbol_t* resolved_subtype(symbol_t* t) {
    if (is_resolved_subtype(t)) return t;
    symbol_t* base = strip_subtypes(t);
    return is_array_kind(base) && is_resolved_subtype(array_element(base)) ? array_element(base) : nullptr;
}

// Whether one driver's value is the signal's value: the standard
// resolution, and (kept on the path of a single driver) a resolution of
// records or of arrays of composites or TIME values.
// Signal kind bits of a signal symbol: 1 bus or resolved, 2 register.
constexpr uint32_t kSignalKindBits = 0x30;
constexpr uint32_t kRegisterSignal = 0x20;

// Whether a waveform has a null element.
bool has_null_element(stmt_chain_t* waveform) {
    for (stmt_chain_t* c = waveform; c; c = c->next) {
        auto* value = static_cast<expr_t*>(c->first);
        if (!value || (value->op == 0 && value->leaf && value->leaf->kind == SK_CONSTANT &&
                       value->leaf->name == NULL_CONSTANT_ID))
            return true;
    }
    return false;
}

bool single_driver_is_value(symbol_t* type) {
    symbol_t* resolved = resolved_subtype(type);
    symbol_t* base = resolved ? strip_subtypes(resolved) : nullptr;
    if (!resolved || !base || base->kind == SK_RECORD_TYPE) return true;
    if (is_array_kind(base)) {
        symbol_t* element = strip_subtypes(array_element(base));
        if (!element || element->kind == SK_RECORD_TYPE || is_array_kind(element) || element == strip_subtypes(time_type))
            return true;
    }
    return is_standard_resolution(subtype_resolution(resolved));
}

// A resolved subtype, or an array whose element type is one.
bool is_resolved_type(symbol_t* t) {
    if (is_resolved_subtype(t)) return true;
    symbol_t* base = strip_subtypes(t);
    if (base && (base->kind == SK_CONSTRAINED_ARRAY || base->kind == SK_UNCONSTRAINED_ARRAY))
        return is_resolved_subtype(array_element(base));
    return false;
}

uint32_t mode_of(const symbol_t* formal) { return formal->flags & 7; }

// Every (signal formal, actual signal) pair of the calls and port maps
// noted: a body read after a call of it marks its formals too late for that
// call (and for the actual of a port passed on to it), so the formals'
// requirement bits are handed on again once the whole design is noted.
std::vector<std::pair<symbol_t*, symbol_t*>> call_actuals;

// The resolved signals that more than one process drives.
std::unordered_set<const symbol_t*> several_drivers;

// The statement being noted: outside processes, the concurrent statement
// that owns the drivers its targets need.
const stmt_t* usage_statement = nullptr;

// The names by which each process (or concurrent statement) drives each
// resolved signal, or reads its driver.
std::map<std::pair<const symbol_t*, const void*>, std::vector<symbol_t*>> driven_names_of;

const void* usage_owner() {
    return usage_process ? static_cast<const void*>(usage_process) : static_cast<const void*>(usage_statement);
}

// The actual name of an association: the operand of a name association, or
// the leaf of an expression association; null when it is something else.
symbol_t* actual_name(symbol_t* association, bool* expression_with_operator) {
    *expression_with_operator = false;
    if (!association || association->kind != SK_ASSOCIATION) return nullptr;
    switch (assoc_form(association)) {
    case 0:
        return assoc_name(association);
    case 2: {
        expr_t* e = assoc_expr(association);
        if (e && e->op == 0) return e->leaf;
        *expression_with_operator = true;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// The ports of instance blocks associated with parts of signals, by the
// alias of the part that the elaborator made of each port's formal: the
// block's statements name the alias, and what they do with it is counted
// as done with the port (whose mode, subtype and default bind it).
std::unordered_map<const symbol_t*, symbol_t*> port_of_alias;

void note_port_aliases(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind == STMT_GENERATE) note_port_aliases(loop_statements(s));
        if (s->kind != STMT_BLOCK) continue;
        if (symbol_t* block = block_symbol(s)) {
            list_cell_t* a = block_port_map(block);
            for (list_cell_t* f = block_ports(block); f && a; f = f->next, a = a->next)
                if (symbol_t* alias = part_port_alias(f->elem, a->elem)) port_of_alias[alias] = f->elem;
        }
        note_port_aliases(block_statements(s));
    }
}

// The object whose use a name is: the port for its alias (or a part of
// it), else the object the name denotes.
symbol_t* used_object(symbol_t* name) {
    for (symbol_t* n = name; n && n->payload;) {
        if (n->kind == SK_ALIAS) {
            auto found = port_of_alias.find(n);
            if (found != port_of_alias.end()) return found->second;
            n = alias_name(n);
        } else if (n->kind == SK_INDEXED_NAME || n->kind == SK_SLICE_NAME || n->kind == SK_SELECTED_NAME) {
            n = name_prefix(n);
        } else {
            break;
        }
    }
    return object_of_name(name);
}

// Whether a name denotes the whole of the object it uses.
bool names_whole(const symbol_t* name, const symbol_t* object) {
    if (name == object) return true;
    auto found = port_of_alias.find(name);
    return found != port_of_alias.end() && found->second == object;
}

void note_driven_name(symbol_t* name) {
    symbol_t* o = used_object(name);
    if (o && o->kind == SK_SIGNAL) driven_names_of[{o, usage_owner()}].push_back(name);
}

void visit_operand(symbol_t* s);
void mark_expression_reads(expr_t* e);
void mark_name_read(symbol_t* name);

// Association flags: a function converts the actual, or the formal.
constexpr uint32_t kActualConverted = 0x10, kFormalConverted = 0x20;

// The argument of the conversion function an actual calls is read.
void mark_converted_reads(expr_t* e) {
    symbol_t* call = e && e->op == 0 ? e->leaf : nullptr;
    if (!call || call->kind != SK_CALL || !call->payload) return;
    for (list_cell_t* c = call_args(call); c; c = c->next) {
        symbol_t* a = c->elem;
        if (!a || a->kind != SK_ASSOCIATION || !a->payload) continue;
        if (assoc_form(a) == 0)
            mark_name_read(assoc_name(a));
        else
            mark_expression_reads(assoc_expr(a));
    }
}

void visit_tree(expr_t* e) {
    if (!e) return;
    if (e->op == 0) {
        visit_operand(e->leaf);
    } else {
        visit_tree(e->left);
        visit_tree(e->right);
    }
}

void visit_list(list_cell_t* first) {
    for (list_cell_t* c = first; c; c = c->next) visit_operand(c->elem);
}

void visit_range(range_t* r) {
    if (r && r->kind == RK_EXPR) {
        visit_tree(r->left_expr);
        visit_tree(r->right_expr);
    }
}

void visit_operand(symbol_t* s) {
    if (!s || !s->payload) return;
    switch (s->kind) {
    case SK_SELECTED_NAME:
        visit_operand(name_prefix(s));
        break;
    case SK_INDEXED_NAME:
        visit_operand(name_prefix(s));
        for (auto* c = indexed_indexes(s); c; c = c->next) visit_tree(c->expr);
        break;
    case SK_SLICE_NAME:
        visit_operand(name_prefix(s));
        visit_range(slice_range(s));
        break;
    case SK_ATTRIBUTE_NAME:
        visit_operand(name_prefix(s));
        visit_tree(attribute_name_parameter(s));
        note_attribute(s);
        break;
    case SK_ASSOCIATION:
        if (assoc_form(s) == 0)
            visit_operand(assoc_name(s));
        else
            visit_tree(assoc_expr(s));
        // A port whose actual a function converts follows the converted
        // value at once: the signals of the function's argument run the
        // callback that updates the port.
        if ((s->flags & kActualConverted) && !(s->flags & kFormalConverted) && assoc_form(s) == 2)
            mark_converted_reads(assoc_expr(s));
        break;
    case SK_AGGREGATE:
        for (auto* el = aggregate_elements(s); el; el = el->next) visit_tree(el->expr);
        break;
    case SK_CALL:
        visit_list(call_args(s));
        note_call(call_subprogram(s), call_args(s));
        break;
    default:
        break;
    }
}

// The signals a guard expression reads run the callback that keeps the
// block's GUARD signal up to date; a part read tells by its flags whether
// it is active.
void mark_expression_reads(expr_t* e) {
    if (!e) return;
    if (e->op != 0) {
        mark_expression_reads(e->left);
        mark_expression_reads(e->right);
        return;
    }
    mark_name_read(e->leaf);
}

void mark_name_read(symbol_t* name) {
    symbol_t* leaf = name;
    // An implicit signal read ('STABLE, 'QUIET, 'TRANSACTION, 'DELAYED)
    // runs such a callback of its own: it changes apart from its prefix.
    if (is_implicit_signal_attribute(leaf)) leaf->flags |= kUsageRead;
    while (leaf && leaf->kind == SK_ATTRIBUTE_NAME) leaf = name_prefix(leaf);
    symbol_t* o = leaf && leaf->payload ? used_object(leaf) : nullptr;
    if (o && o->kind == SK_SIGNAL) o->flags |= kUsageRead | (leaf == name && !names_whole(leaf, o) ? kUsageRequireFlags : 0);
}

void mark_guard_reads(scope_t* scope) {
    for (decl_link_t* link = scope ? scope->first : nullptr; link; link = link->next)
        if (link->symbol && link->symbol->kind == SK_SIGNAL && link->symbol->name == kGuardName) {
            // The attributes it reads ('EVENT, 'STABLE, ...) need of their
            // prefixes what they need anywhere else.
            visit_tree(object_default(link->symbol));
            mark_expression_reads(object_default(link->symbol));
        }
}

void visit_waveform(stmt_chain_t* first) {
    for (stmt_chain_t* c = first; c; c = c->next) {
        visit_tree(static_cast<expr_t*>(c->first));
        visit_tree(static_cast<expr_t*>(c->second));
    }
}

void visit_statements(stmt_t* list);

void visit_statement_body(stmt_t* s);

void visit_statement(stmt_t* s) {
    const stmt_t* outer = usage_statement;
    usage_statement = s;
    visit_statement_body(s);
    usage_statement = outer;
}

void visit_statement_body(stmt_t* s) {
    switch (s->kind) {
    case STMT_WAIT:
        visit_list(wait_sensitivity(s));
        visit_tree(wait_condition(s));
        visit_tree(wait_timeout(s));
        break;
    case STMT_ASSERT:
        visit_tree(assert_condition(s));
        visit_tree(assert_report(s));
        visit_tree(assert_severity(s));
        break;
    case STMT_REPORT:
        visit_tree(report_message(s));
        visit_tree(report_severity(s));
        break;
    case STMT_SIGNAL_ASSIGN:
        visit_tree(assign_reject(s));
        visit_waveform(assign_waveform(s));
        visit_operand(assign_target(s));
        if (usage_process) mark_driver(assign_target(s), has_null_element(assign_waveform(s)));
        break;
    case STMT_VARIABLE_ASSIGN:
        visit_operand(variable_assign_target(s));
        visit_tree(variable_assign_value(s));
        break;
    case STMT_PROCEDURE_CALL:
        visit_list(procedure_call_actuals(s));
        note_call(procedure_call_subprogram(s), procedure_call_actuals(s));
        break;
    case STMT_IF:
        visit_tree(if_condition(s));
        visit_statements(if_then(s));
        for (auto* c = if_arms(s); c; c = c->next) {
            visit_tree(static_cast<expr_t*>(c->first));
            visit_statements(static_cast<stmt_t*>(c->second));
        }
        break;
    case STMT_CASE:
        visit_tree(case_selector(s));
        for (auto* c = case_alternatives(s); c; c = c->next) visit_statements(static_cast<stmt_t*>(c->second));
        break;
    case STMT_NEXT: case STMT_EXIT:
        visit_tree(loop_exit_condition(s));
        break;
    case STMT_RETURN:
        visit_tree(return_expr(s));
        break;
    case STMT_PROCESS: {
        visit_list(process_sensitivity(s));
        symbol_t* outer = usage_process;
        usage_process = process_symbol(s);
        visit_statements(process_statements(s));
        usage_process = outer;
        break;
    }
    case STMT_LOOP: case STMT_GENERATE:
        visit_tree(loop_condition(s));
        visit_statements(loop_statements(s));
        break;
    case STMT_BLOCK:
        if (symbol_t* block = block_symbol(s)) mark_guard_reads(ident_scope(block));
        visit_statements(block_statements(s));
        // An instance block whose interface the elaborator left in place:
        // its actuals are read (an attribute of a signal among them needs
        // of its prefix what it needs anywhere) and used as its formals are.
        // A port associated with the alias its formal became has the part
        // the alias stands for as its actual.
        if (symbol_t* block = block_symbol(s)) {
            list_cell_t* f = block_ports(block);
            for (list_cell_t* a = block_port_map(block); a; a = a->next, f = f ? f->next : nullptr) {
                symbol_t* alias = f ? part_port_alias(f->elem, a->elem) : nullptr;
                visit_operand(alias ? alias_name(alias) : a->elem);
            }
            note_port_map(block_ports(block), block_port_map(block));
        }
        break;
    case STMT_SUBPROGRAM_BODY:
        visit_statements(body_statements(s));
        break;
    case STMT_COND_ASSIGN:
        visit_tree(assign_reject(s));
        for (auto* c = cond_assign_waveforms(s); c; c = c->next) {
            visit_waveform(static_cast<stmt_chain_t*>(c->first));
            visit_tree(static_cast<expr_t*>(c->second));
        }
        visit_operand(assign_target(s));
        mark_driver(assign_target(s), (assign_options(s) & ASSIGN_GUARDED) != 0);
        break;
    case STMT_SELECTED_ASSIGN:
        visit_tree(selected_assign_reject(s));
        visit_tree(selected_assign_selector(s));
        for (auto* c = selected_assign_waveforms(s); c; c = c->next) visit_waveform(static_cast<stmt_chain_t*>(c->first));
        visit_operand(selected_assign_target(s));
        mark_driver(selected_assign_target(s), (assign_options(s) & ASSIGN_GUARDED) != 0);
        break;
    case STMT_INSTANCE_BINDING:
        if (symbol_t* block = instance_binding_block(s)) {
            visit_list(block_port_map(block));
            // A binding to a shared body (-D0 -fn) maps its ports as a reference does.
            symbol_t* body = instance_binding_architecture(s);
            if (body && body->kind == SK_BLOCK) note_port_map(block_ports(body), block_port_map(block), true);
        }
        break;
    case STMT_INSTANCE_REF:
        if (symbol_t* block = instance_ref_instance(s)) {
            visit_list(block_generic_map(block));
            visit_list(block_port_map(block));
            // The shared body's ports come first in its interface list.
            note_port_map(block_ports(instance_ref_architecture(s)), block_port_map(block), true);
        }
        break;
    default:
        break;
    }
}

void visit_statements(stmt_t* list) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) visit_statement(s);
}

// A shared body drives its inout ports through drivers of each instance's
// own (its processes run for every instance): their actuals are resolved
// from drivers, as if driven twice.
void mark_port_actual(symbol_t* formal, symbol_t* actual, bool shared) {
    bool through_drivers = (formal->flags & kUsageMultiplyDriven) || (shared && mode_of(formal) == MODE_INOUT);
    int times = mode_of(formal) == MODE_IN ? 0 : through_drivers ? 2 : 1;
    for (int i = 0; i < times; ++i) mark_driver(actual);
}

}  // namespace

bool is_standard_resolution(symbol_t* function) {
    return function && std_logic_library_id && function->library == std_logic_library_id &&
           std::strcmp(ident_name(function->name), "resolved") == 0;
}

bool has_several_drivers(const symbol_t* signal) { return several_drivers.count(signal) != 0; }

const std::vector<symbol_t*>* driven_names(const symbol_t* signal, const void* owner) {
    auto found = driven_names_of.find({signal, owner});
    return found == driven_names_of.end() ? nullptr : &found->second;
}

namespace {

void note_signal_attribute(symbol_t* target, int32_t attribute);

}  // namespace

void note_attribute(symbol_t* attribute_name) {
    symbol_t* attribute = attribute_name_attribute(attribute_name);
    if (!attribute || !(attribute->flags & SF_LANGUAGE_ATTR)) return;
    symbol_t* prefix = name_prefix(attribute_name);
    // 'DRIVING and 'DRIVING_VALUE read the process's driver of the prefix.
    if (attribute->name == ID_DRIVING || attribute->name == ID_DRIVING_VALUE) note_driven_name(prefix);
    // A port associated element by element: its attributes read its
    // actuals' flags, times and last values; its 'QUIET and 'TRANSACTION
    // change in the cycles where an actual is active, which its flags tell.
    if (symbol_t* aggregate = aggregate_of_signals(prefix)) {
        bool by_activity = attribute->name == ATTR_QUIET || attribute->name == ATTR_TRANSACTION;
        for (symbol_t* part : aggregate_parts(aggregate)) {
            note_signal_attribute(used_object(part), attribute->name);
            // Its last value is its actuals' values before the latest of
            // their last events.
            if (attribute->name == ATTR_LAST_VALUE) note_signal_attribute(used_object(part), ATTR_LAST_EVENT);
            if (by_activity) used_object(part)->flags |= kUsageRequireFlags;
        }
        return;
    }
    symbol_t* implicit = implicit_signal_named(prefix);
    note_signal_attribute(implicit                                      ? implicit
                          : prefix && prefix->kind == SK_ATTRIBUTE_NAME ? prefix
                                                                        : used_object(prefix),
                          attribute->name);
}

namespace {

void note_signal_attribute(symbol_t* target, int32_t attribute) {
    if (!target || (target->kind != SK_SIGNAL && target->kind != SK_ATTRIBUTE_NAME)) return;
    switch (attribute) {
    case ATTR_STABLE: target->flags |= kUsageRead | kUsageRequireFlags; break;
    // 'QUIET turns TRUE again (and that of a part changes) in cycles that
    // the active flags tell.
    case ATTR_QUIET: target->flags |= kUsageRead | kUsageRequireFlags; break;
    case ATTR_TRANSACTION: target->flags |= kUsageRead; break;
    case ATTR_EVENT: case ATTR_ACTIVE: target->flags |= kUsageRequireFlags; break;
    case ATTR_LAST_EVENT: case ATTR_LAST_ACTIVE: target->flags |= kUsageRequireTimestamps; break;
    case ATTR_LAST_VALUE: {
        target->flags |= kUsageRequireLastValue;
        // A composite's last value is the whole value before its last
        // event: its scalars' last-event times tell which of them changed
        // then.
        symbol_t* type = ident_type(target) ? strip_subtypes(ident_type(target)) : nullptr;
        if (type && (type->kind == SK_RECORD_TYPE || is_array_kind(type))) target->flags |= kUsageRequireTimestamps;
        break;
    }
    default: break;
    }
}

}  // namespace

void mark_driver(symbol_t* name, bool disconnects) {
    if (!name) return;
    if (name->kind == SK_AGGREGATE) {
        for (auto* el = aggregate_elements(name); el; el = el->next)
            if (el->expr && el->expr->op == 0) mark_driver(el->expr->leaf, disconnects);
        return;
    }
    symbol_t* o = used_object(name);
    if (!o || o->kind != SK_SIGNAL || !o->payload || !is_resolved_type(object_type(o))) return;
    note_driven_name(name);
    // A resolution of the design's own is applied to a single driver too,
    // and so is any resolution where a null transaction may turn the
    // driver off (a register, or an assignment that disconnects).
    bool keeps_driver = disconnects || (o->flags & kSignalKindBits) == kRegisterSignal;
    if (usage_process && signal_last_driver(o) == usage_process) {
        if (keeps_driver) o->flags |= kUsageMultiplyDriven | kUsageRead;
        return;
    }
    bool first = !(o->flags & kUsageDriven);
    if (!first) several_drivers.insert(o);
    if (first && !keeps_driver && single_driver_is_value(object_type(o)))
        o->flags |= kUsageDriven;
    else
        o->flags |= kUsageDriven | kUsageMultiplyDriven | kUsageRead;
    set_signal_last_driver(o, usage_process);
}

void note_call(symbol_t* subprogram, list_cell_t* associations) {
    if (!subprogram || subprogram->kind != SK_SUBPROGRAM) return;
    int position = 0;
    for (list_cell_t* f = subprogram_params(subprogram); f; f = f->next, ++position) {
        symbol_t* formal = f->elem;
        if (!formal) continue;
        // A named association for the formal, else the association at its position.
        symbol_t* association = nullptr;
        for (list_cell_t* a = associations; a && !association; a = a->next) {
            word_t* designator = a->elem && a->elem->kind == SK_ASSOCIATION ? assoc_formal(a->elem) : nullptr;
            if (designator && designator[DESIGNATOR_NAME] == formal->name) association = a->elem;
        }
        if (!association) {
            list_cell_t* a = associations;
            for (int i = 0; a && i < position; ++i) a = a->next;
            if (a && !(a->elem && a->elem->kind == SK_ASSOCIATION && assoc_formal(a->elem))) association = a ? a->elem : nullptr;
        }
        if (formal->kind != SK_SIGNAL || !association) continue;
        bool with_operator = false;
        symbol_t* actual = actual_name(association, &with_operator);
        if (!actual) {
            report_error("C0034 : Internal error: note_call");
            continue;
        }
        if (mode_of(formal) != MODE_IN) mark_driver(actual);
        symbol_t* o = used_object(actual);
        if (o && o->kind == SK_SIGNAL) {
            o->flags |= formal->flags & kUsageRequirementMask;
            call_actuals.push_back({formal, o});
        }
    }
}

void note_port_map(list_cell_t* formals, list_cell_t* associations, bool shared) {
    list_cell_t* a = associations;
    for (list_cell_t* f = formals; f && a; f = f->next, a = a->next) {
        symbol_t* formal = f->elem;
        bool with_operator = false;
        symbol_t* actual = actual_name(a->elem, &with_operator);
        if (symbol_t* alias = shared ? nullptr : part_port_alias(formal, a->elem)) actual = alias_name(alias);
        if (!formal || !actual) continue;
        if (actual->kind == SK_AGGREGATE) {
            for (auto* el = aggregate_elements(actual); el; el = el->next) {
                if (!el->expr || el->expr->op != 0) continue;
                symbol_t* o = used_object(el->expr->leaf);
                if (!o || o->kind != SK_SIGNAL) continue;
                mark_port_actual(formal, o, shared);
                if (mode_of(formal) != MODE_OUT) o->flags |= kUsageRead;
                o->flags |= formal->flags & kUsageRequirementMask;
                call_actuals.push_back({formal, o});
            }
            continue;
        }
        // An implicit signal ('STABLE, 'DELAYED, ...) is a signal of its
        // own: what the port's readers need goes to its attribute name,
        // which hands it on to the signal.
        symbol_t* o = is_implicit_signal_attribute(actual) ? actual : used_object(actual);
        if (!o || (o->kind != SK_SIGNAL && o != actual)) continue;
        mark_port_actual(formal, o, shared);
        o->flags |= formal->flags & (kUsageRequirementMask | kUsageRead);
        call_actuals.push_back({formal, o});
    }
}

void note_design_usage(code_unit_t* units) {
    usage_process = nullptr;
    call_actuals.clear();
    driven_names_of.clear();
    port_of_alias.clear();
    for (code_unit_t* u = units; u; u = u->next) note_port_aliases(u->statements);
    for (code_unit_t* u = units; u; u = u->next) visit_statements(u->statements);
    usage_process = nullptr;
    // Until nothing changes: a formal passed on to another call is itself
    // the actual of that call.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [formal, actual] : call_actuals) {
            uint32_t missing = formal->flags & kUsageRequirementMask & ~actual->flags;
            if (!missing) continue;
            actual->flags |= missing;
            changed = true;
        }
    }
    call_actuals.clear();
}
