// Phase 9: the generic and port maps of an instance block substituted into
// the block, and instance references (and the architectures that blocks
// with a binding statement share) resolved through the instance cache to
// one copy of the architecture per pattern of open generics.
#pragma once
#include <set>
#include "records.h"
#include "scopes.h"
#include "statement_records.h"

// Substitutes the interface of the block statement into it.
void flatten_instance(stmt_t* block);
// Marks the formal generics for substitution by their actuals: new
// constants for static expressions, the actual itself for names.
void map_inst_generics(int32_t instance_name, list_cell_t* formals, list_cell_t* map, scope_t* decls);
// Marks the formal ports for substitution; conversions and expression
// actuals get new signals, with their assignments after `insertion`.
void map_inst_ports(list_cell_t* formals, list_cell_t* map, scope_t* decls, stmt_t* insertion);

// The block symbol of the copy of the architecture that instances with this
// pattern of open generics share; made, declared in the top architecture
// and put at the head of its statements the first time. Generics that
// bound the body's signal types are the copy's own: instances that give
// them other values have copies of their own, and `fixed` receives their
// positions (the instance does not map them). So do ports of unconstrained
// types: the copy's take the subtypes of the port map's actuals.
symbol_t* shared_instance(symbol_t* entity, symbol_t* architecture, list_cell_t* generic_map, list_cell_t* port_map,
                          std::set<int>* fixed = nullptr);
// Phase 9 step of an instance reference (35): its unit becomes the shared
// copy, and the open associations leave the instance's generic map.
void resolve_cached_instance(stmt_t* reference);

// Once every instance has its shared copy: the bodies of the shared
// architectures' own subprograms leave the design. Their architectures'
// statements, the only place that calls them, never run, and they read
// ports and signals that only the copies give a place.
void drop_shared_originals();

// The one symbol that stands for an `open` actual of an output.
symbol_t* the_open_placeholder();
// Forgets the instance cache (a new run, or a test).
void reset_instance_cache();
