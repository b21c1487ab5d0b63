/*
 * Defines the function pointers through which parse routines can be called without naming them,
 * and points them at their implementations. The pointers are globals that start null, so
 * install_parser_hooks has to run before parsing makes a call through one. It stores its own table
 * of routines first and then runs four further installers.
 */
#include "parser_seams.h"

#include "blocks_instances.h"
#include "concurrent_statements.h"
#include "configurations.h"
#include "interfaces.h"
#include "libraries.h"
#include "object_declarations.h"
#include "sequential_statements.h"
#include "subprograms.h"
#include "type_declarations.h"

void (*package_declaration_hook)(use_t*, set_t*) = nullptr;
void (*package_body_hook)(use_t*, set_t*) = nullptr;
void (*configuration_declaration_hook)(set_t*) = nullptr;
list_cell_t* (*interface_list_hook)(int32_t, set_t*) = nullptr;
void (*subprogram_item_hook)(int32_t, set_t*) = nullptr;
void (*type_declaration_hook)(set_t*) = nullptr;
void (*subtype_declaration_hook)(set_t*) = nullptr;
void (*constant_declaration_hook)(set_t*) = nullptr;
void (*variable_declaration_hook)(set_t*) = nullptr;
void (*signal_declaration_hook)(set_t*) = nullptr;
void (*file_declaration_hook)(set_t*) = nullptr;
void (*alias_declaration_hook)(set_t*) = nullptr;
void (*component_declaration_hook)(set_t*) = nullptr;
void (*attribute_declaration_hook)(int32_t, set_t*) = nullptr;
void (*attribute_specification_hook)(int32_t, set_t*) = nullptr;
void (*configuration_specification_hook)(set_t*) = nullptr;
void (*disconnection_specification_hook)(set_t*) = nullptr;
void (*concurrent_statement_part_hook)(set_t*) = nullptr;
int (*process_statement_hook)(int32_t, set_t*) = nullptr;
void (*concurrent_assertion_hook)(int32_t, set_t*) = nullptr;
// The label comes before the procedure name; both are plain integers, so swapped arguments would
// still compile. Zero stands for none in either place.
void (*concurrent_procedure_call_hook)(int32_t, int32_t, set_t*) = nullptr;
int (*unbound_instances_check_hook)(scope_t*) = nullptr;

void install_parser_hooks() {
    package_declaration_hook = package_declaration;
    package_body_hook = package_body;
    configuration_declaration_hook = configuration_declaration;
    interface_list_hook = interface_list;
    // The integer selects the region, 0 for an entity and 1 for an architecture or block, not a
    // wait_allowed flag as in subprogram_declarative_item.
    subprogram_item_hook = subprogram_item_in_region;
    type_declaration_hook = full_type_declaration;
    subtype_declaration_hook = subtype_declaration;
    constant_declaration_hook = constant_declaration;
    variable_declaration_hook = variable_declaration;
    signal_declaration_hook = signal_declaration;
    file_declaration_hook = file_declaration;
    alias_declaration_hook = alias_declaration;
    component_declaration_hook = component_declaration;
    attribute_declaration_hook = attribute_declaration;
    attribute_specification_hook = attribute_specification;
    configuration_specification_hook = configuration_specification;
    disconnection_specification_hook = disconnection_specification;
    concurrent_statement_part_hook = concurrent_statement_list;
    // process_statement has the same parameters but the opposite result: for a process with a
    // top-level signal assignment this routine returns 1, process_statement 0.
    process_statement_hook = process_assigning_signals;
    concurrent_assertion_hook = concurrent_assertion;
    concurrent_procedure_call_hook = concurrent_procedure_call;
    // These run after the assignments above, so a hook that one of them also sets ends with the
    // later value.
    install_library_hooks();
    install_declaration_parsers();
    install_statement_parsers();
    install_blocks_instances();
}
