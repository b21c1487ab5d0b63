// The parse routines of the analyzer's recursive descent. Each takes the
// parser of the design file as its first parameter: the lexer, the open
// regions and the values the routines hand to one another live there.
#pragma once
#include <cstdint>
#include <vector>

#include "bitset.h"
#include "parser.h"
#include "records.h"
#include "static_values.h"

struct signature_t;

// A name of a declaration, read and checked for a duplicate where it
// stands, but declared only when its declaration ends: no name is visible
// inside its own declaration.
struct pending_name {
    int32_t id;
    bool free;  // false: a duplicate, already reported
};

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
// True for the parameter of a for generate being parsed: a variable to the
// parser, yet a constant in each block the generate makes.
bool is_open_generate_parameter(Parser& p, symbol_t* object);
// The unbound-instance check of an architecture's scope: 1 when every
// component instance is bound.
int check_architecture_instances(Parser& p, scope_t* scope);
void check_generic_associations(Parser& p, list_cell_t* generics, list_cell_t* associations);
void check_port_associations(Parser& p, list_cell_t* ports, list_cell_t* associations);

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
void add_wait_signals(Parser& p, symbol_t* association, list_cell_t** list);
// The signals that a concurrent procedure call reads through its in and
// inout parameters.
list_cell_t* call_sensitivity(Parser& p, list_cell_t* formals, list_cell_t* actuals);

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
// Leaves the default of the ports the rule initialises in the architecture's
// frame, for its first process to assign.
void note_port_initialisation(Parser& p, list_cell_t* ports, RegionFrame& architecture);

// ---- interfaces ----
// default_kind: 39 (generics), 17 (ports) or 13 (parameters).
list_cell_t* interface_list(Parser& p, int32_t default_kind, set_t* follow);
// declare_undefined: an undefined positional actual becomes a signal
// (binding indications).
list_cell_t* association_list(Parser& p, set_t* follow, int declare_undefined, list_cell_t* formals);
void attribute_declaration(Parser& p, int32_t id, set_t* follow);
void attribute_specification(Parser& p, int32_t designator, set_t* follow);
void alias_declaration(Parser& p, set_t* follow);
// The association list of a call, after its `(`, with the formals of the
// subprogram found by name; the list ends before the closing parenthesis.
// `overloads` are every subprogram the call may choose: a formal named only
// in another overload is found there.
list_cell_t* call_association_list(Parser& p, list_cell_t* formals, list_cell_t* overloads, set_t* follow);

// ---- object declarations ----
// strict: an undefined name is reported (lookup_ident); otherwise it is
// declared as a placeholder without a message.
symbol_t* type_mark_name(Parser& p, set_t* follow, int strict);
symbol_t* type_mark(Parser& p, set_t* follow);
symbol_t* check_type_mark(Parser& p, symbol_t* s, set_t* follow);
symbol_t* subtype_indication(Parser& p, set_t* follow);
symbol_t* constrain_type_mark(Parser& p, symbol_t* type_mark, set_t* follow);
void subtype_declaration(Parser& p, set_t* follow);
void constant_declaration(Parser& p, set_t* follow);
void signal_declaration(Parser& p, set_t* follow);
void variable_declaration(Parser& p, set_t* follow);
void file_declaration(Parser& p, set_t* follow);
pending_name declaration_name(Parser& p, int32_t kind, set_t* follow);
// An identifier list `a, b, c` of one declaration, in source order.
std::vector<pending_name> identifier_list(Parser& p, int32_t kind, set_t* follow);
// A type mark used as a discrete range, with its range or index constraint.
symbol_t* constrain_range_type_mark(Parser& p, symbol_t* type_mark);

