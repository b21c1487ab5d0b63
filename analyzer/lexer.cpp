// The source reader and lexer.
#include "lexer.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analyzer.h"
#include "messages.h"
#include "object_header.h"
#include "records.h"

// One raw byte of the source (0-255), or -1 at the end of the stream.
int Lexer::read_source_byte() {
    if (pushed_count_ > 0) return pushed_back_[--pushed_count_];
    if (stream_ended_ || !source_) return -1;
    int c = fgetc(source_);
    if (c == EOF) {
        stream_ended_ = true;
        return -1;
    }
    return c & 0xFF;
}

void Lexer::push_back_byte(int c) {
    if (pushed_count_ < (int)(sizeof pushed_back_ / sizeof pushed_back_[0])) pushed_back_[pushed_count_++] = c;
}

void Lexer::start(FILE* source) {
    *this = Lexer{};
    source_ = source;
    get_char();
}

void Lexer::get_char() {
    if (cur_char_ == '\n') {
        ++reader_line_;
        line_started_ = 1;
    }
    int c = read_source_byte();
    // A carriage return before a line feed is dropped: CR LF reads as LF.
    if (c == '\r') {
        int after = read_source_byte();
        if (after == '\n')
            c = after;
        else if (after >= 0)
            push_back_byte(after);
    }
    last_raw_byte_ = c;
    // Ctrl-Z ends the source: nothing after it is read.
    if (c == 26 || c == END_OF_SOURCE) {
        stream_ended_ = true;
        pushed_count_ = 0;
    }
    cur_char_ = (c < 0 || c == 26) ? END_OF_SOURCE : c;
}

void Lexer::skip_line() {
    // Bytes of a comment are not examined: a Ctrl-Z inside one is skipped.
    int c;
    do {
        c = read_source_byte();
    } while (c >= 0 && c != '\n');
    last_raw_byte_ = c;
    ++token_line_;
    line_started_ = 1;
    // The line feed stays current, so the next get_char counts the line.
    cur_char_ = c < 0 ? (int32_t)END_OF_SOURCE : '\n';
}

static bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool is_digit(int c) { return c >= '0' && c <= '9'; }
static bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

static const char string_too_long[] = "C0200 : String too long";

// Adds the text to the string table and returns its number.
int32_t Lexer::add_string(const std::string& text) {
    string_entry_t* e = static_cast<string_entry_t*>(alloc_node(sizeof(string_entry_t)));
    e->text = static_cast<char*>(alloc_mem((int32_t)text.size() + 1));
    memcpy(e->text, text.c_str(), text.size() + 1);
    e->next = newest_string_;
    newest_string_ = e;
    return ++string_count_;
}

// A string literal, or the text of a bit string; cur_char_ is the opening
// delimiter: '"', or '%', its replacement character. The same delimiter
// closes the string, and doubled it stands for itself; a string delimited by
// '%' holds no '"'. Returns the literal's number.
int32_t Lexer::read_string() {
    int32_t start_line = token_line_;
    const int delimiter = cur_char_;
    std::string text;
    bool closed = false, quote_reported = false;
    get_char();
    while (cur_char_ != END_OF_SOURCE) {
        if (cur_char_ == delimiter) {
            get_char();
            if (cur_char_ != delimiter) {  // a single delimiter closes the string
                closed = true;
                break;
            }
        } else if (cur_char_ == '"' && !quote_reported) {
            report_error(position(), format_message("C0133 : Error on line %d: Quotation character in a %% string", start_line));
            quote_reported = true;
        }
        if ((int32_t)text.size() + 1 >= LEXER_TEXT_MAX) fatal_error(position(), string_too_long);
        text += (char)cur_char_;
        get_char();
    }
    if (!closed)
        report_error(position(), format_message("C0133 : Error on line %d: Non-terminating string", start_line));
    return add_string(text);
}

