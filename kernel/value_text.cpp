// Values as text and text as values, by run-time type descriptor.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image_format.h"
#include "kernel_abi.h"
#include "kernel_memory.h"
#include "literal_values.h"
#include "name_table.h"
#include "sim_time.h"
#include "simtypes.h"

using namespace image_format;

namespace {

// The text of the last value_image, element_image or scalar_image call.
thread_local std::string image_text;

// Copies with memcpy, so value needs no particular alignment; a pointer into the middle of a
// record or array can be read this way.
template <class T>
T load(const void* value) {
    T v;
    memcpy(&v, value, sizeof v);
    return v;
}

// snprintf returns the length the whole text needs, without the terminator. When that does not fit
// the stack buffer, a second pass formats into a string of exactly the needed size.
void append_number(std::string& out, const char* format, double value) {
    char buffer[64];
    int n = snprintf(buffer, sizeof buffer, format, value);
    // A length of exactly 64 is already too long, because the terminator needs a byte as well.
    if (n >= static_cast<int>(sizeof buffer)) {
        std::string big(static_cast<size_t>(n) + 1, 0);
        snprintf(&big[0], big.size(), format, value);
        out.append(big.c_str());
    } else {
        out.append(buffer);
    }
}

// Takes ownership of text: it is freed here, so it must come from malloc and must not be used by
// the caller afterwards.
void append_owned(std::string& out, char* text) {
    out += text;
    free(text);
}

// An enumeration value occupies one byte or four, told apart by the type's flag; text_to_value
// picks the width by the same flag, and the two must agree.
uint32_t enum_position(simtype_t* type, const void* value) {
    return (type->flags & simtype_one_byte) ? load<uint8_t>(value) : load<uint32_t>(value);
}

// Expects a type that has already been resolved. Kinds without a case here, such as records and
// arrays, add no text. With bit_as_position a bit byte of 2 gives '2'; without it any nonzero byte
// gives '1'.
void append_scalar(std::string& out, simtype_t* type, const void* value, bool bit_as_position) {
    switch (type->kind) {
    case kTypeInteger:
        out += std::to_string(load<int32_t>(value));
        break;
    case kTypeReal:
        append_number(out, "%f", load<float>(value));
        break;
    case kTypeBit:
        out += '\'';
        out += bit_as_position ? static_cast<char>('0' + load<uint8_t>(value)) : load<uint8_t>(value) ? '1' : '0';
        out += '\'';
        break;
    case kTypeTime: {
        int64_t t = load<int64_t>(value);
        if (t < 0) out += '-';
        // The minus sign is already written, so only the magnitude is formatted. Negating in
        // unsigned arithmetic keeps the most negative int64_t defined: it becomes 2^63, which
        // int64_t cannot hold.
        append_owned(out, time_to_text(t < 0 ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t), 0));
        break;
    }
    case kTypeBoolean:
        out += load<uint8_t>(value) ? "true" : "false";
        break;
    case kTypeCharacter:
        out += '\'';
        out += load<char>(value);
        out += '\'';
        break;
    case kTypeEnumeration: {
        uint32_t position = enum_position(type, value);
        // A position past the literals is shown as its number.
        if (position < type->literal_count)
            append_owned(out, literal_name(type->literals[position]));
        else
            out += std::to_string(position);
        break;
    }
    default:
        break;
    }
}

