// The loaded design's hierarchy: blocks and the objects in them, as the
// setup file, stimulus files, watches and the front ends walk it.
#pragma once

#include <cstdint>

class image_reader;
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

// The shared empty list of dependents procedures.
int32_t* empty_related_list();

// Reads the hierarchy records of the image up to the end record.
void read_hierarchy(image_reader& in);
// The top level (most recently read first after merging, as read).
interface_t* hierarchy_list();
// Frees the whole hierarchy.
void free_hierarchy();
// Turns the address words of the hierarchy into addresses, once per loaded
// image; needs the image and the resolved type descriptors.
void relocate_hierarchy();
bool hierarchy_relocated();

extern "C" {
// The maker of a hierarchy node for an object of an accelerated cell: a
// node with no child holding the value address and the two related lists.
interface_t* make_cell_object_node(uintptr_t value_address, int32_t* related1, int32_t* related2);
}

// Adds the ports of an accelerated cell instance under the block that path
// names (block names separated by ':', the first field skipped): n
// positions of NUL-terminated names, an empty name using its position
// without a node; port k lives at first + k × step.
void load_qn_interface(const char* path, int n, const char* names, uintptr_t first, int step);
