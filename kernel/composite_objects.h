// Composite objects built from the shape templates that generated code
// passes: new objects, copies, and arrays packed from marked signal
// elements. All of them live in temporary memory.
//
// A shape template is a sequence of 32-bit words: a scalar is 0 and its size
// in bytes; an array is 1, a descriptor word (number of dimensions in the
// low byte, element size above it), one dimension record per dimension and
// the element's template; a record is 3, its fields' templates and 2.
#pragma once

#include <cstdint>

enum template_word : int32_t { kShapeScalar = 0, kShapeArray = 1, kShapeRecordEnd = 2, kShapeRecord = 3 };

// The trailer that follows each scalar leaf of a signal-layout composite,
// and the selection mark in its first byte.
constexpr int32_t leaf_trailer_size = 20;
constexpr uint8_t leaf_selected = 0x8;

extern "C" {
// Mode 0 builds an object from the template at block; mode 1 then copies
// the fill value that follows the template into every element of the first
// dimension; mode 2 takes the bounds of the array object whose address is
// block[0] and the element template from the array template after it.
// Returns a holder: a cell with the address of the new object.
void** _new_object(const int32_t* block, int32_t mode);
// A copy of the value at block[0] (an array object's address for an array
// template, else the address of the value), whose template follows.
void** _copy_composite(const int32_t* block);
// Packs the elements of a list (count, mode << 16 | element size, element
// addresses) whose trailer carries the selection mark.
void** _pack_array(const int32_t* list);
}

// Request bits of init_array.
constexpr int32_t init_from_miniheap = 0x1;  // a mini-heap sized for the whole object
constexpr int32_t init_signal_layout = 0x2;  // leaves with two values and a trailer
constexpr int32_t init_values = 0x4;         // copy an initial-value template
constexpr int32_t init_temporary = 0x10;     // the mini-heap from temporary memory
constexpr int32_t init_mark = 0x80;          // set the selection mark on every leaf

extern "C" {
// Builds (or, with init_values, initialises) the object whose container is
// the address in request[0], from the template that follows it.
void init_array(const int32_t* request, int32_t flags);
}

// Binds the object-building words of the kernel table.
void register_composite_object_entries();
