// A display entry: how the values of one watched or traced object are
// turned into text and whether it is drawn as a two-level waveform. It is
// fixed once, from the object's run-time type descriptor, when the kernel
// starts recording the object; the trace window, the watch window and the
// trace-file writer all format values through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history_index.h"

struct simtype_t;
struct display_slice;

enum display_flag : uint16_t {
    display_hex_view = 0x01,       // the hexadecimal view of a bit vector: one 32-bit integer
    display_vector = 0x02,         // the value is an array; every element is formatted
    display_char_literals = 0x04,  // elements are character literals with '0' and '1'
    display_compact_hex = 0x08,    // such a vector of fewer than 1024 elements
    display_byte_values = 0x10,    // values (or elements) are one byte, else a 32-bit word
};

enum class display_kind : uint16_t { level = 0, literal = 1, integer = 2, real = 3, time = 4, character = 5 };

struct display_entry {
    uint32_t same_lists = 0;
    std::string name;  // a hex view's without ".hex"
    uint16_t flags = 0;
    display_kind kind = display_kind::integer;
    std::vector<std::string> literals;  // by stored value, for level and literal kinds
    int16_t zero_index = -1;            // of "'0'" in the literals
    int16_t one_index = -1;             // of "'1'"
    simtype_t* type = nullptr;          // the display type: the object's, or a vector's element type
    simtype_t* vector_type = nullptr;   // the object's own type, for a vector
    bool has_slice = false;
    uint32_t slice_offset = 0;  // in elements
    uint32_t slice_length = 0;
    value_history* history = nullptr;  // the head; its next is the oldest value
    // The history's entries for searching by time; the trace window brings
    // it up to date before it draws.
    mutable history_index index;

    bool has(uint16_t flag) const { return (flags & flag) != 0; }
    // The first recorded value, or null.
    const void* first_value() const;
};

// The entry for an object, or null when its type cannot be displayed (an
// array of integers, a record). A null type is a port of an accelerated
// cell: nine std_logic levels in 32-bit words.
std::unique_ptr<display_entry> make_display_entry(value_history* history, const char* name, simtype_t* type,
                                                  bool hex_view, uint32_t same_lists, const display_slice* slice);

// A vector's text in both forms.
struct vector_text {
    std::string full;     // every element
    std::string compact;  // hexadecimal digits, one per group of four elements
    bool is_compact = false;
    const std::string& shown() const { return is_compact ? compact : full; }
};

vector_text format_vector_text(const display_entry& entry, const void* value);
// The text shown for a value: the compact form of a vector when it has one.
std::string format_vector(const display_entry& entry, const void* value);
std::string format_value(const display_entry& entry, const void* value);

// The stored value of a scalar entry (a literal's index for enumerations).
uint32_t stored_scalar(const display_entry& entry, const void* value);
// The literal at a stored index, or the index as a number past the table.
std::string literal_text(const display_entry& entry, uint32_t index);
