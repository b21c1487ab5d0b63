// Where the design-unit, entity and architecture parsers hand over to the
// parsers of the other constructs: interface lists, declarative items,
// concurrent statements, packages, package bodies and configurations. Each
// seam is a hook that install_parser_hooks points at the construct's
// parser before a design file is read.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"
#include "scopes.h"

struct use_t;

// Declarative regions of the item dispatchers; they choose the duplicate
// message of subprogram declarations.
enum declarative_region { REGION_ENTITY = 0, REGION_BLOCK = 1 };

// Design units. `package` has been accepted before the package hooks run.
extern void (*package_declaration_hook)(use_t* context, set_t* follow);
extern void (*package_body_hook)(use_t* context, set_t* follow);
extern void (*configuration_declaration_hook)(set_t* follow);

// An interface list whose elements default to the class `default_kind`
// (39 generics, 17 ports); the list of interface elements.
extern list_cell_t* (*interface_list_hook)(int32_t default_kind, set_t* follow);

// Declarative items, each called at its first token (for attributes: after
// `attribute` and the identifier, which is passed).
extern void (*subprogram_item_hook)(int32_t region, set_t* follow);
extern void (*type_declaration_hook)(set_t* follow);
extern void (*subtype_declaration_hook)(set_t* follow);
extern void (*constant_declaration_hook)(set_t* follow);
extern void (*variable_declaration_hook)(set_t* follow);  // shared variables
extern void (*signal_declaration_hook)(set_t* follow);
extern void (*file_declaration_hook)(set_t* follow);
extern void (*alias_declaration_hook)(set_t* follow);
extern void (*component_declaration_hook)(set_t* follow);
extern void (*attribute_declaration_hook)(int32_t name, set_t* follow);
extern void (*attribute_specification_hook)(int32_t name, set_t* follow);
extern void (*configuration_specification_hook)(set_t* follow);
extern void (*disconnection_specification_hook)(set_t* follow);

// Concurrent statements. The statement part of an architecture is handed
// over only when its first token begins a statement. `label` is the label's
// id or 0. A procedure call whose first identifier has been read gets it as
// `name`, else 0. The process hook returns 1 when a signal assignment is
// among the process's top-level statements.
extern void (*concurrent_statement_part_hook)(set_t* follow);
extern int (*process_statement_hook)(int32_t label, set_t* follow);
extern void (*concurrent_assertion_hook)(int32_t label, set_t* follow);
extern void (*concurrent_procedure_call_hook)(int32_t label, int32_t name, set_t* follow);

// The unbound-instance check of an architecture's scope: 1 when every
// component instance is bound.
extern int (*unbound_instances_check_hook)(scope_t* scope);

// Points every hook of the parser (names, expressions, declarations,
// statements, libraries, blocks and instances) at its parser. Called once
// before a design file is read.
void install_parser_hooks();
