// The lexer: every token kind and the edge cases of literals, apostrophes,
// extended identifiers, comments, line ends and Latin-1 bytes, with the
// exact messages; the lookahead ring; the string table.
#include "lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analyzer.h"
#include "core_queries.h"
#include "ident_table.h"
#include "messages.h"
#include "object_header.h"
#include "records.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// Makes `text` the source and reads its first character.
void open_source(const std::string& text, int mode_93 = 1) {
    connect_core_queries();  // messages take their lines from the lexer
    init_memory();
    init_predefined_names();
    vhdl93 = mode_93;
    // The counters and the source name are globals, so they are set again for each text and
    // nothing carries over from the row before. The name is the one that shows up in messages as
    // t.vhd(1).
    error_count = 0;
    warning_count = 0;
    current_source_name = "t.vhd";
    // One temporary file is open at a time: the previous one is closed just before it is replaced,
    // and the last one stays open after its test.
    if (analyzer_run().source_stream) fclose(analyzer_run().source_stream);
    analyzer_run().source_stream = tmpfile();
    // tmpfile opens in binary mode and the size is passed explicitly, so CR LF, Ctrl-Z and Latin-1
    // bytes reach the lexer unchanged.
    fwrite(text.data(), 1, text.size(), analyzer_run().source_stream);
    // C requires a repositioning call between writing to a stream and reading from it. It also
    // takes the position back from the end of the text to its start.
    rewind(analyzer_run().source_stream);
    lexer().start(analyzer_run().source_stream);
}

