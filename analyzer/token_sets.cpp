// The grammar's token sets and syntax-error recovery.
#include "token_sets.h"

#include <cstdio>
#include <initializer_list>

#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "object_header.h"
#include "parse_routines.h"

namespace {

// Member m is bit m % 32 of word m / 32, so code 70 sets bit 6 of word 2. Adding a member twice
// changes nothing. There is no range check here, so codes must lie below TOKEN_SET_SIZE.
constexpr void add(set_t& s, std::initializer_list<int32_t> members) {
    for (int32_t m : members) s.bits[m / 32] |= 1u << (m % 32);
}

constexpr set_t make(std::initializer_list<int32_t> members) {
    set_t s{};
    // The word count is rounded up: (500 + 31) / 32 is 16 words, enough for codes 0 to 511. Raise
    // TOKEN_SET_SIZE when token codes outgrow it.
    s.words = (TOKEN_SET_SIZE + 31) / 32;
    add(s, members);
    return s;
}

// The set comes in by value, so the source set keeps its members and the result is a changed copy.
// The same holds for without().
constexpr set_t with(set_t s, std::initializer_list<int32_t> added) {
    add(s, added);
    return s;
}

constexpr set_t without(set_t s, std::initializer_list<int32_t> removed) {
    // Clearing a member that is not in the set has no effect, so a set may be reduced by tokens it
    // holds in one mode only.
    for (int32_t m : removed) s.bits[m / 32] &= ~(1u << (m % 32));
    return s;
}

// The sets of one language mode; v93 adds the members of VHDL-93.
constexpr TokenSets build(bool v93) {
    // Order matters below: with() and without() copy a set as it stands at that moment. A member
    // added to the source afterwards does not reach the sets already derived from it.
    TokenSets t{};
    t.first_expression = make({TK_LPAREN, TK_PLUS, TK_MINUS, TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME,
                                 TK_NAME_MARK, ID_ABS, ID_NEW, ID_NOT, ID_NULL, TK_BIT_STRING_B, TK_BIT_STRING_O,
                                 TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    t.first_waveform = with(t.first_expression, {ID_UNAFFECTED});
    // Only the signs are dropped; ID_ABS and ID_NOT stay, whereas first_primary lists neither of
    // them.
    t.first_term = without(t.first_expression, {TK_PLUS, TK_MINUS});
    t.first_primary = make({TK_LPAREN, TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, ID_NEW, ID_NULL,
                              TK_BIT_STRING_B, TK_BIT_STRING_O, TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    t.first_literal = make({TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, ID_NULL, TK_BIT_STRING_B,
                              TK_BIT_STRING_O, TK_BIT_STRING_X, TK_STRING, TK_CHARACTER});
    // TK_STRING is taken out although first_expression has it, so a test against this set alone
    // does not recognise a string. first_actual is built the same way, with ID_OPEN in place of
    // ID_OTHERS.
    t.first_choice = without(t.first_expression, {TK_STRING});
    add(t.first_choice, {ID_OTHERS});
    t.first_actual = without(t.first_expression, {TK_STRING});
    add(t.first_actual, {ID_OPEN});

    t.first_sequential_statement = make({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_CASE, ID_EXIT, ID_FOR,
                                           ID_IF, ID_LOOP, ID_NEXT, ID_NULL, ID_RETURN, ID_WAIT, ID_WHILE});
    // This has to come before the next line, which copies the set. Otherwise the semicolon variant
    // would lack ID_REPORT in VHDL-93 mode.
    if (v93) add(t.first_sequential_statement, {ID_REPORT});
    t.first_sequential_statement_or_semicolon = with(t.first_sequential_statement, {TK_SEMICOLON});
    t.first_concurrent_statement =
        make({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_PROCESS, ID_WITH, ID_POSTPONED});
    // ID_ASSERT and ID_PROCESS are absent here, unlike in first_concurrent_statement. ID_POSTPONED
    // depends on the mode here but is in the other set in both modes.
    t.first_labelled_concurrent_statement = make({TK_LPAREN, TK_NAME, TK_NAME_MARK, ID_WITH});
    if (v93) add(t.first_labelled_concurrent_statement, {ID_POSTPONED});

    t.first_block_declarative_item =
        make({ID_ALIAS, ID_ATTRIBUTE, ID_COMPONENT, ID_CONSTANT, ID_DISCONNECT, ID_FILE, ID_FOR, ID_FUNCTION,
                  ID_PROCEDURE, ID_SIGNAL, ID_SUBTYPE, ID_TYPE, ID_USE, ID_GROUP});
    // Added before the two derivations below, so the VHDL-93 members reach the package and entity
    // sets as well. The chain narrows step by step: the package set loses ID_FOR, and the entity
    // set then loses ID_COMPONENT too.
    if (v93) add(t.first_block_declarative_item, {ID_PURE, ID_IMPURE, ID_SHARED});
    t.first_package_declarative_item = without(t.first_block_declarative_item, {ID_FOR});
    t.first_entity_declarative_item = without(t.first_package_declarative_item, {ID_COMPONENT});
    t.first_subprogram_declarative_item = make({ID_ALIAS, ID_ATTRIBUTE, ID_CONSTANT, ID_FILE, ID_FUNCTION,
                                                  ID_PROCEDURE, ID_SUBTYPE, ID_TYPE, ID_USE, ID_VARIABLE, ID_GROUP});
    // This set is listed on its own rather than derived, so it needs its own VHDL-93 members.
    // ID_SHARED is left out, while the package body set below takes it.
    if (v93) add(t.first_subprogram_declarative_item, {ID_PURE, ID_IMPURE});
    t.first_package_body_declarative_item = make(
        {ID_ALIAS, ID_CONSTANT, ID_FILE, ID_FUNCTION, ID_PROCEDURE, ID_SUBTYPE, ID_TYPE, ID_USE, ID_GROUP});
    if (v93) add(t.first_package_body_declarative_item, {ID_PURE, ID_IMPURE, ID_SHARED});
    t.entity_classes = make({ID_ARCHITECTURE, ID_COMPONENT, ID_CONFIGURATION, ID_CONSTANT, ID_ENTITY,
                               ID_FUNCTION, ID_LABEL, ID_PACKAGE, ID_PROCEDURE, ID_SIGNAL, ID_SUBTYPE, ID_TYPE,
                               ID_VARIABLE});
    if (v93) add(t.entity_classes, {ID_PURE, ID_IMPURE});

    t.first_design_unit =
        make({ID_ARCHITECTURE, ID_CONFIGURATION, ID_ENTITY, ID_LIBRARY, ID_PACKAGE, ID_USE});
    t.first_type_definition = make({TK_LPAREN, ID_ARRAY, ID_ACCESS, ID_FILE, ID_RECORD, ID_RANGE});
    t.relational_operators =
        make({TK_EQUAL, TK_LESS, TK_GREATER, TK_NOT_EQUAL, TK_GREATER_EQUAL, TK_LESS_EQUAL});
    // ID_XNOR and the shift operators are in the tables of both modes; no v93 test guards them
    // here.
    t.logical_operators = make({ID_AND, ID_NAND, ID_NOR, ID_OR, ID_XOR, ID_XNOR});
    t.shift_operators = make({ID_ROL, ID_ROR, ID_SLA, ID_SLL, ID_SRA, ID_SRL});
    t.modes = make({ID_BUFFER, ID_IN, ID_INOUT, ID_LINKAGE, ID_OUT});
    t.first_entity_name_list = make({TK_NAME, TK_NAME_MARK, ID_ALL, ID_OTHERS, TK_STRING});

    t.multiplying_operators = make({TK_STAR, TK_SLASH, ID_MOD, ID_REM});
    t.adding_operators = make({TK_AMPERSAND, TK_PLUS, TK_MINUS});
    t.sign_operators = make({TK_PLUS, TK_MINUS});
    t.misc_operators = make({TK_DOUBLE_STAR, ID_ABS, ID_NOT});
    t.first_library_unit = make({ID_ARCHITECTURE, ID_CONFIGURATION, ID_ENTITY, ID_PACKAGE});
    t.first_subprogram_specification = make({ID_FUNCTION, ID_PROCEDURE});
    if (v93) add(t.first_subprogram_specification, {ID_PURE, ID_IMPURE});
    t.first_interface_declaration = make({TK_NAME, ID_CONSTANT, ID_SIGNAL, ID_VARIABLE});
    t.interface_classes = make({ID_CONSTANT, ID_SIGNAL, ID_VARIABLE});
    t.first_suffix = make({TK_APOSTROPHE, TK_NAME, TK_NAME_MARK, ID_ALL});
    t.first_instantiation_list = make({TK_NAME, TK_NAME_MARK, ID_ALL, ID_OTHERS});
    t.first_component_list = make({TK_NAME, ID_ALL, ID_OTHERS});
    t.first_abstract_literal_or_name = make({TK_REAL_NUMBER, TK_INTEGER_NUMBER, TK_NAME, TK_NAME_MARK});
    t.abstract_literals = make({TK_REAL_NUMBER, TK_INTEGER_NUMBER});
    t.first_loop_statement = make({TK_NAME, ID_FOR, ID_LOOP, ID_WHILE});
    t.first_name_or_paren = make({TK_LPAREN, TK_NAME, TK_NAME_MARK});
    t.first_alias_designator = make({TK_NAME, TK_NAME_MARK, TK_STRING});
    t.first_postponed_process = make({TK_NAME, ID_PROCESS});
    if (v93) add(t.first_postponed_process, {ID_POSTPONED});
    t.first_postponed_assertion = make({TK_NAME, ID_ASSERT});
    if (v93) add(t.first_postponed_assertion, {ID_POSTPONED});
    // ID_POSTPONED is a member in both modes, unlike in the postponed process and assertion sets
    // above.
    t.first_postponed_name = make({TK_NAME, TK_NAME_MARK, ID_POSTPONED});
    t.first_entity_statement = make({TK_NAME, TK_NAME_MARK, ID_ASSERT, ID_PROCESS});
    if (v93) add(t.first_entity_statement, {ID_POSTPONED});
    t.first_configuration_item = make({ID_ATTRIBUTE, ID_USE, ID_GROUP});
    t.first_entity_aspect = make({ID_CONFIGURATION, ID_ENTITY, ID_OPEN});
    // Without VHDL-93 the entity aspect of a binding is required.
    t.first_binding_indication =
        v93 ? make({ID_GENERIC, ID_PORT, ID_USE}) : make({ID_CONFIGURATION, ID_ENTITY, ID_OPEN});
    t.first_secondary_unit_after_body = make({ID_ARCHITECTURE, ID_PACKAGE});
    t.first_primary_unit = make({ID_CONFIGURATION, ID_ENTITY, ID_PACKAGE});
    t.delay_options = make({ID_GUARDED, ID_TRANSPORT, ID_REJECT});
    t.bit_string_tokens = make({TK_BIT_STRING_B, TK_BIT_STRING_O, TK_BIT_STRING_X});
    t.first_constraint = make({TK_LPAREN, ID_RANGE});
    t.first_composite_type = make({ID_ARRAY, ID_RECORD});
    t.first_name = make({TK_NAME, TK_NAME_MARK});
    t.first_enumeration_literal = make({TK_NAME, TK_CHARACTER});
    t.signal_kinds = make({ID_BUS, ID_REGISTER});
    t.directions = make({ID_DOWNTO, ID_TO});
    t.generate_schemes = make({ID_FOR, ID_IF});
    t.iteration_schemes = make({ID_FOR, ID_WHILE});
    t.first_entity_header = make({ID_GENERIC, ID_PORT});
    t.first_context_item = make({ID_LIBRARY, ID_USE});
    t.first_variable_declaration = make({ID_VARIABLE});
    if (v93) add(t.first_variable_declaration, {ID_SHARED});
    t.name_or_constant = make({TK_NAME, ID_CONSTANT});
    t.name_or_signal = make({TK_NAME, ID_SIGNAL});
    t.name_or_variable = make({TK_NAME, ID_VARIABLE});
    t.type_mark_range_end = make({TK_RPAREN, TK_COMMA, TK_SEMICOLON, TK_BAR, TK_ARROW, ID_IS, ID_LOOP, ID_GENERATE,
                                  ID_THEN});

    // The one-token sets from here on are the same in both modes.
    t.tokens_lparen = make({TK_LPAREN});
    t.tokens_name = make({TK_NAME});
    t.tokens_string = make({TK_STRING});
    t.tokens_char = make({TK_CHARACTER});
    t.tokens_range = make({ID_RANGE});
    t.tokens_access = make({ID_ACCESS});
    t.tokens_alias = make({ID_ALIAS});
    t.tokens_architecture = make({ID_ARCHITECTURE});
    t.tokens_array = make({ID_ARRAY});
    t.tokens_assert = make({ID_ASSERT});
    t.tokens_attribute = make({ID_ATTRIBUTE});
    t.tokens_case = make({ID_CASE});
    t.tokens_component = make({ID_COMPONENT});
    t.tokens_configuration = make({ID_CONFIGURATION});
    t.tokens_constant = make({ID_CONSTANT});
    t.tokens_disconnect = make({ID_DISCONNECT});
    t.tokens_entity = make({ID_ENTITY});
    t.tokens_exit = make({ID_EXIT});
    t.tokens_file = make({ID_FILE});
    t.tokens_for = make({ID_FOR});
    t.tokens_generic = make({ID_GENERIC});
    t.tokens_if = make({ID_IF});
    t.tokens_library = make({ID_LIBRARY});
    t.tokens_new = make({ID_NEW});
    t.tokens_next = make({ID_NEXT});
    t.tokens_null = make({ID_NULL});
    t.tokens_on = make({ID_ON});
    t.tokens_package = make({ID_PACKAGE});
    t.tokens_port = make({ID_PORT});
    t.tokens_record = make({ID_RECORD});
    t.tokens_return = make({ID_RETURN});
    t.tokens_signal = make({ID_SIGNAL});
    t.tokens_subtype = make({ID_SUBTYPE});
    t.tokens_type = make({ID_TYPE});
    t.tokens_until = make({ID_UNTIL});
    t.tokens_use = make({ID_USE});
    t.tokens_wait = make({ID_WAIT});
    t.tokens_when = make({ID_WHEN});
    t.tokens_with = make({ID_WITH});
    return t;
}

// Both tables are evaluated at compile time, so they are ready before any run-time initialisation,
// and a member outside the bit array would fail to compile.
constexpr TokenSets sets_93 = build(true);
constexpr TokenSets sets_87 = build(false);

}  // namespace

// The mode is read on each call, so a change of vhdl93 takes effect from the next call. A
// reference kept from before the change still names the old mode's table.
const TokenSets& token_sets() { return vhdl93 ? sets_93 : sets_87; }

// Consumes the current token if it has the given code. If it does not, the error routine skips to
// a member of follow and the expected token is not tried again. With a missing semicolon and a
// current token that is already in follow, the error is raised, nothing is skipped and parsing
// goes on from there.
void accept(Parser& p, int32_t code, set_t* follow) {
    if (p.token().code == code) {
        // This works on the current token, so it has to run before next() moves on. The skipping
        // loop in syntax_error keeps the same order.
        p.lexer.take_token_line();
        p.lexer.next();
    } else {
        syntax_error(p, follow, EXPECTING, code);
    }
}

// Consumes nothing when the token fits. Otherwise the unexpected token is the one named in the
// message, and input is skipped to a member of follow.
void check_token(Parser& p, set_t* follow) {
    if (!set_member(follow, p.token().code)) syntax_error(p, follow, NOT_EXPECTING, p.token().code);
}

void syntax_error(Parser& p, set_t* follow, int32_t mode, int32_t code) {
    // Decided once, before the skipping: a line end passed while skipping
    // must not print an expecting line for an error that was not reported.
    bool reported = p.lexer.line_started();
    // The message depends on the line_started() mark, which is cleared at the end of this routine.
    // A further error met before the mark is set again still skips input but prints nothing.
    if (reported) report_error(p.lexer.position(), "C0049 : Syntax error");
    if (p.token().code != TK_END_OF_FILE) {
        // The end of the file stops the skipping even when follow does not contain it, so the loop
        // ends on any input.
        while (!set_member(follow, p.token().code) && p.token().code != TK_END_OF_FILE) {
            p.lexer.take_token_line();
            p.lexer.next();
        }
    }
    if (reported) {
        fputs(mode == EXPECTING ? "    Expecting " : "    Not expecting ", stdout);
        print_token(code);
        fputs(" skipping input up to ", stdout);
        // By now the current token is the one where skipping stopped, while code is still the
        // token the caller passed in.
        print_token(p.token().code);
        fputs(".\n", stdout);
        fflush(stdout);
    }
    // Cleared whether or not anything was printed, and only after the skipping, during which the
    // lexer may have moved to other lines.
    p.lexer.clear_line_started();
}

int32_t accept_name(Parser& p, set_t* follow) {
    if (p.token().code == TK_NAME) {
        // The value must be read first, because accept() moves on to the next token.
        int32_t id = token_value();
        accept(p, TK_NAME, follow);
        return id;
    }
    // The current token is known not to be a name, so this call only reports and skips. The result
    // is -1 even if skipping stops at a name; that name stays current for the caller.
    accept(p, TK_NAME, follow);
    return -1;
}

int32_t expect_identifier(Parser& p, set_t* follow) {
    // An id of -1 is passed through unchanged, and the token after the name is checked against
    // follow in either case.
    int32_t id = accept_name(p, follow);
    check_token(p, follow);
    return id;
}

int32_t expect_character_literal(Parser& p, set_t* follow) {
    // Codes 128-255 have their own ids (234 + code), not 134 + code.
    int32_t code = p.token().code == TK_CHARACTER ? token_value() : 0;
    // The code was saved above because this call advances the lexer. For any other token the saved
    // code is 0, so after the error the result is the id of character code 0, not -1 as in
    // accept_name().
    accept(p, TK_CHARACTER, follow);
    check_token(p, follow);
    return character_id(code);
}
