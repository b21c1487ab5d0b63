// Run-time type descriptors: the kernel's form of the type descriptions in a
// design image, which the front ends read to show and edit values.
#ifndef KERNEL_SHARED_TYPE_DESCRIPTORS_H
#define KERNEL_SHARED_TYPE_DESCRIPTORS_H

#include <cstdint>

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

#endif