// Recurses through composites and resolves the type at each level, so callers may pass unresolved
// types. Only nested records and arrays get braces: an array of the two records (1,2) and (3,4)
// reads {1,2},{3,4}. Strings are added without quotes or braces at either level.
void append_value(std::string& out, simtype_t* type, const void* value, bool nested) {
    type = resolve_simtype(type);
    const char* bytes = static_cast<const char*>(value);
    switch (type->kind) {
    case kTypeString: {
        auto header = static_cast<const kernel_abi::_uvect_t*>(value);
        if (header->data && header->info[0].length > 0)
            out.append(static_cast<const char*>(header->data), static_cast<size_t>(header->info[0].length));
        break;
    }
    case kTypeRecord: {
        if (nested) out += '{';
        uint32_t offset = 0;
        for (simtype_field* f = type->fields; f; f = f->next) {
            if (f != type->fields) out += ',';
            append_value(out, f->type, bytes + offset, true);
            // Fields carry no offset of their own; each one starts where the sizes of the fields
            // before it add up to. element_image makes the same walk, so a change of layout has to
            // be made in both.
            offset += value_size(f->type, nullptr);
        }
        if (nested) out += '}';
        break;
    }
    case kTypeConstrainedArray:
    case kTypeUnconstrainedArray: {
        if (nested) out += '{';
        const char* data = static_cast<const char*>(array_data(type, value));
        // An array without data counts as empty, so the loop below never touches the null pointer.
        uint32_t count = data ? element_count(type, value) : 0;
        uint32_t size = value_size(type->element, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            if (i) out += ',';
            append_value(out, type->element, data + size_t(i) * size, true);
        }
        if (nested) out += '}';
        break;
    }
    case kTypeAccess: {
        // The value is itself a pointer to the designated object. The nested flag is passed on
        // unchanged, so a record reached from the outermost access value still gets no braces.
        const void* designated = load<const void*>(value);
        if (!designated)
            out += "NULL";
        else
            append_value(out, type->element, designated, nested);
        break;
    }
    default:
        append_scalar(out, type, value, false);
    }
}

std::string trimmed(const char* text) {
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t') ++begin;
    // The end never moves before begin, so text made only of blanks gives an empty string. Line
    // ends are stripped only at the back.
    const char* end = begin + strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
    return std::string(begin, end);
}

// The names of the characters that CHARACTER declares by identifiers:
// the control characters, DEL and C128 .. C159; null for the others.
const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FSP", "GSP", "RSP", "USP"};

// An empty result means that the code has no identifier; text_to_value relies on that to skip it.
// Code 130 gives C130.
std::string named_character(unsigned char c) {
    if (c < 32) return kControlNames[c];
    if (c == 127) return "DEL";
    if (c >= 128 && c < 160) return "C" + std::to_string(c);
    return std::string();
}

// The character of a quoted character literal such as '1'.
bool quoted_character(const std::string& text, char* c) {
    // Only the length and the outer quotes are tested, so the middle character may itself be a
    // quote.
    if (text.size() != 3 || text[0] != '\'' || text[2] != '\'') return false;
    *c = text[1];
    return true;
}

bool literal_matches(uint32_t id, const std::string& text) {
    char* literal = literal_name(id);
    // Identifiers match regardless of case, character literals exactly.
    bool same = literal[0] == '\'' ? text == literal : strcasecmp(literal, text.c_str()) == 0;
    // literal_name hands over an allocated string, so it is freed after the comparison on both
    // outcomes.
    free(literal);
    return same;
}

}  // namespace

std::string character_name(unsigned char c) { return named_character(c); }

// The pointer refers to the buffer shared with element_image and scalar_image. It holds this text
// until the next call of one of the three on the same thread, so copy it to keep two images at
// once.
const char* value_image(simtype_t* type, const void* value) {
    image_text.clear();
    append_value(image_text, type, value, false);
    return image_text.c_str();
}

// n counts from zero over record fields or array elements. An n past the end, an array without
// data, or a type that is neither record nor array gives an empty string.
const char* element_image(simtype_t* type, const void* value, uint32_t n) {
    image_text.clear();
    type = resolve_simtype(type);
    if (type->kind == kTypeRecord) {
        uint32_t offset = 0;
        // n counts down as the fields go by, while offset gathers their sizes: for n = 2 the sizes
        // of fields 0 and 1 are added before field 2 is printed.
        for (simtype_field* f = type->fields; f; f = f->next, --n) {
            if (n == 0) {
                append_value(image_text, f->type, static_cast<const char*>(value) + offset, false);
                break;
            }
            offset += value_size(f->type, nullptr);
        }
    } else if (is_array_type(type)) {
        const char* data = static_cast<const char*>(array_data(type, value));
        if (data && n < element_count(type, value))
            append_value(image_text, type->element, data + size_t(n) * value_size(type->element, nullptr), false);
    }
    return image_text.c_str();
}