// ---- sequential statements ----
// Parses statements while the token can start one; 1 when none of the
// top-level statements is a signal assignment.
int statement_list(Parser& p, int32_t wait_allowed, set_t* follow);
// One statement; 0 for a signal assignment, else 1.
int parse_statement(Parser& p, int32_t wait_allowed, set_t* follow);
void wait_statement(Parser& p, set_t* follow);
// The names of a sensitivity list, the last one first.
list_cell_t* sensitivity_list(Parser& p, set_t* follow);
// `label_line`: the line of the statement's label, 0 when it has none.
void assertion_statement(Parser& p, int concurrent, int32_t label_line, set_t* follow);
void report_statement(Parser& p, int32_t label_line, set_t* follow);
void if_statement(Parser& p, int32_t wait_allowed, set_t* follow);
void case_statement(Parser& p, int32_t wait_allowed, set_t* follow);
void loop_statement(Parser& p, int32_t label, int32_t wait_allowed, set_t* follow);
void next_statement(Parser& p, set_t* follow);
void exit_statement(Parser& p, set_t* follow);
void return_statement(Parser& p, set_t* follow);
void null_statement(Parser& p, set_t* follow);
symbol_t* parse_target(Parser& p, set_t* follow);
void signal_assignment(Parser& p, symbol_t* target, set_t* follow);
void variable_assignment(Parser& p, symbol_t* target, set_t* follow);
void parse_waveform(Parser& p, symbol_t* target, set_t* follow);
// A procedure call of `subprogram` (a subprogram, or a call node already
// resolved by the name parser). `region` is the region of an expanded name
// or null. A concurrent call is written as a process of its own.
void procedure_call(Parser& p, symbol_t* region, symbol_t* subprogram, set_t* follow, int concurrent);
expr_t* boolean_condition(Parser& p, set_t* follow);
// `reject ... inertial` and `inertial` after `<=`: the reject clause is not
// supported and is reported and skipped; `inertial` is the default.
void delay_mechanism_93(Parser& p, set_t* follow);
void check_target(Parser& p, symbol_t* target);

// ---- subprograms ----
symbol_t* subprogram_specification(Parser& p, set_t* follow, scope_t* scope);
void subprogram_declaration(Parser& p, set_t* follow);
void subprogram_body(Parser& p, int32_t wait_allowed, symbol_t* subprogram, set_t* follow);
// One subprogram declaration or body of a declarative part; `duplicate`
// is the text reported for a second declaration.
void subprogram_item(Parser& p, int32_t wait_allowed, const char* duplicate, set_t* follow);
void subprogram_declarative_item(Parser& p, int32_t wait_allowed, set_t* follow);
void package_declarative_item(Parser& p, set_t* follow);
void package_body_declarative_item(Parser& p, set_t* follow);
signature_t* signature(Parser& p, set_t* follow);
void package_declaration(Parser& p, use_t* context, set_t* follow);
void package_body(Parser& p, use_t* context, set_t* follow);
// The subprogram item of an entity (region 0) or an architecture or block
// (region 1), with the region's duplicate message.
void subprogram_item_in_region(Parser& p, int32_t region, set_t* follow);
// A signature, parsed into *target.
void signature_into(Parser& p, signature_t* target, set_t* follow);
// True when the token begins a subprogram declaration or body.
bool begins_subprogram(Parser& p);

// ---- type declarations ----
void type_declaration(Parser& p, set_t* follow);
void full_type_declaration(Parser& p, set_t* follow);
void type_definition(Parser& p, symbol_t* type, set_t* follow);
void scalar_type_definition(Parser& p, symbol_t* type, set_t* follow);
void enumeration_type_definition(Parser& p, symbol_t* type, set_t* follow);
void physical_type_definition(Parser& p, symbol_t* type, set_t* follow);
void array_type_definition(Parser& p, symbol_t* type, set_t* follow);
void record_type_definition(Parser& p, symbol_t* type, set_t* follow);
void access_type_definition(Parser& p, symbol_t* type, set_t* follow);
void file_type_definition(Parser& p, symbol_t* type, set_t* follow);
// The id of an enumeration literal: an identifier's id or a character
// literal's id; a syntax error (and -1) for any other token.
int32_t enumeration_literal(Parser& p, set_t* follow);

