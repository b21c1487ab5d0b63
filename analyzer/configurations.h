// Component declarations, configuration specifications and declarations,
// disconnection specifications, and the map aspects of instances, blocks
// and bindings.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

void component_declaration(set_t* follow);
// The association list of `generic map (...)`; named constant and variable
// actuals become name associations.
list_cell_t* generic_map_aspect(set_t* follow, int declare_undefined, list_cell_t* formals);
// An aggregate whose present element values are all leaves naming signals:
// the actual of a port associated element by element.
bool is_signal_aggregate(symbol_t* name);
// The association list of `port map (...)`, with its actuals checked.
list_cell_t* port_map_aspect(set_t* follow, int declare_undefined, list_cell_t* formals = nullptr);
void configuration_specification(set_t* follow);
symbol_t* component_specification(set_t* follow);
// A binding record: flag word, entity or configuration, architecture,
// generic map, port map. With default_maps the missing maps are made from
// the component's formals.
word_t* binding_indication(symbol_t* component, set_t* follow, int default_maps);
word_t* entity_aspect(set_t* follow);
void configuration_declaration(set_t* follow);
void disconnection_specification(set_t* follow);
