// VITAL level-1 handling of phase 3 (without -O0): in the blocks of VITAL
// cells, the timing checks get the signature keys that select the
// simulator's built-in implementations, and recovery/removal and
// period/pulse checks whose limits are all zero are removed. Path delays,
// wire delays and the state and truth tables stay calls of the VITAL
// packages, which keeps them correct.
#include <string>

#include "call_resolution.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "ident_table.h"
#include "specialization.h"  // actual_for
#include "vital_level1.h"
#include "static_values.h"
#include "types.h"

namespace {

template <typename T = symbol_t>
T*& word(word_t* payload, int n) {
    return reinterpret_cast<T*&>(payload[n]);
}

// Fixed signature keys of the built-in VITAL routines.
enum vital_key : int32_t {
    KEY_RECOVERY_REMOVAL_CHECK = -41,
    KEY_SETUP_HOLD_CHECK = -42,
    KEY_PERIOD_PULSE_CHECK = -43
};

struct vital_names_t {
    int32_t setup_hold_check = 0;
    int32_t recovery_removal_check = 0;
    int32_t period_pulse_check = 0;
    int32_t extend_to_fill_delay = 0;
};
vital_names_t vital_names;

list_cell_t* formals_of(symbol_t* subprogram) {
    return subprogram->payload ? word<list_cell_t>(subprogram->payload, 3) : nullptr;
}

// The actual of the formal at `position` of the call, or null (absent or
// open).
symbol_t* actual_at(symbol_t* procedure, list_cell_t* actuals, int position) {
    list_cell_t* f = formals_of(procedure);
    for (int i = 0; f && i < position; ++i) f = f->next;
    if (!f || !f->elem) return nullptr;
    symbol_t* a = actual_for(actuals, f->elem, position);
    return a && a->payload && a->payload[ASSOC_FORM] != FORM_OPEN ? a : nullptr;
}

// The object an actual names, through a call VitalExtendToFillDelay(x).
symbol_t* named_object(symbol_t* actual) {
    symbol_t* s = nullptr;
    if (actual->payload[ASSOC_FORM] == FORM_NAME) {
        s = word(actual->payload, ASSOC_NAME);
    } else {
        expr_t* e = word<expr_t>(actual->payload, ASSOC_EXPR);
        s = e && e->op == 0 && !e->negated ? e->leaf : nullptr;
    }
    if (s && s->kind == SK_CALL && s->payload) {
        symbol_t* function = word(s->payload, 0);
        list_cell_t* inner = word<list_cell_t>(s->payload, 1);
        if (!function || function->name != vital_names.extend_to_fill_delay || !inner || inner->next || !inner->elem ||
            !inner->elem->payload || inner->elem->payload[ASSOC_FORM] != FORM_NAME)
            return nullptr;
        s = word(inner->elem->payload, ASSOC_NAME);
    }
    return s;
}

// Absent, or a constant whose time (or every time of its array) is 0.
bool zero_limit(symbol_t* actual) {
    if (!actual) return true;
    symbol_t* s = named_object(actual);
    if (!s || s->kind != SK_CONSTANT || !s->payload) return false;
    const value_t* v = reinterpret_cast<const value_t*>(s->payload);
    if (v->kind == VK_PHYSICAL) return v->real == 0.0;
    if (v->kind != VK_PHYSICAL_ARRAY || !v->reals) return false;
    for (int32_t i = 0; i < v->number; ++i)
        if (v->reals[i] != 0.0) return false;
    return true;
}

// The rule for one procedure call; true when the call is to be removed.
bool call_removed(stmt_t* call) {
    symbol_t* procedure = word(call->payload, 0);
    list_cell_t* actuals = word<list_cell_t>(call->payload, 1);
    if (!procedure || procedure->kind != SK_SUBPROGRAM || !procedure->payload) return false;
    int32_t name = procedure->name;
    if (name == vital_names.setup_hold_check) {
        // The overload whose test signal is a single std_ulogic.
        list_cell_t* f = formals_of(procedure);
        for (int i = 0; f && i < 2; ++i) f = f->next;
        symbol_t* type = f && f->elem ? strip_subtypes(ident_type(f->elem)) : nullptr;
        if (type && type->kind == SK_ENUM_TYPE) procedure->payload[5] = KEY_SETUP_HOLD_CHECK;
        return false;
    }
    if (name == vital_names.recovery_removal_check) {
        procedure->payload[5] = KEY_RECOVERY_REMOVAL_CHECK;
        return zero_limit(actual_at(procedure, actuals, 8)) && zero_limit(actual_at(procedure, actuals, 9));
    }
    if (name == vital_names.period_pulse_check) {
        procedure->payload[5] = KEY_PERIOD_PULSE_CHECK;
        return zero_limit(actual_at(procedure, actuals, 6)) && zero_limit(actual_at(procedure, actuals, 7));
    }
    return false;
}

void rewrite_calls(stmt_t* list) {
    for (stmt_t* previous = list; previous && previous->next;) {
        stmt_t* s = previous->next;
        if (s->kind == STMT_PROCEDURE_CALL && s->payload && call_removed(s)) {
            previous->next = s->next;
            continue;
        }
        if (s->payload) switch (s->kind) {
            case STMT_IF:
                rewrite_calls(word<stmt_t>(s->payload, 1));
                for (auto* arm = word<stmt_chain_t>(s->payload, 2); arm; arm = arm->next)
                    rewrite_calls(static_cast<stmt_t*>(arm->second));
                break;
            case STMT_PROCESS: case STMT_BLOCK:
                rewrite_calls(word<stmt_t>(s->payload, 2));
                break;
            default:
                break;
            }
        previous = s;
    }
}

}  // namespace

void init_vital_names() {
    vital_names.setup_hold_check = intern_name_id("vitalsetupholdcheck");
    vital_names.recovery_removal_check = intern_name_id("vitalrecoveryremovalcheck");
    vital_names.period_pulse_check = intern_name_id("vitalperiodpulsecheck");
    vital_names.extend_to_fill_delay = intern_name_id("vitalextendtofilldelay");
}

void vital_level1(scope_t*, stmt_t* statements) { rewrite_calls(statements); }
