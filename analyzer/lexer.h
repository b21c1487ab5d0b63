// The source reader and lexer: reads a source stream one byte at a time,
// counts lines and turns the text into tokens for the recursive-descent
// parser, with a ring of up to 16 tokens of lookahead, and keeps the string
// table of the literals read.
//
// Line numbers: `line()` is the line of the current character and the line of
// error messages; `token_line()` is set from it whenever the parser consumes
// or skips a token (`take_token_line()`) and grows by one per skipped comment;
// it is the line of warnings, constraint messages and statement records.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "ident_table.h"  // token codes
#include "messages.h"     // source_position

struct token_t {
    int32_t code;   // token code
    int32_t value;  // NAME: identifier id; character literal: the character
                    // code (0-255); string and bit string: literal number
    double real;    // value of INTEGER NUMBER and REAL NUMBER tokens
    int64_t integer;  // INTEGER NUMBER: its exact value (it fits 64 bits)
    bool long_digits; // INTEGER NUMBER: its first run of digits passes 32 bits
};

enum {
    LOOKAHEAD_SIZE = 16,
    LEXER_TEXT_MAX = 1024,   // identifiers and strings must stay below this
    DIGIT_RUN_MAX = 255,     // digits of one decimal run
    END_OF_SOURCE = 25       // value of the current character at the end
};

class Lexer {
public:
    // Starts reading `source` (null reads as an empty source): line 1, no
    // token yet, an empty ring and string table; reads the first character.
    void start(FILE* source);

    // Makes the next token current.
    void next();
    // Makes sure at least n (1-16) tokens wait in the ring.
    void peek(int32_t n);
    // The k-th waiting token after the current one (1 <= k <= waiting()).
    const token_t& peeked(int32_t k) const { return lookahead_[(lookahead_head_ + k - 1) % LOOKAHEAD_SIZE]; }
    int32_t waiting() const { return lookahead_count_; }
    const token_t& token() const { return token_; }
    const token_t& previous() const { return previous_; }
    // Code of the token scanned last (the newest in the ring, or the current one).
    int32_t last_scanned() const { return last_scanned_; }

    // Line of the current character.
    int32_t line() const { return reader_line_; }
    // Line of the token last accepted or skipped.
    int32_t token_line() const { return token_line_; }
    // Where error messages stand: the reader's line.
    source_position position() const { return {reader_line_}; }
    // Where warnings and constraint messages stand: the token line.
    source_position token_position() const { return {token_line_}; }
    // The token being accepted or skipped takes the reader's line.
    void take_token_line() { token_line_ = reader_line_; }
    // Set when a line end or a comment is passed; a syntax error clears it,
    // so one line gives one syntax error report.
    bool line_started() const { return line_started_ != 0; }
    void clear_line_started() { line_started_ = 0; }

    // The source stream being read.
    FILE* source() const { return source_; }

    // Number of string literals read.
    int32_t string_count() const { return string_count_; }
    // Text of string literal number n (1 <= n <= string_count()).
    const char* string(int32_t n) const;
    // Enters the newest string literal's text as a new identifier with its own id.
    int32_t define_string();

private:
    struct string_entry_t {
        char* text;
        string_entry_t* next;
    };

    int read_source_byte();
    void push_back_byte(int c);
    void get_char();
    void skip_line();
    void skip_underlines(bool based);
    int32_t add_string(const std::string& text);
    int32_t read_string();
    void read_word(int first, token_t* t);
    void read_extended_identifier(token_t* t);
    std::string read_digit_text();
    int32_t read_digits();
    void read_based_literal(int32_t base, int close, token_t* t);
    bool colon_opens_based_literal();
    void read_number(token_t* t);
    void scan_token(token_t* t);

    FILE* source_ = nullptr;
    int32_t cur_char_ = 0;        // current byte (0-255), END_OF_SOURCE at the end
    int32_t reader_line_ = 1;
    int32_t token_line_ = 1;
    int32_t line_started_ = 1;
    // Bytes given back to the reader, read again before the stream (last in,
    // first out). The apostrophe rule gives back at most one byte; a carriage
    // return check may add one more.
    int pushed_back_[4] = {};
    int pushed_count_ = 0;
    bool stream_ended_ = false;
    int last_raw_byte_ = -1;  // the byte behind cur_char_, -1 at the end of the stream

    token_t token_{};
    token_t previous_{};
    token_t lookahead_[LOOKAHEAD_SIZE] = {};
    int32_t lookahead_head_ = 0;   // index of the oldest waiting token
    int32_t lookahead_count_ = 0;  // tokens waiting, 0-16
    int32_t last_scanned_ = 0;

    string_entry_t* newest_string_ = nullptr;  // the string table, newest first
    int32_t string_count_ = 0;
};

// The lexer of the design file being analysed.
Lexer& lexer();
// Its current token.
inline const token_t& token() { return lexer().token(); }

// Value of the current token: identifier id, character code or literal number.
int32_t token_value();
// Numeric value of the current token outside a physical literal: 2147483647
// with "C0171" for an integer literal whose digits pass 32 bits, 1.0 with
// "C0032" for any other above 2147483648 in magnitude.
double check_int_literal();
// Class and id of a subprogram designator written as a string: a name in the
// table, or one of the twelve operator symbols. 0 when it is neither.
int32_t operator_designator(const char* text, int32_t* cls, int32_t* id);
// Removes every '_' from the text, in place.
void strip_underscores(char* text);
