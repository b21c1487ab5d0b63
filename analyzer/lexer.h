// The source reader and lexer: reads the source stream (`source_stream`) one
// byte at a time, counts lines and turns the text into tokens for the
// recursive-descent parser, with a ring of up to 16 tokens of lookahead.
//
// Line numbers: `reader_line` (messages.h) is the line of the current
// character and the line of error messages; `token_line` is set from it
// whenever the parser consumes or skips a token (and grows by one per skipped
// comment); it is the line of warnings, constraint messages and statement
// records.
#pragma once
#include <cstdint>

#include "ident_table.h"  // token codes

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
    END_OF_SOURCE = 25       // value of cur_char at the end of the source
};

// Reader state.
extern int32_t cur_char;       // current byte (0-255), END_OF_SOURCE at the end
extern int32_t line_started;   // set when a line end or a comment is passed

// Token stream.
extern token_t token;          // the current token
extern token_t prev_token;     // the token before it
extern token_t lookahead[LOOKAHEAD_SIZE];
extern int32_t lookahead_head;   // index of the oldest waiting token
extern int32_t lookahead_count;  // tokens waiting, 0-16
extern int32_t last_scanned;     // code of the token the scanner produced last

// String table.
extern int32_t string_count;

// Resets the reader, the token stream and the string table and reads the
// first character of `source_stream`.
void init_reader();
void get_char();
void skip_line();
// Makes the next token current.
void next_token();
// Makes sure at least n (1-16) tokens wait in the ring; the k-th token after
// the current one is then lookahead[(lookahead_head + k - 1) % 16].
void peek_token(int32_t n);
// The k-th waiting token (1 <= k <= lookahead_count).
const token_t& peeked_token(int32_t k);
// Value of the current token: identifier id, character code or literal number.
int32_t token_value();
// Numeric value of the current token outside a physical literal: 2147483647
// with "C0171" for an integer literal whose digits pass 32 bits, 1.0 with
// "C0032" for any other above 2147483648 in magnitude.
double check_int_literal();
// Text of string literal number n (1 <= n <= string_count).
const char* get_string(int32_t n);
// Enters the newest string literal's text as a new identifier with its own id.
int32_t define_string();
// Class and id of a subprogram designator written as a string: a name in the
// table, or one of the twelve operator symbols. 0 when it is neither.
int32_t operator_designator(const char* text, int32_t* cls, int32_t* id);
// Removes every '_' from the text, in place.
void strip_underscores(char* text);
