// Block statements with their guard, generic and port headers, and generate
// statements. Blocks and generates write records that enclose the records
// of their concurrent statements.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"
#include "scopes.h"

symbol_t* block_statement(int32_t label, set_t* follow);
void check_generic_associations(list_cell_t* generics, list_cell_t* associations);
void check_port_associations(list_cell_t* ports, list_cell_t* associations);
symbol_t* generate_statement(int32_t label, set_t* follow);

// True for the parameter of a for generate being parsed: a variable to the
// parser, yet a constant in each block the generate makes.
bool is_open_generate_parameter(symbol_t* object);
// Component instances (kind 44): their unit and maps; binding comes at the
// end of the architecture.
symbol_t* instantiation(int32_t label, set_t* follow);
symbol_t* instance_statement(int32_t label, symbol_t* unit, set_t* follow);

// The unbound-instance check of an architecture's scope: 1 when every
// component instance is bound.
int check_architecture_instances(scope_t* scope);
// An entity of the working library, for default bindings.
symbol_t* load_work_entity(int32_t name);
