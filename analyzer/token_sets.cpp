// The grammar's token sets and syntax-error recovery.
#include "token_sets.h"

#include <cstdio>
#include <initializer_list>

#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "object_header.h"

set_t* first_expression = nullptr;
set_t* first_waveform = nullptr;
set_t* first_term = nullptr;
set_t* first_primary = nullptr;
set_t* first_literal = nullptr;
set_t* first_choice = nullptr;
set_t* first_actual = nullptr;
set_t* first_sequential_statement = nullptr;
set_t* first_sequential_statement_or_semicolon = nullptr;
set_t* first_concurrent_statement = nullptr;
set_t* first_labelled_concurrent_statement = nullptr;
set_t* first_block_declarative_item = nullptr;
set_t* first_package_declarative_item = nullptr;
set_t* first_entity_declarative_item = nullptr;
set_t* first_subprogram_declarative_item = nullptr;
set_t* first_package_body_declarative_item = nullptr;
set_t* entity_classes = nullptr;
set_t* first_design_unit = nullptr;
set_t* first_type_definition = nullptr;
set_t* relational_operators = nullptr;
set_t* logical_operators = nullptr;
set_t* shift_operators = nullptr;
set_t* modes = nullptr;
set_t* first_entity_name_list = nullptr;
set_t* multiplying_operators = nullptr;
set_t* adding_operators = nullptr;
set_t* sign_operators = nullptr;
set_t* misc_operators = nullptr;
set_t* first_library_unit = nullptr;
set_t* first_subprogram_specification = nullptr;
set_t* first_interface_declaration = nullptr;
set_t* interface_classes = nullptr;
set_t* first_suffix = nullptr;
set_t* first_instantiation_list = nullptr;
set_t* first_component_list = nullptr;
set_t* first_abstract_literal_or_name = nullptr;
set_t* abstract_literals = nullptr;
set_t* first_loop_statement = nullptr;
set_t* first_name_or_paren = nullptr;
set_t* first_alias_designator = nullptr;
set_t* first_postponed_process = nullptr;
set_t* first_postponed_assertion = nullptr;
set_t* first_postponed_name = nullptr;
set_t* first_entity_statement = nullptr;
set_t* first_configuration_item = nullptr;
set_t* first_entity_aspect = nullptr;
set_t* first_binding_indication = nullptr;
set_t* first_secondary_unit_after_body = nullptr;
set_t* first_primary_unit = nullptr;
set_t* delay_options = nullptr;
set_t* bit_string_tokens = nullptr;
set_t* first_constraint = nullptr;
set_t* first_composite_type = nullptr;
set_t* first_name = nullptr;
set_t* first_enumeration_literal = nullptr;
set_t* signal_kinds = nullptr;
set_t* directions = nullptr;
set_t* generate_schemes = nullptr;
set_t* iteration_schemes = nullptr;
set_t* first_entity_header = nullptr;
set_t* first_context_item = nullptr;
set_t* first_variable_declaration = nullptr;
set_t* name_or_constant = nullptr;
set_t* name_or_signal = nullptr;
set_t* name_or_variable = nullptr;
set_t* tokens_lparen = nullptr;
set_t* tokens_name = nullptr;
set_t* tokens_string = nullptr;
set_t* tokens_char = nullptr;
set_t* tokens_range = nullptr;
set_t* tokens_access = nullptr;
set_t* tokens_alias = nullptr;
set_t* tokens_architecture = nullptr;
set_t* tokens_array = nullptr;
set_t* tokens_assert = nullptr;
set_t* tokens_attribute = nullptr;
set_t* tokens_case = nullptr;
set_t* tokens_component = nullptr;
set_t* tokens_configuration = nullptr;
set_t* tokens_constant = nullptr;
set_t* tokens_disconnect = nullptr;
set_t* tokens_entity = nullptr;
set_t* tokens_exit = nullptr;
set_t* tokens_file = nullptr;
set_t* tokens_for = nullptr;
set_t* tokens_generic = nullptr;
set_t* tokens_if = nullptr;
set_t* tokens_library = nullptr;
set_t* tokens_new = nullptr;
set_t* tokens_next = nullptr;
set_t* tokens_null = nullptr;
set_t* tokens_on = nullptr;
set_t* tokens_package = nullptr;
set_t* tokens_port = nullptr;
set_t* tokens_record = nullptr;
set_t* tokens_return = nullptr;
set_t* tokens_signal = nullptr;
set_t* tokens_subtype = nullptr;
set_t* tokens_type = nullptr;
set_t* tokens_until = nullptr;
set_t* tokens_use = nullptr;
set_t* tokens_wait = nullptr;
set_t* tokens_when = nullptr;
set_t* tokens_with = nullptr;

