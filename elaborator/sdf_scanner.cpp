/*
 * Turns SDF text into tokens, one per sdf_scan call. Each call skips whitespace and comments,
 * picks the token from one or two characters of lookahead, and hands strings, numbers and names to
 * helpers that move the shared position pos_ past what they accept. Names are looked up in a
 * file-wide keyword table, which init_sdf_keywords must fill first; until then keywords come back
 * as plain names. The end of the text is itself a token.
 */
#include "sdf_scanner.h"

#include <cctype>
#include <unordered_map>

#include "elab_messages.h"
#include "ident_table.h"
#include "messages.h"
#include "sdf_tree.h"

namespace {

// The SDF keywords, keyed by their upper-case text.
std::unordered_map<std::string, int32_t> sdf_keyword_table;

std::string upper(const std::string& text) {
    std::string u = text;
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
    for (char& c : u) c = (char)toupper((unsigned char)c);
    return u;
}

bool is_letter(char c) { return isalpha((unsigned char)c) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exponent digits beyond this many are refused.
const size_t max_exponent_digits = 255;

}  // namespace

void init_sdf_keywords() {
    // A filled table marks the work as done, so repeated calls are harmless.
    if (!sdf_keyword_table.empty()) return;
    const struct {
        const char* text;
        int32_t code;
    } keywords[] = {
        {"DELAYFILE", SDF_DELAYFILE}, {"SDFVERSION", SDF_SDFVERSION}, {"DESIGN", SDF_DESIGN},
        {"DATE", SDF_DATE}, {"VENDOR", SDF_VENDOR}, {"PROGRAM", SDF_PROGRAM}, {"VERSION", SDF_VERSION},
        {"DIVIDER", SDF_DIVIDER}, {"VOLTAGE", SDF_VOLTAGE}, {"PROCESS", SDF_PROCESS},
        {"TEMPERATURE", SDF_TEMPERATURE}, {"TIMESCALE", SDF_TIMESCALE}, {"ns", SDF_NS}, {"ps", SDF_PS},
        {"us", SDF_US}, {"CELL", SDF_CELL}, {"CELLTYPE", SDF_CELLTYPE}, {"INSTANCE", SDF_INSTANCE},
        {"z0", SDF_Z0}, {"z1", SDF_Z1}, {"CORRELATION", SDF_CORRELATION}, {"DELAY", SDF_DELAY},
        {"PATHPULSE", SDF_PATHPULSE}, {"GLOBALPATHPULSE", SDF_GLOBALPATHPULSE}, {"ABSOLUTE", SDF_ABSOLUTE},
        {"IOPATH", SDF_IOPATH}, {"posedge", SDF_POSEDGE}, {"negedge", SDF_NEGEDGE}, {"COND", SDF_COND},
        {"PORT", SDF_PORT}, {"INTERCONNECT", SDF_INTERCONNECT}, {"NETDELAY", SDF_NETDELAY},
        {"DEVICE", SDF_DEVICE}, {"INCREMENT", SDF_INCREMENT}, {"TIMINGCHECK", SDF_TIMINGCHECK},
        {"SETUP", SDF_SETUP}, {"HOLD", SDF_HOLD}, {"SETUPHOLD", SDF_SETUPHOLD}, {"RECOVERY", SDF_RECOVERY},
        {"SKEW", SDF_SKEW}, {"WIDTH", SDF_WIDTH}, {"PERIOD", SDF_PERIOD}, {"NOCHANGE", SDF_NOCHANGE},
        {"PATHCONTRAINT", SDF_PATHCONTRAINT}, {"SUM", SDF_SUM}, {"DIFF", SDF_DIFF},
        {"SKEWCONTRAINT", SDF_SKEWCONTRAINT},
    };
    // Keys are folded here and lookups fold their text too, so keywords match in any case: `ns`,
    // `NS` and `Ns` all give SDF_NS.
    for (const auto& k : keywords) sdf_keyword_table[upper(k.text)] = k.code;
}

// Returns 0 for text that is not a keyword, so no keyword may have the code 0.
int32_t sdf_keyword_code(const std::string& text) {
    auto it = sdf_keyword_table.find(upper(text));
    return it == sdf_keyword_table.end() ? 0 : it->second;
}

// `/*` .. `*/`; at the end of the input the comment does not match.
bool sdf_scanner::skip_block_comment() {
    if (at(pos_ + 1) != '*') return false;
    for (size_t p = pos_ + 2; at(p); ++p)
        if (at(p) == '*' && at(p + 1) == '/') {
            pos_ = p + 2;
            return true;
        }
    return false;
}

// `//` up to the next carriage return or newline.
bool sdf_scanner::skip_line_comment() {
    if (at(pos_ + 1) != '/') return false;
    size_t p = pos_ + 2;
    while (at(p) && at(p) != '\r' && at(p) != '\n') ++p;
    // The line end stays unread; the whitespace loop in sdf_scan takes it.
    pos_ = p;
    return true;
}

// Digits and dots in any order, then an upper-case `E` with its digits.
void sdf_scanner::scan_number() {
    while (is_digit(current()) || current() == '.') ++pos_;
    if (current() != 'E') return;
    ++pos_;
    size_t digits = 0;
    while (is_digit(current())) {
        // The count is raised before the test, so 255 exponent digits pass and the 256th is fatal.
        if (++digits > max_exponent_digits) fatal_error("Number to long");
        ++pos_;
    }
}

// Up to a double quote that no backslash precedes.
void sdf_scanner::scan_string() {
    ++pos_;
    while (current()) {
        // Looking one character back is in range because the opening quote has been passed. For
        // `""` that character is the quote itself, so the empty string ends at once.
        if (current() == '"' && text_[pos_ - 1] != '\\') {
            ++pos_;
            return;
        }
        ++pos_;
    }
    // With no closing quote the rest of the input has been consumed; the caller still returns
    // SDF_STRING, and the next scan gives SDF_EOF.
    print_error(format_message("invalid %s token", "string_literal"));
}

// A name: the text without its backslashes, a keyword's code or code 36.
// Every name that is not an SDF keyword is a name, whatever the identifier
// table holds for it (`in`, `out` and `next` are port names here).
int32_t sdf_scanner::scan_name(int32_t* value) {
    std::string name;
    for (;;) {
        char c = current();
        // A backslash admits any following character, even a leading digit or punctuation:
        // `bus\[3\]` becomes the name `bus[3]`.
        if (c == '\\' && at(pos_ + 1)) {
            name += at(pos_ + 1);
            pos_ += 2;
        } else if (is_letter(c) || c == '_' || (is_digit(c) && !name.empty())) {
            name += c;
            ++pos_;
        } else {
            break;
        }
    }
    // A keyword returns before interning, so *value is written only on the way to SDF_NAME.
    if (int32_t code = sdf_keyword_code(name)) return code;
    int32_t cls = 0;
    intern_name(name.c_str(), &cls, value);
    return SDF_NAME;
}

sdf_scanned_token sdf_scanner::sdf_scan() {
    sdf_scanned_token t;
    size_t scan_begin = pos_;
    for (;;) {
        while (current() && isspace((unsigned char)current())) ++pos_;
        // Loops because blanks and comments may alternate. A `/` that starts neither kind of
        // comment falls through to the switch.
        if (current() == '/' && (skip_block_comment() || skip_line_comment())) continue;
        break;
    }
    size_t start = pos_;
    char c = current();
    char next = at(pos_ + 1);
    // Moves pos_ only when called, so the lookahead in the conditions and arguments below still
    // counts from the token's first character.
    auto take = [&](int32_t code, size_t length) {
        pos_ += length;
        return code;
    };
    switch (c) {
    // pos_ does not move, so further calls keep returning SDF_EOF.
    case '\0': t.code = SDF_EOF; break;
    case '(': t.code = take(SDF_LPAREN, 1); break;
    case ')': t.code = take(SDF_RPAREN, 1); break;
    case ':': t.code = take(SDF_COLON, 1); break;
    case '+': t.code = take(SDF_PLUS, 1); break;
    case '-': t.code = take(SDF_MINUS, 1); break;
    case '*': t.code = take(SDF_STAR, 1); break;
    case '[': t.code = take(SDF_LBRACKET, 1); break;
    case ']': t.code = take(SDF_RBRACKET, 1); break;
    case '?': t.code = take(SDF_QUESTION, 1); break;
    case '{': t.code = take(SDF_LBRACE, 1); break;
    case '}': t.code = take(SDF_RBRACE, 1); break;
    case ',': t.code = take(SDF_COMMA, 1); break;
    case '%': t.code = take(SDF_PERCENT, 1); break;
    case '/': t.code = take(SDF_SLASH, 1); break;
    case '!':
        if (next == '=') t.code = at(pos_ + 2) == '=' ? take(SDF_NE3, 3) : take(SDF_NE, 2);
        else t.code = take(SDF_NOT, 1);
        break;
    case '=':
        if (next == '=') t.code = at(pos_ + 2) == '=' ? take(SDF_EQ3, 3) : take(SDF_EQ, 2);
        else t.code = take(SDF_BAD_CHAR, 1);
        break;
    case '~':
        t.code = next == '&' ? take(SDF_NAND, 2) : next == '^' ? take(SDF_XNOR2, 2) : next == '|' ? take(SDF_NOR, 2)
                                                                                             : take(SDF_TILDE, 1);
        break;
    case '&': t.code = next == '&' ? take(SDF_LAND, 2) : take(SDF_AND, 1); break;
    case '|': t.code = next == '|' ? take(SDF_LOR, 2) : take(SDF_OR, 1); break;
    case '^': t.code = next == '~' ? take(SDF_XNOR, 2) : take(SDF_XOR, 1); break;
    case '<': t.code = next == '<' ? take(SDF_SHL, 2) : next == '=' ? take(SDF_LE, 2) : take(SDF_LT, 1); break;
    case '>': t.code = next == '=' ? take(SDF_GE, 2) : next == '>' ? take(SDF_SHR, 2) : take(SDF_GT, 1); break;
    case '\'':
        // The digit is added to the code for 0, so the codes for `'b0` and `'b1` must be
        // consecutive, as must those for `'B0` and `'B1`.
        if ((next == 'b' || next == 'B') && (at(pos_ + 2) == '0' || at(pos_ + 2) == '1'))
            t.code = take((next == 'b' ? SDF_b0 : SDF_B0) + (at(pos_ + 2) - '0'), 3);
        else
            t.code = take(SDF_BAD_CHAR, 1);
        break;
    case '"':
        scan_string();
        t.code = SDF_STRING;
        break;
    default:
        // Must come before the number test, which would split `0z` into the number `0` and the
        // name `z`.
        if ((c == '0' || c == '1') && next == 'z') {
            t.code = take(c == '0' ? SDF_0Z : SDF_1Z, 2);
        } else if (is_digit(c) || c == '.') {
            scan_number();
            t.code = SDF_NUMBER;
        } else if (is_letter(c) || c == '_' || (c == '\\' && next)) {
            t.code = scan_name(&t.value);
        } else {
            // Consumes the unknown character, so the next scan gets past it.
            t.code = take(SDF_BAD_CHAR, 1);
        }
    }
    // The raw source text: strings keep their quotes and names their backslashes, unlike the
    // interned name.
    t.text = text_.substr(start, pos_ - start);
    // Counts from where the call began, not from the token, so line ends in skipped blanks and
    // comments are included, as are those inside a string. Adding up newlines over all tokens
    // gives the line reached.
    for (size_t p = scan_begin; p < pos_; ++p)
        if (text_[p] == '\n') ++t.newlines;
    return t;
}
