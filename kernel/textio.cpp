/*
 * Keeps the text lines that a design reads and writes, and converts values to and from their
 * characters. _readline fills a line from a file, _readf takes values off its front, _writef
 * appends formatted values at its end, and _writeline sends the text out and leaves an empty line.
 * A read parses with a scanner that has its own position, and the line is shortened only after
 * success. All of them share the rule that a line owns its characters, either in the object's own
 * block or in a separate one, so freeing and growing must first tell the two apart.
 */
#include "textio.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_objects.h"
#include "hooks.h"
#include "kernel_abi.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "text_lines.h"

namespace {

bool is_std_input(const file_record* r) { return r->id == std_input_id || (r->standard && r->stream == stdin); }
bool is_std_output(const file_record* r) { return r->id == std_output_id || (r->standard && r->stream == stdout); }

char* line_chars(line_object* l) { return const_cast<char*>(l->data); }

// A line made by an allocator (`L := new string'("...")`) keeps its
// characters right after the object, in one block; a line made here keeps
// them in a block of their own.
bool chars_apart(const line_object* l) { return l->data && l->data != reinterpret_cast<const char*>(l + 1); }

// Characters inside the object's block are not freed here, since they go when the object itself is
// freed. The null pointer left behind lets the object take new characters.
void free_chars(line_object* l) {
    if (chars_apart(l)) free(line_chars(l));
    l->data = nullptr;
}

// Takes over chars, which must be a malloc block or null. The bounds are 1 to length, so an empty
// line gets the null range 1 to 0.
line_object* new_line(char* chars, int32_t length) {
    auto* l = static_cast<line_object*>(safe_malloc(sizeof(line_object)));
    *l = {chars, 1, 1, length, length};
    return l;
}

// Stops at the first CR or LF, so one cut serves both line ends: "abc\r\n" and "abc\n" both give
// "abc".
std::string cut_at_line_end(const char* text) {
    return std::string(text, strcspn(text, "\r\n"));
}

// The width is a minimum: longer text is never cut. "TRUE" in width 6 becomes "  TRUE", or "TRUE
// " when left justified.
void pad(std::string& text, int32_t width, bool left_justified) {
    if (width <= 0 || text.size() >= static_cast<size_t>(width)) return;
    const std::string spaces(static_cast<size_t>(width) - text.size(), ' ');
    text = left_justified ? text + spaces : spaces + text;
}

// The %E text of a real with trailing fraction zeros, then a lone point,
// removed: 1.5 gives "1.5E+00", 2 gives "2E+00".
std::string real_exponent_text(double value) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%E", value);
    std::string text = buffer;
    const size_t e = text.find('E');
    if (e == std::string::npos) return text;  // INF or NAN
    std::string mantissa = text.substr(0, e);
    // The point stops the loop, so zeros of the whole part are never reached: "2.000000" shrinks
    // to "2." and then to "2".
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + text.substr(e);
}

// Bit elements are stored as the numbers 0 and 1, one a byte, and need '0' added to become
// characters; string elements are copied as they are.
std::string uvect_text(const void* value, bool bits) {
    auto* v = static_cast<const kernel_abi::_uvect_t*>(value);
    if (!v || v->info[0].length <= 0) return std::string();
    std::string text(static_cast<const char*>(v->data), static_cast<size_t>(v->info[0].length));
    if (bits)
        for (char& c : text) c = static_cast<char>(c + '0');
    return text;
}

struct time_unit {
    const char* name;
    uint64_t fs;
};
// The largest unit, hr, is 3.6e18 fs and still below 2^63, so a unit word alone fits the signed
// 64-bit result of a time read.
const time_unit time_units[] = {{"fs", 1},
                                {"ps", 1000},
                                {"ns", 1000000},
                                {"us", 1000000000},
                                {"ms", 1000000000000},
                                {"sec", 1000000000000000},
                                {"min", 60 * 1000000000000000ull},
                                {"hr", 3600 * 1000000000000000ull}};

