// Run-time type descriptors: the kernel's form of the type descriptions in a
// design image, with the six standard types, and what the rest of the kernel
// and the front ends ask of a type: value sizes, element counts, and values
// as text and back.
#pragma once

#include <cstdint>
#include <string>

class image_reader;
struct simtype_t;

// Kernel flags added to the description's own flags.
constexpr uint32_t simtype_read = 0x2;         // read from the image
constexpr uint32_t simtype_one_byte = 0x4;     // a one-byte scalar
constexpr uint32_t simtype_resolving = 0x1000;  // being resolved (a cycle guard)

struct simtype_field {
    uint32_t name_id;
    simtype_t* type;
    simtype_t* resolved;
    simtype_field* next;
};

struct simtype_dimension {
    int32_t direction;  // 1 ascending, 0 descending
    int32_t low;
    int32_t high;
};

struct simtype_t {
    uint32_t flags;
    uint8_t kind;
    uint32_t name_id;
    uint32_t unit;
    // Derived (11): the parent's name id.
    uint32_t parent_id;
    // Enumeration (12): literal name ids in position order.
    uint32_t* literals;
    uint32_t literal_count;
    // Record (13): fields in declaration order (the reverse of the stored order).
    simtype_field* fields;
    // Arrays (14, 15): dimensions (bounds for 14 only).
    uint32_t dimension_count;
    simtype_dimension* dimensions;
    // Arrays: the element; access (16) and file (17): the designated type.
    simtype_t* element;
    simtype_t* resolved_element;
    // Reference (10) and derived (11): the descriptor they resolve to.
    simtype_t* target;
    simtype_t* next_top;  // top-level list
    simtype_t* next_all;  // every descriptor read
};

// Reads one description with its nested ones (used for hierarchy objects).
simtype_t* read_simtype(image_reader& in);
// Sets up the standard descriptors, then reads the top-level descriptions up
// to the one of kind 0.
void read_simtypes(image_reader& in);
// Fills every resolved pointer.
void resolve_simtypes();
// Frees every descriptor.
void free_simtypes();

simtype_t* find_simtype(uint32_t name_id, uint32_t unit, bool must);
// Follows references and derived types to a descriptor of another kind.
simtype_t* resolve_simtype(simtype_t* type);
bool is_array_type(simtype_t* type);

const void* array_data(simtype_t* type, const void* value);
uint32_t element_count(simtype_t* type, const void* value);
uint32_t value_size(simtype_t* type, const void* value);

// Value text. The result stays valid until the next call on the thread.
const char* value_image(simtype_t* type, const void* value);
const char* element_image(simtype_t* type, const void* value, uint32_t n);
const char* scalar_image(simtype_t* type, const void* value);
// The identifier that names a character (NUL, DEL, C128), empty for a
// character that is its own literal.
std::string character_name(unsigned char c);
// Text to a scalar value. Returns false, leaving the value untouched, when
// the text is not a value of the type.
bool text_to_value(simtype_t* type, const char* text, void* value);
// A safe_malloc, null-terminated array of the literal texts of an
// enumeration (each a safe_malloc copy), or null.
char** enum_literals(simtype_t* type);
