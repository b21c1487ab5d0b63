// Run-time type descriptors: the kernel's form of the type descriptions in a
// design image, with the six standard types, and what the rest of the kernel
// and the front ends ask of a type: value sizes, element counts, and values
// as text and back.
#pragma once

#include <cstdint>
#include <string>

#include "type_descriptors.h"

class image_reader;

// Reads one description with its nested ones (used for hierarchy objects).
simtype_t* read_simtype(image_reader& in);
// Sets up the standard descriptors, then reads the top-level descriptions up
// to the one of kind 0.
void read_simtypes(image_reader& in);
// Fills every resolved pointer.
void resolve_simtypes();
// Whether every reference of the descriptors read names a descriptor, and no
// type holds itself (through references, record elements and array elements;
// an access or file type holds only a pointer): what resolving and sizing
// the types of a damaged image would otherwise loop or recurse on.
bool simtypes_sound();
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
