// Generic and port maps of instances and blocks: following each actual
// through the component formal and the binding to the bound entity's
// formal, checking it, and rewriting the map as one association per entity
// formal, in the entity's order.
#pragma once
#include "records.h"

// The new map: for each formal in order the association cell pending on it
// (which is then cleared), or a new open association.
void copy_assoc_list(list_cell_t** map, list_cell_t* formals);
void map_generic_binding(symbol_t* instance);
void map_port_binding(symbol_t* instance);
// The formal that an association addresses: positionally the formal at
// `position` (from 0), else the last formal of the designator's name.
symbol_t* find_assoc(list_cell_t* formals, symbol_t* association, int32_t position);