std::string number_text(double v) {
    char buf[64];
    // Ten significant digits keep the expected texts short, but hide anything beyond them:
    // 3000000000.25 is printed as 3000000000.
    snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// One token as a short readable text.
std::string describe(const token_t& t) {
    // Literals, names, brackets and the end of the file have codes of their own and are handled
    // first. What is left is either a delimiter from the table below or a reserved word.
    switch (t.code) {
    // The attribute name gets a text of its own, so that a row can tell `t'range` (NAME:'range)
    // from the reserved word (kw:range).
    case TK_NAME: return "NAME:" + std::string(t.value == ID_RANGE_ATTRIBUTE ? "'range" : ident_name(t.value));
    case TK_INTEGER_NUMBER: return "INT:" + std::to_string(t.integer);
    case TK_REAL_NUMBER: return "REAL:" + number_text(t.real);
    case TK_CHARACTER: return "CHAR:" + std::to_string(t.value);
    // For strings and bit strings the token carries an index into the lexer's string table, so a
    // token has to be described while its source is still the open one.
    case TK_STRING: return "STR:" + std::string(lexer().string(t.value));
    case TK_BIT_STRING_B: return "B:" + std::string(lexer().string(t.value));
    case TK_BIT_STRING_O: return "O:" + std::string(lexer().string(t.value));
    case TK_BIT_STRING_X: return "X:" + std::string(lexer().string(t.value));
    case TK_UNKNOWN: return "UNKNOWN";
    case TK_END_OF_FILE: return "EOF";
    case TK_LBRACKET: return "[";
    case TK_RBRACKET: return "]";
    default: break;
    }
    // The table is indexed by token code, so the position of each text matters: "(" is code 0,
    // "=>" is 21 and "<>" is 29. An empty text marks a code without a spelling here, and a token
    // with such a code would show up as a blank entry in the list.
    if (t.code < 30) {
        static const char* const texts[30] = {"(", ")", ",", "*", "|", ";", "kw:array", "=", ":", "<",
                                              ">", ".", "&", "'", "+", "-", "/", "", "", "",
                                              "", "=>", "**", ":=", "", "", "/=", ">=", "<=", "<>"};
        return texts[t.code];
    }
    // From 30 up the code of a reserved word is also its index in the identifier table, which is
    // why ident_name can be asked for the spelling.
    return "kw:" + std::string(ident_name(t.code));
}

// When fatal is set, tokens holds those read before the exit and output ends with the abort
// message, so a row can check both.
struct Lexed {
    std::string tokens;  // described tokens, blank-separated, without END OF FILE
    std::string output;  // what was printed
    bool fatal = false;
};

Lexed lex(const std::string& text, int mode_93 = 1) {
    Lexed r;
    // Capturing starts before the source is opened because that already reads the first character,
    // and a message printed there belongs to the result.
    testing::internal::CaptureStdout();
    open_source(text, mode_93);
    try {
        // The limit ends the loop even if END OF FILE is never delivered; the row then fails on
        // its token list instead of hanging the test run.
        for (int guard = 0; guard < 100000; ++guard) {
            lexer().next();
            if (token().code == TK_END_OF_FILE) break;
            if (!r.tokens.empty()) r.tokens += ' ';
            r.tokens += describe(token());
        }
    } catch (const fatal_exit&) {
        // Only the flag is set, so the tokens collected so far are kept and the capture is still
        // closed below.
        r.fatal = true;
    }
    r.output = testing::internal::GetCapturedStdout();
    return r;
}

struct TokenCase {
    const char* name;
    // Take care with \x escapes in C++ literals, since they swallow all hex digits that follow.
    // The blank in "a \x1A b" is needed: without it, \x1Ab would be read as a single escape.
    std::string source;
    int mode_93;
    std::string tokens;
    std::string output;  // exact messages, "" when none is due
    bool fatal;
};

// The two backslashes count towards the length: 1 + 1021 + 1 = 1023, the longest identifier the
// table expects to be accepted. This must be defined above token_cases, because objects in one
// source file are initialized in order and the table copies this string.
const std::string ext1023 = "\\" + std::string(1021, 'e') + "\\";

// The values show how a literal is built up even when a digit is refused. In 2#102# the 2 still
// counts: 1 * 4 + 0 * 2 + 2 = 6. In 16#1G# the G counts as zero: 1 * 16 + 0 = 16. An exponent is a
// power of the base, so 2#1010#E2 is 10 * 4 = 40, while e-1 turns the literal into the real 10 / 2
// = 5. A literal out of range keeps the largest value of its kind, 9223372036854775807 for an
// integer. A run of more than 255 digits is split, which gives 0 and then 7.
const std::vector<TokenCase> token_cases = {
    // Decimal literals.
    {"underscores", "1_000 1_0.2_5e1_0", 1, "INT:1000 REAL:1.025e+11", "", false},
    // Malformed literals: each is one error in the lexer's form, and the
    // token keeps the value read.
    {"doubled underline", "1__1", 1, "INT:11", "t.vhd(1): Error C0238 : Misplaced underline in literal\n", false},
    {"trailing underline", "1_ ", 1, "INT:1", "t.vhd(1): Error C0238 : Misplaced underline in literal\n", false},
    {"underline before a point", "1_.5", 1, "REAL:1.5", "t.vhd(1): Error C0238 : Misplaced underline in literal\n",
     false},
    {"underline after a sharp", "16#_F#", 1, "INT:15", "t.vhd(1): Error C0238 : Misplaced underline in literal\n",
     false},
    {"doubled underline in a based literal", "16#F__F#", 1, "INT:255",
     "t.vhd(1): Error C0238 : Misplaced underline in literal\n", false},
    {"empty based literal", "16##", 1, "INT:0", "t.vhd(1): Error C0239 : Missing digits in literal\n", false},
    {"based fraction without digits", "16#1.#", 1, "REAL:1", "t.vhd(1): Error C0239 : Missing digits in literal\n",
     false},
    {"exponent without digits", "16#1#E ", 1, "INT:1", "t.vhd(1): Error C0239 : Missing digits in literal\n", false},
    {"signed exponent without digits", "1E+ x", 1, "INT:1 NAME:x",
     "t.vhd(1): Error C0239 : Missing digits in literal\n", false},
    {"point without digits", "1.;", 1, "REAL:1 ;", "t.vhd(1): Error C0239 : Missing digits in literal\n", false},
    {"real beyond the largest", "1.0e99999999", 1, "REAL:1.797693135e+308",
     "t.vhd(1): Error C0171 : Numeric literal out of range\n", false},
    {"real with negative exponent", "1.5E-3", 1, "REAL:0.0015", "", false},
    {"integer exponent stays integer", "2E3 1e+2", 1, "INT:2000 INT:100", "", false},
    {"negative exponent in an integer literal", "1E-1", 1, "REAL:0.1",
     "t.vhd(1): Error C0240 : Negative exponent in integer literal\n", false},
    {"negative exponent after a fraction", "1.0E-1", 1, "REAL:0.1", "", false},
    {"fraction with underscores", "3.25 1.0_5", 1, "REAL:3.25 REAL:1.05", "", false},
    // An integer literal keeps its exact value in 64 bits (a physical
    // literal's count may pass INTEGER's range); beyond that it is refused.
    {"integer beyond 32 bits", "2147483648 514285714285710001", 1, "INT:2147483648 INT:514285714285710001", "", false},
    {"largest integer", "9223372036854775807 9_223_372_036_854_775_807", 1,
     "INT:9223372036854775807 INT:9223372036854775807", "", false},
    {"integer beyond 64 bits", "9223372036854775808", 1, "INT:9223372036854775807",
     "t.vhd(1): Error C0171 : Numeric literal out of range\n", false},
    {"exponent beyond 64 bits", "1E19", 1, "INT:9223372036854775807",
     "t.vhd(1): Error C0171 : Numeric literal out of range\n", false},
    {"exact exponent", "5E17 16#1#E15", 1, "INT:500000000000000000 INT:1152921504606846976", "", false},
    {"real with a large integer part", "3000000000.25 12345678901234567890.0", 1,
     "REAL:3000000000 REAL:1.23456789e+19", "", false},
    {"digit run longer than 255", std::string(255, '0') + "7", 1, "INT:0 INT:7", "", false},
    // Based literals.
    {"hex", "16#FF# 16#f_f#", 1, "INT:255 INT:255", "", false},
    {"based real", "16#F.8#", 1, "REAL:15.5", "", false},
    {"':' replaces both '#' of a based literal", "16:FF: 2:1.1:E1 x:", 1, "INT:255 REAL:3 NAME:x :", "", false},
    {"':' before '=' ends the number", "2:=1 c:=2:=3", 1, "INT:2 := INT:1 NAME:c := INT:2 := INT:3", "", false},
    {"':' before a blank ends the number", "3: x", 1, "INT:3 : NAME:x", "", false},
    {"exponent in the base", "2#1010#E2 2#1010#e-1", 1, "INT:40 REAL:5", "", false},
    {"digit not below the base", "2#102#", 1, "INT:6", "t.vhd(1): Error C0132 : Invalid digit for base 2\n", false},
    {"character that is no digit", "16#1G#", 1, "INT:16",
     "t.vhd(1): Error C0132 : Invalid digit for based literal, base 16\n", false},
    {"bad fraction digit", "2#1.2#", 1, "REAL:2",
     "t.vhd(1): Error C0132 : Invalid digit for based literal, base 2\n", false},
    {"base above 16", "17#1#", 1, "", "t.vhd(1): Error C0143 : Invalid base\nt.vhd(1): Error Aborting compile\n",
     true},
    {"base 0", "0#1#", 1, "", "t.vhd(1): Error C0143 : Invalid base\nt.vhd(1): Error Aborting compile\n", true},
    {"missing closing sharp at the end", "16#FF", 1, "INT:255", "", false},
    // A literal left open ends at the first character that is no letter,
    // with one error; the tokens after it are read as such.
    {"missing closing sharp before a semicolon", "16#FF; x := 1;", 1, "INT:255 ; NAME:x := INT:1 ;",
     "t.vhd(1): Error C0132 : Invalid digit for based literal, base 16\n", false},
    {"missing closing sharp in a fraction", "2#1.1 y", 1, "REAL:1.5 NAME:y",
     "t.vhd(1): Error C0132 : Invalid digit for based literal, base 2\n", false},
    // Strings and bit strings.
    {"doubled quotes", "\"a\"\"b\"", 1, "STR:a\"b", "", false},
    {"empty string", "\"\"", 1, "STR:", "", false},
    {"string over a line end", "\"a\nb\" c", 1, "STR:a\nb NAME:c", "", false},
    {"unterminated string", "x\n\"abc", 1, "NAME:x STR:abc",
     "t.vhd(2): Error C0133 : Error on line 1: Non-terminating string\n", false},
    {"bit strings", "B\"1010\" o\"17\" X\"1G\"", 1, "B:1010 O:17 X:1G", "", false},
    {"b not before a quote is a name", "b x0 bx", 1, "NAME:b NAME:x0 NAME:bx", "", false},
    {"string of 1023 characters", "\"" + std::string(1023, 's') + "\"", 1, "STR:" + std::string(1023, 's'), "",
     false},
    {"string of 1024 characters", "\"" + std::string(1024, 's') + "\"", 1, "",
     "t.vhd(1): Error C0200 : String too long\nt.vhd(1): Error Aborting compile\n", true},
    // Apostrophes.
    {"attribute after a name", "s'length", 1, "NAME:s ' NAME:length", "", false},
    {"character literal after a paren", "('a')", 1, "( CHAR:97 )", "", false},
    {"apostrophe after a name is a delimiter", "(s'a')", 1, "( NAME:s ' NAME:a ' )", "", false},
    {"range attribute", "t'range range", 1, "NAME:t ' NAME:'range kw:range", "", false},
    {"qualified character", "T'('a')", 1, "NAME:T ' ( CHAR:97 )", "", false},
    {"character literal of a quote", "(''')", 1, "( CHAR:39 )", "", false},
    {"apostrophe before a line end", "s'\nx", 1, "NAME:s ' NAME:x", "", false},
    // Names and reserved words.
    {"reserved words in any case", "ENTITY Entity end", 1, "kw:entity kw:entity kw:end", "", false},
    {"words added in VHDL-93 are reserved in both modes", "pure xnor", 0, "kw:pure kw:xnor", "", false},
    {"identifier of 1023 characters", std::string(1023, 'n'), 1, "NAME:" + std::string(1023, 'n'), "", false},
    {"identifier of 1024 characters", std::string(1024, 'n'), 1, "",
     "t.vhd(1): Error C0200 : String too long\nt.vhd(1): Error Aborting compile\n", true},
    {"extended identifier", "\\x\\ x", 1, "NAME:\\x\\ NAME:x", "", false},
    {"extended identifier under -87", "\\x\\", 0, "UNKNOWN NAME:x UNKNOWN", "", false},
    {"doubled backslash ends the identifier", "\\a\\\\b\\", 1, "NAME:\\a\\ NAME:\\b\\", "", false},
    {"unterminated extended identifier", "\\ab\ny", 1, "NAME:\\ab\n NAME:y",
     "t.vhd(1): Error C0147 : Unterminated extended identifier\n", false},
    {"extended identifier of 1023 characters", ext1023, 1, "NAME:" + ext1023, "", false},
    {"very long extended identifier", "\\" + std::string(100000, 'e') + "\\", 1, "",
     "t.vhd(1): Error C0200 : String too long\nt.vhd(1): Error Aborting compile\n", true},
    // Delimiters and unknown characters.
    {"two-character delimiters", "** <= <> => >= /= :=", 1, "** <= <> => >= /= :=", "", false},
    {"one-character delimiters", "* < = > / : | [ ] & + - . , ; ( )", 1, "* < = > / : | [ ] & + - . , ; ( )", "",
     false},
    {"characters that start no token", "` @ ? \xE9", 1, "UNKNOWN UNKNOWN UNKNOWN UNKNOWN", "", false},
    {"! is the replacement character of |", "0 ! 1|2", 1, "INT:0 | INT:1 | INT:2", "", false},
    // Comments, line ends, end of file.
    {"comment", "a -- b c\nd", 1, "NAME:a NAME:d", "", false},
    {"comment at the end of the file", "a --", 1, "NAME:a", "", false},
    {"comment without line end", "a -- x", 1, "NAME:a", "", false},
    {"minus is not a comment", "a-b", 1, "NAME:a - NAME:b", "", false},
    {"Ctrl-Z ends the file", "a \x1A b", 1, "NAME:a", "", false},
    {"Ctrl-Z inside a comment is skipped", "a -- \x1A\nb", 1, "NAME:a NAME:b", "", false},
    {"CR LF line ends", "a\r\nb\r\n", 1, "NAME:a NAME:b", "", false},
    {"CR LF inside a string", "\"a\r\nb\"", 1, "STR:a\nb", "", false},
    {"empty file", "", 1, "", "", false},
    // Latin-1 bytes.
    {"Latin-1 bytes in a string", "\"\xE9\xFF\"", 1, "STR:\xE9\xFF", "", false},
    {"Latin-1 character literals", "('\xE9') ('\xFF')", 1, "( CHAR:233 ) ( CHAR:255 )", "", false},
    {"Latin-1 in an extended identifier", "\\\xE9t\xE9\\", 1, "NAME:\\\xE9t\xE9\\", "", false},
};

TEST(LexerTest, TokenTable) {
    for (const TokenCase& c : token_cases) {
        // Every row opens a source of its own, so the order of the rows does not matter and one
        // that ends fatally leaves the next unaffected.
        Lexed r = lex(c.source, c.mode_93);
        EXPECT_EQ(r.tokens, c.tokens) << c.name;
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.fatal, c.fatal) << c.name;
    }
}