// ---- aggregates ----
// After the opening parenthesis.
symbol_t* parse_aggregate(Parser& p, set_t* follow);
// After the opening parenthesis and the first element's expression.
symbol_t* aggregate_after_first(Parser& p, symbol_t* first_type, expr_t* first, set_t* follow);
symbol_t* target_aggregate(Parser& p, set_t* follow);
symbol_t* element_association(Parser& p, aggregate_element_t* element, int32_t position, set_t* follow);
symbol_t* element_after_first(Parser& p, expr_t* first, aggregate_element_t* element, set_t* follow);
choice_t* parse_choices(Parser& p, symbol_t* expected, set_t* follow);
choice_t* more_choices(Parser& p, choice_t* first, symbol_t* expected, set_t* follow);
choice_t* parse_choice(Parser& p, symbol_t* expected, set_t* follow);
symbol_t* parse_allocator(Parser& p, set_t* follow);

// ---- calls ----
symbol_t* parse_call(Parser& p, set_t* follow);
// The call node, or the subprogram itself when an attribute of it follows.
symbol_t* resolve_call(Parser& p, symbol_t* region, symbol_t* subprogram, set_t* follow);
expr_t* qualified_expression(Parser& p, symbol_t* type_mark, symbol_t** type, set_t* follow);
expr_t* type_conversion(Parser& p, symbol_t* type_mark, symbol_t** type, set_t* follow);
// The actuals of a call of the subprogram found by name (region: of an
// expanded name, or null), after its `(`.
list_cell_t* call_actuals(Parser& p, symbol_t* region, symbol_t* subprogram, list_cell_t* formals, set_t* follow);

// ---- expressions ----
expr_t* parse_expression(Parser& p, symbol_t** type, set_t* follow);
// After `(`: the expression that is either parenthesised or the first
// element of a positional aggregate, whichever the next token shows.
expr_t* parenthesised_first_element(Parser& p, symbol_t** type, set_t* follow);
expr_t* logical_chain(Parser& p, expr_t* node, symbol_t* left_type, symbol_t** type, set_t* follow);
// The logical operators that follow a relation already parsed, and their
// operands: the whole expression.
expr_t* logical_operations(Parser& p, expr_t* relation, symbol_t* relation_type, symbol_t** type, set_t* follow);
expr_t* parse_relation(Parser& p, symbol_t** type, set_t* follow);
// The rest of a relation whose left operand was read: its relational
// operator and right operand, or the left operand itself when no relational
// operator follows.
expr_t* relation_after(Parser& p, expr_t* left, symbol_t* left_type, symbol_t** type, set_t* follow);
expr_t* parse_shift_expression(Parser& p, symbol_t** type, set_t* follow);
// `first`, when given, is a first factor already read (by a range parser
// that read it as a name): the expression begins with it, without a sign.
expr_t* parse_simple_expression(Parser& p, symbol_t** type, set_t* follow, expr_t* first = nullptr, symbol_t* first_type = nullptr);
expr_t* adding_chain(Parser& p, expr_t* first, symbol_t* first_type, symbol_t** type, set_t* follow);
expr_t* parse_term(Parser& p, symbol_t** type, set_t* follow, expr_t* first = nullptr, symbol_t* first_type = nullptr);
expr_t* parse_factor(Parser& p, symbol_t** type, set_t* follow);
expr_t* parse_primary(Parser& p, symbol_t** type, set_t* follow);
symbol_t* parse_literal(Parser& p, set_t* follow);
// True when the next element of an aggregate begins with choices: `others`,
// a choice followed by `=>`, or a name followed by `|` (record element
// names are no expressions).
bool begins_named_element(Parser& p);
// Whether the current token is a relational operator.
bool begins_relation_operator(Parser& p);
// The identifier id under which operator functions of the code are declared.
int32_t op2index(Parser& p, int32_t op);
symbol_t* mult_type(Parser& p, symbol_t* left, symbol_t* right, int32_t op);
symbol_t* logical_type(Parser& p, symbol_t* left, symbol_t* right);
// The call node of a user-defined operator that accepts the operands of
// the node (left, right as set), or null when the built-in one applies.
symbol_t* try_user_operator(Parser& p, expr_t* node, symbol_t* left_type, symbol_t* right_type);

