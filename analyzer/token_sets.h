// The parser framework: the grammar's token sets (built once, per language
// mode), the operations that consume and check tokens, and syntax-error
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

// Sets named after the constructs they begin (members depend on vhdl93).
extern set_t* first_expression;
extern set_t* first_waveform;
extern set_t* first_term;
extern set_t* first_primary;
extern set_t* first_literal;
extern set_t* first_choice;
extern set_t* first_actual;
extern set_t* first_sequential_statement;
extern set_t* first_sequential_statement_or_semicolon;
extern set_t* first_concurrent_statement;
extern set_t* first_labelled_concurrent_statement;
extern set_t* first_block_declarative_item;
extern set_t* first_package_declarative_item;
extern set_t* first_entity_declarative_item;
extern set_t* first_subprogram_declarative_item;
extern set_t* first_package_body_declarative_item;
extern set_t* entity_classes;
extern set_t* first_design_unit;
extern set_t* first_type_definition;
extern set_t* relational_operators;
extern set_t* logical_operators;
extern set_t* shift_operators;
extern set_t* modes;
extern set_t* first_entity_name_list;
extern set_t* multiplying_operators;
extern set_t* adding_operators;
extern set_t* sign_operators;
extern set_t* misc_operators;
extern set_t* first_library_unit;
extern set_t* first_subprogram_specification;
extern set_t* first_interface_declaration;
extern set_t* interface_classes;
extern set_t* first_suffix;
extern set_t* first_instantiation_list;
extern set_t* first_component_list;
extern set_t* first_abstract_literal_or_name;
extern set_t* abstract_literals;
extern set_t* first_loop_statement;
extern set_t* first_name_or_paren;
extern set_t* first_alias_designator;
extern set_t* first_postponed_process;
extern set_t* first_postponed_assertion;
extern set_t* first_postponed_name;
extern set_t* first_entity_statement;
extern set_t* first_configuration_item;
extern set_t* first_entity_aspect;
extern set_t* first_binding_indication;
extern set_t* first_secondary_unit_after_body;
extern set_t* first_primary_unit;
extern set_t* delay_options;
extern set_t* bit_string_tokens;
extern set_t* first_constraint;
extern set_t* first_composite_type;
extern set_t* first_name;
extern set_t* first_enumeration_literal;
extern set_t* signal_kinds;
extern set_t* directions;
extern set_t* generate_schemes;
extern set_t* iteration_schemes;
extern set_t* first_entity_header;
extern set_t* first_context_item;
extern set_t* first_variable_declaration;
extern set_t* name_or_constant;
extern set_t* name_or_signal;
extern set_t* name_or_variable;

// One-token sets, for routines that add a single token to a follow set.
extern set_t* tokens_lparen;
extern set_t* tokens_name;
extern set_t* tokens_string;
extern set_t* tokens_char;
extern set_t* tokens_range;
extern set_t* tokens_access;
extern set_t* tokens_alias;
extern set_t* tokens_architecture;
extern set_t* tokens_array;
extern set_t* tokens_assert;
extern set_t* tokens_attribute;
extern set_t* tokens_case;
extern set_t* tokens_component;
extern set_t* tokens_configuration;
extern set_t* tokens_constant;
extern set_t* tokens_disconnect;
extern set_t* tokens_entity;
extern set_t* tokens_exit;
extern set_t* tokens_file;
extern set_t* tokens_for;
extern set_t* tokens_generic;
extern set_t* tokens_if;
extern set_t* tokens_library;
extern set_t* tokens_new;
extern set_t* tokens_next;
extern set_t* tokens_null;
extern set_t* tokens_on;
extern set_t* tokens_package;
extern set_t* tokens_port;
extern set_t* tokens_record;
extern set_t* tokens_return;
extern set_t* tokens_signal;
extern set_t* tokens_subtype;
extern set_t* tokens_type;
extern set_t* tokens_until;
extern set_t* tokens_use;
extern set_t* tokens_wait;
extern set_t* tokens_when;
extern set_t* tokens_with;

// Builds every global set for the current language mode (vhdl93). Sets of an
// earlier call go back to the pool first.
void init_token_sets();

enum syntax_mode { EXPECTING = 0, NOT_EXPECTING = 1 };

// Consumes the current token when it is `code`; otherwise a syntax error
// expecting it (the token is not consumed).
void accept(int32_t code, set_t* follow);
// A syntax error "not expecting" the current token unless it is in follow.
void check_token(set_t* follow);
// Reports "C0049 : Syntax error" and the expecting line (at most once per
// source line) and skips tokens up to a member of follow or END OF FILE.
void syntax_error(set_t* follow, int32_t mode, int32_t code);
// The id of a NAME token, which is accepted; -1 after a syntax error.
int32_t accept_name(set_t* follow);
// accept_name, then check_token.
int32_t expect_identifier(set_t* follow);
// A character literal, accepted and checked; returns the id of its
// enumeration literal in CHARACTER.
int32_t expect_character_literal(set_t* follow);
