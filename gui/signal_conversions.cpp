#include "signal_conversions.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The characters inside the literals of a list, in order: white space may
// come before each literal; a literal is quote, character, quote. The first
// thing that is not a whole literal ends the list, so a text that ends
// inside a literal is never read past its end.
std::string literal_characters(const std::string& list) {
    std::string out;
    size_t i = 0;
    for (;;) {
        while (i < list.size() && isspace(static_cast<unsigned char>(list[i]))) ++i;
        if (i + 2 >= list.size() || list[i] != '\'' || list[i + 2] != '\'') break;
        out += list[i + 1];
        i += 3;
    }
    return out;
}

// A decimal number held as digits, least significant first.
class decimal {
public:
    void double_and_add(int bit) {
        int carry = bit;
        for (int& d : digits_) {
            int v = d * 2 + carry;
            d = v % 10;
            carry = v / 10;
        }
        if (carry) digits_.push_back(carry);
    }
    std::string text() const {
        if (digits_.empty()) return "0";
        std::string out;
        for (auto it = digits_.rbegin(); it != digits_.rend(); ++it) out += static_cast<char>('0' + *it);
        return out;
    }

private:
    std::vector<int> digits_;
};

bool only_bits(const std::string& bits) { return bits.find_first_not_of("01") == std::string::npos; }

std::string unsigned_text(const std::string& bits) {
    decimal value;
    for (char b : bits) value.double_and_add(b == '1');
    return value.text();
}

std::string bit_literals(uint32_t value, int length, char above_32) {
    if (length < 1 || length > max_vector_length) return "";
    std::string out;
    for (int bit = length - 1; bit >= 0; --bit) {
        char c = bit >= 32 ? above_32 : ((value >> bit) & 1 ? '1' : '0');
        if (!out.empty()) out += ' ';
        out += '\'';
        out += c;
        out += '\'';
    }
    return out;
}

uint32_t read_number(const char* text) { return static_cast<uint32_t>(strtoul(text, nullptr, 0)); }

}  // namespace

std::string vec_str(const std::string& vector) { return literal_characters(vector); }

std::string str_vec(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!out.empty()) out += ' ';
        out += '\'';
        out += c;
        out += '\'';
    }
    return out;
}

std::string vec_uint(const std::string& vector) {
    std::string bits = literal_characters(vector);
    return only_bits(bits) ? unsigned_text(bits) : "UNKNOWN";
}

std::string vec_int(const std::string& vector) {
    std::string bits = literal_characters(vector);
    if (!only_bits(bits)) return "UNKNOWN";
    if (bits.empty() || bits[0] == '0') return unsigned_text(bits);
    // The magnitude of a negative two's complement number: invert, add one.
    for (char& b : bits) b = b == '1' ? '0' : '1';
    for (size_t i = bits.size(); i-- > 0;) {
        if (bits[i] == '0') {
            bits[i] = '1';
            break;
        }
        bits[i] = '0';
    }
    return "-" + unsigned_text(bits);
}

std::string uint_vec(const std::string& number, int length) {
    return bit_literals(read_number(number.c_str()), length, '0');
}

std::string int_vec(const std::string& number, int length) {
    if (number.empty() || number[0] != '-') return uint_vec(number, length);
    uint32_t magnitude = read_number(number.c_str() + 1);
    // Bits above 32 extend the sign; minus zero is zero.
    return bit_literals(0u - magnitude, length, magnitude ? '1' : '0');
}
