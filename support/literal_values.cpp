/*
 * Turns the text of integer, real and physical literals into numbers, and a list of unit names and
 * factors into a table. The small readers share one cursor, passed by reference and moved past
 * what they accept; the literal functions then insist that only blanks remain. Digits are
 * collected first and valued afterwards, either exactly in 64 bits or approximately in long
 * double. When a literal is refused, the caller's result is left unwritten.
 */
#include "literal_values.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skip_blanks(const char*& p) {
    while (is_blank(*p)) ++p;
}

// 99 lies above every base the parser accepts, so a test against the base also rejects other
// characters and the terminating zero.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Digits of the base with single underscores between them, appended as
// digit values; false when there is no digit or an underscore is misplaced.
bool read_digits(const char*& p, int base, std::vector<int>& out) {
    size_t before = out.size();
    while (true) {
        int d = digit_value(*p);
        // Only the first pass can fail here, since the loop goes on only when another digit
        // follows. 1_000 is read as four digits, while 1__0 and 1_ fail at the test after the
        // underscore.
        if (d >= base) return false;
        out.push_back(d);
        ++p;
        if (*p == '_') {
            ++p;
            if (digit_value(*p) >= base) return false;
        } else if (digit_value(*p) >= base) {
            return out.size() > before;
        }
    }
}

// An abstract literal: its digits (the integer part, then the fraction),
// its base and its exponent.
struct abstract_literal {
    int base = 10;
    std::vector<int> whole, fraction;
    bool real = false;
    long exponent = 0;
};

bool read_abstract_literal(const char*& p, abstract_literal* lit) {
    if (!read_digits(p, 10, lit->whole)) return false;
    if (*p == '#' || *p == ':') {
        // The mark that opens the based part has to close it too. 16#F.8#E1 has base 16, whole
        // digit 15, fraction digit 8 and exponent 1.
        char mark = *p++;
        long base = 0;
        for (int d : lit->whole) base = base * 10 + d;
        if (base < 2 || base > 16) return false;
        lit->base = static_cast<int>(base);
        lit->whole.clear();
        if (!read_digits(p, lit->base, lit->whole)) return false;
        if (*p == '.') {
            ++p;
            lit->real = true;
            if (!read_digits(p, lit->base, lit->fraction)) return false;
        }
        if (*p++ != mark) return false;
    } else if (*p == '.') {
        ++p;
        lit->real = true;
        if (!read_digits(p, 10, lit->fraction)) return false;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negative = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        std::vector<int> digits;
        if (!read_digits(p, 10, digits)) return false;
        for (int d : digits) {
            lit->exponent = lit->exponent * 10 + d;
            // Checked after each digit, so a long run of digits cannot overflow the exponent.
            if (lit->exponent > 100000) return false;
        }
        if (negative) {
            // An integer literal has no negative exponent.
            if (!lit->real) return false;
            lit->exponent = -lit->exponent;
        }
    }
    return true;
}

// The exact value of an integer literal, false when it exceeds 2^62.
bool exact_integer(const abstract_literal& lit, int64_t* value) {
    const int64_t limit = INT64_C(1) << 62;
    int64_t v = 0;
    for (int d : lit.whole) {
        // Tested before the multiplication, so v never passes the limit and the arithmetic cannot
        // overflow.
        if (v > (limit - d) / lit.base) return false;
        v = v * lit.base + d;
    }
    // Stopping at zero spares 0e100000 its pointless rounds; any other value meets the limit after
    // at most 62 multiplications.
    for (long i = 0; i < lit.exponent && v != 0; ++i) {
        if (v > limit / lit.base) return false;
        v *= lit.base;
    }
    *value = v;
    return true;
}

long double approximate(const abstract_literal& lit) {
    long double v = 0;
    for (int d : lit.whole) v = v * lit.base + d;
    long double scale = 1;
    for (int d : lit.fraction) {
        scale /= lit.base;
        v += d * scale;
    }
    // The exponent scales by the literal's own base: 16#F.8#E1 is 15.5 times 16, which is 248.
    return v * powl(static_cast<long double>(lit.base), static_cast<long double>(lit.exponent));
}

