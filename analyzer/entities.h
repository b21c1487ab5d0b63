// Entity declarations and architecture bodies: their symbols, unit tags and
// scopes, the generic and port clauses, the declarative-item dispatchers of
// entities and architectures, the entity statement part, and the port-map
// initialisation rule.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

struct RegionFrame;
struct use_t;

void entity_declaration(use_t* context, set_t* follow);
void architecture_body(use_t* context, set_t* follow);
void entity_header(symbol_t* entity, set_t* follow);
list_cell_t* generic_clause(set_t* follow);
list_cell_t* port_clause(set_t* follow);
void entity_declarative_part(set_t* follow);
void entity_statement_part(set_t* follow);
// One declarative item of an architecture, block or generate statement;
// false when the current token begins none.
bool block_declarative_item(set_t* follow);
// Leaves the default of the ports the rule initialises in the architecture's
// frame, for its first process to assign.
void note_port_initialisation(list_cell_t* ports, RegionFrame& architecture);
// An anonymous STRING constant holding the name's text.
symbol_t* new_name_constant(int32_t name);
