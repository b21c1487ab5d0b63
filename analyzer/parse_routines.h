// The parse routines of the analyzer's recursive descent. Each takes the
// parser of the design file as its first parameter: the lexer, the open
// regions and the values the routines hand to one another live there.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "parser.h"
#include "records.h"

// ---- design file ----
// The design-file rule: parses the whole source file.
void parse_design_file(Parser& p, set_t* follow);

// ---- libraries ----
// Grammar routines.
use_t* context_clause(Parser& p, set_t* follow);
void library_clause(Parser& p, set_t* follow);
use_t* use_clause(Parser& p, set_t* follow);
// A use clause in a declarative part: also appended to the context list of
// the current entity, architecture or package.
use_t* declarative_use_clause(Parser& p, set_t* follow);

// ---- block and generate statements, instances ----
symbol_t* block_statement(Parser& p, int32_t label, set_t* follow);
symbol_t* generate_statement(Parser& p, int32_t label, set_t* follow);
// Component instances (kind 44): their unit and maps; binding comes at the
// end of the architecture.
symbol_t* instantiation(Parser& p, int32_t label, set_t* follow);
symbol_t* instance_statement(Parser& p, int32_t label, symbol_t* unit, set_t* follow);

// ---- concurrent statements ----
void concurrent_statement(Parser& p, set_t* follow);
void concurrent_statement_list(Parser& p, set_t* follow);
// label: the label's id, or -1 (or 0) for none. 1 when no top-level
// statement of the process is a signal assignment.
int process_statement(Parser& p, int32_t label, set_t* follow);
bool process_declarative_item(Parser& p, int32_t wait_allowed, set_t* follow);
// label: the label's id, or 0, -1 or 126 for none.
// `label_line`: the line of the label, 0 when the statement has none.
void concurrent_assertion(Parser& p, int32_t label, int32_t label_line, set_t* follow);
void concurrent_signal_assignment(Parser& p, int32_t label, symbol_t* target, set_t* follow);
void conditional_signal_assignment(Parser& p, symbol_t* target, set_t* follow);
void selected_signal_assignment(Parser& p, set_t* follow);
int32_t assignment_options(Parser& p, symbol_t* target, set_t* follow);
void conditional_waveforms(Parser& p, symbol_t* target, set_t* follow);
void selected_waveforms(Parser& p, symbol_t* selector_type, symbol_t* target, set_t* follow);
// The concurrent statements the entity and architecture parsers call. The
// process form returns 1 when a top-level statement of the process is a
// signal assignment. The call form gets the procedure's identifier when
// that has already been read (else 0) with the label's id (else 0).
int process_assigning_signals(Parser& p, int32_t label, set_t* follow);
void concurrent_procedure_call(Parser& p, int32_t label, int32_t name, set_t* follow);

// ---- configurations ----
void component_declaration(Parser& p, set_t* follow);
// The association list of `generic map (...)`; named constant and variable
// actuals become name associations.
list_cell_t* generic_map_aspect(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals);
// The association list of `port map (...)`, with its actuals checked.
list_cell_t* port_map_aspect(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals = nullptr);
void configuration_specification(Parser& p, set_t* follow);
symbol_t* component_specification(Parser& p, set_t* follow);
// A binding record: flag word, entity or configuration, architecture,
// generic map, port map. With default_maps the missing maps are made from
// the component's formals.
word_t* binding_indication(Parser& p, symbol_t* component, set_t* follow, int default_maps);
word_t* entity_aspect(Parser& p, set_t* follow);
void configuration_declaration(Parser& p, set_t* follow);
void disconnection_specification(Parser& p, set_t* follow);

// ---- entities ----
void entity_declaration(Parser& p, use_t* context, set_t* follow);
void architecture_body(Parser& p, use_t* context, set_t* follow);
void entity_header(Parser& p, symbol_t* entity, set_t* follow);
list_cell_t* generic_clause(Parser& p, set_t* follow);
list_cell_t* port_clause(Parser& p, set_t* follow);
void entity_declarative_part(Parser& p, set_t* follow);
void entity_statement_part(Parser& p, set_t* follow);
// One declarative item of an architecture, block or generate statement;
// false when the current token begins none.
bool block_declarative_item(Parser& p, set_t* follow);
