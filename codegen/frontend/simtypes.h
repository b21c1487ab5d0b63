// Simulation-type descriptions: what the simulators know of a VHDL type
// without the compiler's symbol tables (its kind, literals, elements,
// bounds), written into the design image after the type's first use.
#pragma once
#include <cstdint>
#include <vector>

#include "records.h"

struct byte_sink_t;

struct simtype_t {
    uint32_t flags = 0;   // bit 0: the type contains an unconstrained array
    int32_t kind = 0;     // image_format::TypeKind
    int32_t name = 0;     // name id, 126 for an anonymous type
    int32_t unit = 0;     // the type's owning unit
    int32_t parent = 0;   // derived types: the parent's name id
    std::vector<int32_t> literals;  // enumerations, in position order
    struct element_t {
        int32_t name;
        simtype_t* type;
    };
    std::vector<element_t> elements;  // records, in declaration order
    struct bounds_t {
        int32_t direction, low, high;
    };
    int32_t dimensions = 0;         // arrays
    std::vector<bounds_t> bounds;   // constrained arrays, in index order
    simtype_t* nested = nullptr;    // array element, designated or file element type
};

// The value class of the hierarchy: 1 integer, enumeration or physical; 2
// real; 3 bit; 0 other; plus 8 for an array (the element's class).
int32_t sim_value_class(symbol_t* type);

// The description of a type for use inside another record: inline for the
// predefined types, access types and unconstrained arrays, a reference to
// a top-level description for every other named type.
simtype_t* describe_type(symbol_t* type, bool unconstrained_mode);
// Makes sure a complete top-level description of a named type exists.
void register_simtype(symbol_t* type);
// The top-level descriptions, newest first.
const std::vector<simtype_t*>& top_level_simtypes();
bool contains_unconstrained(symbol_t* type);

// Writes one description (with its nested ones), and all top-level ones
// followed by the end header.
void write_simtype(byte_sink_t& out, const simtype_t* t);
void write_simtypes(byte_sink_t& out);

// Empties the hierarchy roots and the top-level descriptions.
void reset_image_lists();
