/*
 * Builds the tree of blocks and objects from an image's hierarchy records, checks it and turns its
 * image offsets into addresses. Reading fills the tree held in the simulation state, with stored
 * locations kept as offset plus 1 and element children holding only their position.
 * check_hierarchy then tests those words against the image, and relocate_hierarchy rewrites them
 * in place, so the check has to come before relocation and both need the image and its types.
 * Ports of accelerated cells are hung in the same tree with real addresses and are passed over by
 * both steps.
 */
#include "hierarchy.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "hooks.h"
#include "image_format.h"
#include "image_loader.h"
#include "image_reader.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "simtypes.h"

using namespace image_format;

namespace {

// Nesting deeper than this is a corrupt file, not a design.
constexpr int deepest_block = 1000;
// Arrays with more elements than this get only the hex-view child.
constexpr int64_t most_element_children = 256;

hierarchy_part& state() { return sim_state().hierarchy; }

[[noreturn]] void bad_address() { sim_fatal("S0001 : Internal error: relocate_hierarchy"); }

// The memset leaves the links and info null, so a node can be freed at any stage of being filled
// in. The node owns its copy of the path.
interface_t* new_node(uint32_t name_id, const std::string& path, uint8_t kind) {
    interface_t* node = static_cast<interface_t*>(safe_malloc(sizeof(interface_t)));
    memset(node, 0, sizeof *node);
    node->name_id = name_id;
    node->path_name = save_string(path.c_str());
    node->kind = kind;
    return node;
}

// Both lists start as the shared empty list rather than null, so code that walks or frees them
// needs no null test.
object_info_t* new_info(interface_t* node) {
    object_info_t* info = static_cast<object_info_t*>(safe_malloc(sizeof(object_info_t)));
    memset(info, 0, sizeof *info);
    info->base_flag_address = no_address;
    info->second_value_address = no_address;
    info->related1 = state().shared_empty_list;
    info->related2 = state().shared_empty_list;
    node->info = info;
    return info;
}

// Frees the node, its later siblings and everything below them; a caller that wants to free a
// single node must unlink its siblings first.
void free_nodes(interface_t* node) {
    while (node) {
        interface_t* next = node->next_sibling;
        free_nodes(node->first_child);
        if (node->info) {
            // Element children point at the lists of their array object, so only the info marked
            // as owner frees them, and the shared empty list is left alone.
            if (node->info->owns_lists) {
                if (node->info->related1 != state().shared_empty_list) free(node->info->related1);
                if (node->info->related2 != state().shared_empty_list) free(node->info->related2);
            }
            free(node->info);
        }
        free(node->path_name);
        free(node);
        node = next;
    }
}

// A hidden block gets a kind other than interface_block, so it is not merged by name, and the fit
// check and relocation do not go into it.
uint8_t kind_for(uint32_t name_id, uint8_t kind) {
    return strcmp(name_of_id(name_id), kHiddenName) == 0 ? uint8_t(interface_hidden) : kind;
}

// Entries are code offsets plus 1, which leaves 0 free as the terminator: a count of 2 allocates
// 12 bytes, two entries and the closing 0.
int32_t* read_related_list(image_reader& in) {
    int32_t count = in.read_int();
    if (count <= 0) return state().shared_empty_list;
    in.need(uint64_t(count) * 4);
    int32_t* list = static_cast<int32_t*>(safe_malloc((size_t(count) + 1) * 4));
    for (int32_t i = 0; i < count; ++i) list[i] = in.read_int();
    list[count] = 0;
    return list;
}

void append_child(interface_t* parent, interface_t* child) {
    interface_t** at = &parent->first_child;
    while (*at) at = &(*at)->next_sibling;
    *at = child;
}

// The hex-view child, then one child per element from the left bound to the
// right bound when there are at most 256.
void make_element_children(interface_t* array) {
    object_info_t* parent = array->info;
    int64_t left = parent->left, right = parent->right;
    // The span is one less than the number of elements: 7 downto 0 gives 7, and a null range gives
    // a negative value. 64-bit arithmetic keeps extreme 32-bit bounds from overflowing.
    int64_t span = parent->direction ? right - left : left - right;
    interface_t* hex = new_node(0, std::string(array->path_name) + ".hex", interface_object);
    object_info_t* hex_info = new_info(hex);
    hex_info->flags = (parent->flags & kFlagValueClassMask) | kFlagHexView;
    hex_info->type = parent->type;
    // The lists are borrowed: owns_lists stays false here and in the element children below.
    hex_info->related1 = parent->related1;
    hex_info->related2 = parent->related2;
    array->first_child = hex;
    // A span of 255 still makes 256 children; a span of 256, or a null range, leaves the hex child
    // alone.
    if (span < 0 || span >= most_element_children) return;
    interface_t* last = hex;
    for (int64_t k = 0; k <= span; ++k) {
        int64_t index = parent->direction ? left + k : left - k;
        interface_t* child =
            new_node(0, std::string(array->path_name) + "(" + std::to_string(index) + ")", interface_object);
        object_info_t* info = new_info(child);
        info->flags = parent->flags & kFlagValueClassMask;
        // Only a position can be stored now, as the element size is not worked out until
        // fix_element_children turns it into an address. The type stays that of the whole array
        // until then too.
        info->value_address = static_cast<uintptr_t>(k);  // the element's position
        info->type = parent->type;
        info->related1 = parent->related1;
        info->related2 = parent->related2;
        last->next_sibling = child;
        last = child;
    }
}

// The blocks of one level by name, so that finding a block among the many
// iterations of a large generate does not walk the level's whole list.
using blocks_by_name = std::unordered_map<uint32_t, interface_t*>;

blocks_by_name blocks_of(interface_t* level) {
    blocks_by_name blocks;
    // When a name occurs twice, emplace keeps the first block met, the same one a walk from the
    // head would find.
    for (interface_t* n = level; n; n = n->next_sibling)
        if (n->kind == interface_block) blocks.emplace(n->name_id, n);
    return blocks;
}

interface_t* find_block(const blocks_by_name& blocks, uint32_t name_id) {
    auto found = blocks.find(name_id);
    return found == blocks.end() ? nullptr : found->second;
}

// Moves the nodes of chain under block: a block named like one block already
// has takes its children into that one, any other node goes at the end.
void merge_children(interface_t* block, interface_t* chain) {
    // With nothing to merge into, the whole chain is taken over in its order.
    if (!block->first_child) {
        block->first_child = chain;
        return;
    }
    blocks_by_name blocks = blocks_of(block->first_child);
    interface_t** end = &block->first_child;
    while (*end) end = &(*end)->next_sibling;
    while (chain) {
        interface_t* next = chain->next_sibling;
        // The node is cut from its siblings before anything else, because free_nodes would
        // otherwise free the rest of the chain with it.
        chain->next_sibling = nullptr;
        interface_t* same = chain->kind == interface_block ? find_block(blocks, chain->name_id) : nullptr;
        if (same) {
            merge_children(same, chain->first_child);
            // The children now belong to the other block, so they must be detached before the
            // emptied node is freed.
            chain->first_child = nullptr;
            free_nodes(chain);
        } else {
            // The new block is entered in the map as well, so a later one of the same name in the
            // chain merges into it.
            if (chain->kind == interface_block) blocks.emplace(chain->name_id, chain);
            *end = chain;
            end = &chain->next_sibling;
        }
        chain = next;
    }
}

// Reads one level up to its end record into *level (each node at the head).
void read_level(image_reader& in, interface_t** level, const std::string& prefix, int depth) {
    if (depth > deepest_block) in.damaged();
    // The level need not be empty: the top level may already hold nodes from an earlier names
    // section, and its blocks must be found for merging.
    blocks_by_name blocks = blocks_of(*level);
    for (;;) {
        uint8_t tag = in.read_byte();
        // The end record differs by depth, so a block end at the top level, or a hierarchy end
        // inside a block, falls through to the damaged-file case.
        if (tag == (depth == 0 ? kHierarchyEnd : kBlockEnd)) return;
        if (tag == kBlockBegin) {
            uint32_t name_id = in.read_dword();
            std::string name = name_of_id(name_id);
            interface_t* existing = find_block(blocks, name_id);
            // A repeated block is read into a chain of its own first and then merged, so nested
            // blocks of the same name are joined at each depth.
            if (existing) {
                interface_t* chain = nullptr;
                read_level(in, &chain, prefix + name + ".", depth + 1);
                merge_children(existing, chain);
            } else {
                interface_t* block = new_node(name_id, prefix + name, kind_for(name_id, interface_block));
                block->next_sibling = *level;
                *level = block;
                // The map is kept in step with the list, so a repetition later in this level finds
                // this block.
                if (block->kind == interface_block) blocks.emplace(name_id, block);
                read_level(in, &block->first_child, prefix + name + ".", depth + 1);
            }
        } else if (tag == kObject || tag == kSliceAlias) {
            uint32_t name_id = in.read_dword();
            interface_t* node = new_node(name_id, prefix + name_of_id(name_id), kind_for(name_id, interface_object));
            node->next_sibling = *level;
            *level = node;
            object_info_t* info = new_info(node);
            info->requirement = in.read_dword();
            // This word and the next are 0 for none or an image offset plus 1, until
            // relocate_level replaces them.
            info->value_address = in.read_dword();
            info->sinfo_address = in.read_dword();
            info->flags = in.read_byte();
            if (info->flags & kFlagArray) {
                info->direction = in.read_byte();
                info->left = in.read_int();
                info->right = in.read_int();
                // The slice fields follow the bounds, so an alias without the array flag has none
                // to read.
                if (tag == kSliceAlias) {
                    node->has_range = true;
                    node->slice_offset = in.read_int();
                    node->slice_length = in.read_int();
                }
            }
            // Ownership can be set before the lists are read, since until then both are the shared
            // list, which free_nodes skips.
            info->owns_lists = true;
            info->related1 = read_related_list(in);
            info->related2 = read_related_list(in);
            info->type = read_simtype(in);
            // This comes last because the children copy the bounds, type and list pointers from
            // the finished info.
            if (info->flags & kFlagArray) make_element_children(node);
        } else {
            in.damaged();
        }
    }
}

// An address word is 0 (none) or an image offset plus 1.
bool word_fits(uintptr_t word) { return word == 0 || word - 1 < image_size(); }

// The related lists hold dependents procedures: code of the image.
bool list_fits(const int32_t* list) {
    if (list == state().shared_empty_list) return true;
    for (const int32_t* entry = list; *entry; ++entry) {
        // Unsigned arithmetic turns a negative entry into a huge offset, which the test below
        // rejects. With 0x2000 bytes of data, entry 0x2001 is the first code byte and 0x2000 is
        // still data.
        uint32_t offset = static_cast<uint32_t>(*entry) - 1;
        if (offset < image_data_size() || offset >= image_size()) return false;
    }
    return true;
}

// The element type of an array object's type; none when the type is no
// array.
simtype_t* element_type_or_none(simtype_t* type) {
    simtype_t* array = resolve_simtype(type);
    if (array && (array->kind == kTypeConstrainedArray || array->kind == kTypeUnconstrainedArray))
        return resolve_simtype(array->element);
    // A string type has no element of its own to follow, so its element is looked up as the type
    // named character.
    if (array && array->kind == kTypeString) return find_simtype(id_of_name("character"), 0, false);
    return nullptr;
}

// For callers that cannot go on without an element type: anything but an array or string ends in a
// fatal error.
simtype_t* element_type_of(simtype_t* type) {
    simtype_t* element = element_type_or_none(type);
    if (!element) bad_address();
    return element;
}

// An address word turned into an address; 0 stays "none".
uintptr_t relocate_word(uintptr_t word) {
    if (!word_fits(word)) bad_address();
    if (word == 0) return 0;
    // Word 0x101 becomes the image base plus 0x100.
    return reinterpret_cast<uintptr_t>(image_base()) + word - 1;
}

// Rewrites the entries in place, so a list may be passed only once. Element children share their
// array's lists, which is why relocate_level does not descend into objects.
void relocate_list(int32_t* list) {
    if (list == state().shared_empty_list) return;
    if (!list_fits(list)) bad_address();
    for (int32_t* entry = list; *entry; ++entry) {
        uint32_t offset = static_cast<uint32_t>(*entry) - 1;
        *entry = static_cast<int32_t>(reinterpret_cast<uintptr_t>(image_base()) + offset);
    }
}

// Whether every word that relocation turns into an address lies in the
// image, and every element child of an array object in its storage.
bool level_fits(const interface_t* node) {
    for (; node; node = node->next_sibling) {
        if (node->kind == interface_block) {
            if (!level_fits(node->first_child)) return false;
            continue;
        }
        const object_info_t* info = node->info;
        // Cell ports already hold real addresses, so testing them as image offsets would be wrong.
        if (node->kind != interface_object || !info || (info->flags & kFlagCellPort)) continue;
        if (!word_fits(info->value_address) || !word_fits(info->sinfo_address) || !list_fits(info->related1) ||
            !list_fits(info->related2))
            return false;
        if (!(info->flags & kFlagArray)) continue;
        simtype_t* element = element_type_or_none(info->type);
        if (!element) return false;
        // An array without a value address has no storage whose extent could be tested.
        if (info->value_address == 0) continue;
        const uint64_t size = value_size(element, nullptr);
        for (const interface_t* child = node->first_child; child; child = child->next_sibling) {
            if (child->info->flags & kFlagHexView) continue;
            // The end of the element, as an image offset: word 101, position 3 and size 8 give 100
            // + 4 × 8 = 132, which may equal the image size but not pass it.
            const uint64_t end = uint64_t(info->value_address) - 1 + (uint64_t(child->info->value_address) + 1) * size;
            if (end > image_size()) return false;
        }
    }
    return true;
}

// Expects the array's own value address to be relocated already, since the children's addresses
// are built on it.
void fix_element_children(interface_t* array) {
    uintptr_t value = array->info->value_address;
    uintptr_t image_end = reinterpret_cast<uintptr_t>(image_base()) + image_size();
    for (interface_t* child = array->first_child; child; child = child->next_sibling) {
        object_info_t* info = child->info;
        info->base_flag_address = value;
        info->second_value_address = value;
        // The hex child stands for the whole array, so it takes the array's address and keeps the
        // array's type.
        if (info->flags & kFlagHexView) {
            info->value_address = value;
            continue;
        }
        simtype_t* element = element_type_of(array->info->type);
        // Position 3 with 8-byte elements lies at the array's address plus 24. The sum is made in
        // 64 bits so that it cannot wrap past the bound test.
        uint64_t at = uint64_t(value) + uint64_t(info->value_address) * value_size(element, nullptr);
        if (at + value_size(element, nullptr) > image_end) bad_address();
        info->value_address = static_cast<uintptr_t>(at);
        info->type = element;
    }
}

void relocate_level(interface_t* node) {
    for (; node; node = node->next_sibling) {
        if (node->kind == interface_block) {
            relocate_level(node->first_child);
        } else if (node->kind == interface_object && node->info && !(node->info->flags & kFlagCellPort)) {
            object_info_t* info = node->info;
            info->value_address = relocate_word(info->value_address);
            info->sinfo_address = relocate_word(info->sinfo_address);
            // no_address is a marker, not an image word, and must survive unchanged.
            if (info->base_flag_address != no_address)
                info->base_flag_address = relocate_word(info->base_flag_address);
            if (info->second_value_address != no_address)
                info->second_value_address = relocate_word(info->second_value_address);
            relocate_list(info->related1);
            relocate_list(info->related2);
            if (info->flags & kFlagArray) fix_element_children(node);
        }
    }
}

}  // namespace

