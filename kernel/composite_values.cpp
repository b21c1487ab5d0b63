#include "composite_values.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "assertions.h"
#include "hooks.h"
#include "image_format.h"
#include "image_loader.h"
#include "kernel_abi.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "literal_values.h"
#include "name_table.h"
#include "process_stack.h"
#include "sim_time.h"
#include "simtypes.h"

namespace {

char* bounded_copy(const char* text, int32_t length) {
    if (length < 0 || !text) length = 0;
    if (length > cstr_limit) length = cstr_limit;
    char* copy = static_cast<char*>(safe_malloc(static_cast<size_t>(length) + 1));
    if (length) memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

// The descriptor named by a VHDL string, followed to a descriptor of another
// kind; a name the design does not know ends the kernel entry.
simtype_t* type_named(const char* name) {
    uint32_t id = id_of_name(name);
    simtype_t* type = id ? find_simtype(id, 0, false) : nullptr;
    if (!type) sim_fatal("S0005 : Internal error : find_simtype");
    return resolve_simtype(type);
}

// A physical type other than TIME comes with its units after its name
// ("dist um 1 mm 1000"): its literals are read with them.
bool physical_text_to_value(const char* units, const char* text, void* value) {
    int64_t count = 0;
    if (!physical_literal_value(text, units_from_text(units), &count) || count < INT32_MIN || count > INT32_MAX)
        return false;
    int32_t v = static_cast<int32_t>(count);
    memcpy(value, &v, 4);
    return true;
}

// The value and its text for 'VALUE; a text that is no value of the type is
// a failure of the design (the value stays 0). The type's name may carry
// words after a space: a physical type other than TIME its units, TIME the
// half of its 64-bit count wanted (`after` gets them).
void parse_value(const string_value* type_name, const string_value* text, simtype_t** type, void* value,
                 std::string* after) {
    char* name = string_to_cstr(type_name);
    char* words = strchr(name, ' ');
    if (words) *words++ = 0;
    *type = type_named(name);
    *after = words ? words : "";
    free(name);
    char* c = string_to_cstr(text);
    bool physical = !after->empty() && (*type)->kind != image_format::kTypeTime;
    bool read = physical ? physical_text_to_value(after->c_str(), c, value) : text_to_value(*type, c, value);
    if (!read) {
        // Built on the stack: the failure may end the process here.
        char message[300];
        snprintf(message, sizeof message, "'VALUE: \"%.250s\" is not a value of the type", c);
        free(c);
        report_design_failure(message);
        return;
    }
    free(c);
}

array_object* new_array_object(uint32_t element_size, const dimension_record& dim) {
    const size_t bytes = static_cast<size_t>(element_size) * static_cast<uint32_t>(dim.length > 0 ? dim.length : 0);
    auto* a = static_cast<array_object*>(_tmpmem(static_cast<int32_t>(sizeof(array_object) + bytes)));
    a->data = reinterpret_cast<uint8_t*>(a) + sizeof(array_object);
    a->descriptor = (element_size << 8) | 2;
    a->dims[0] = dim;
    return a;
}

uint64_t total_length(const array_object* a) {
    uint64_t n = 1;
    for (uint32_t i = 0; i < array_dimensions(a); ++i) n *= static_cast<uint32_t>(a->dims[i].length > 0 ? a->dims[i].length : 0);
    return n;
}

// One element of an ordering comparison: unsigned bytes, signed wider words.
int compare_element(const uint8_t* l, const uint8_t* r, int32_t size) {
    if (size == 2 || size == 4) {
        int32_t a = 0, b = 0;
        memcpy(&a, l, static_cast<size_t>(size));
        memcpy(&b, r, static_cast<size_t>(size));
        if (size == 2) a = int16_t(a), b = int16_t(b);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    int c = memcmp(l, r, static_cast<size_t>(size));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

char* string_to_cstr(const string_value* s) { return s ? bounded_copy(s->data, s->length) : bounded_copy(nullptr, 0); }

char* array_to_cstr(const array_object* a) {
    if (!a) return bounded_copy(nullptr, 0);
    uint64_t n = total_length(a);
    if (n > cstr_limit) n = cstr_limit;
    char* copy = static_cast<char*>(safe_malloc(n + 1));
    const uint8_t* data = static_cast<const uint8_t*>(a->data);
    for (uint64_t i = 0; i < n; ++i) copy[i] = static_cast<char>(data[i * array_element_size(a)]);
    copy[n] = 0;
    return copy;
}

string_value* new_string_value(const char* text, size_t length) {
    auto* s = static_cast<string_value*>(safe_malloc(sizeof(string_value) + length + 1));
    char* chars = reinterpret_cast<char*>(s + 1);
    memcpy(chars, text, length);
    chars[length] = 0;
    *s = {chars, 1, 1, static_cast<int32_t>(length), static_cast<int32_t>(length)};
    return s;
}

void array_shift(int32_t code, uint8_t* destination, const uint8_t* source, int32_t length, int32_t amount) {
    if (code < kRol || code > kSra) sim_fatal("S0001 : internal error: array_shift");
    if (length <= 0) return;
    // The source always goes through a copy, so that any overlap of the two
    // areas is safe.
    auto* copy = static_cast<uint8_t*>(_tmpmem(length));
    memcpy(copy, source, static_cast<size_t>(length));
    const int64_t len = length;
    int64_t n = amount < 0 ? -int64_t(amount) : amount;
    // Even codes (rol, sll, sla) move left for a non-negative amount.
    bool left = (code % 2 == 0) == (amount >= 0);
    if (code <= kRor) {
        n %= len;
        for (int64_t i = 0; i < len; ++i) destination[i] = copy[left ? (i + n) % len : (i - n + len) % len];
        return;
    }
    uint8_t fill = 0;
    if (code >= kSla) fill = left ? copy[len - 1] : copy[0];
    for (int64_t i = 0; i < len; ++i) {
        int64_t from = left ? i + n : i - n;
        destination[i] = from >= 0 && from < len ? copy[from] : fill;
    }
}

int32_t _array_cmp(int32_t code, const void* left, int32_t left_length, const void* right, int32_t right_length,
                   int32_t element_size) {
    const auto* l = static_cast<const uint8_t*>(left);
    const auto* r = static_cast<const uint8_t*>(right);
    if (code == kCmpEq || code == kCmpNe) {
        bool equal = left_length == right_length &&
                     (left_length <= 0 || memcmp(l, r, size_t(left_length) * uint32_t(element_size)) == 0);
        return equal == (code == kCmpEq);
    }
    if (code < kCmpLt || code > kCmpGe) return 0;
    int32_t m = left_length < right_length ? left_length : right_length;
    int order = 0;
    for (int32_t i = 0; i < m && order == 0; ++i)
        order = compare_element(l + size_t(i) * element_size, r + size_t(i) * element_size, element_size);
    if (order == 0) order = left_length < right_length ? -1 : left_length > right_length ? 1 : 0;
    switch (code) {
    case kCmpLt: return order < 0;
    case kCmpLe: return order <= 0;
    case kCmpGt: return order > 0;
    default: return order >= 0;
    }
}

array_object* _concat(const int32_t* block) {
    const int32_t right_size = block[0], left_size = block[1];
    const auto* right_at = reinterpret_cast<const uint8_t*>(block + 2);
    const uint8_t* left_at = right_at + (right_size > 0 ? right_size : 4);
    const array_object* right = nullptr;
    const array_object* left = nullptr;
    if (right_size <= 0) memcpy(&right, right_at, 4);
    if (left_size <= 0) memcpy(&left, left_at, 4);

    if (!left && !right) {
        array_object* a = new_array_object(static_cast<uint32_t>(left_size), {1, 0, 1, 2});
        memcpy(a->data, left_at, static_cast<size_t>(left_size));
        memcpy(static_cast<uint8_t*>(a->data) + left_size, right_at, static_cast<size_t>(left_size));
        return a;
    }
    if (!left || !right) {
        // One scalar joins an array at the end where it stands.
        const array_object* array = left ? left : right;
        const uint8_t* scalar = left ? right_at : left_at;
        const uint32_t size = array_element_size(array);
        dimension_record d = array->dims[0];
        const bool grow_high = (d.direction != 0) == (left != nullptr);
        if (grow_high) ++d.high; else --d.low;
        const int32_t old_length = d.length > 0 ? d.length : 0;
        d.length = old_length + 1;
        array_object* a = new_array_object(size, d);
        auto* out = static_cast<uint8_t*>(a->data);
        if (left) {
            memcpy(out, array->data, size_t(old_length) * size);
            memcpy(out + size_t(old_length) * size, scalar, size);
        } else {
            memcpy(out, scalar, size);
            memcpy(out + size, array->data, size_t(old_length) * size);
        }
        return a;
    }
    if (array_dimensions(left) == 1 && array_dimensions(right) == 1) {
        const uint32_t ls = array_element_size(left), rs = array_element_size(right);
        const uint32_t size = ls < rs ? ls : rs;
        const int32_t ln = left->dims[0].length > 0 ? left->dims[0].length : 0;
        const int32_t rn = right->dims[0].length > 0 ? right->dims[0].length : 0;
        dimension_record d = left->dims[0];
        if (d.direction) d.high += rn; else d.low -= rn;
        d.length = ln + rn;
        array_object* a = new_array_object(size, d);
        auto* out = static_cast<uint8_t*>(a->data);
        for (int32_t i = 0; i < ln; ++i) memcpy(out + size_t(i) * size, static_cast<uint8_t*>(left->data) + size_t(i) * ls, size);
        for (int32_t i = 0; i < rn; ++i)
            memcpy(out + size_t(ln + i) * size, static_cast<uint8_t*>(right->data) + size_t(i) * rs, size);
        return a;
    }
    if (total_length(right) == 0) return const_cast<array_object*>(left);
    if (total_length(left) == 0) return const_cast<array_object*>(right);
    bool same = array_dimensions(left) == array_dimensions(right);
    for (uint32_t i = 0; same && i < array_dimensions(left); ++i) same = left->dims[i].length == right->dims[i].length;
    if (!same) {
        fail_design_operation("S0019 : Improper arguments to concatenation operator", design_call_site());
        return nullptr;
    }
    array_object* a = new_array_object(4, {1, 0, 1, 2});
    memcpy(a->data, &left, 4);
    memcpy(static_cast<uint8_t*>(a->data) + 4, &right, 4);
    return a;
}

array_object* _new_uvect(const dimension_record* dimension) {
    const int32_t n = dimension->length > 0 ? dimension->length : 0;
    auto* a = static_cast<array_object*>(_tmpmem(24 + 4 * n));
    a->data = reinterpret_cast<uint8_t*>(a) + 24;
    a->descriptor = 1026;
    a->dims[0] = *dimension;
    return a;
}

// The type's name, followed for a physical type other than TIME by a
// space and the name of its primary unit, which the image ends with.
string_value* _image_i(const string_value* type_name, const void* value) {
    char* name = string_to_cstr(type_name);
    char* unit = strchr(name, ' ');
    if (unit) *unit++ = 0;
    simtype_t* type = type_named(name);
    // Array values arrive as the address of a cell that holds their address.
    if (is_array_type(type)) memcpy(&value, value, sizeof value);
    std::string text = value_image(type, value);
    // A character named by an identifier reads as that identifier.
    if (type->kind == image_format::kTypeCharacter) {
        std::string name = character_name(*static_cast<const unsigned char*>(value));
        if (!name.empty()) text = name;
    }
    // An enumeration literal that is an identifier reads in lower case;
    // character literals and extended identifiers keep theirs.
    if ((type->kind == image_format::kTypeEnumeration || type->kind == image_format::kTypeCharacter) && !text.empty() &&
        text[0] != '\'' && text[0] != '\\')
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (type->kind == image_format::kTypeTime) text += " fs";
    if (unit) text += std::string(" ") + unit;
    free(name);
    return new_string_value(text.data(), text.size());
}

// A TIME is asked for one 32-bit word at a time ("time low", "time high"):
// a count of femtoseconds is exact only in 64 bits.
int32_t _value_i(const string_value* type_name, const string_value* text) {
    simtype_t* type;
    uint64_t value = 0;
    std::string after;
    parse_value(type_name, text, &type, &value, &after);
    if (type->kind == image_format::kTypeTime) return static_cast<int32_t>(after == "high" ? value >> 32 : value);
    int32_t word = static_cast<int32_t>(value);
    return (type->flags & simtype_one_byte) ? (word & 0xff) : word;
}

double _value_f(const string_value* type_name, const string_value* text) {
    simtype_t* type;
    uint64_t value = 0;
    std::string after;
    parse_value(type_name, text, &type, &value, &after);
    if (type->kind == image_format::kTypeTime) return static_cast<double>(static_cast<int64_t>(value));
    float f;
    memcpy(&f, &value, 4);
    return f;
}

void register_composite_entries() {
    register_kernel_entry(kernel_abi::kKtArrayShift, reinterpret_cast<void*>(&array_shift));
    register_kernel_entry(kernel_abi::kKtConcat, reinterpret_cast<void*>(&_concat));
    register_kernel_entry(kernel_abi::kKtNewUvect, reinterpret_cast<void*>(&_new_uvect));
    register_kernel_entry(kernel_abi::kKtImage, reinterpret_cast<void*>(&_image_i));
    register_kernel_entry(kernel_abi::kKtValueI, reinterpret_cast<void*>(&_value_i));
    register_kernel_entry(kernel_abi::kKtValueF, reinterpret_cast<void*>(&_value_f));
    set_import_binding(kernel_abi::kImportArrayCmp, reinterpret_cast<void*>(&_array_cmp));
}
