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

// An entity of the working library, for default bindings.
symbol_t* load_work_entity(int32_t name);