// A plain identifier or reserved word; cur_char_ is the character after the
// first letter.
void Lexer::read_word(int first, token_t* t) {
    std::string text(1, (char)first);
    while (is_letter(cur_char_) || is_digit(cur_char_) || cur_char_ == '_') {
        if ((int32_t)text.size() + 1 >= LEXER_TEXT_MAX) fatal_error(position(), string_too_long);
        text += (char)cur_char_;
        get_char();
    }
    int32_t cls, id;
    intern_name(text.c_str(), &cls, &id);
    if (cls == IDENT_RESERVED) {
        if (id == ID_RANGE && last_scanned_ == TK_APOSTROPHE) {
            t->code = TK_NAME;
            t->value = ID_RANGE_ATTRIBUTE;
        } else {
            t->code = id;
        }
    } else {
        t->code = TK_NAME;
        t->value = id;
    }
}

// An extended identifier; cur_char_ is the opening backslash. The text keeps
// both backslashes and is compared case-sensitively.
void Lexer::read_extended_identifier(token_t* t) {
    std::string text(1, '\\');
    get_char();
    for (;;) {
        if (cur_char_ == '\\') {
            text += '\\';
            break;
        }
        if (cur_char_ == '\r' || cur_char_ == '\n' || cur_char_ == END_OF_SOURCE) {
            report_error(position(), "C0147 : Unterminated extended identifier");
            text += (char)cur_char_;
            break;
        }
        if ((int32_t)text.size() + 2 >= LEXER_TEXT_MAX) fatal_error(position(), string_too_long);
        text += (char)cur_char_;
        get_char();
    }
    get_char();
    t->code = TK_NAME;
    t->value = intern_name_id(text.c_str());
}

static const char misplaced_underline[] = "C0238 : Misplaced underline in literal";
static const char missing_digits[] = "C0239 : Missing digits in literal";

