// Configuration declarations: for the top unit, or a binding that names a
// configuration, a configured copy of the architecture is built. The
// configuration's component configurations replace or refine the
// configuration specifications the architecture holds (incremental binding
// included), and every component instance of the copy is bound again, its
// actuals routed through the component onto the entity's formals.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

// The configured copy (kind 26) of the architecture that the block
// configuration node configures. `configuration_name` names the
// configuration in messages; ID_ANONYMOUS (a nested configuration) keeps
// the enclosing one's name.
symbol_t* make_extern_block_config(int32_t configuration_name, word_t block_config);
// Binds the instances of a configured declaration list again.
void configure_instances(scope_t* decls);
// Route an instance's actuals onto the entity's formals, rebuilding its
// maps in the entity's order.
void associate_instance_generics(symbol_t* instance);
void associate_instance_ports(symbol_t* instance);
// The types of a map's associations that name a type of a package by a
// reference of the instance's file (the type an actual is converted to, the
// default of a formal left open) become the design's declarations, or the
// formals' types they stand for, before the map is routed.
void resolve_association_types(list_cell_t* map, list_cell_t* formals);
// Whether a configuration declaration bound the instance again, routing
// (and checking) its maps.
bool routed_by_configuration(const symbol_t* instance);
// A block configuration of some iterations of a generate places the
// generate's instances once per binding: the placed statement of such an
// instance is noted, and a copy of the generate for a value keeps only the
// statements placed for it. The copies of the statements kept carry on
// what the configuration says about the generates inside (`generate` is the
// label of the generate copied; a generate without parameter names none).
void note_placed_instance(const stmt_t* placed, const symbol_t* instance);
bool placed_for_iteration(const stmt_t* placed, int32_t generate, int64_t value);
void carry_iteration_choice(const stmt_t* placed, const stmt_t* copy, int32_t generate, int64_t value);
// Whether the block configurations of iterations of the generate around an
// instance bind a copy of it in every iteration, so that the instance
// itself is placed in none (it needs no binding of its own). `blocks`: the
// instance blocks around the generate, whose generics give its range.
bool bound_in_every_iteration(const symbol_t* instance, stmt_t* generate, const std::vector<symbol_t*>& blocks);
// A copy of an instance (the copies of an architecture for an instance, of
// a generate for an iteration) is configured as the instance is.
void carry_instance_configuration(const symbol_t* instance, const symbol_t* copy);
void reset_iteration_configurations();