// A unit word, whatever its case; 0 when unknown.
uint64_t unit_named(const std::string& word) {
    for (const time_unit& u : time_units)
        if (strcasecmp(u.name, word.c_str()) == 0) return u.fs;
    return 0;
}

// Reads values from the front of a line; a failed read leaves the line as it
// was.
class line_scanner {
public:
    // A null line or one without a positive length scans as empty text, so the reads need no null
    // test of their own.
    explicit line_scanner(const line_object* l)
        : text_(l ? l->data : nullptr), length_(l && l->length > 0 ? static_cast<size_t>(l->length) : 0) {}

    size_t position() const { return at_; }

    void skip_blanks() {
        while (at_ < length_ && isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    bool at_end() const { return at_ >= length_; }
    // Past the end this gives '\0', which is no digit, letter or sign, so the number and word
    // loops stop there without a bounds check.
    char peek(size_t ahead = 0) const { return at_ + ahead < length_ ? text_[at_ + ahead] : '\0'; }
    bool digit(size_t ahead = 0) const { return isdigit(static_cast<unsigned char>(peek(ahead))) != 0; }

    std::string take_digits() {
        std::string d;
        while (digit()) d += text_[at_++];
        return d;
    }
    std::string take_letters() {
        std::string w;
        while (isalpha(static_cast<unsigned char>(peek()))) w += text_[at_++];
        return w;
    }
    // Does not check the length: the caller must have made sure that n characters remain.
    std::string take(size_t n) {
        std::string s(text_ + at_, n);
        at_ += n;
        return s;
    }
    size_t remaining() const { return length_ - at_; }
    void restore(size_t position) { at_ = position; }

    // Takes a single character, so reading from "10" gives 1 and leaves "0" for the next read.
    bool bit(uint8_t* out) {
        skip_blanks();
        if (peek() != '0' && peek() != '1') return false;
        *out = static_cast<uint8_t>(text_[at_++] - '0');
        return true;
    }

    // Stops at the first character that is not a digit: "12abc" gives 12 and leaves "abc". A sign
    // without digits is refused, as is a value outside 32 bits.
    bool integer(int32_t* out) {
        skip_blanks();
        std::string number;
        if (peek() == '+' || peek() == '-') number += text_[at_++];
        const std::string digits = take_digits();
        if (digits.empty()) return false;
        number += digits;
        errno = 0;
        long long v = strtoll(number.c_str(), nullptr, 10);
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }

    bool real(float* out) {
        skip_blanks();
        std::string number;
        if (peek() == '+' || peek() == '-') number += text_[at_++];
        std::string digits = take_digits();
        if (peek() == '.') {
            ++at_;
            digits += ".";
            digits += take_digits();
        }
        // Digits on one side of the point are enough: "1." and ".5" are read, a lone "." is not.
        if (digits.empty() || digits == ".") return false;
        number += digits;
        // An exponent only when digits follow its letter and sign.
        if ((peek() == 'e' || peek() == 'E') &&
            (digit(1) || ((peek(1) == '+' || peek(1) == '-') && digit(2)))) {
            number += text_[at_++];
            // The character after the letter is taken unseen when it is no digit, because the test
            // above has already shown it to be a sign with a digit behind it. In "1e" the test
            // fails, so the value is 1 and "e" stays in the line.
            if (!digit()) number += text_[at_++];
            number += take_digits();
        }
        *out = strtof(number.c_str(), nullptr);
        return true;
    }

    // A number with an optional fraction and a unit, or a unit alone; units
    // in any case. A word after the number must be a unit.
    bool time(int64_t* out) {
        skip_blanks();
        const std::string whole = take_digits();
        std::string fraction;
        // The point belongs to the number only when a digit follows it; otherwise it stays in the
        // line.
        if (!whole.empty() && peek() == '.' && digit(1)) {
            ++at_;
            fraction = take_digits();
        }
        if (whole.empty()) {
            const uint64_t unit = unit_named(take_letters());
            if (unit == 0) return false;
            *out = static_cast<int64_t>(unit);
            return true;
        }
        // Kept so that blanks looked through in search of a unit stay in the line when no word
        // follows: "5  7" gives 5 fs and leaves "  7".
        const size_t after_number = at_;
        skip_blanks();
        const std::string word = take_letters();
        uint64_t unit = 1;
        if (word.empty()) {
            // A number alone is in femtoseconds.
            at_ = after_number;
        } else if ((unit = unit_named(word)) == 0) {
            // A word that names no unit of TIME: no time was written.
            return false;
        }
        // Whole part and fraction are scaled separately and then added: "1.5 ns" is 1000000 +
        // 500000 fs. What remains below one femtosecond is rounded, so "1.5 fs" gives 2.
        long double value = strtold(whole.c_str(), nullptr) * unit;
        if (!fraction.empty()) value += strtold(("0." + fraction).c_str(), nullptr) * unit;
        // The limit is 2^63, tested before the conversion because a larger value has no int64_t
        // result.
        if (value >= 9223372036854775808.0L) return false;
        *out = static_cast<int64_t>(llroundl(value));
        return true;
    }

private:
    const char* text_;
    size_t length_;
    size_t at_ = 0;
};

// Removes n characters from the front of a line.
void consume(line_object* l, size_t n) {
    // Besides saving work, this keeps memmove away from the null characters of an empty line, as
    // when a string of length 0 is read from it.
    if (n == 0) return;
    char* chars = line_chars(l);
    memmove(chars, chars + n, static_cast<size_t>(l->length) - n);
    l->length -= static_cast<int32_t>(n);
    // The left bound stays and the right one moves towards it. After 3 characters, 1 to 10 becomes
    // 1 to 7 and 10 downto 1 becomes 10 downto 4, both of length 7.
    if (l->direction & 0xff) l->right -= static_cast<int32_t>(n);
    else l->right += static_cast<int32_t>(n);
}

// Each case sets ok only when a whole value was read. The scanner works on its own position, so a
// case that breaks off early leaves the line untouched.
bool read_value(int32_t kind, line_object* l, void* destination) {
    line_scanner in(l);
    auto* out = static_cast<uint8_t*>(destination);
    bool ok = false;
    switch (kind) {
    case kTextBit:
        ok = in.bit(out);
        break;
    case kTextBitVector: {
        auto* v = static_cast<kernel_abi::_uvect_t*>(destination);
        const int32_t n = v->info[0].length > 0 ? v->info[0].length : 0;
        in.skip_blanks();
        // The elements must stand together: a vector of four is not read from "10 1", since the
        // blank is one of the four characters taken.
        if (in.remaining() < static_cast<size_t>(n)) break;
        const size_t start = in.position();
        std::string bits = in.take(static_cast<size_t>(n));
        if (bits.find_first_not_of("01") != std::string::npos) {
            in.restore(start);
            break;
        }
        for (int32_t i = 0; i < n; ++i) static_cast<uint8_t*>(v->data)[i] = static_cast<uint8_t>(bits[size_t(i)] - '0');
        ok = true;
        break;
    }
    case kTextBoolean: {
        in.skip_blanks();
        const std::string word = in.take_letters();
        if (strncasecmp(word.c_str(), "true", 4) == 0 && word.size() >= 4) {
            *out = 1;
            // Letters after the word are given back: "truex" takes five letters, returns one, and
            // leaves "x" in the line.
            in.restore(in.position() - (word.size() - 4));
            ok = true;
        } else if (strncasecmp(word.c_str(), "false", 5) == 0 && word.size() >= 5) {
            *out = 0;
            in.restore(in.position() - (word.size() - 5));
            ok = true;
        }
        break;
    }
    case kTextCharacter:
        // Blanks are not skipped here, because a blank is itself a character value.
        if (!in.at_end()) {
            *out = static_cast<uint8_t>(in.take(1)[0]);
            ok = true;
        }
        break;
    case kTextInteger: {
        int32_t v;
        if ((ok = in.integer(&v))) memcpy(out, &v, 4);
        break;
    }
    case kTextReal: {
        float v;
        if ((ok = in.real(&v))) memcpy(out, &v, 4);
        break;
    }
    case kTextString: {
        auto* v = static_cast<kernel_abi::_uvect_t*>(destination);
        const size_t n = v->info[0].length > 0 ? static_cast<size_t>(v->info[0].length) : 0;
        auto* chars = static_cast<char*>(v->data);
        if (in.remaining() < n) {
            // Too short: the whole line, then spaces; nothing consumed.
            const size_t have = in.remaining();
            // Moves the scanner only. The return below bypasses consume, so the line keeps its
            // text although the destination has been filled.
            memcpy(chars, in.take(have).data(), have);
            memset(chars + have, ' ', n - have);
            return false;
        }
        memcpy(chars, in.take(n).data(), n);
        ok = true;
        break;
    }
    case kTextTime: {
        int64_t v;
        if ((ok = in.time(&v))) memcpy(out, &v, 8);
        break;
    }
    default:
        sim_fatal("S0001 : Internal error: _readf");
    }
    if (ok) consume(l, in.position());
    return ok;
}

// floor(10 * r / d) for r < d, by repeated addition: 10 * r does not fit in
// 64 bits for the largest units; *r becomes the new remainder.
int next_decimal_digit(uint64_t* r, uint64_t d) {
    int digit = 0;
    uint64_t rest = 0;
    for (int i = 0; i < 10; ++i) {
        // Every time the sum passes d, one is added to the digit. For 1 / 4, ten additions of 1
        // pass 4 twice and leave 2, then ten additions of 2 pass it five times and leave 0: the
        // digits 2 and 5 of 0.25.
        rest += *r;  // below 2 * d: no overflow
        if (rest >= d) {
            rest -= d;
            ++digit;
        }
    }
    *r = rest;
    return digit;
}

// The magnitude divided by the divisor in exact decimal: the whole part,
// then one fraction digit for each digit of the divisor after its first
// (all of them for a power of ten), trailing zeros and a lone point left out.
std::string exact_quotient(uint64_t magnitude, uint64_t divisor) {
    std::string text = std::to_string(magnitude / divisor);
    uint64_t remainder = magnitude % divisor;
    std::string fraction;
    // 1500000 by 1000000 gives "1" with remainder 500000, whose first digit is 5 with nothing
    // left, so "1.5". A quotient that does not end is cut, not rounded: 20 sec in min gives 16
    // threes after the point.
    for (uint64_t d = divisor; d >= 10 && remainder != 0; d /= 10)
        fraction += static_cast<char>('0' + next_decimal_digit(&remainder, divisor));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

// WRITE of a TIME: the value as an exact multiple of the unit, then the
// unit's name; a unit that is not one of TIME's is shown in the power of ten
// below it, named by the nearest smaller unit.
std::string time_text(const int64_t* value, uint64_t unit) {
    const time_unit* named = nullptr;
    for (const time_unit& u : time_units)
        if (u.fs == unit) named = &u;
    uint64_t divisor = 1;
    int k = 0;
    for (uint64_t u = unit; u >= 10; u /= 10) ++k, divisor *= 10;
    static const char* const suffixes[] = {"fs", "ps", "ns", "us", "ms", "sec"};
    const char* suffix = named ? named->name : suffixes[k / 3 < 5 ? k / 3 : 5];
    // Needed for min and hr, which are no powers of ten: for min the loop above arrives at 10^16,
    // while the unit is 6 * 10^16.
    if (named) divisor = unit;
    // Negated as unsigned, because the magnitude of the lowest int64_t, 2^63, does not fit the
    // signed type.
    const uint64_t magnitude = *value < 0 ? 0 - static_cast<uint64_t>(*value) : static_cast<uint64_t>(*value);
    return (*value < 0 ? "-" : "") + exact_quotient(magnitude, divisor) + " " + suffix;
}

}  // namespace

// k is the power of ten of the unit in femtoseconds: 2500000 with k = 6 gives "2.5". %g keeps six
// significant digits. The buffer is overwritten by the next call on the same thread, so a caller
// that keeps the text must copy it.
const char* time_to_unit_text(const int64_t* time, int k) {
    static thread_local char buffer[64];
    // glibc writes the two-digit exponent that the text wants.
    snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*time) / pow(10.0, k));
    return buffer;
}

