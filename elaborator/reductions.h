// Static reductions, generate and loop unrolling and inlining: the steps
// that the elaboration walk takes at its seams in phase 3 (static `if` and
// assertion reductions, generate unrolling), phase 5 (loop unrolling) and
// phase 6 (inlining), with the static value reads they share.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"
#include "statement_records.h"
#include "static_values.h"

// Calls f(list head) on each statement list nested in the statement: its
// bodies, the arms of an `if` and the alternatives of a `case`.
template <typename F>
void each_nested_list(stmt_t* s, F f) {
    if (!s->payload) return;
    stmt_record_layout layout = stmt_fields(s->kind);
    if (layout.own || layout.count < 0) return;
    for (int i = 0; i < layout.count; ++i) {
        const stmt_field& field = layout.fields[i];
        word_t w = s->payload[field.word];
        if (field.how == STMT_FIELD_STMTS) f(reinterpret_cast<stmt_t*>(w));
        if (field.how == STMT_FIELD_IF_ARMS || field.how == STMT_FIELD_CASE_ALTS)
            for (auto* c = reinterpret_cast<stmt_chain_t*>(w); c; c = c->next) f(static_cast<stmt_t*>(c->second));
    }
}

// The integer (or enumeration position) value of an expression that folds
// to a static literal; false when it does not. A generic counts as static
// only once the elaboration has made it a constant, so an instance's
// generic is never replaced by its default.
bool static_integer(expr_t* e, int64_t* value);

// The values of a range whose bounds and direction are static, counted in
// 64 bits so that a range ending at INTEGER'HIGH cannot overflow.
struct static_bounds {
    int64_t left = 0;
    int64_t right = 0;
    bool ascending = true;
    int64_t count() const;           // 0 for a null range
    int64_t at(int64_t n) const;     // the n-th value from the left
};
bool static_range_bounds(range_t* r, static_bounds* out);

// A new operator node over the operands (right null for one operand).
expr_t* operation(int32_t op, expr_t* left, expr_t* right);

// A new anonymous constant of the parameter's type holding the value: the
// stand-in for a generate or loop parameter in one unrolled copy.
symbol_t* parameter_constant(symbol_t* parameter, int64_t value);

// Phase 3 with reduce_static 1: an assertion whose condition is static and
// true is to be removed (1).
int static_assertion_holds(stmt_t* assertion);
// Phase 3 with reduce_static 1: the `if` with its static arms decided (the
// statement itself, the chain of statements of its one unconditional arm,
// or null when nothing is left).
stmt_t* reduce_static_if(stmt_t* if_statement);

// Phase 3, on every expression leaf: a signal attribute of an aggregate of
// signals (a port associated element by element) read as a value is made
// of the signals' own: 'EVENT and 'ACTIVE the `or` of theirs, 'STABLE and
// 'QUIET the `and`, 'DELAYED the aggregate of theirs ('LAST_VALUE is
// not reduced).
void reduce_attribute_of_aggregate(expr_t** cell);
// The 'DELAYED of each actual of a port associated element by element, for
// a name that is the port's 'DELAYED (the signals a wait on it waits on);
// empty for any other name.
std::vector<symbol_t*> delayed_of_each_actual(symbol_t* name);
// Phase 3, on indexed, slice and attribute names: indexes and slices of an
// array alias, and its bounds, are taken on the aliased object.
void reduce_alias_name(symbol_t** cell);
// Whether an alias keeps its place in the names that use it: an alias with
// an array subtype of its own whose bounds, or those of the object, are
// known only at run time (the code generator reads the elements with the
// alias's bounds).
bool alias_keeps_bounds(symbol_t* alias);
// Phase 3, after an indexed or selected name's parts are walked: an
// aggregate indexed at a static position, or selected by the name of a
// record element, becomes the element so chosen.
void index_aggregate(symbol_t** cell);

// Phase 3: a generate statement expanded into blocks (see generate.cpp).
stmt_t* unroll_generate(stmt_t* generate);
// A generate whose statements hold instances is expanded before they are
// flattened, once its range or condition is static: the maps of a for
// generate's instances read the parameter's values, and the instances of a
// branch not taken do not exist, so they set no signal's initial value.
bool expands_before_flattening(stmt_t* generate);
// Phase 5: a loop with static bounds replaced by copies of its body.
stmt_t* unroll_loop(stmt_t* loop);
// Phase 6: inlining of procedure calls and function call leaves.
void inline_procedure(stmt_t* call);
expr_t* inline_function(expr_t* leaf);
// True when a call of a subprogram with a body stayed a call in phase 6:
// the bodies are then still needed in the design file.
bool inlining_kept_calls();
// Forgets what phase 6 inlined (a new run, or a test).
void reset_inlining();