// Every global set, so that a second init_token_sets can return them.
static set_t** const all_sets[] = {
    &first_expression,
    &first_waveform,
    &first_term,
    &first_primary,
    &first_literal,
    &first_choice,
    &first_actual,
    &first_sequential_statement,
    &first_sequential_statement_or_semicolon,
    &first_concurrent_statement,
    &first_labelled_concurrent_statement,
    &first_block_declarative_item,
    &first_package_declarative_item,
    &first_entity_declarative_item,
    &first_subprogram_declarative_item,
    &first_package_body_declarative_item,
    &entity_classes,
    &first_design_unit,
    &first_type_definition,
    &relational_operators,
    &logical_operators,
    &shift_operators,
    &modes,
    &first_entity_name_list,
    &multiplying_operators,
    &adding_operators,
    &sign_operators,
    &misc_operators,
    &first_library_unit,
    &first_subprogram_specification,
    &first_interface_declaration,
    &interface_classes,
    &first_suffix,
    &first_instantiation_list,
    &first_component_list,
    &first_abstract_literal_or_name,
    &abstract_literals,
    &first_loop_statement,
    &first_name_or_paren,
    &first_alias_designator,
    &first_postponed_process,
    &first_postponed_assertion,
    &first_postponed_name,
    &first_entity_statement,
    &first_configuration_item,
    &first_entity_aspect,
    &first_binding_indication,
    &first_secondary_unit_after_body,
    &first_primary_unit,
    &delay_options,
    &bit_string_tokens,
    &first_constraint,
    &first_composite_type,
    &first_name,
    &first_enumeration_literal,
    &signal_kinds,
    &directions,
    &generate_schemes,
    &iteration_schemes,
    &first_entity_header,
    &first_context_item,
    &first_variable_declaration,
    &name_or_constant,
    &name_or_signal,
    &name_or_variable,
    &tokens_lparen,
    &tokens_name,
    &tokens_string,
    &tokens_char,
    &tokens_range,
    &tokens_access,
    &tokens_alias,
    &tokens_architecture,
    &tokens_array,
    &tokens_assert,
    &tokens_attribute,
    &tokens_case,
    &tokens_component,
    &tokens_configuration,
    &tokens_constant,
    &tokens_disconnect,
    &tokens_entity,
    &tokens_exit,
    &tokens_file,
    &tokens_for,
    &tokens_generic,
    &tokens_if,
    &tokens_library,
    &tokens_new,
    &tokens_next,
    &tokens_null,
    &tokens_on,
    &tokens_package,
    &tokens_port,
    &tokens_record,
    &tokens_return,
    &tokens_signal,
    &tokens_subtype,
    &tokens_type,
    &tokens_until,
    &tokens_use,
    &tokens_wait,
    &tokens_when,
    &tokens_with};

static set_t* make_set(std::initializer_list<int32_t> members) {
    set_t* s = get_set(TOKEN_SET_SIZE);
    for (int32_t m : members) set_add(s, m);
    return s;
}

static set_t* copy_set(const set_t* from) {
    set_t* s = get_set(TOKEN_SET_SIZE);
    set_union(from, from, s);
    return s;
}

static set_t* copy_with(const set_t* from, std::initializer_list<int32_t> added) {
    set_t* s = copy_set(from);
    for (int32_t m : added) set_add(s, m);
    return s;
}

static set_t* copy_without(const set_t* from, std::initializer_list<int32_t> removed) {
    set_t* s = copy_set(from);
    for (int32_t m : removed) set_remove(s, m);
    return s;
}

// Adds the members to the set only in VHDL-93 mode.
static void add_in_93(set_t* s, std::initializer_list<int32_t> members) {
    if (!vhdl93) return;
    for (int32_t m : members) set_add(s, m);
}