// Value of a based-literal digit character, or -1 for no digit.
static int based_digit_value(int c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The underlines after a digit. One may stand between two digits; a run of
// them, or one that no digit follows, is reported, and the run is skipped.
void Lexer::skip_underlines(bool based) {
    if (cur_char_ != '_') return;
    int count = 0;
    while (cur_char_ == '_') {
        ++count;
        get_char();
    }
    bool digit_follows = based ? based_digit_value(cur_char_) >= 0 : is_digit(cur_char_);
    if (count > 1 || !digit_follows) report_error(position(), misplaced_underline);
}

// A run of decimal digits with '_' skipped after each digit, as text.
std::string Lexer::read_digit_text() {
    std::string digits;
    while (is_digit(cur_char_) && digits.size() < DIGIT_RUN_MAX) {
        digits += (char)cur_char_;
        get_char();
        skip_underlines(false);
    }
    return digits;
}

// Decimal digits as a 64-bit value; false when they do not fit.
static bool digits_value(const std::string& digits, int64_t* value) {
    int64_t n = 0;
    for (char c : digits) {
        if (n > (INT64_MAX - (c - '0')) / 10) return false;
        n = n * 10 + (c - '0');
    }
    *value = n;
    return true;
}

// The value of decimal text ("123" or "1.25") times 10^exponent, rounded
// once, whatever the locale.
static double decimal_value(std::string text, int32_t exponent) {
    if (text.empty()) text = "0";
    if (exponent != 0) text += "e" + std::to_string(exponent);
    double value = 0;
    std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range: a large exponent overflows, a negative one underflows.
    if (r.ec == std::errc::result_out_of_range) value = exponent < 0 ? 0.0 : HUGE_VAL;
    return value;
}

// value * base^exponent in 64 bits; false when it does not fit.
static bool scaled_exactly(int64_t value, int64_t base, int32_t exponent, int64_t* result) {
    for (int32_t i = 0; i < exponent && value != 0; ++i) {
        if (value > INT64_MAX / base) return false;
        value *= base;
    }
    *result = value;
    return true;
}

// A run of decimal digits with '_' skipped after each digit, as a 32-bit
// value; "C0171" and 2147483647 when it does not fit. No digits give 0.
int32_t Lexer::read_digits() {
    int64_t n = 0;
    bool overflow = false;
    int count = 0;
    while (is_digit(cur_char_) && count < DIGIT_RUN_MAX) {
        n = n * 10 + (cur_char_ - '0');
        if (n > INT32_MAX) {
            overflow = true;
            n = 0;
        }
        ++count;
        get_char();
        skip_underlines(false);
    }
    if (overflow) {
        report_error(position(), "C0171 : Numeric literal out of range");
        return INT32_MAX;
    }
    return (int32_t)n;
}

// After the first '#': the digits in the given base, an optional fraction,
// and the closing '#'. `close` is '#', or ':' when the literal opened with
// that replacement character.
void Lexer::read_based_literal(int32_t base, int close, token_t* t) {
    if (base < 1 || base > 16) fatal_error(position(), "C0143 : Invalid base");
    if (cur_char_ == '_') {
        report_error(position(), misplaced_underline);
        while (cur_char_ == '_') get_char();
    }
    double value = 0;
    if (cur_char_ == close || cur_char_ == '.') report_error(position(), missing_digits);
    while (cur_char_ != close && cur_char_ != '.' && cur_char_ != END_OF_SOURCE) {
        int d = based_digit_value(cur_char_);
        if (d < 0) {
            report_error(position(), format_message("C0132 : Invalid digit for based literal, base %d", base));
            // A literal that is not closed ends at the first character that
            // is no letter: what follows is read as tokens again, so one
            // missing mark gives one error.
            if (!is_letter(cur_char_)) break;
            d = 0;
        } else if (d >= base) {
            report_error(position(), format_message("C0132 : Invalid digit for base %d", base));
        }
        value = value * base + d;
        get_char();
        skip_underlines(true);
    }
    value = std::trunc(value);
    t->code = TK_INTEGER_NUMBER;
    if (cur_char_ == '.') {
        get_char();
        t->code = TK_REAL_NUMBER;
        double scale = 1;
        if (cur_char_ == close) report_error(position(), missing_digits);
        while (cur_char_ != close && cur_char_ != END_OF_SOURCE) {
            int d = based_digit_value(cur_char_);
            if (d < 0 || d >= base) {
                report_error(position(), format_message("C0132 : Invalid digit for based literal, base %d", base));
                if (d < 0 && !is_letter(cur_char_)) break;
                if (d < 0) d = 0;
            }
            scale *= base;
            value += d / scale;
            get_char();
            skip_underlines(true);
        }
    }
    if (cur_char_ == close) get_char();
    t->real = value;
}

// Whether the ':' in cur_char_ after the digits of a number opens a based
// literal: it replaces '#' only when a digit (or a letter or '_', read as a
// faulty digit) follows, so "2:=1" is the number 2 followed by ':='.
bool Lexer::colon_opens_based_literal() {
    int next = read_source_byte();
    if (next >= 0) push_back_byte(next);
    return based_digit_value(next) >= 0 || is_letter(next) || next == '_';
}

// A numeric literal; cur_char_ is its first digit. A decimal literal's
// value is read from its text as a whole, so a real is rounded once; an
// integer literal also keeps its exact value, which a physical literal
// (`514285714285710000 fs`) needs beyond the 32 bits of INTEGER.
void Lexer::read_number(token_t* t) {
    std::string text = read_digit_text();
    int64_t exact = 0;
    bool fits = digits_value(text, &exact);
    t->long_digits = !fits || exact > INT32_MAX;
    int32_t base = 10;
    t->code = TK_INTEGER_NUMBER;
    if (cur_char_ == '.') {
        get_char();
        t->code = TK_REAL_NUMBER;
        if (!is_digit(cur_char_)) report_error(position(), missing_digits);
        text += '.';
        text += read_digit_text();
    } else if (cur_char_ == '#' || (cur_char_ == ':' && colon_opens_based_literal())) {
        int close = cur_char_;
        get_char();
        base = fits && exact <= 16 ? (int32_t)exact : 17;
        read_based_literal(base, close, t);
        fits = t->code == TK_INTEGER_NUMBER && t->real <= 9007199254740992.0;
        exact = fits ? (int64_t)t->real : 0;
    }
    int32_t exponent = 0;
    bool negative = false;
    if (cur_char_ == 'E' || cur_char_ == 'e') {
        get_char();
        if (cur_char_ == '+' || cur_char_ == '-') {
            negative = cur_char_ == '-';
            get_char();
        }
        if (!is_digit(cur_char_)) report_error(position(), missing_digits);
        exponent = read_digits();
        // A decimal integer literal stays an integer: a minus sign in its
        // exponent would make it a fraction.
        if (negative && base == 10 && t->code == TK_INTEGER_NUMBER)
            report_error(position(), "C0240 : Negative exponent in integer literal");
    }
    if (base == 10) {
        t->real = decimal_value(text, negative ? -exponent : exponent);
    } else if (exponent != 0) {
        t->real *= std::pow((double)base, negative ? -(double)exponent : (double)exponent);
    }
    if (negative) t->code = TK_REAL_NUMBER;
    if (t->code == TK_INTEGER_NUMBER) {
        if (!fits || !scaled_exactly(exact, base, exponent, &t->integer)) {
            report_error(position(), "C0171 : Numeric literal out of range");
            t->integer = INT64_MAX;
            t->real = (double)INT64_MAX;
        }
    } else if (!std::isfinite(t->real)) {
        // A value beyond the largest real is no value at all.
        report_error(position(), "C0171 : Numeric literal out of range");
        t->real = DBL_MAX;
    }
}

// Scans one token into t.
void Lexer::scan_token(token_t* t) {
    *t = token_t{};
    for (;;) {
        while (is_white(cur_char_)) get_char();
        int c = cur_char_;
        switch (c) {
        case '(': t->code = TK_LPAREN; get_char(); break;
        case ')': t->code = TK_RPAREN; get_char(); break;
        case ',': t->code = TK_COMMA; get_char(); break;
        case ';': t->code = TK_SEMICOLON; get_char(); break;
        case '&': t->code = TK_AMPERSAND; get_char(); break;
        case '+': t->code = TK_PLUS; get_char(); break;
        case '.': t->code = TK_DOT; get_char(); break;
        case '|': case '!': t->code = TK_BAR; get_char(); break;  // '!' is the replacement character of '|'
        case '[': t->code = TK_LBRACKET; get_char(); break;
        case ']': t->code = TK_RBRACKET; get_char(); break;
        case '*':
            get_char();
            t->code = TK_STAR;
            if (cur_char_ == '*') { t->code = TK_DOUBLE_STAR; get_char(); }
            break;
        case '<':
            get_char();
            t->code = TK_LESS;
            if (cur_char_ == '=') { t->code = TK_LESS_EQUAL; get_char(); }
            else if (cur_char_ == '>') { t->code = TK_BOX; get_char(); }
            break;
        case '=':
            get_char();
            t->code = TK_EQUAL;
            if (cur_char_ == '>') { t->code = TK_ARROW; get_char(); }
            break;
        case '>':
            get_char();
            t->code = TK_GREATER;
            if (cur_char_ == '=') { t->code = TK_GREATER_EQUAL; get_char(); }
            break;
        case '/':
            get_char();
            t->code = TK_SLASH;
            if (cur_char_ == '=') { t->code = TK_NOT_EQUAL; get_char(); }
            break;
        case ':':
            get_char();
            t->code = TK_COLON;
            if (cur_char_ == '=') { t->code = TK_ASSIGN; get_char(); }
            break;
        case '-':
            get_char();
            if (cur_char_ == '-') {
                skip_line();
                continue;  // a comment: scan again
            }
            t->code = TK_MINUS;
            break;
        case '\'': {
            get_char();
            int literal = cur_char_;
            int32_t saved_line = reader_line_, saved_started = line_started_;
            get_char();
            if (cur_char_ == '\'' && last_scanned_ != TK_NAME) {
                t->code = TK_CHARACTER;
                t->value = literal;
                get_char();
            } else {
                // Resume at the character after the apostrophe (an attribute
                // name after a name, as in s'length).
                if (last_raw_byte_ >= 0) push_back_byte(last_raw_byte_);
                cur_char_ = literal;
                reader_line_ = saved_line;
                line_started_ = saved_started;
                t->code = TK_APOSTROPHE;
            }
            break;
        }
        case '"':
        case '%':  // '%' is the replacement character of '"'
            t->code = TK_STRING;
            t->value = read_string();
            break;
        case '\\':
            if (!vhdl93) {
                get_char();
                t->code = TK_UNKNOWN;
            } else {
                read_extended_identifier(t);
            }
            break;
        case END_OF_SOURCE:
            t->code = TK_END_OF_FILE;
            break;
        default:
            if (is_digit(c)) {
                read_number(t);
            } else if (is_letter(c)) {
                get_char();
                int lower = c | 0x20;
                if ((lower == 'b' || lower == 'o' || lower == 'x') && (cur_char_ == '"' || cur_char_ == '%')) {
                    t->code = lower == 'b' ? TK_BIT_STRING_B : lower == 'o' ? TK_BIT_STRING_O : TK_BIT_STRING_X;
                    t->value = read_string();
                } else {
                    read_word(c, t);
                }
            } else {
                t->code = TK_UNKNOWN;
                get_char();
            }
            break;
        }
        break;
    }
    last_scanned_ = t->code;
}

void Lexer::next() {
    previous_ = token_;
    if (lookahead_count_ > 0) {
        token_ = lookahead_[lookahead_head_];
        lookahead_head_ = (lookahead_head_ + 1) % LOOKAHEAD_SIZE;
        --lookahead_count_;
    } else {
        scan_token(&token_);
    }
}

void Lexer::peek(int32_t n) {
    if (n > LOOKAHEAD_SIZE) n = LOOKAHEAD_SIZE;  // the ring holds no more
    while (lookahead_count_ < n) {
        scan_token(&lookahead_[(lookahead_head_ + lookahead_count_) % LOOKAHEAD_SIZE]);
        ++lookahead_count_;
    }
}

int32_t token_value() { return token().value; }

double check_int_literal() {
    if (token().code == TK_INTEGER_NUMBER && token().long_digits) {
        report_error(lexer().position(), "C0171 : Numeric literal out of range");
        return INT32_MAX;
    }
    if (token().code == TK_INTEGER_NUMBER && std::fabs(token().real) > 2147483648.0) {
        report_error(lexer().position(), "C0032 : Integer range overflow");
        return 1.0;
    }
    return token().real;
}

const char* Lexer::string(int32_t n) const {
    string_entry_t* e = newest_string_;
    for (int32_t steps = string_count_ - n; steps > 0 && e; --steps) e = e->next;
    if (n <= 0 || !e) fatal_error(position(), "C0034 : Internal error: get_string.\n");
    return e->text;
}

int32_t Lexer::define_string() {
    if (!newest_string_) fatal_error(position(), "C0034 : Internal error: define_string");
    int32_t id = ++name_counter;
    insert_name(IDENT_NAME, newest_string_->text, id, name_hash(newest_string_->text));
    return id;
}

int32_t operator_designator(const char* text, int32_t* cls, int32_t* id) {
    if (ident_entry_t* e = find_name(text)) {
        *cls = e->cls;
        *id = e->id;
        return 1;
    }
    static const struct {
        const char* text;
        int32_t code;
    } operators[] = {{"<", TK_LESS},         {">", TK_GREATER},      {"&", TK_AMPERSAND},
                     {"+", TK_PLUS},         {"-", TK_MINUS},        {"/", TK_SLASH},
                     {"**", TK_DOUBLE_STAR}, {">=", TK_GREATER_EQUAL}, {"<=", TK_LESS_EQUAL},
                     {"*", TK_STAR},         {"=", TK_EQUAL},        {"/=", TK_NOT_EQUAL}};
    for (const auto& op : operators) {
        if (strcmp(op.text, text) == 0) {
            *cls = IDENT_RESERVED;
            *id = op.code;
            return 1;
        }
    }
    return 0;
}

void strip_underscores(char* text) {
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (*p != '_') *out++ = *p;
    *out = '\0';
}
