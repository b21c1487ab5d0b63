// The nodes of a loaded design's hierarchy: blocks and the objects in them,
// as the kernel builds them and the front ends walk them.
#ifndef KERNEL_SHARED_HIERARCHY_NODES_H
#define KERNEL_SHARED_HIERARCHY_NODES_H

#include <cstdint>

struct simtype_t;

struct object_info_t {
    // The record's flags byte (value class, array bit, signal bits) and the
    // kernel's hex-view (0x10) and cell-port (0x20) bits.
    uint32_t flags;
    uint32_t requirement;
    // Arrays: the bounds.
    uint8_t direction;
    int32_t left;
    int32_t right;
    // Address words as read (image offset + 1); addresses after relocation.
    // An element child holds its position in value_address until then.
    uintptr_t value_address;
    uintptr_t sinfo_address;
    // -1 when read; set for element and hex-view children.
    uintptr_t base_flag_address;
    uintptr_t second_value_address;
    // Zero-terminated lists of dependents procedures (the shared empty list
    // when none): group 1 runs on a value change, group 2 on every transaction.
    int32_t* related1;
    int32_t* related2;
    // Whether the lists are this node's own (children share their parent's).
    bool owns_lists;
    simtype_t* type;
};

enum interface_kind : uint8_t {
    interface_object = 0,
    interface_block = 1,
    interface_hidden = 2,  // named "unknown"
};

struct interface_t {
    uint32_t name_id;
    char* path_name;
    uint8_t kind;
    object_info_t* info;  // objects only
    // Slice aliases of arrays: where the slice lies in its signal.
    bool has_range;
    int32_t slice_offset;
    int32_t slice_length;
    interface_t* first_child;
    interface_t* next_sibling;
};

constexpr uintptr_t no_address = ~uintptr_t(0);

#endif
