// The steps of the elaboration walk that belong to later stages of the
// elaborator (instance flattening, specialization, subprogram flattening,
// VITAL level-1, static reductions, unrolling, inlining). The walk calls
// them through this one table, whose defaults are the functions of the
// stages present (instance flattening, specialization, subprogram
// flattening, static reductions, unrolling, inlining, VITAL level-1); a
// test may put others in.
//
// Until a stage is there, its defaults keep every run safe: a step that
// only simplifies an already correct design does nothing, and a step that
// the design or an option needs reports a counted error and leaves the node
// as it is, so the run ends with errors and writes nothing.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

struct unit_node;

struct walk_seams_t {
    // Phase 9: substitutes the interface of an instance block into it (the
    // statement may stop being a block).
    void (*flatten_instance)(stmt_t* block);
    // Phase 9: the instance cache resolves the architecture of an instance
    // reference (statement 35).
    void (*resolve_cached_instance)(stmt_t* instance);

    // Phase 2: an existing specialization of the subprogram for these
    // actuals, or null.
    symbol_t* (*find_specialization)(list_cell_t* actuals, symbol_t* subprogram);
    // Phase 2: 1 when the subprogram is to be specialized for these actuals.
    int (*should_specialize)(list_cell_t* actuals, symbol_t* subprogram);
    // Phase 2: the node {copy, copied body} of a new specialization.
    unit_node* (*specialize_subprogram)(list_cell_t* actuals, symbol_t* subprogram, unit_node* body);

    // Phase 11: collects an outer object referenced by the subprogram being
    // flattened.
    void (*collect_outer_object)(symbol_t* object);
    // Phase 12: a call of the subprogram being flattened receives the extra
    // actuals; `actuals` is the call's actual-list word.
    void (*add_extra_actuals)(symbol_t* subprogram, word_t* actuals);

    // Phase 3 with optimize 1: VITAL level-1 handling of a block.
    void (*vital_level1)(scope_t* decls, stmt_t* statements);

    // Phase 3: reductions of one expression leaf before it is walked.
    void (*reduce_leaf)(expr_t** cell);
    // Phase 3: 1 when the assertion is statically true and is to be removed.
    int (*static_assertion_holds)(stmt_t* assertion);
    // Phase 3: the statement that replaces an `if` once its static arms are
    // decided: the `if` itself, the first statement of a chain linked to
    // the statement after it, or null when it is removed.
    stmt_t* (*reduce_static_if)(stmt_t* if_statement);
    // Phase 3: reductions of an indexed, slice or attribute name before its
    // parts are walked (may replace the name in the cell).
    void (*reduce_name)(symbol_t** cell);
    // Phase 3: static indexing or record selection of an aggregate prefix,
    // after the name's parts are walked (may replace the name in the cell).
    void (*index_aggregate)(symbol_t** cell);
    // Phase 3: static evaluation of a variable with flag 0x20.
    void (*evaluate_variable)(symbol_t* variable);

    // Phase 3 with reduce_static 1: what replaces a generate statement
    // (itself when kept, a chain linked to the next statement, or null).
    stmt_t* (*unroll_generate)(stmt_t* generate);
    // Phase 5: what replaces a loop statement, as for generates.
    stmt_t* (*unroll_loop)(stmt_t* loop);
    // Phase 6: removes a call statement whose procedure has a body in a body
    // list and inlines the procedure in its place (at walk_previous).
    void (*inline_procedure)(stmt_t* call);
    // Phase 6: the expression that replaces a call leaf whose function has a
    // body in a body list.
    expr_t* (*inline_function)(expr_t* leaf);
};

extern walk_seams_t walk_seams;

// Puts the defaults back (a new run, or a test).
void reset_walk_seams();
