#include "walk_seams.h"

#include "elab_evaluation.h"
#include "elab_messages.h"
#include "elaborator.h"
#include "instance_flattening.h"
#include "specialization.h"
#include "subprogram_flattening.h"

namespace {

// Steps that the design or an option needs: a counted error, the node kept.
void vital_missing(scope_t*, stmt_t*) { print_error("VITAL level-1 handling is not available in this version"); }
stmt_t* generate_missing(stmt_t* s) {
    print_error("generate statements cannot be elaborated by this version");
    return s;
}
stmt_t* loop_unrolling_missing(stmt_t* s) {
    print_error("loop unrolling is not available in this version");
    return s;
}
void procedure_inlining_missing(stmt_t*) { print_error("subprogram inlining is not available in this version"); }
expr_t* function_inlining_missing(expr_t* leaf) {
    print_error("subprogram inlining is not available in this version");
    return leaf;
}

// Steps that only simplify a correct design: nothing.
void keep_leaf(expr_t**) {}
int assertion_kept(stmt_t*) { return 0; }
stmt_t* if_kept(stmt_t* s) { return s; }
void keep_name(symbol_t**) {}

// A constant whose value needs the generics becomes a real constant once
// its value can be computed; otherwise it stays as it is.
void make_variable_constant(symbol_t* variable) { make_constant(variable); }

walk_seams_t default_walk_seams() {
    walk_seams_t d{};
    d.flatten_instance = flatten_instance;
    d.resolve_cached_instance = resolve_cached_instance;
    d.find_specialization = find_specialization;
    d.should_specialize = should_specialize;
    d.specialize_subprogram = specialize_subprogram;
    d.collect_outer_object = collect_outer_object;
    d.add_extra_actuals = add_extra_actuals;
    d.vital_level1 = vital_missing;
    d.reduce_leaf = keep_leaf;
    d.static_assertion_holds = assertion_kept;
    d.reduce_static_if = if_kept;
    d.reduce_name = keep_name;
    d.index_aggregate = keep_name;
    d.evaluate_variable = make_variable_constant;
    d.unroll_generate = generate_missing;
    d.unroll_loop = loop_unrolling_missing;
    d.inline_procedure = procedure_inlining_missing;
    d.inline_function = function_inlining_missing;
    return d;
}

}  // namespace

walk_seams_t walk_seams = default_walk_seams();

void reset_walk_seams() { walk_seams = default_walk_seams(); }