void _readline(int32_t id, line_object** line) {
    file_record* r = find_file(id);
    if (!r || !r->open) {
        // The return address has to be taken in the entry itself; inside a helper it would name a
        // place in this file instead of the caller's.
        file_operation_failed("S0017 : Attempt to read an unopened file", __builtin_return_address(0));
        return;
    }
    if (!file_allows(r, file_use::reading, __builtin_return_address(0))) return;
    if (!is_std_input(r) && at_end_of_file(r)) {
        file_operation_failed(std::string("S0010 : Read operation past end of ") + (r->name ? r->name : "") +
                                  " file (READLINE)",
                              __builtin_return_address(0));
        return;
    }
    std::string text;
    if (is_std_input(r)) {
        char* got = next_std_input_line();
        text = cut_at_line_end(got);
        // The buffer from next_std_input_line belongs to this function, and text already holds its
        // own copy.
        free(got);
    } else {
        // Room for the longest line and its CR LF.
        text = cut_at_line_end(read_line_within(r->stream, longest_text_line + 2).c_str());
    }
    // Refused before the line object is touched, so the caller's line keeps its old text. A file
    // line is read at most two characters beyond the limit, which is enough to notice that it is
    // too long.
    if (text.size() > longest_text_line) {
        file_operation_failed(std::string("S0010 : Line of more than ") + std::to_string(longest_text_line) +
                                  " characters in " + (r->name ? r->name : "std_input") + " file (READLINE)",
                              __builtin_return_address(0));
        return;
    }
    char* chars = nullptr;
    if (!text.empty()) {
        chars = static_cast<char*>(safe_malloc(text.size()));
        memcpy(chars, text.data(), text.size());
    }
    const int32_t length = static_cast<int32_t>(text.size());
    // An existing object is refilled in place, so its address does not change. Its old characters
    // must be released before the assignment overwrites the pointer to them.
    if (*line) {
        free_chars(*line);
        **line = {chars, 1, 1, length, length};
    } else {
        *line = new_line(chars, length);
    }
}

