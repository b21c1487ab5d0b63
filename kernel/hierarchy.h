// The loaded design's hierarchy: blocks and the objects in them, as the
// setup file, stimulus files, watches and the front ends walk it.
#pragma once

#include <cstdint>

#include "hierarchy_nodes.h"

class image_reader;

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
// Before relocation, once the image and the type descriptors are read: ends
// the kernel entry with the damaged-file message of `in` unless every address
// word of the hierarchy, and every element of its array objects, lies in the
// image.
void check_hierarchy(image_reader& in);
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
