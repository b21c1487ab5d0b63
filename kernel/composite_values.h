// Run-time support for composite values: shifts, rotates, comparison and
// concatenation of arrays, 'IMAGE and 'VALUE by type name, and the two
// conversions of VHDL strings to C strings that files and messages use.
#pragma once

#include <cstdint>

#include "string_value.h"

// Bounds of one dimension: low and high are the smaller and larger index
// whatever the direction (non-zero ascending).
struct dimension_record {
    int32_t direction;
    int32_t low;
    int32_t high;
    int32_t length;
};

// A self-describing array: the element data, a descriptor word (number of
// dimensions plus one in the low byte, element size above it), then one
// dimension record per dimension.
struct array_object {
    void* data;
    uint32_t descriptor;
    dimension_record dims[1];
};

inline uint32_t array_dimensions(const array_object* a) { return (a->descriptor & 0xff) - 1; }
inline uint32_t array_element_size(const array_object* a) { return a->descriptor >> 8; }

// Operator codes of array_shift and _array_cmp.
enum shift_code : int32_t { kRol = 24, kRor = 25, kSll = 26, kSrl = 27, kSla = 28, kSra = 29 };
enum compare_code : int32_t { kCmpEq = 16, kCmpNe = 17, kCmpLt = 18, kCmpLe = 19, kCmpGt = 20, kCmpGe = 21 };

// Longest text the C-string conversions copy.
constexpr int32_t cstr_limit = 1023;

// safe_malloc copies, NUL-terminated, of at most cstr_limit characters; the
// caller frees them. array_to_cstr takes the first byte of each element.
char* string_to_cstr(const string_value* s);
char* array_to_cstr(const array_object* a);

// A string value of a copy of text, in one heap block (safe_malloc).
string_value* new_string_value(const char* text, size_t length);

extern "C" {
void array_shift(int32_t code, uint8_t* destination, const uint8_t* source, int32_t length, int32_t amount);
int32_t _array_cmp(int32_t code, const void* left, int32_t left_length, const void* right, int32_t right_length,
                   int32_t element_size);
array_object* _concat(const int32_t* block);
array_object* _new_uvect(const dimension_record* dimension);
string_value* _image_i(const string_value* type_name, const void* value);
int32_t _value_i(const string_value* type_name, const string_value* text);
double _value_f(const string_value* type_name, const string_value* text);
}

// Binds the composite-value words of the kernel table and the import of
// _array_cmp.
void register_composite_entries();
