// A VHDL string as generated code hands it to the kernel: the address of
// the characters, then direction, left bound, right bound and length.
#pragma once

#include <cstdint>
#include <string>

struct string_value {
    const char* data;
    int32_t direction;
    int32_t left;
    int32_t right;
    int32_t length;
};

// The characters of a string value; empty for a null pointer.
inline std::string string_value_text(const string_value* s) {
    if (!s || !s->data || s->length <= 0) return std::string();
    return std::string(s->data, static_cast<size_t>(s->length));
}
