/*
 * Fills the table through which the elaboration walk calls the other stages. One builder makes
 * both the start-up table and the one a reset puts back, so a reset undoes every entry that was
 * replaced.
 */
#include "walk_seams.h"

#include "elab_evaluation.h"
#include "elab_messages.h"
#include "elaborator.h"
#include "instance_flattening.h"
#include "reductions.h"
#include "specialization.h"
#include "subprogram_flattening.h"
#include "vital_level1.h"

namespace {

// A constant whose value needs the generics becomes a real constant once
// its value can be computed; otherwise it stays as it is.
void make_variable_constant(symbol_t* variable) { make_constant(variable); }

walk_seams_t default_walk_seams() {
    // The empty braces null every pointer first, so a member added to the struct but not assigned
    // below stays null and crashes when called.
    walk_seams_t d{};
    d.flatten_instance = flatten_instance;
    d.resolve_cached_instance = resolve_cached_instance;
    d.find_specialization = find_specialization;
    d.should_specialize = should_specialize;
    d.specialize_subprogram = specialize_subprogram;
    d.collect_outer_object = collect_outer_object;
    d.add_extra_actuals = add_extra_actuals;
    d.vital_level1 = vital_level1;
    d.reduce_leaf = reduce_attribute_of_aggregate;
    d.static_assertion_holds = static_assertion_holds;
    d.reduce_static_if = reduce_static_if;
    d.reduce_name = reduce_alias_name;
    d.index_aggregate = index_aggregate;
    d.evaluate_variable = make_variable_constant;
    d.unroll_generate = unroll_generate;
    d.unroll_loop = unroll_loop;
    d.inline_procedure = inline_procedure;
    d.inline_function = inline_function;
    return d;
}

}  // namespace

// Filled by a function call, so another file's static initialiser may still find it zeroed.
walk_seams_t walk_seams = default_walk_seams();

void reset_walk_seams() { walk_seams = default_walk_seams(); }