// ---- literals ----
symbol_t* string_literal(Parser& p, set_t* follow);
symbol_t* bit_string_literal(Parser& p, set_t* follow);

// ---- names ----
symbol_t* parse_name(Parser& p, set_t* follow);
symbol_t* parse_name_of(Parser& p, symbol_t* found, set_t* follow);
symbol_t* name_part(Parser& p, symbol_t* prefix, set_t* follow);
symbol_t* selected_suffix(Parser& p, symbol_t* prefix, set_t* follow);
symbol_t* parse_unit_name(Parser& p, set_t* follow);
int32_t parse_suffix(Parser& p, int32_t* simple, set_t* follow);
symbol_t* attribute_suffix(Parser& p, symbol_t* prefix, set_t* follow);
int32_t parse_identifier(Parser& p, set_t* follow);
void undefined_name(Parser& p, const char* what);

// ---- ranges ----
range_t* range_constraint(Parser& p, set_t* follow);
range_t* simple_range(Parser& p, set_t* follow);
// one_expr for `to`, zero_expr for `downto`, null after a syntax error.
expr_t* parse_direction(Parser& p, set_t* follow);
range_t* range_from_left_bound(Parser& p, expr_t* left, symbol_t* left_type, set_t* follow);
range_t* discrete_range(Parser& p, set_t* follow);
range_t* discrete_range_from_name(Parser& p, symbol_t* name, set_t* follow);
// A discrete range, or a single value (not beginning with a name) taken as
// the range of that value alone.
range_t* discrete_range_or_value(Parser& p, set_t* follow);
list_cell_t* index_constraint(Parser& p, list_cell_t* indexes, set_t* follow);
// Reports "C0044 : %s is an undefined identifier" for an attribute name
// whose prefix the loose type-mark reader did not find (`t'range`).
void check_attribute_prefix_declared(Parser& p, symbol_t* name);
// Warns "C0001 : Discrete range is empty" for a static empty range.
void check_empty_range(Parser& p, const range_t* r);

// ---- tokens ----
// Consumes the current token when it is `code`; otherwise a syntax error
// expecting it (the token is not consumed).
void accept(Parser& p, int32_t code, set_t* follow);
// A syntax error "not expecting" the current token unless it is in follow.
void check_token(Parser& p, set_t* follow);
// Reports "C0049 : Syntax error" and the expecting line (at most once per
// source line) and skips tokens up to a member of follow or END OF FILE.
void syntax_error(Parser& p, set_t* follow, int32_t mode, int32_t code);
// The id of a NAME token, which is accepted; -1 after a syntax error.
int32_t accept_name(Parser& p, set_t* follow);
// accept_name, then check_token.
int32_t expect_identifier(Parser& p, set_t* follow);
// A character literal, accepted and checked; returns the id of its
// enumeration literal in CHARACTER.
int32_t expect_character_literal(Parser& p, set_t* follow);

// ---- semantic checks ----
int check_association_mode(Parser& p, symbol_t* formal, symbol_t* association);
void check_name(Parser& p, symbol_t* name);
// The node, or for 'BASE of a type the base type.
symbol_t* check_attribute(Parser& p, symbol_t* attribute_name, symbol_t* parameter_type);
void check_association_modes(Parser& p, list_cell_t* formals, list_cell_t* associations);
// An attribute name checked with the type of its parameter.
symbol_t* check_attribute_of_name(Parser& p, symbol_t* attribute_name);
