/*
 * Turns raw recorded values into text in two stages. make_display_entry reads the type descriptor
 * once and fixes the kind, the flags and the literal table; the format functions then work from
 * that entry and the value's bytes. format_value is the general way in: it sends arrays through
 * format_vector_text, which builds the full and the hexadecimal text in one pass, and handles
 * scalars itself. An entry's flags decide how many bytes are read, so they must match how the
 * value was stored.
 */
#include "display_entry.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_format.h"
#include "simulator.h"

using namespace image_format;

namespace {

simulator& sim() { return simulator::instance(); }

// Vectors of this many elements or more are never shown in hexadecimal.
constexpr uint32_t compact_limit = 1024;

const char* const std_logic_levels[] = {"'U'", "'X'", "'0'", "'1'", "'Z'", "'W'", "'L'", "'H'", "'-'"};

// Takes over the null-terminated array from enum_literals: each string is copied and freed, then
// the array itself. A null result gives an empty table, and literal_text then shows plain numbers.
std::vector<std::string> literal_table(simtype_t* type) {
    std::vector<std::string> table;
    char** texts = sim().enum_literals(type);
    if (!texts) return table;
    for (char** t = texts; *t; ++t) {
        table.emplace_back(*t);
        free(*t);
    }
    free(texts);
    return table;
}

// The search stops at 0x8000 entries because the result is an int16_t; -1 means the literal was
// not found.
int16_t index_of(const std::vector<std::string>& literals, const char* text) {
    for (size_t i = 0; i < literals.size() && i < 0x8000; ++i)
        if (literals[i] == text) return static_cast<int16_t>(i);
    return -1;
}

// Copying with memcpy keeps the read valid when the address is not aligned for a 32-bit word.
uint32_t load_element(const uint8_t* at, bool one_byte) {
    if (one_byte) return *at;
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}

// The character inside a literal's apostrophes ('X' gives X).
char inner_character(const std::string& literal) { return literal.size() > 1 ? literal[1] : '?'; }

std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
    char small[64];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // A length of 64 or more means the text was cut, since the terminator needs a place too. The
    // first vsnprintf used up the argument list, so it is started again for the second.
    if (n < static_cast<int>(sizeof small)) return small;
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    return big;
}

}  // namespace

// The head of the history carries no value of its own, so the result is null until something has
// been recorded.
const void* display_entry::first_value() const {
    return history && history->next ? history->next->value : nullptr;
}

std::unique_ptr<display_entry> make_display_entry(value_history* history, const char* name, simtype_t* type,
                                                  bool hex_view, uint32_t same_lists, const display_slice* slice) {
    auto e = std::make_unique<display_entry>();
    e->same_lists = same_lists;
    e->name = name ? name : "";
    e->history = history;
    // This branch returns early, so hex_view and slice have no effect here, and with
    // display_byte_values clear the values are read as 32-bit words.
    if (!type) {
        // A port of an accelerated cell.
        e->kind = display_kind::level;
        e->literals.assign(std::begin(std_logic_levels), std::end(std_logic_levels));
        e->zero_index = 2;
        e->one_index = 3;
        return e;
    }
    simtype_t* shown = sim().resolve(type);
    if (!shown) return nullptr;
    // For an array of displayable elements, `shown` moves on to the element type, which the rest
    // of the function then describes. Otherwise it stays the array, and the switch below ends in
    // its default and returns null.
    if (shown->kind == kTypeConstrainedArray || shown->kind == kTypeUnconstrainedArray) {
        e->flags |= display_vector;
        e->vector_type = shown;
        simtype_t* element = sim().resolve(shown->element);
        if (element && (element->kind == kTypeBit || element->kind == kTypeCharacter || element->kind == kTypeEnumeration))
            shown = element;
        else
            e->flags &= ~display_vector;
    }
    if (shown->flags & simtype_one_byte) e->flags |= display_byte_values;
    switch (shown->kind) {
    case kTypeInteger:
        e->kind = display_kind::integer;
        break;
    case kTypeReal:
        e->kind = display_kind::real;
        break;
    case kTypeBit:
        e->kind = display_kind::literal;
        e->literals = {"'0'", "'1'"};
        break;
    case kTypeTime:
        e->kind = display_kind::time;
        break;
    case kTypeString:
        e->flags |= display_vector | display_byte_values;
        e->vector_type = shown;
        e->kind = display_kind::character;
        break;
    case kTypeCharacter:
        e->kind = display_kind::character;
        break;
    case kTypeBoolean:
        e->kind = display_kind::literal;
        e->literals = {"F", "T"};
        break;
    case kTypeEnumeration:
        e->kind = display_kind::literal;
        e->literals = literal_table(shown);
        break;
    default:
        return nullptr;
    }
    // Only a scalar with both '0' and '1' becomes a level; a vector stays literal and gets flags
    // instead.
    if (e->kind == display_kind::literal) {
        e->zero_index = index_of(e->literals, "'0'");
        e->one_index = index_of(e->literals, "'1'");
        const bool both = e->zero_index >= 0 && e->one_index >= 0;
        if (e->has(display_vector)) {
            if (both && !e->literals.empty() && e->literals[0][0] == '\'') e->flags |= display_char_literals;
            const void* first = e->first_value();
            // Dividing both sides by 4 gives the same limit: 1023 / 4 is 255 and passes, 1024 / 4
            // is 256 and does not. The size comes from the first recorded value, so without one
            // the entry has no compact form.
            if (first && sim().element_count(e->vector_type, first) / 4 < compact_limit / 4) e->flags |= display_compact_hex;
        } else if (both) {
            e->kind = display_kind::level;
        }
    }
    // Must follow the literal handling, which tests the kind replaced here. The vector flag is
    // kept, so format_value still goes through format_vector_text.
    if (hex_view) {
        e->flags |= display_hex_view;
        e->kind = display_kind::integer;
    }
    e->type = shown;
    if (slice) {
        e->has_slice = true;
        e->slice_offset = static_cast<uint32_t>(slice->left);
        // Both ends are included: 3 to 5 gives 3 elements. A right end below the left gives an
        // empty slice.
        e->slice_length = slice->right >= slice->left ? static_cast<uint32_t>(slice->right - slice->left + 1) : 0;
    }
    return e;
}

