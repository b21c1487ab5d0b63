#include "sim_time.h"

#include <cmath>
#include <cstring>
#include <string>

#include "hooks.h"
#include "kernel_memory.h"

namespace {

// Digits of a time printed in full: 2^64 has 20, so 50 leave room.
constexpr int time_digits = 50;

struct time_unit {
    const char* name;
    // The factor in femtoseconds is scale × 10^power.
    uint32_t scale;
    int power;
};

const time_unit time_units[] = {
    {"fs", 1, 0},  {"ps", 1, 3},   {"ns", 1, 6},  {"us", 1, 9},
    {"ms", 1, 12}, {"sec", 1, 15}, {"min", 6, 16}, {"hr", 36, 17},
};

void (*design_failure_action)(const char*) = nullptr;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Multiplies a decimal digit string in place by a small factor.
void multiply_digits(std::string& digits, uint32_t factor) {
    uint32_t carry = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        uint32_t v = static_cast<uint32_t>(digits[i] - '0') * factor + carry;
        digits[i] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    while (carry) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
}

// Reads a decimal number (digits, an optional fraction and an optional
// exponent) at *p exactly as mantissa digits × 10^exponent. Returns false
// when there is no number; a leading '-' is noted in *negative.
bool scan_decimal(const char*& p, std::string& mantissa, long* exponent, bool* negative) {
    const char* s = p;
    *negative = false;
    if (*s == '+' || *s == '-') {
        *negative = *s == '-';
        ++s;
    }
    mantissa.clear();
    long exp = 0;
    bool any = false;
    for (; is_digit(*s); ++s, any = true) mantissa += *s;
    if (*s == '.') {
        ++s;
        for (; is_digit(*s); ++s, any = true) {
            mantissa += *s;
            --exp;
        }
    }
    if (!any) return false;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        bool minus = false;
        if (*e == '+' || *e == '-') minus = *e++ == '-';
        if (is_digit(*e)) {
            long value = 0;
            for (; is_digit(*e); ++e)
                if (value < 100000) value = value * 10 + (*e - '0');  // beyond any 64-bit value
            exp += minus ? -value : value;
            s = e;
        }
    }
    *exponent = exp;
    p = s;
    return true;
}

// The digits × 10^exponent truncated to an integer, when it fits in 64 bits.
bool digits_to_time(std::string digits, long exponent, sim_time* t) {
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        *t = 0;
        return true;
    }
    digits.erase(0, first);
    if (exponent < 0) {
        size_t drop = static_cast<size_t>(-exponent);
        digits = drop >= digits.size() ? std::string() : digits.substr(0, digits.size() - drop);
    } else {
        if (digits.size() + static_cast<size_t>(exponent) > 20) return false;
        digits.append(static_cast<size_t>(exponent), '0');
    }
    sim_time value = 0;
    for (char c : digits) {
        uint32_t d = static_cast<uint32_t>(c - '0');
        if (value > (time_never - d) / 10) return false;
        value = value * 10 + d;
    }
    *t = value;
    return true;
}

// A floating result stored as a TIME, or a reported failure.
// A TIME scaled by a REAL: the nearest count of femtoseconds (ties to even).
void store_time_result(int64_t* result, double value) {
    value = std::nearbyint(value);
    // Two's-complement 64-bit range: [-2^63, 2^63).
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
        *result = 0;
        report_design_failure("Time value out of range");
        return;
    }
    *result = static_cast<int64_t>(value);
}

}  // namespace

