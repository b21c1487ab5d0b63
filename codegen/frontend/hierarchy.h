// Hierarchy records of the design image: the blocks, signals and objects
// with storage that the simulators show, watch and trace, each with where
// it lives in the image and its type description.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "records.h"

struct byte_sink_t;
struct scope_t;
struct simtype_t;

struct hierarchy_node_t {
    enum node_kind { OBJECT = 0, BLOCK = 1, SLICE_ALIAS = 2 };
    int32_t name = 0;
    node_kind kind = OBJECT;
    // Objects and slice aliases.
    uint8_t flags = 0;
    uint32_t requirement = 0;
    uint32_t value_word = 0;   // image offset + 1; 0 when not laid out
    uint32_t sinfo_word = 0;
    int32_t direction = 0, left = 0, right = 0;  // arrays
    int32_t slice_offset = 0, slice_length = 0;  // slice aliases
    std::vector<uint32_t> related[2];           // address words of the related signals
    simtype_t* type = nullptr;
    std::vector<hierarchy_node_t*> children;     // blocks, in record order
};

// The declaration list of a block, process, generate label, region or
// design unit; null for any other symbol.
scope_t* declarations_of(symbol_t* s);

// Where a static part of a signal (an element, a record element, a slice)
// lies in the value and signal-information block of the name it is part
// of, as the lowering laid them out: byte offsets of the part's first
// element, and for a slice its first element's position from the left
// bound of the prefix's index range and its length. The lowering notes
// each name that visit_signal_parts gives it, before the hierarchy is built.
struct signal_part_t {
    int32_t value_offset = 0, sinfo_offset = 0;
    bool slice = false;
    int32_t position = 0, length = 0;
    symbol_t* type = nullptr;  // the part's type
};
void note_signal_part(const symbol_t* name, const signal_part_t& part);
// Calls `visit` with each indexed, selected or slice name (and each of its
// prefixes that is one) that the hierarchy of the declarations may show as
// part of a signal: names of aliases and actuals of instance ports.
void visit_signal_parts(scope_t* declarations, const std::function<void(symbol_t*)>& visit);

// Builds the tree of a declaration list and pushes it on the roots, so the
// root added last is written first.
void add_hierarchy_root(scope_t* declarations);
// The nodes of a declaration list (newest first), in record order: the
// reverse of the declaration order.
std::vector<hierarchy_node_t*> build_hierarchy(scope_t* declarations);
const std::vector<std::vector<hierarchy_node_t*>>& hierarchy_roots();
void reset_hierarchy_roots();

// Writes the records of every root, then the end byte.
void write_hierarchy(byte_sink_t& out);
void write_hierarchy_nodes(byte_sink_t& out, const std::vector<hierarchy_node_t*>& nodes);

// Image locations of design objects, by object id: the assembler stores
// an object's image offset + 1 (+0 for procedures) under the payload word
// it names; the hierarchy and the initialisation lists read them here, so
// a word the lowering used for something else is never taken for an
// address.
uint32_t* image_words_of(uint32_t object_id);
uint32_t image_word(const symbol_t* s, int word);
void reset_image_words();
