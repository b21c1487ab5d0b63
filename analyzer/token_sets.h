// The parser framework: the grammar's token sets (constant, one table per
// language mode), the operations that consume and check tokens, and syntax-error
// recovery on follow sets.
//
// Every parsing routine takes its caller's follow set, builds a local copy
// from the set pool with what may follow each of its parts, and passes that
// down; a token that does not fit is reported once, by the innermost routine,
// and skipped up to a member of the follow set.
#pragma once
#include <cstdint>

#include "bitset.h"

enum { TOKEN_SET_SIZE = 500 };

// The grammar's token sets, named after the constructs they begin; some
// members depend on the language mode. Both modes' tables are constants.
struct TokenSets {
    // Sets named after the constructs they begin (members depend on vhdl93).
    set_t first_expression;
    set_t first_waveform;
    set_t first_term;
    set_t first_primary;
    set_t first_literal;
    set_t first_choice;
    set_t first_actual;
    set_t first_sequential_statement;
    set_t first_sequential_statement_or_semicolon;
    set_t first_concurrent_statement;
    set_t first_labelled_concurrent_statement;
    set_t first_block_declarative_item;
    set_t first_package_declarative_item;
    set_t first_entity_declarative_item;
    set_t first_subprogram_declarative_item;
    set_t first_package_body_declarative_item;
    set_t entity_classes;
    set_t first_design_unit;
    set_t first_type_definition;
    set_t relational_operators;
    set_t logical_operators;
    set_t shift_operators;
    set_t modes;
    set_t first_entity_name_list;
    set_t multiplying_operators;
    set_t adding_operators;
    set_t sign_operators;
    set_t misc_operators;
    set_t first_library_unit;
    set_t first_subprogram_specification;
    set_t first_interface_declaration;
    set_t interface_classes;
    set_t first_suffix;
    set_t first_instantiation_list;
    set_t first_component_list;
    set_t first_abstract_literal_or_name;
    set_t abstract_literals;
    set_t first_loop_statement;
    set_t first_name_or_paren;
    set_t first_alias_designator;
    set_t first_postponed_process;
    set_t first_postponed_assertion;
    set_t first_postponed_name;
    set_t first_entity_statement;
    set_t first_configuration_item;
    set_t first_entity_aspect;
    set_t first_binding_indication;
    set_t first_secondary_unit_after_body;
    set_t first_primary_unit;
    set_t delay_options;
    set_t bit_string_tokens;
    set_t first_constraint;
    set_t first_composite_type;
    set_t first_name;
    set_t first_enumeration_literal;
    set_t signal_kinds;
    set_t directions;
    set_t generate_schemes;
    set_t iteration_schemes;
    set_t first_entity_header;
    set_t first_context_item;
    set_t first_variable_declaration;
    set_t name_or_constant;
    set_t name_or_signal;
    set_t name_or_variable;
    // What may follow a type mark used as a discrete range.
    set_t type_mark_range_end;

    // One-token sets, for routines that add a single token to a follow set.
    set_t tokens_lparen;
    set_t tokens_name;
    set_t tokens_string;
    set_t tokens_char;
    set_t tokens_range;
    set_t tokens_access;
    set_t tokens_alias;
    set_t tokens_architecture;
    set_t tokens_array;
    set_t tokens_assert;
    set_t tokens_attribute;
    set_t tokens_case;
    set_t tokens_component;
    set_t tokens_configuration;
    set_t tokens_constant;
    set_t tokens_disconnect;
    set_t tokens_entity;
    set_t tokens_exit;
    set_t tokens_file;
    set_t tokens_for;
    set_t tokens_generic;
    set_t tokens_if;
    set_t tokens_library;
    set_t tokens_new;
    set_t tokens_next;
    set_t tokens_null;
    set_t tokens_on;
    set_t tokens_package;
    set_t tokens_port;
    set_t tokens_record;
    set_t tokens_return;
    set_t tokens_signal;
    set_t tokens_subtype;
    set_t tokens_type;
    set_t tokens_until;
    set_t tokens_use;
    set_t tokens_wait;
    set_t tokens_when;
    set_t tokens_with;
};

// The token sets of the current language mode (vhdl93).
const TokenSets& token_sets();

enum syntax_mode { EXPECTING = 0, NOT_EXPECTING = 1 };