// An optional sign, then the literal; `real` tells whether it had a point.
bool read_signed(const char*& p, abstract_literal* lit, bool* negative) {
    skip_blanks(p);
    *negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    return read_abstract_literal(p, lit);
}

bool at_end(const char* p) {
    skip_blanks(p);
    return *p == 0;
}

bool is_identifier_character(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

const std::vector<literal_unit>& time_literal_units() {
    static const std::vector<literal_unit> units = {
        {"fs", 1},
        {"ps", INT64_C(1000)},
        {"ns", INT64_C(1000000)},
        {"us", INT64_C(1000000000)},
        {"ms", INT64_C(1000000000000)},
        {"sec", INT64_C(1000000000000000)},
        {"min", INT64_C(60000000000000000)},
        {"hr", INT64_C(3600000000000000000)},
    };
    return units;
}

bool integer_literal_value(const char* text, int32_t* value) {
    abstract_literal lit;
    bool negative = false;
    int64_t v = 0;
    if (!read_signed(text, &lit, &negative) || lit.real || !at_end(text) || !exact_integer(lit, &v)) return false;
    // Negating in 64 bits before the range test lets -2147483648 through while 2147483648 is
    // refused.
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool real_literal_value(const char* text, double* value) {
    abstract_literal lit;
    bool negative = false;
    if (!read_signed(text, &lit, &negative) || !at_end(text)) return false;
    long double v = approximate(lit);
    if (!std::isfinite(v) || v > 1.8e308L) return false;
    *value = static_cast<double>(negative ? -v : v);
    return true;
}

bool physical_literal_value(const char* text, const std::vector<literal_unit>& units, int64_t* count) {
    const char* p = text;
    skip_blanks(p);
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    abstract_literal lit;
    // The number may be absent: a unit name alone counts as one of that unit.
    bool number = isdigit(static_cast<unsigned char>(*p)) != 0;
    if (number && !read_abstract_literal(p, &lit)) return false;
    skip_blanks(p);
    const char* name = p;
    while (is_identifier_character(*p)) ++p;
    std::string unit(name, p);
    if (unit.empty() || !at_end(p)) return false;
    const literal_unit* found = nullptr;
    for (const literal_unit& u : units)
        if (strcasecmp(u.name.c_str(), unit.c_str()) == 0) found = &u;
    if (!found) return false;
    int64_t v = found->factor;
    if (number) {
        int64_t whole = 0;
        if (!lit.real && exact_integer(lit, &whole)) {
            // The division tests for overflow in advance. With hr, 2 gives 7200000000000000000 and
            // fits, while 3 is refused.
            if (whole != 0 && v > INT64_MAX / whole) return false;
            v *= whole;
        } else {
            long double product = approximate(lit) * static_cast<long double>(found->factor);
            // The negated comparison also refuses a NaN, for which the inner test is false.
            if (!(product < 9223372036854775807.0L)) return false;
            v = static_cast<int64_t>(llroundl(product));
        }
    }
    *count = negative ? -v : v;
    return true;
}

// Reads pairs such as "fs 1 ps 1000". A missing name or number discards the pairs read so far, so
// a malformed text gives the same empty list as a blank one.
std::vector<literal_unit> units_from_text(const char* text) {
    std::vector<literal_unit> units;
    const char* p = text;
    while (true) {
        skip_blanks(p);
        if (!*p) return units;
        const char* name = p;
        while (is_identifier_character(*p)) ++p;
        literal_unit u{std::string(name, p), 0};
        skip_blanks(p);
        char* end = nullptr;
        u.factor = strtoll(p, &end, 10);
        if (u.name.empty() || end == p) return {};
        p = end;
        units.push_back(u);
    }
}
