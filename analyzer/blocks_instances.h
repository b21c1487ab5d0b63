// Block statements with their guard, generic and port headers, and generate
// statements. Blocks and generates write records that enclose the records
// of their concurrent statements.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"
#include "scopes.h"

void check_generic_associations(list_cell_t* generics, list_cell_t* associations);
void check_port_associations(list_cell_t* ports, list_cell_t* associations);

// True for the parameter of a for generate being parsed: a variable to the
// parser, yet a constant in each block the generate makes.
bool is_open_generate_parameter(symbol_t* object);

// The unbound-instance check of an architecture's scope: 1 when every
// component instance is bound.
int check_architecture_instances(scope_t* scope);
// An entity of the working library, for default bindings.
symbol_t* load_work_entity(int32_t name);