void init_token_sets() {
    for (set_t** s : all_sets) {
        if (*s) free_set(*s);
        *s = nullptr;
    }

    first_expression = make_set({TK_LPAREN, TK_PLUS, TK_MINUS, TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME,
                                 TK_NAME_MARK, ID_ABS, ID_NEW, ID_NOT, ID_NULL, TK_BIT_STRING_B, TK_BIT_STRING_O,
                                 TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    first_waveform = copy_with(first_expression, {ID_UNAFFECTED});
    first_term = copy_without(first_expression, {TK_PLUS, TK_MINUS});
    first_primary = make_set({TK_LPAREN, TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, ID_NEW, ID_NULL,
                              TK_BIT_STRING_B, TK_BIT_STRING_O, TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    first_literal = make_set({TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, ID_NULL, TK_BIT_STRING_B,
                              TK_BIT_STRING_O, TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    first_choice = copy_without(first_expression, {TK_STRING});
    set_add(first_choice, ID_OTHERS);
    first_actual = copy_without(first_expression, {TK_STRING});
    set_add(first_actual, ID_OPEN);

    first_sequential_statement = make_set({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_CASE, ID_EXIT, ID_FOR,
                                           ID_IF, ID_LOOP, ID_NEXT, ID_NULL, ID_RETURN, ID_WAIT, ID_WHILE});
    add_in_93(first_sequential_statement, {ID_REPORT});
    first_sequential_statement_or_semicolon = copy_with(first_sequential_statement, {TK_SEMICOLON});
    first_concurrent_statement =
        make_set({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_PROCESS, ID_WITH, ID_POSTPONED});
    first_labelled_concurrent_statement = make_set({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_WITH});
    add_in_93(first_labelled_concurrent_statement, {ID_POSTPONED});

    first_block_declarative_item =
        make_set({ID_ALIAS, ID_ATTRIBUTE, ID_COMPONENT, ID_CONSTANT, ID_DISCONNECT, ID_FILE, ID_FOR, ID_FUNCTION,
                  ID_PROCEDURE, ID_SIGNAL, ID_SUBTYPE, ID_TYPE, ID_USE, ID_GROUP});
    add_in_93(first_block_declarative_item, {ID_PURE, ID_IMPURE, ID_SHARED});
    first_package_declarative_item = copy_without(first_block_declarative_item, {ID_FOR});
    first_entity_declarative_item = copy_without(first_package_declarative_item, {ID_COMPONENT});
    first_subprogram_declarative_item = make_set({ID_ALIAS, ID_ATTRIBUTE, ID_CONSTANT, ID_FILE, ID_FUNCTION,
                                                  ID_PROCEDURE, ID_SUBTYPE, ID_TYPE, ID_USE, ID_VARIABLE, ID_GROUP});
    add_in_93(first_subprogram_declarative_item, {ID_PURE, ID_IMPURE});
    first_package_body_declarative_item = make_set(
        {ID_ALIAS, ID_CONSTANT, ID_FILE, ID_FUNCTION, ID_PROCEDURE, ID_SUBTYPE, ID_TYPE, ID_USE, ID_GROUP});
    add_in_93(first_package_body_declarative_item, {ID_PURE, ID_IMPURE, ID_SHARED});
    entity_classes = make_set({ID_ARCHITECTURE, ID_COMPONENT, ID_CONFIGURATION, ID_CONSTANT, ID_ENTITY,
                               ID_FUNCTION, ID_LABEL, ID_PACKAGE, ID_PROCEDURE, ID_SIGNAL, ID_SUBTYPE, ID_TYPE,
                               ID_VARIABLE});
    add_in_93(entity_classes, {ID_PURE, ID_IMPURE});

    first_design_unit =
        make_set({ID_ARCHITECTURE, ID_CONFIGURATION, ID_ENTITY, ID_LIBRARY, ID_PACKAGE, ID_USE});
    first_type_definition = make_set({TK_LPAREN, ID_ARRAY, ID_ACCESS, ID_FILE, ID_RECORD, ID_RANGE});
    relational_operators =
        make_set({TK_EQUAL, TK_LESS, TK_GREATER, TK_NOT_EQUAL, TK_GREATER_EQUAL, TK_LESS_EQUAL});
    logical_operators = make_set({ID_AND, ID_NAND, ID_NOR, ID_OR, ID_XOR, ID_XNOR});
    shift_operators = make_set({ID_ROL, ID_ROR, ID_SLA, ID_SLL, ID_SRA, ID_SRL});
    modes = make_set({ID_BUFFER, ID_IN, ID_INOUT, ID_LINKAGE, ID_OUT});
    first_entity_name_list = make_set({TK_NAME, TK_NAME_MARK, ID_ALL, ID_OTHERS, TK_STRING});

    multiplying_operators = make_set({TK_STAR, TK_SLASH, ID_MOD, ID_REM});
    adding_operators = make_set({TK_AMPERSAND, TK_PLUS, TK_MINUS});
    sign_operators = make_set({TK_PLUS, TK_MINUS});
    misc_operators = make_set({TK_DOUBLE_STAR, ID_ABS, ID_NOT});
    first_library_unit = make_set({ID_ARCHITECTURE, ID_CONFIGURATION, ID_ENTITY, ID_PACKAGE});
    first_subprogram_specification = make_set({ID_FUNCTION, ID_PROCEDURE});
    add_in_93(first_subprogram_specification, {ID_PURE, ID_IMPURE});
    first_interface_declaration = make_set({TK_NAME, ID_CONSTANT, ID_SIGNAL, ID_VARIABLE});
    interface_classes = make_set({ID_CONSTANT, ID_SIGNAL, ID_VARIABLE});
    first_suffix = make_set({TK_APOSTROPHE, TK_NAME, TK_NAME_MARK, ID_ALL});
    first_instantiation_list = make_set({TK_NAME, TK_NAME_MARK, ID_ALL, ID_OTHERS});
    first_component_list = make_set({TK_NAME, ID_ALL, ID_OTHERS});
    first_abstract_literal_or_name = make_set({TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, TK_NAME_MARK});
    abstract_literals = make_set({TK_REAL_NUMBER, TK_INTEGER_NUMBER});
    first_loop_statement = make_set({TK_NAME, ID_FOR, ID_LOOP, ID_WHILE});
    first_name_or_paren = make_set({TK_LPAREN, TK_NAME, TK_NAME_MARK});
    first_alias_designator = make_set({TK_NAME, TK_NAME_MARK, TK_STRING});
    first_postponed_process = make_set({TK_NAME, ID_PROCESS});
    add_in_93(first_postponed_process, {ID_POSTPONED});
    first_postponed_assertion = make_set({TK_NAME, ID_ASSERT});
    add_in_93(first_postponed_assertion, {ID_POSTPONED});
    first_postponed_name = make_set({TK_NAME, TK_NAME_MARK, ID_POSTPONED});
    first_entity_statement = make_set({TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_PROCESS});
    add_in_93(first_entity_statement, {ID_POSTPONED});
    first_configuration_item = make_set({ID_ATTRIBUTE, ID_USE, ID_GROUP});
    first_entity_aspect = make_set({ID_CONFIGURATION, ID_ENTITY, ID_OPEN});
    if (vhdl93) {
        set_t* generic_only = make_set({ID_GENERIC});
        set_t* port_only = make_set({ID_PORT});
        first_binding_indication = get_set(TOKEN_SET_SIZE);
        set_union(generic_only, port_only, first_binding_indication);
        set_add(first_binding_indication, ID_USE);
        free_set(generic_only);
        free_set(port_only);
    } else {
        // Without VHDL-93 the entity aspect of a binding is required.
        first_binding_indication = make_set({ID_CONFIGURATION, ID_ENTITY, ID_OPEN});
    }
    first_secondary_unit_after_body = make_set({ID_ARCHITECTURE, ID_PACKAGE});
    first_primary_unit = make_set({ID_CONFIGURATION, ID_ENTITY, ID_PACKAGE});
    delay_options = make_set({ID_GUARDED, ID_TRANSPORT, ID_REJECT});
    bit_string_tokens = make_set({TK_BIT_STRING_B, TK_BIT_STRING_O, TK_BIT_STRING_X});
    first_constraint = make_set({TK_LPAREN, ID_RANGE});
    first_composite_type = make_set({ID_ARRAY, ID_RECORD});
    first_name = make_set({TK_NAME, TK_NAME_MARK});
    first_enumeration_literal = make_set({TK_NAME, TK_CHARACTER});
    signal_kinds = make_set({ID_BUS, ID_REGISTER});
    directions = make_set({ID_DOWNTO, ID_TO});
    generate_schemes = make_set({ID_FOR, ID_IF});
    iteration_schemes = make_set({ID_FOR, ID_WHILE});
    first_entity_header = make_set({ID_GENERIC, ID_PORT});
    first_context_item = make_set({ID_LIBRARY, ID_USE});
    first_variable_declaration = make_set({ID_VARIABLE});
    add_in_93(first_variable_declaration, {ID_SHARED});
    name_or_constant = make_set({TK_NAME, ID_CONSTANT});
    name_or_signal = make_set({TK_NAME, ID_SIGNAL});
    name_or_variable = make_set({TK_NAME, ID_VARIABLE});

    tokens_lparen = make_set({TK_LPAREN});
    tokens_name = make_set({TK_NAME});
    tokens_string = make_set({TK_STRING});
    tokens_char = make_set({TK_CHARACTER});
    tokens_range = make_set({ID_RANGE});
    tokens_access = make_set({ID_ACCESS});
    tokens_alias = make_set({ID_ALIAS});
    tokens_architecture = make_set({ID_ARCHITECTURE});
    tokens_array = make_set({ID_ARRAY});
    tokens_assert = make_set({ID_ASSERT});
    tokens_attribute = make_set({ID_ATTRIBUTE});
    tokens_case = make_set({ID_CASE});
    tokens_component = make_set({ID_COMPONENT});
    tokens_configuration = make_set({ID_CONFIGURATION});
    tokens_constant = make_set({ID_CONSTANT});
    tokens_disconnect = make_set({ID_DISCONNECT});
    tokens_entity = make_set({ID_ENTITY});
    tokens_exit = make_set({ID_EXIT});
    tokens_file = make_set({ID_FILE});
    tokens_for = make_set({ID_FOR});
    tokens_generic = make_set({ID_GENERIC});
    tokens_if = make_set({ID_IF});
    tokens_library = make_set({ID_LIBRARY});
    tokens_new = make_set({ID_NEW});
    tokens_next = make_set({ID_NEXT});
    tokens_null = make_set({ID_NULL});
    tokens_on = make_set({ID_ON});
    tokens_package = make_set({ID_PACKAGE});
    tokens_port = make_set({ID_PORT});
    tokens_record = make_set({ID_RECORD});
    tokens_return = make_set({ID_RETURN});
    tokens_signal = make_set({ID_SIGNAL});
    tokens_subtype = make_set({ID_SUBTYPE});
    tokens_type = make_set({ID_TYPE});
    tokens_until = make_set({ID_UNTIL});
    tokens_use = make_set({ID_USE});
    tokens_wait = make_set({ID_WAIT});
    tokens_when = make_set({ID_WHEN});
    tokens_with = make_set({ID_WITH});
}

void accept(int32_t code, set_t* follow) {
    if (token.code == code) {
        token_line = reader_line;
        next_token();
    } else {
        syntax_error(follow, EXPECTING, code);
    }
}

void check_token(set_t* follow) {
    if (!set_member(follow, token.code)) syntax_error(follow, NOT_EXPECTING, token.code);
}

void syntax_error(set_t* follow, int32_t mode, int32_t code) {
    // Decided once, before the skipping: a line end passed while skipping
    // must not print an expecting line for an error that was not reported.
    bool reported = line_started != 0;
    if (reported) report_error("C0049 : Syntax error");
    if (token.code != TK_END_OF_FILE) {
        while (!set_member(follow, token.code) && token.code != TK_END_OF_FILE) {
            token_line = reader_line;
            next_token();
        }
    }
    if (reported) {
        fputs(mode == EXPECTING ? "    Expecting " : "    Not expecting ", stdout);
        print_token(code);
        fputs(" skipping input up to ", stdout);
        print_token(token.code);
        fputs(".\n", stdout);
        fflush(stdout);
    }
    line_started = 0;
}

int32_t accept_name(set_t* follow) {
    if (token.code == TK_NAME) {
        int32_t id = token_value();
        accept(TK_NAME, follow);
        return id;
    }
    accept(TK_NAME, follow);
    return -1;
}

int32_t expect_identifier(set_t* follow) {
    int32_t id = accept_name(follow);
    check_token(follow);
    return id;
}

int32_t expect_character_literal(set_t* follow) {
    // Codes 128-255 have their own ids (234 + code), not 134 + code.
    int32_t code = token.code == TK_CHARACTER ? token_value() : 0;
    accept(TK_CHARACTER, follow);
    check_token(follow);
    return character_id(code);
}