void dec_add(int n, const char* a, const char* b, char* out) {
    int carry = 0;
    for (int i = n - 1; i >= 0; --i) {
        int v = (a[i] - '0') + (b[i] - '0') + carry;
        out[i] = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
}

void dec_mul(int n, const char* a, const char* b, char* out) {
    std::string sum(static_cast<size_t>(n), '0');
    // Schoolbook product over the low n digits: digit i of a (from the right)
    // times digit j of b lands at position i + j from the right.
    for (int i = 0; i < n; ++i) {
        int da = a[n - 1 - i] - '0';
        if (da == 0) continue;
        int carry = 0;
        for (int j = 0; i + j < n; ++j) {
            int k = n - 1 - (i + j);
            int v = (sum[k] - '0') + da * (b[n - 1 - j] - '0') + carry;
            sum[k] = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
    }
    memcpy(out, sum.data(), static_cast<size_t>(n));
}

void dec_from_uint(int n, uint32_t value, char* out) {
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

char* time_to_text(sim_time t, int digits) {
    const int n = time_digits;
    if (digits < 0) digits = 0;
    if (digits > n - 1) digits = n - 1;
    char two_32[n], high[n], low[n], value[n];
    char one[n];
    dec_from_uint(n, 4294967295u, two_32);
    dec_from_uint(n, 1, one);
    dec_add(n, two_32, one, two_32);
    dec_from_uint(n, static_cast<uint32_t>(t >> 32), high);
    dec_mul(n, high, two_32, high);
    dec_from_uint(n, static_cast<uint32_t>(t), low);
    dec_add(n, high, low, value);

    std::string text(value, value + n);
    if (digits >= 1) {
        text.insert(text.size() - static_cast<size_t>(digits), 1, '.');
        size_t end = text.find_last_not_of('0');
        if (text[end] == '.') --end;
        text.erase(end + 1);
    }
    size_t start = text.find_first_not_of('0');
    if (start == std::string::npos)
        text = "0";
    else if (text[start] == '.')
        text.erase(0, start - 1);  // one zero before the point
    else
        text.erase(0, start);
    return save_string(text.c_str());
}

bool parse_time(const char* text, sim_time* t) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    std::string mantissa;
    long exponent = 0;
    bool negative = false;
    if (!scan_decimal(p, mantissa, &exponent, &negative)) return false;
    while (is_blank(*p)) ++p;
    const char* word = p;
    while (*p && !is_blank(*p)) ++p;
    std::string unit(word, p);

    const time_unit* found = &time_units[0];
    if (!unit.empty()) {
        found = nullptr;
        for (const time_unit& u : time_units)
            if (unit == u.name) found = &u;
        if (!found) {
            sim_error("Unknown unit");
            *t = 0;
            return false;
        }
    }
    multiply_digits(mantissa, found->scale);
    sim_time value;
    if (!digits_to_time(mantissa, exponent + found->power, &value)) return false;
    if (negative && value != 0) return false;
    *t = value;
    return true;
}

void time_add(int64_t* a, const int64_t* b) {
    *a = static_cast<int64_t>(static_cast<uint64_t>(*a) + static_cast<uint64_t>(*b));
}

void time_sub(int64_t* a, const int64_t* b) {
    *a = static_cast<int64_t>(static_cast<uint64_t>(*a) - static_cast<uint64_t>(*b));
}

void time_negate(int64_t* a) { *a = static_cast<int64_t>(0 - static_cast<uint64_t>(*a)); }

void time_max(const int64_t* a, const int64_t* b, int64_t* out) { *out = *a > *b ? *a : *b; }

void time_min(const int64_t* a, const int64_t* b, int64_t* out) { *out = *a < *b ? *a : *b; }

double time_to_double(const int64_t* a) { return static_cast<double>(*a); }

void set_design_failure_action(void (*action)(const char*)) { design_failure_action = action; }

void report_design_failure(const char* text) {
    if (design_failure_action)
        design_failure_action(text);
    else
        sim_error(text);
}

extern "C" int32_t _exp_i(int32_t base, int32_t exponent) {
    if (exponent < 0) {
        report_design_failure("Negative exponent of an integer");
        return 0;
    }
    if (base == 0) return exponent == 0 ? 1 : 0;
    if (base == 1) return 1;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    // Any other base leaves the 32-bit range within 32 factors.
    int64_t result = 1;
    for (int32_t e = 0; e < exponent; ++e) {
        result *= base;
        if (result < INT32_MIN || result > INT32_MAX) {
            report_design_failure("Value out of range");
            return 0;
        }
    }
    return static_cast<int32_t>(result);
}

extern "C" float _exp_f(float base, int32_t exponent) {
    const float result = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
    // A finite base whose power leaves the range of REAL.
    if (std::isinf(result) && std::isfinite(base) && !(base == 0.0f && exponent < 0))
        report_design_failure("Value out of range");
    return result;
}

extern "C" void _tmul_r(int64_t* result, const int64_t* t, float x) {
    store_time_result(result, static_cast<double>(*t) * static_cast<double>(x));
}

extern "C" void _tdiv_r(int64_t* result, const int64_t* t, float x) {
    if (x == 0.0f) {
        *result = 0;
        report_design_failure("Division by zero");
        return;
    }
    store_time_result(result, static_cast<double>(*t) / static_cast<double>(x));
}

extern "C" int32_t _tdiv_t(const int64_t* a, const int64_t* b) {
    if (*b == 0) {
        report_design_failure("Division by zero");
        return 0;
    }
    // Exact integer division: a quotient of large times in floating point
    // can be off by one.
    if (*b == -1 && *a == INT64_MIN) {
        report_design_failure("Integer value out of range");
        return 0;
    }
    int64_t q = *a / *b;
    if (q < INT32_MIN || q > INT32_MAX) report_design_failure("Integer value out of range");
    return static_cast<int32_t>(q);
}