// Does not descend into composites: strings, records, arrays and access values give an empty
// string.
const char* scalar_image(simtype_t* type, const void* value) {
    image_text.clear();
    append_scalar(image_text, resolve_simtype(type), value, true);
    return image_text.c_str();
}

// Each case parses completely before it stores, so a false result leaves the bytes at value
// unchanged. Strings, records and arrays are refused.
bool text_to_value(simtype_t* type, const char* text, void* value) {
    type = resolve_simtype(type);
    std::string t = trimmed(text);
    char c;
    switch (type->kind) {
    case kTypeInteger: {
        int32_t i = 0;
        if (!integer_literal_value(t.c_str(), &i)) return false;
        memcpy(value, &i, 4);
        return true;
    }
    case kTypeReal: {
        double d = 0;
        if (!real_literal_value(t.c_str(), &d)) return false;
        float f = static_cast<float>(d);
        memcpy(value, &f, 4);
        return true;
    }
    case kTypeBit:
        if (!quoted_character(t, &c) || (c != '0' && c != '1')) return false;
        *static_cast<uint8_t*>(value) = static_cast<uint8_t>(c - '0');
        return true;
    case kTypeCharacter:
        if (!quoted_character(t, &c)) {
            // A character named by an identifier, in any letter case.
            int code = 0;
            // Codes without a name are skipped; otherwise empty text would match the empty name of
            // code 32. Thus "nul" gives 0 and "c130" gives 130, while 256 after the loop means
            // that no name matched.
            while (code < 256 && (named_character(static_cast<unsigned char>(code)).empty() ||
                                  strcasecmp(named_character(static_cast<unsigned char>(code)).c_str(), t.c_str()) != 0))
                ++code;
            if (code == 256) return false;
            c = static_cast<char>(code);
        }
        *static_cast<char*>(value) = c;
        return true;
    case kTypeTime: {
        int64_t v = 0;
        if (!physical_literal_value(t.c_str(), time_literal_units(), &v)) return false;
        memcpy(value, &v, 8);
        return true;
    }
    case kTypeBoolean:
        if (strcasecmp(t.c_str(), "true") == 0)
            *static_cast<uint8_t*>(value) = 1;
        else if (strcasecmp(t.c_str(), "false") == 0)
            *static_cast<uint8_t*>(value) = 0;
        else
            return false;
        return true;
    case kTypeEnumeration:
        // The index of the first matching literal is the stored value: with literals idle and run,
        // the text RUN stores 1.
        for (uint32_t i = 0; i < type->literal_count; ++i) {
            if (!literal_matches(type->literals[i], t)) continue;
            if (type->flags & simtype_one_byte)
                *static_cast<uint8_t*>(value) = static_cast<uint8_t>(i);
            else
                memcpy(value, &i, 4);
            return true;
        }
        return false;
    // Writes through the pointer into the designated object and leaves the pointer itself alone; a
    // null access value is refused.
    case kTypeAccess: {
        void* designated = load<void*>(value);
        return designated && text_to_value(type->element, text, designated);
    }
    default:
        return false;
    }
}

// Returns null when the type is no enumeration. Otherwise the caller owns the array and each
// string in it, all allocated separately, and finds the end by the null entry.
char** enum_literals(simtype_t* type) {
    type = resolve_simtype(type);
    if (!type || type->kind != kTypeEnumeration) return nullptr;
    char** texts = static_cast<char**>(safe_malloc((type->literal_count + 1) * sizeof(char*)));
    for (uint32_t i = 0; i < type->literal_count; ++i) texts[i] = literal_name(type->literals[i]);
    texts[type->literal_count] = nullptr;
    return texts;
}