void _writeline(int32_t id, line_object** line) {
    file_record* r = find_file(id);
    if (!r || !r->open) {
        file_operation_failed("S0017 : Attempt write to an unopened file", __builtin_return_address(0));
        return;
    }
    if (!file_allows(r, file_use::writing, __builtin_return_address(0))) return;
    std::string text;
    if (*line) {
        // The text is copied out before the characters and the object are freed. A fresh empty
        // line takes their place, so the caller's pointer stays usable; a null line is written as
        // empty text and stays null.
        text = string_value_text(*line);
        free_chars(*line);
        free(*line);
        *line = new_line(nullptr, 0);
    }
    if (is_std_output(r)) {
        sim_print(text.c_str());
    } else {
        text += '\n';
        write_file_bytes(r, text.data(), text.size(), __builtin_return_address(0));
    }
}

void _readf(int32_t kind_word, line_object** line, void* destination, uint8_t* good) {
    // The low byte selects the type. A null line counts as a failed read, which ends in *good = 0
    // when the caller asked for that result and in a reported file error otherwise.
    const bool ok = *line && read_value(kind_word & 0xff, *line, destination);
    if ((kind_word & text_wants_good) && good)
        *good = ok ? 1 : 0;
    else if (!ok)
        file_operation_failed("S0010 : Read operation found no value of its type in the line (READ)",
                              __builtin_return_address(0));
}

