// Component instances: each instance bound to its entity and architecture
// (through the configuration specification the analyzer attached, or a
// configuration), the architecture queued until its object file is loaded,
// and then the instance placed into the design: as a block holding the
// instance's own declarations and statements, or, with unit_detail 1, as a
// reference to one architecture shared by all its instances.
#pragma once
#include <string>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

// Flags of entities and architectures.
enum unit_binding_flag : uint32_t {
    UF_BOUND_ONCE = 0x10,    // the entity is joined to the architecture; its first instance used them uncopied
    UF_ALWAYS_BLOCK = 0x40,  // architecture: every instance is placed as a block
};
// Flags of the blocks made for instances.
enum instance_block_flag : uint32_t {
    BF_ELABORATED = 0x1,   // made by the elaboration
    BF_HAS_BINDING = 0x20  // the block's first statement is an instance binding (34)
};

// Binds every component instance declared in the list, and those of the
// blocks and generate statements nested in the statements.
void add_components(scope_t* decls, stmt_t* statements);
// Places every instance of the list bound to the architecture; the new
// statements go after the insertion statement. 1 on success.
int copy_local_insts(scope_t* decls, symbol_t* architecture, stmt_t* insertion);

// Whether a port map associates a port element by element (the analyzer
// makes an aggregate of the actuals). Such a port stands for the aggregate
// of its actual signals, read and driven in the same delta as they are:
// only the substitution of the block's interface names them so, which is
// made for such a block in every mode, and its instance shares no body.
bool maps_element_by_element(list_cell_t* port_map);
// Set once a block with such a port map is met: the flattening phase runs.
extern bool element_port_maps;

// A new list of links holding the same symbols as `decls`: a copy of a
// region that shares its declarations.
scope_t* own_links(scope_t* decls);
// "<file>(<line>)" of an instance: the object file it was read from (the top
// file's name for the top file) and its line.
std::string instance_place(const symbol_t* instance);
// The statements of a loaded entity or architecture (its unit node's list).
stmt_t* unit_statements(symbol_t* unit);

// Reports the unbound instances among a block copy's declarations (and in
// the blocks in it) whose generate binding could not decide on.
void report_unbound_in_block(scope_t* decls);
// The top unit is an architecture (not a configuration declaration).
void set_top_is_architecture(bool architecture);
// Forgets what the binding remembers between runs (a new run, or a test).
void reset_instances();
