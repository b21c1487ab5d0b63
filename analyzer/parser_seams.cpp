#include "parser_seams.h"

#include "aggregates.h"
#include "attributes.h"
#include "blocks_instances.h"
#include "concurrent_statements.h"
#include "configurations.h"
#include "interfaces.h"
#include "libraries.h"
#include "messages.h"
#include "object_declarations.h"
#include "sequential_statements.h"
#include "subprograms.h"
#include "type_declarations.h"

void (*package_declaration_hook)(use_t*, set_t*) = package_declaration;
void (*package_body_hook)(use_t*, set_t*) = package_body;
void (*configuration_declaration_hook)(set_t*) = configuration_declaration;
list_cell_t* (*interface_list_hook)(int32_t, set_t*) = interface_list;
void (*subprogram_item_hook)(int32_t, set_t*) = subprogram_item_in_region;
void (*type_declaration_hook)(set_t*) = full_type_declaration;
void (*subtype_declaration_hook)(set_t*) = subtype_declaration;
void (*constant_declaration_hook)(set_t*) = constant_declaration;
void (*variable_declaration_hook)(set_t*) = variable_declaration;
void (*signal_declaration_hook)(set_t*) = signal_declaration;
void (*file_declaration_hook)(set_t*) = file_declaration;
void (*alias_declaration_hook)(set_t*) = alias_declaration;
void (*component_declaration_hook)(set_t*) = component_declaration;
void (*attribute_declaration_hook)(int32_t, set_t*) = attribute_declaration;
void (*attribute_specification_hook)(int32_t, set_t*) = attribute_specification;
void (*configuration_specification_hook)(set_t*) = configuration_specification;
void (*disconnection_specification_hook)(set_t*) = disconnection_specification;
void (*concurrent_statement_part_hook)(set_t*) = concurrent_statement_list;
int (*process_statement_hook)(int32_t, set_t*) = process_assigning_signals;
void (*concurrent_assertion_hook)(int32_t, set_t*) = concurrent_assertion;
void (*concurrent_procedure_call_hook)(int32_t, int32_t, set_t*) = concurrent_procedure_call;
// Replaced by the binding pass when the block and instance parsers install
// themselves (below).
static int no_instances(scope_t*) { return 1; }
int (*unbound_instances_check_hook)(scope_t*) = no_instances;

void install_parser_hooks() {
    install_attribute_queries();
    install_aggregate_values();
    install_library_hooks();
    install_declaration_parsers();
    install_statement_parsers();
    install_blocks_instances();
}