// What value holds depends on the kind: the value itself for bit, boolean, character and integer,
// an address for vectors, strings, reals and times. digits_or_unit is a digit count for a real and
// the address of a 64-bit unit for a time. Returns the line's new length.
int32_t _writef(int32_t kind, line_object** line, uintptr_t value, int32_t justified, int32_t width,
                uintptr_t digits_or_unit) {
    std::string text;
    const void* address = reinterpret_cast<const void*>(value);
    switch (kind & 0xff) {
    case kTextBit:
        text = std::to_string(value & 0xff);
        break;
    case kTextBitVector:
        text = uvect_text(address, true);
        break;
    case kTextBoolean:
        text = (value & 0xff) ? "TRUE" : "FALSE";
        break;
    case kTextCharacter:
        text = std::string(1, static_cast<char>(value & 0xff));
        break;
    case kTextInteger:
        text = std::to_string(static_cast<int32_t>(value));
        break;
    case kTextReal: {
        float f;
        memcpy(&f, address, 4);
        const int32_t digits = static_cast<int32_t>(digits_or_unit);
        if (digits > 0) {
            // The first call only measures, since a large real with many digits has no small fixed
            // bound. 1.5 with 2 digits measures 4; the fifth character makes room for the
            // terminating null and is dropped again.
            const int n = snprintf(nullptr, 0, "%.*f", digits, double(f));
            text.resize(static_cast<size_t>(n) + 1);
            snprintf(&text[0], text.size(), "%.*f", digits, double(f));
            text.pop_back();
        } else {
            text = real_exponent_text(f);
        }
        break;
    }
    case kTextString:
        text = uvect_text(address, false);
        break;
    case kTextTime: {
        uint64_t unit;
        memcpy(&unit, reinterpret_cast<const void*>(digits_or_unit), 8);
        text = time_text(static_cast<const int64_t*>(address), unit);
        break;
    }
    default:
        sim_fatal("S0001 : Internal error: _writef");
    }
    pad(text, width, justified != 0);
    if (!*line) *line = new_line(nullptr, 0);
    line_object* l = *line;
    const size_t old_length = l->length > 0 ? static_cast<size_t>(l->length) : 0;
    if (!text.empty()) {
        char* grown;
        // Only separate characters start a malloc block and may be passed to realloc. Those inside
        // the object's block are copied to a new one, and their old space stays unused until the
        // object is freed.
        if (chars_apart(l)) {
            grown = static_cast<char*>(realloc(line_chars(l), old_length + text.size()));
            if (!grown) fatal_out_of_memory();
        } else {
            grown = static_cast<char*>(safe_malloc(old_length + text.size()));
            if (old_length) memcpy(grown, l->data, old_length);
        }
        memcpy(grown + old_length, text.data(), text.size());
        l->data = grown;
    }
    l->right += static_cast<int32_t>(text.size());
    l->length = static_cast<int32_t>(old_length + text.size());
    return l->length;
}

// A line that was never allocated counts as ended, just like an empty one; a line holding only
// blanks does not.
int32_t _endline(const line_object* line) { return !line || line->length <= 0; }

// The casts to void* drop the parameter types, so the compiler will not notice when a changed
// signature no longer matches what callers of the entry pass.
void register_textio_entries() {
    using namespace kernel_abi;
    register_kernel_entry(kKtReadline, reinterpret_cast<void*>(&_readline));
    register_kernel_entry(kKtWriteline, reinterpret_cast<void*>(&_writeline));
    register_kernel_entry(kKtReadf, reinterpret_cast<void*>(&_readf));
    register_kernel_entry(kKtWritef, reinterpret_cast<void*>(&_writef));
    register_kernel_entry(kKtEndline, reinterpret_cast<void*>(&_endline));
}
