// Token sets of both language modes and syntax-error recovery with its exact
// messages.
#include "token_sets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analyzer.h"
#include "core_queries.h"
#include "ident_table.h"
#include "lexer.h"
#include "messages.h"
#include "object_header.h"
#include "parse_routines.h"
#include "records.h"

namespace {

// Makes `text` the source, builds the sets for the mode and reads the first
// token.
void open_source(const std::string& text, int mode_93 = 1) {
    connect_core_queries();  // messages take their lines from the lexer
    init_memory();
    init_predefined_names();
    // token_sets() answers for the mode held here when it is called, so the mode has to be set
    // before a parsing routine uses the sets.
    vhdl93 = mode_93;
    // The counts start from zero with each source, which lets the tests compare error_count with
    // plain numbers such as 1 or 2.
    error_count = 0;
    warning_count = 0;
    current_source_name = "t.vhd";
    // The stream of the previous source is still open at this point. Closing it also removes its
    // temporary file; without this each call would leave one more stream open.
    if (analyzer_run().source_stream) fclose(analyzer_run().source_stream);
    analyzer_run().source_stream = tmpfile();
    // The length is passed explicitly, so the bytes above 127 used by the character tests reach
    // the file unchanged.
    fwrite(text.data(), 1, text.size(), analyzer_run().source_stream);
    // After writing, the position is at the end of the file. C also requires a repositioning
    // between writing to a stream and reading from it.
    rewind(analyzer_run().source_stream);
    lexer().start(analyzer_run().source_stream);
    // The parsing routines look at the current token, so one must have been read before accept or
    // check_token is called.
    lexer().next();
}

// Takes a set from the pool and fills it; the caller gives it back with free_set. An empty list
// gives a set to which members can be added later.
set_t* set_of(std::initializer_list<int32_t> members) {
    set_t* s = get_set(TOKEN_SET_SIZE);
    for (int32_t m : members) set_add(s, m);
    return s;
}

TEST(TokenSetsTest, MembersDependOnTheLanguageMode) {
    struct Case {
        const char* set_name;
        // A pointer to member names a set without tying the row to an instance, so one row can be
        // checked against the sets of both modes.
        set_t TokenSets::*set;
        int32_t code;
        // The expected results of set_member, 1 for a member and 0 otherwise. They are compared
        // for equality, so another nonzero value would fail.
        int in_93;
        int in_87;
    };
    // Rows with different columns mark the words on which the modes differ, such as report, which
    // starts a statement only in the 93 mode, or entity, which starts a binding indication only in
    // the other. Rows with 0 in both columns check that a token stays out, as for does in a
    // package declaration.
    const std::vector<Case> cases = {
        {"first_sequential_statement", &TokenSets::first_sequential_statement, ID_REPORT, 1, 0},
        {"first_sequential_statement", &TokenSets::first_sequential_statement, ID_WAIT, 1, 1},
        {"first_sequential_statement_or_semicolon", &TokenSets::first_sequential_statement_or_semicolon, ID_REPORT, 1, 0},
        {"first_sequential_statement_or_semicolon", &TokenSets::first_sequential_statement_or_semicolon, TK_SEMICOLON, 1, 1},
        {"first_concurrent_statement", &TokenSets::first_concurrent_statement, ID_POSTPONED, 1, 1},
        {"first_labelled_concurrent_statement", &TokenSets::first_labelled_concurrent_statement, ID_POSTPONED, 1, 0},
        {"first_block_declarative_item", &TokenSets::first_block_declarative_item, ID_PURE, 1, 0},
        {"first_block_declarative_item", &TokenSets::first_block_declarative_item, ID_SHARED, 1, 0},
        {"first_block_declarative_item", &TokenSets::first_block_declarative_item, ID_GROUP, 1, 1},
        {"first_block_declarative_item", &TokenSets::first_block_declarative_item, ID_FOR, 1, 1},
        {"first_package_declarative_item", &TokenSets::first_package_declarative_item, ID_FOR, 0, 0},
        {"first_package_declarative_item", &TokenSets::first_package_declarative_item, ID_COMPONENT, 1, 1},
        {"first_package_declarative_item", &TokenSets::first_package_declarative_item, ID_IMPURE, 1, 0},
        {"first_entity_declarative_item", &TokenSets::first_entity_declarative_item, ID_COMPONENT, 0, 0},
        {"first_entity_declarative_item", &TokenSets::first_entity_declarative_item, ID_SIGNAL, 1, 1},
        {"first_subprogram_declarative_item", &TokenSets::first_subprogram_declarative_item, ID_VARIABLE, 1, 1},
        {"first_subprogram_declarative_item", &TokenSets::first_subprogram_declarative_item, ID_SHARED, 0, 0},
        {"first_subprogram_declarative_item", &TokenSets::first_subprogram_declarative_item, ID_PURE, 1, 0},
        {"first_package_body_declarative_item", &TokenSets::first_package_body_declarative_item, ID_SHARED, 1, 0},
        {"first_package_body_declarative_item", &TokenSets::first_package_body_declarative_item, ID_SIGNAL, 0, 0},
        {"entity_classes", &TokenSets::entity_classes, ID_IMPURE, 1, 0},
        {"entity_classes", &TokenSets::entity_classes, ID_LABEL, 1, 1},
        {"first_subprogram_specification", &TokenSets::first_subprogram_specification, ID_PURE, 1, 0},
        {"first_subprogram_specification", &TokenSets::first_subprogram_specification, ID_FUNCTION, 1, 1},
        {"first_binding_indication", &TokenSets::first_binding_indication, ID_GENERIC, 1, 0},
        {"first_binding_indication", &TokenSets::first_binding_indication, ID_PORT, 1, 0},
        {"first_binding_indication", &TokenSets::first_binding_indication, ID_USE, 1, 0},
        {"first_binding_indication", &TokenSets::first_binding_indication, ID_ENTITY, 0, 1},
        {"first_binding_indication", &TokenSets::first_binding_indication, ID_OPEN, 0, 1},
        {"first_postponed_process", &TokenSets::first_postponed_process, ID_POSTPONED, 1, 0},
        {"first_postponed_assertion", &TokenSets::first_postponed_assertion, ID_POSTPONED, 1, 0},
        {"first_postponed_name", &TokenSets::first_postponed_name, ID_POSTPONED, 1, 1},
        {"first_variable_declaration", &TokenSets::first_variable_declaration, ID_SHARED, 1, 0},
        {"first_expression", &TokenSets::first_expression, TK_CHARACTER, 1, 1},
        {"first_expression", &TokenSets::first_expression, TK_NAME_MARK, 1, 1},
        {"first_waveform", &TokenSets::first_waveform, ID_UNAFFECTED, 1, 1},
        {"first_term", &TokenSets::first_term, TK_PLUS, 0, 0},
        {"first_term", &TokenSets::first_term, ID_ABS, 1, 1},
        {"first_primary", &TokenSets::first_primary, ID_NOT, 0, 0},
        {"first_literal", &TokenSets::first_literal, TK_LPAREN, 0, 0},
        {"first_choice", &TokenSets::first_choice, ID_OTHERS, 1, 1},
        {"first_choice", &TokenSets::first_choice, TK_STRING, 0, 0},
        {"first_actual", &TokenSets::first_actual, ID_OPEN, 1, 1},
        {"first_actual", &TokenSets::first_actual, TK_STRING, 0, 0},
        {"logical_operators", &TokenSets::logical_operators, ID_XNOR, 1, 1},
        {"shift_operators", &TokenSets::shift_operators, ID_SRL, 1, 1},
        {"relational_operators", &TokenSets::relational_operators, TK_LESS_EQUAL, 1, 1},
        {"first_type_definition", &TokenSets::first_type_definition, ID_RANGE, 1, 1},
        {"first_enumeration_literal", &TokenSets::first_enumeration_literal, TK_CHARACTER, 1, 1},
        {"bit_string_tokens", &TokenSets::bit_string_tokens, TK_BIT_STRING_O, 1, 1},
        {"first_component_list", &TokenSets::first_component_list, TK_NAME_MARK, 0, 0},
        {"tokens_char", &TokenSets::tokens_char, TK_CHARACTER, 1, 1},
        {"tokens_with", &TokenSets::tokens_with, ID_WITH, 1, 1},
        {"tokens_with", &TokenSets::tokens_with, ID_WHEN, 0, 0},
    };
    for (int mode = 0; mode <= 1; ++mode) {
        // Set before token_sets() is called in the inner loop, since that call picks the sets by
        // the mode.
        vhdl93 = mode;
        for (const Case& c : cases) {
            int expected = mode ? c.in_93 : c.in_87;
            // The member pointer is applied to the sets of the current mode. The set name, token
            // and mode are printed on failure, because the pointer itself would say nothing.
            EXPECT_EQ(set_member(&(token_sets().*c.set), c.code), expected)
                << c.set_name << " " << ident_name(c.code) << " mode " << (mode ? 93 : 87);
        }
    }
}

TEST(TokenSetsTest, TheSetsTakeNothingFromThePool) {
    // The count is taken first and compared after both modes have been asked for their sets, so a
    // set borrowed for either mode would show up as a difference.
    int32_t in_use = sets_in_use();
    for (int mode = 0; mode <= 1; ++mode) {
        vhdl93 = mode;
        // The number of 32-bit words that the token codes need, rounded up: 32 codes need (32 +
        // 31) / 32 = 1 word, 33 need 2.
        EXPECT_EQ(token_sets().first_expression.words, (TOKEN_SET_SIZE + 31) / 32);
    }
    EXPECT_EQ(sets_in_use(), in_use);
}

// One call of accept with a token that does not match: the source, the token wanted, the tokens at
// which skipping may stop, and what must be left behind.
struct RecoveryCase {
    const char* name;
    std::string source;
    int32_t expected;                     // token that accept wants
    std::vector<int32_t> follow;
    std::string output;
    int32_t stopped_at;                   // current token afterwards
};

TEST(TokenSetsTest, AcceptRecoversOnTheFollowSet) {
    // Recovery stops in front of the follow token and does not consume it. That holds even if it
    // is the wanted one: in "x is" the word is wanted, x is skipped, and is remains the current
    // token. Without a follow token in the source, skipping ends at the end of the file. A
    // character literal is named in words, without brackets.
    const std::vector<RecoveryCase> cases = {
        {"nothing skipped", "; x", TK_COLON, {TK_SEMICOLON},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n", TK_SEMICOLON},
        {"tokens skipped", "a b 1 ; x", TK_COLON, {TK_SEMICOLON},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n", TK_SEMICOLON},
        {"skipping to the end of the file", "a b c", TK_COLON, {TK_SEMICOLON},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [END OF FILE].\n",
         TK_END_OF_FILE},
        {"expecting a reserved word", "x is", ID_IS, {ID_IS},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [is] skipping input up to [is].\n", ID_IS},
        {"reported at the reader's line before skipping", "a\nb ;", TK_SEMICOLON, {TK_SEMICOLON},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting [;] skipping input up to [;].\n", TK_SEMICOLON},
        {"expecting a character literal", "x )", TK_CHARACTER, {TK_RPAREN},
         "t.vhd(1): Error C0049 : Syntax error\n    Expecting a character skipping input up to [)].\n", TK_RPAREN},
    };
    for (const RecoveryCase& c : cases) {
        // Capturing begins before the source is opened, so output from the set-up would be noticed
        // too.
        testing::internal::CaptureStdout();
        open_source(c.source);
        // The members come from a vector, which can't be passed as an initializer list, so the set
        // starts empty and is filled in the loop.
        set_t* follow = set_of({});
        for (int32_t m : c.follow) set_add(follow, m);
        accept(parser(), c.expected, follow);
        free_set(follow);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.name;
        EXPECT_EQ(token().code, c.stopped_at) << c.name;
        // Skipping several tokens still counts as one error.
        EXPECT_EQ(error_count, 1) << c.name;
    }
}

TEST(TokenSetsTest, AcceptConsumesTheExpectedToken) {
    open_source("a\n\n: b");
    lexer().next();  // the colon, on line 3
    set_t* follow = set_of({TK_SEMICOLON});
    testing::internal::CaptureStdout();
    // The wanted token is the current one, so accept reads the next token and prints nothing; the
    // follow set plays no part.
    accept(parser(), TK_COLON, follow);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The colon has been consumed and b, on the same line, is now the current token.
    EXPECT_EQ(token().code, TK_NAME);
    EXPECT_EQ(lexer().token_line(), 3);
    EXPECT_EQ(error_count, 0);
    free_set(follow);
}

TEST(TokenSetsTest, OneReportPerLine) {
    // Two errors on line 1: one report, one counted error. The error on line 2
    // is reported again.
    open_source("a ; b ;\nc ;");
    set_t* follow = set_of({TK_SEMICOLON});
    testing::internal::CaptureStdout();
    accept(parser(), TK_COLON, follow);  // a
    lexer().next();              // b
    accept(parser(), TK_COLON, follow);  // silent
    EXPECT_EQ(error_count, 1);
    lexer().next();              // c, line 2
    accept(parser(), TK_COLON, follow);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n"
              "t.vhd(2): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n");
    // The new line has lifted the silence, and its error is printed and counted.
    EXPECT_EQ(error_count, 2);
    free_set(follow);
}

TEST(TokenSetsTest, SilentErrorSkippingOverALineEndPrintsNothing) {
    open_source("a ; b\nc ;");
    set_t* follow = set_of({TK_SEMICOLON});
    testing::internal::CaptureStdout();
    accept(parser(), TK_COLON, follow);  // reported
    lexer().next();              // b
    accept(parser(), TK_COLON, follow);  // silent although skipping passes the line end
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0049 : Syntax error\n    Expecting [:] skipping input up to [;].\n");
    // What decides is the line on which the error is found, not the one on which skipping ends, so
    // the count stays at 1.
    EXPECT_EQ(error_count, 1);
    free_set(follow);
}

TEST(TokenSetsTest, ACommentStartsANewReportLine) {
    // The comment stands between the first semicolon and the line end, so the lexer has to pass
    // both before it delivers b.
    open_source("a ; -- note\nb ;");
    set_t* follow = set_of({TK_SEMICOLON});
    testing::internal::CaptureStdout();
    accept(parser(), TK_COLON, follow);
    lexer().next();  // b, after the comment
    accept(parser(), TK_COLON, follow);
    // Ends the capture and drops the text; only the count is checked here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error_count, 2);
    free_set(follow);
}

// Unlike accept, check_token wants no particular token: one set serves both as what is expected
// and as where skipping stops. A token in the set passes silently, and another is named by its
// kind, [NAME] or [STRING], not by its text.
TEST(TokenSetsTest, CheckTokenReportsNotExpecting) {
    struct Case {
        const char* source;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"; x", ""},
        {"x y ;", "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [NAME] skipping input up to [;].\n"},
        {"'a' ;", "t.vhd(1): Error C0049 : Syntax error\n    Not expecting a character skipping input up to [;].\n"},
        {"\"s\"", "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [STRING] skipping input up to [END OF FILE].\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        open_source(c.source);
        set_t* follow = set_of({TK_SEMICOLON});
        // In "x y ;" the current token x is not in the set, so it is reported and both names are
        // skipped up to the semicolon.
        check_token(parser(), follow);
        free_set(follow);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.source;
    }
}

TEST(TokenSetsTest, UnderVhdl87ReportIsNoStatement) {
    // A parsing routine checks the token against its FIRST set: under -87 the
    // word report is not expected there.
    testing::internal::CaptureStdout();
    // The 0 selects the mode in which first_sequential_statement lacks report, as the table in
    // MembersDependOnTheLanguageMode shows.
    open_source("report \"x\";", 0);
    set_t* follow = set_of({TK_SEMICOLON});
    // follow is both an operand and the result, so the semicolon stays in it and remains available
    // as a stopping point.
    set_union(follow, &token_sets().first_sequential_statement, follow);
    check_token(parser(), follow);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0049 : Syntax error\n    Not expecting [report] skipping input up to [;].\n");
    free_set(follow);
}

TEST(TokenSetsTest, ExpectIdentifier) {
    testing::internal::CaptureStdout();
    open_source("Alpha ;");
    set_t* follow = set_of({TK_SEMICOLON});
    // On success the id of the name is returned and the name consumed, which leaves the semicolon
    // as the current token.
    int32_t id = expect_identifier(parser(), follow);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The spelling of the source is kept, capital letter included, although VHDL does not tell the
    // cases of an identifier apart.
    EXPECT_STREQ(ident_name(id), "Alpha");
    EXPECT_EQ(token().code, TK_SEMICOLON);

    // Reading the captured text ended the first capture, so the failing case needs a new one. The
    // follow set is used again and freed once at the end.
    testing::internal::CaptureStdout();
    open_source("1 ;");
    // A number is no name: the routine reports it, skips to the semicolon and returns -1, which a
    // caller must tell apart from an id.
    EXPECT_EQ(expect_identifier(parser(), follow), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0049 : Syntax error\n    Expecting [NAME] skipping input up to [;].\n");
    free_set(follow);
}

TEST(TokenSetsTest, ExpectCharacterLiteral) {
    struct Case {
        std::string source;
        int32_t id;
    };
    // The id follows from the character code with an offset. 'A' has code 65 and 134 + 65 = 199,
    // and the space gives 134 + 32 = 166. The upper half uses another offset: 0xE9 is 233 and
    // gives 234 + 233 = 467. The codes 0x80 and 0xFF are the two ends of that half.
    const std::vector<Case> cases = {
        {"'A' ;", 199},
        {"' ' ;", 134 + 32},
        {"'\xE9' ;", 234 + 0xE9},
        {"'\x80' ;", ID_C128},
        {"'\xFF' ;", ID_LAST_CHARACTER},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        open_source(c.source);
        set_t* follow = set_of({TK_SEMICOLON});
        EXPECT_EQ(expect_character_literal(parser(), follow), c.id) << c.source;
        // The literal has been consumed, quotes included, so the semicolon is next.
        EXPECT_EQ(token().code, TK_SEMICOLON);
        free_set(follow);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.source;
    }
}

}  // namespace