TEST(LexerTest, ExtendedIdentifiersAreDistinctFromPlainOnes) {
    testing::internal::CaptureStdout();
    open_source("\\x\\ x \\X\\ X \\x\\");
    std::vector<int32_t> ids;
    // The loop stops at the first token that is not a name, so an identifier read as something
    // else shows up as a short list.
    for (lexer().next(); token().code == TK_NAME; lexer().next()) ids.push_back(token().value);
    testing::internal::GetCapturedStdout();
    // ASSERT is needed here, because the checks below index the vector up to 4.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);  // plain names ignore case
    EXPECT_EQ(ids[0], ids[4]);
}

TEST(LexerTest, LineNumbers) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<int32_t> lines;  // reader line after each token
    };
    const std::vector<Case> cases = {
        {"LF", "a\nb\n\nc", {1, 2, 4}},
        {"CR LF", "a\r\nb\r\n\r\nc", {1, 2, 4}},
        {"comment lines", "a -- x\n-- y\nb", {1, 3}},
        {"string over lines", "\"x\ny\" z", {2, 2}},
        {"lone CR is white space", "a\rb", {1, 1}},
    };
    for (const Case& c : cases) {
        open_source(c.source);
        std::vector<int32_t> lines;
        // The line is taken right after each token, before the next call can move the reader on.
        for (lexer().next(); token().code != TK_END_OF_FILE; lexer().next()) lines.push_back(lexer().line());
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(LexerTest, SkippedCommentsAdvanceTheStatementLine) {
    open_source("a -- one\n-- two\nb");
    lexer().next();
    EXPECT_EQ(lexer().token_line(), 1);
    lexer().next();
    EXPECT_EQ(lexer().token_line(), 3);
}

TEST(LexerTest, LineStartedIsSetByLineEndsAndComments) {
    open_source("a b\nc");
    lexer().next();
    // Clearing after the first token gives a known state, so that what is seen next comes from
    // scanning b and c alone.
    lexer().clear_line_started();
    lexer().next();  // b: no line end passed
    EXPECT_FALSE(lexer().line_started());
    lexer().next();  // c
    EXPECT_TRUE(lexer().line_started());
}

TEST(LexerTest, PeekThreeThenTakeThem) {
    open_source("a b c d");
    lexer().next();
    // Peeking fills the ring but leaves the current token alone: a stays current while b, c and d
    // wait, and peeked(1) is the nearest of them.
    lexer().peek(3);
    EXPECT_EQ(lexer().waiting(), 3);
    EXPECT_EQ(std::string(ident_name(lexer().peeked(1).value)), "b");
    EXPECT_EQ(std::string(ident_name(lexer().peeked(3).value)), "d");
    EXPECT_EQ(lexer().last_scanned(), TK_NAME);
    // next must hand out the waiting tokens in the order they were scanned, and each one taken
    // reduces the waiting count, down to 0 after d.
    for (const char* expected : {"b", "c", "d"}) {
        lexer().next();
        EXPECT_EQ(std::string(ident_name(token().value)), expected);
    }
    EXPECT_EQ(lexer().waiting(), 0);
    // d is current now, so previous gives the token taken just before it, even though both came
    // out of the ring.
    EXPECT_EQ(std::string(ident_name(lexer().previous().value)), "c");
    lexer().next();
    EXPECT_EQ(token().code, TK_END_OF_FILE);
}

TEST(LexerTest, PeekSixteenAroundTheRing) {
    std::string text;
    // The numbers 0 to 39 equal their own positions, so a token that is lost, repeated or out of
    // order shows as a wrong value.
    for (int i = 0; i < 40; ++i) text += std::to_string(i) + " ";
    open_source(text);
    lexer().next();  // 0
    // Move the ring's head away from 0 so the peeks wrap around.
    lexer().peek(5);
    for (int i = 0; i < 5; ++i) lexer().next();  // 5
    lexer().peek(16);
    EXPECT_EQ(lexer().waiting(), 16);
    // These are integer tokens, yet their value can be read from real as well. The current token
    // is 5, so peeked(1) is 6 and peeked(16) is 21.
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(lexer().peeked(k).real, 5 + k) << k;
    lexer().peek(4);  // already enough waiting: scans nothing
    EXPECT_EQ(lexer().waiting(), 16);
    // The first sixteen rounds take the waiting tokens 6 to 21, and from 22 on each call scans
    // anew, so the change from the ring to the source is covered too.
    for (int i = 6; i < 40; ++i) {
        lexer().next();
        EXPECT_EQ(token().real, i);
    }
    lexer().next();
    EXPECT_EQ(token().code, TK_END_OF_FILE);
}

TEST(LexerTest, ApostropheRuleSeesPeekedTokens) {
    // last_scanned is the newest token in the ring, not the current one.
    open_source("( x '(' )");
    lexer().next();
    // While the apostrophe is scanned the current token is still "(", after which '(' would be a
    // character literal. The newest scanned token is x, a name, so the apostrophe has to come out
    // as a delimiter.
    lexer().peek(2);  // x, then ' after a NAME
    EXPECT_EQ(lexer().peeked(2).code, TK_APOSTROPHE);
}

TEST(LexerTest, EndOfFileRepeats) {
    open_source("a");
    lexer().next();
    // Asking again after the end must keep giving END OF FILE, so a caller that reads ahead past
    // it does not run into stale tokens.
    for (int i = 0; i < 3; ++i) {
        lexer().next();
        EXPECT_EQ(token().code, TK_END_OF_FILE);
    }
}

TEST(LexerTest, CheckIntLiteral) {
    struct Case {
        const char* source;
        double value;
        const char* output;
    };
    // For an integer literal the limit is 2147483648, which is still accepted; one more prints the
    // error and gives 1 in place of the value. 3E9 is an integer literal and is refused, while
    // 3.0E9 is real and passes with its value.
    const std::vector<Case> cases = {
        {"42", 42, ""},
        {"16#80000000#", 2147483648.0, ""},
        {"16#80000001#", 1, "t.vhd(1): Error C0032 : Integer range overflow\n"},
        {"3E9", 1, "t.vhd(1): Error C0032 : Integer range overflow\n"},
        {"3.0E9", 3e9, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        open_source(c.source);
        // check_int_literal takes no argument and works on the current token, so the literal has
        // to be read first.
        lexer().next();
        double v = check_int_literal();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.source;
        EXPECT_EQ(v, c.value) << c.source;
    }
}

TEST(LexerTest, StringTable) {
    // Strings and bit strings go into the same table, numbered from 1 in the order they are read,
    // so X"3" becomes entry 3.
    open_source("\"one\" \"two\" X\"3\"");
    for (int i = 0; i < 3; ++i) lexer().next();
    EXPECT_EQ(lexer().string_count(), 3);
    EXPECT_STREQ(lexer().string(1), "one");
    EXPECT_STREQ(lexer().string(2), "two");
    EXPECT_STREQ(lexer().string(3), "3");
    EXPECT_STREQ(lexer().string(7), "3");  // above the count: the newest

    // define_string takes the newest string, here "3", and makes an identifier of it. Entries made
    // this way start at FIRST_FREE_ID or later, behind the predefined names.
    int32_t first = lexer().define_string();
    int32_t second = lexer().define_string();
    EXPECT_GE(first, FIRST_FREE_ID);
    EXPECT_EQ(second, first + 1);  // a new entry even for the same text
    EXPECT_STREQ(ident_name(first), "3");

    testing::internal::CaptureStdout();
    // Index 0 is below the first entry and ends in a fatal internal error, unlike an index above
    // the count, which is answered with the newest string.
    EXPECT_THROW(lexer().string(0), fatal_exit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0034 : Internal error: get_string.\n\nt.vhd(1): Error Aborting compile\n");
}

TEST(LexerTest, DefineStringWithoutStrings) {
    // The source holds just a name and nothing has been scanned, so the string table is empty and
    // there is no text to define.
    open_source("x");
    testing::internal::CaptureStdout();
    EXPECT_THROW(lexer().define_string(), fatal_exit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.vhd(1): Error C0034 : Internal error: define_string\nt.vhd(1): Error Aborting compile\n");
}

TEST(LexerTest, OperatorDesignators) {
    // No token is read from this empty source; opening it sets up the memory and the predefined
    // names before the designators are looked up.
    open_source("");
    struct Case {
        const char* text;
        int32_t result, cls, id;
    };
    // A match returns 1 and gives the class and identifier. Case is ignored, as XNOR shows. A
    // predefined name such as length also matches, but with class IDENT_NAME, so a result of 1
    // alone does not mean an operator. "<>" is a delimiter but no designator and gives 0.
    const std::vector<Case> cases = {
        {"and", 1, IDENT_RESERVED, ID_AND}, {"XNOR", 1, IDENT_RESERVED, ID_XNOR},
        {"<", 1, IDENT_RESERVED, TK_LESS},  {">", 1, IDENT_RESERVED, TK_GREATER},
        {"&", 1, IDENT_RESERVED, TK_AMPERSAND}, {"+", 1, IDENT_RESERVED, TK_PLUS},
        {"-", 1, IDENT_RESERVED, TK_MINUS}, {"/", 1, IDENT_RESERVED, TK_SLASH},
        {"**", 1, IDENT_RESERVED, TK_DOUBLE_STAR}, {">=", 1, IDENT_RESERVED, TK_GREATER_EQUAL},
        {"<=", 1, IDENT_RESERVED, TK_LESS_EQUAL}, {"*", 1, IDENT_RESERVED, TK_STAR},
        {"=", 1, IDENT_RESERVED, TK_EQUAL}, {"/=", 1, IDENT_RESERVED, TK_NOT_EQUAL},
        {"length", 1, IDENT_NAME, 292},
        {"<>", 0, -1, -1}, {"nothing", 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at -1, so the rows that expect 0 also prove that a failed lookup leaves the
        // two outputs untouched.
        int32_t cls = -1, id = -1;
        EXPECT_EQ(operator_designator(c.text, &cls, &id), c.result) << c.text;
        EXPECT_EQ(cls, c.cls) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
}

TEST(LexerTest, StripUnderscores) {
    // An array rather than a pointer to a literal, because the text is changed in place. Leading,
    // doubled and trailing underscores all go: "_1_0__1_" becomes "101".
    char text[] = "_1_0__1_";
    strip_underscores(text);
    EXPECT_STREQ(text, "101");
}

// The analyzer reads its source through the lexer: comments, CR LF line ends
// and Ctrl-Z are handled before the parser sees a token, and the line of a
// syntax error is the line of the offending token.
TEST(LexerTest, AnalyzerReadsTheSourceAsTokens) {
    const std::string banner =
        "Korvane-QRX VHDL Analyzer, version 1.0\n"
        "Copyright (C) Oxbury. All rights reserved.\n";
    struct Case {
        const char* name;
        std::string source;
        std::string out;
        int exit_code;
    };
    const std::vector<Case> cases = {
        {"empty", "", banner + "a.vhd compiled successfully\n", 0},
        {"comments with CR LF", "-- one\r\n\r\n  -- two \xE9\r\n", banner + "a.vhd compiled successfully\n", 0},
        {"comment at the end without line end", "\n--", banner + "a.vhd compiled successfully\n", 0},
        {"Ctrl-Z after the comments", "-- x\n\x1A entity", banner + "a.vhd compiled successfully\n", 0},
        {"unit after CR LF lines", "-- c\r\n\r\n  entity e is end;\r\n",
         banner + "Compiling entity e\na.vhd compiled successfully\n", 0},
        {"unknown character", "\n\n\n@",
         banner + "a.vhd(4): Error C0049 : Syntax error\n"
                  "    Not expecting [UNKNOWN] skipping input up to [END OF FILE].\n 1 error(s)\n", 1},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so files left by one run cannot influence the next.
        ScratchDir dir;
        dir.write("a.vhd", c.source);
        // Here the whole tool is run instead of the lexer inside this test, so its complete output
        // and exit code are compared. The registry variable points at a file in the scratch
        // directory that the test does not create, which keeps the result independent of the
        // machine's own setting.
        RunResult r = run_tool(tool_path("velmor"), {"a.vhd"}, dir.path(),
                               {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    }
}

}  // namespace