int32_t* empty_related_list() { return state().shared_empty_list; }

// Adds to the tree already there, so a further names section of the same image merges into the
// blocks read before.
void read_hierarchy(image_reader& in) { read_level(in, &state().top_level, "", 0); }

void check_hierarchy(image_reader& in) {
    // After relocation the words are addresses and would fail a test meant for offsets, so the
    // check is then skipped. The types are tested first because level_fits relies on them for
    // element sizes.
    if (!state().relocated && (!simtypes_sound() || !level_fits(state().top_level))) in.damaged();
}

interface_t* hierarchy_list() { return state().top_level; }

hierarchy_part::~hierarchy_part() { free_nodes(top_level); }

void free_hierarchy() { renew(state()); }

void relocate_hierarchy() {
    if (state().relocated) return;
    // Set before the walk: if a bad word ends it halfway, a later call must not add the image base
    // again to words already converted.
    state().relocated = true;
    relocate_level(state().top_level);
}

bool hierarchy_relocated() { return state().relocated; }

// The node is not linked into the tree, and its path stays null. The lists remain the caller's,
// since owns_lists is left false.
extern "C" interface_t* make_cell_object_node(uintptr_t value_address, int32_t* related1, int32_t* related2) {
    interface_t* node = static_cast<interface_t*>(safe_malloc(sizeof(interface_t)));
    memset(node, 0, sizeof *node);
    object_info_t* info = new_info(node);
    info->value_address = value_address;
    info->related1 = related1;
    info->related2 = related2;
    return node;
}