uint32_t stored_scalar(const display_entry& entry, const void* value) {
    return load_element(static_cast<const uint8_t*>(value), entry.has(display_byte_values));
}

std::string literal_text(const display_entry& entry, uint32_t index) {
    if (index < entry.literals.size()) return entry.literals[index];
    return std::to_string(index);
}

vector_text format_vector_text(const display_entry& entry, const void* value) {
    vector_text out;
    // A hex view's value is a single 32-bit word, not an array, so it is handled before
    // element_count and array_data are asked about it.
    if (entry.kind == display_kind::integer && entry.has(display_hex_view)) {
        out.full = printf_text("%x", load_element(static_cast<const uint8_t*>(value), false));
        return out;
    }
    uint32_t count = sim().element_count(entry.vector_type, value);
    const uint8_t* at = static_cast<const uint8_t*>(sim().array_data(entry.vector_type, value));
    const bool one_byte = entry.has(display_byte_values);
    const uint32_t size = one_byte ? 1 : 4;
    if (entry.has_slice) {
        // A slice that reaches past the value shows what lies inside it.
        const uint32_t offset = entry.slice_offset < count ? entry.slice_offset : count;
        at += size_t(offset) * size;
        // Comparing with what remains avoids a sum that could overflow. With 8 elements, offset 6
        // and length 4, 2 elements are left.
        count = entry.slice_length < count - offset ? entry.slice_length : count - offset;
    }
    const bool char_literals = entry.has(display_char_literals);
    const bool compact_hex = entry.has(display_compact_hex);
    bool compact = char_literals && compact_hex && count > 0;
    char pending = count > 0 && char_literals ? inner_character(literal_text(entry, load_element(at, one_byte))) : 0;
    uint32_t bits = 0;
    bool has_other = false;
    // Counts as if the missing leading elements had already passed. For 10 elements it starts at
    // 2, so the groups hold 2, 4 and 4, and the last element always closes a group.
    uint32_t position = (4 - count % 4) % 4;  // the short group comes first
    for (uint32_t i = 0; i < count; ++i, at += size) {
        const uint32_t v = load_element(at, one_byte);
        const bool last = i + 1 == count;
        if (entry.kind == display_kind::integer) {
            out.full += std::to_string(static_cast<int32_t>(v));
            if (!last) out.full += ',';
        } else if (entry.kind == display_kind::character) {
            out.full += isprint(static_cast<int>(v)) ? static_cast<char>(v) : ' ';
        } else if (char_literals) {
            const char inner = inner_character(literal_text(entry, v));
            out.full += inner;
            if (!compact_hex) continue;
            bits <<= 1;
            // A '0' or '1' after another literal in the same group makes it mixed. Once false,
            // `compact` stays false for the rest of the vector.
            bool next_compact = compact && !has_other;
            const bool first_of_group = position % 4 == 0 || i == 0;
            if (v == static_cast<uint32_t>(entry.one_index)) {
                bits += 1;
            } else if (v != static_cast<uint32_t>(entry.zero_index)) {
                // A group shows one character only when all its elements are
                // that same literal.
                if (first_of_group) {
                    pending = inner;
                    next_compact = compact;
                } else {
                    next_compact = compact && has_other && pending == inner;
                }
                has_other = true;
            }
            // Closes a group: 1, 0, 1, 1 gives bits 11 and the digit B, while four 'Z' give Z.
            if (++position % 4 == 0) {
                out.compact += has_other ? pending : "0123456789ABCDEF"[bits & 15];
                bits = 0;
                has_other = false;
            }
            compact = next_compact;
        } else {
            out.full += literal_text(entry, v);
            if (!last) out.full += ',';
        }
    }
    // After a mixed group such as Z011 this is false, and shown() falls back to the full text.
    out.is_compact = compact;
    return out;
}

std::string format_vector(const display_entry& entry, const void* value) {
    return format_vector_text(entry, value).shown();
}

std::string format_value(const display_entry& entry, const void* value) {
    if (!value) return "";
    if (entry.has(display_vector)) return format_vector(entry, value);
    const uint32_t v = stored_scalar(entry, value);
    switch (entry.kind) {
    case display_kind::level:
    case display_kind::literal:
        return literal_text(entry, v);
    case display_kind::integer:
        return entry.has(display_hex_view) ? printf_text("%x", v) : printf_text("%d", static_cast<int32_t>(v));
    case display_kind::real: {
        float f;
        memcpy(&f, value, 4);
        return printf_text("%f", static_cast<double>(f));
    }
    case display_kind::time: {
        uint64_t t;
        // A time takes eight bytes, so it is read again from the value; `v` holds at most four of
        // them.
        memcpy(&t, value, 8);
        char* digits = simulator::time_text(t, 6);
        std::string text = digits;
        // The buffer from time_text is the caller's to free, so its text is copied first.
        free(digits);
        return text;
    }
    case display_kind::character:
        return isprint(static_cast<int>(v)) ? printf_text("'%c'", static_cast<int>(v)) : printf_text("%d", static_cast<int>(v));
    }
    return "";
}