void load_qn_interface(const char* path, int n, const char* names, uintptr_t first, int step) {
    interface_t* parent = nullptr;
    interface_t* level = state().top_level;
    std::string prefix;
    // Starting at the first ':' drops the first field: "top:u1:alu" looks for u1 at the top level
    // and then for alu below it, giving the prefix of alu's path.
    const char* p = strchr(path, ':');
    while (p && *p == ':') {
        const char* start = p + 1;
        p = strchr(start, ':');
        std::string name = p ? std::string(start, p) : std::string(start);
        if (name.empty()) continue;
        interface_t* node = nullptr;
        uint32_t id = id_of_name(name.c_str());
        // An id of 0 must not be searched for, because nodes made without a name id, such as ports
        // and array elements, carry 0 and would match.
        for (interface_t* n2 = level; n2 && id; n2 = n2->next_sibling)
            if (n2->name_id == id) {
                node = n2;
                break;
            }
        if (!node) sim_fatal("S0001 : Internal error: load_qn_interface");
        prefix = std::string(node->path_name) + ".";
        parent = node;
        level = node->first_child;
    }
    simtype_t* std_logic = find_simtype(id_of_name("std_logic"), 0, true);
    const char* name = names;
    for (int k = 0; k < n; ++k) {
        size_t length = strlen(name);
        if (length > 0) {
            interface_t* port = new_node(0, prefix + name, interface_object);
            object_info_t* info = new_info(port);
            info->flags = kFlagCellPort;
            // The position k counts empty names too: with names "a", "" and "b" and a step of 4, b
            // lives at first + 8.
            info->value_address = first + uintptr_t(k) * uintptr_t(step);
            info->type = std_logic;
            // A path that names no block puts the ports at the end of the top level.
            if (parent) {
                append_child(parent, port);
            } else {
                interface_t** at = &state().top_level;
                while (*at) at = &(*at)->next_sibling;
                *at = port;
            }
        }
        name += length + 1;
    }
}
