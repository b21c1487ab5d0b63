/*
 * Creates, copies and fills arrays and records described by templates, flat runs of words that
 * nest and are walked recursively. build and build_array call each other to lay out a value, with
 * a `layout` that carries the format and the source of memory through the recursion. _new_object,
 * _copy_composite and _pack_array return a holder in temporary memory, a cell with the address of
 * the result. init_array builds into storage given by the caller or, for initial values, fills
 * arrays that must have been built before. Where one block serves a whole build, storage_size has
 * to reserve at least what build then takes.
 */
#include "composite_objects.h"

#include <cstring>

#include "composite_values.h"
#include "hooks.h"
#include "kernel_abi.h"
#include "kernel_init.h"
#include "kernel_memory.h"

namespace {

[[noreturn]] void bad_template() { sim_fatal("S0001 : Internal error: composite template"); }

// An array template is a kind word, a word with the element size above the dimension count in its
// low byte, four words per dimension, then the element's template. With two dimensions the
// element's template starts at word 2 + 4 * 2 = 10.
const dimension_record* template_dims(const int32_t* t) { return reinterpret_cast<const dimension_record*>(t + 2); }
uint32_t template_dim_count(const int32_t* t) { return static_cast<uint32_t>(t[1]) & 0xff; }
const int32_t* element_template(const int32_t* t) { return t + 2 + 4 * template_dim_count(t); }

// The template after the one at t.
const int32_t* skip(const int32_t* t) {
    // An array has no end word, so its end is that of its element. A record of two scalars takes 1
    // + 2 + 2 + 1 = 6 words, its end word included.
    switch (t[0]) {
    case kShapeScalar:
        return t + 2;
    case kShapeArray:
        return skip(element_template(t));
    case kShapeRecord:
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) {
        }
        return t + 1;
    default:
        bad_template();
    }
}

// How a build lays out and where it takes its out-of-line storage.
struct layout {
    bool signal = false;        // leaves with two values and a trailer
    bool full_objects = true;   // array cells hold objects, not bare data
    bool mark = false;          // set the selection mark on every leaf
    uint8_t* heap = nullptr;    // a mini-heap, or null for temporary memory
    uint32_t heap_size = 0;
    uint32_t heap_fill = 0;
};

// Hands out consecutive pieces that are not given back one by one. The sum is made in 64 bits and
// cannot wrap; going past the end means that storage_size and build disagree about the layout.
uint8_t* get_miniheap(layout& l, uint64_t n) {
    if (l.heap_fill + n > l.heap_size) sim_fatal("S0001 : internal error: get_miniheap");
    uint8_t* at = l.heap + l.heap_fill;
    l.heap_fill += static_cast<uint32_t>(n);
    return at;
}

uint8_t* allocate(layout& l, uint64_t n) {
    if (l.heap) return get_miniheap(l, n);
    // Sizes are computed in 64 bits but _tmpmem takes a signed 32-bit one, so a larger request has
    // to stop here rather than be cut short by the cast.
    if (n > INT32_MAX) fatal_out_of_memory();
    return static_cast<uint8_t*>(_tmpmem(static_cast<int32_t>(n)));
}

// Bytes the value takes inline in its container: an array only its cell.
uint32_t inline_size(const int32_t* t, bool signal = false) {
    switch (t[0]) {
    case kShapeScalar:
        // A 4-byte scalar takes 4 bytes in plain layout, and 8 plus the trailer in signal layout.
        return signal ? 2 * static_cast<uint32_t>(t[1]) + leaf_trailer_size : static_cast<uint32_t>(t[1]);
    case kShapeArray:
        return 4;
    case kShapeRecord: {
        uint32_t size = 0;
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) size += inline_size(t, signal);
        return size;
    }
    default:
        bad_template();
    }
}

// A dimension with low above high, or with no positive length, makes the whole count 0.
uint32_t template_count(const int32_t* t) {
    uint64_t n = 1;
    for (uint32_t i = 0; i < template_dim_count(t); ++i) {
        const dimension_record& d = template_dims(t)[i];
        n *= d.low > d.high || d.length <= 0 ? 0 : static_cast<uint32_t>(d.length);
    }
    // Saturates instead of wrapping: 65536 by 65536 elements would otherwise come out as 0.
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

// Out-of-line bytes of the template's arrays; null arrays instantiate no
// element.
uint64_t storage_size(const int32_t* t, bool signal) {
    switch (t[0]) {
    case kShapeScalar:
        return 0;
    case kShapeArray: {
        const uint64_t n = template_count(t);
        const uint32_t size = static_cast<uint32_t>(t[1]) >> 8;
        // An object has 8 bytes of header and 16 per dimension, so ten 4-byte scalars in one
        // dimension need 8 + 16 + 40 = 64 bytes in plain layout. The header is counted even when
        // build stores bare data, which makes the result an upper bound there.
        return 8 + 16 * template_dim_count(t) + (signal ? leaf_trailer_size : 0) + n * size +
               (n ? n * storage_size(element_template(t), signal) : 0);
    }
    case kShapeRecord: {
        uint64_t size = 0;
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) size += storage_size(t, signal);
        return size;
    }
    default:
        bad_template();
    }
}

// Looks at the lengths alone, which is enough for arrays made by build_array because it sets the
// length of a null dimension to 0.
uint64_t element_total(const array_object* a) {
    uint64_t n = 1;
    for (uint32_t i = 0; i < array_dimensions(a); ++i) n *= static_cast<uint32_t>(a->dims[i].length > 0 ? a->dims[i].length : 0);
    return n;
}

void build(const int32_t* t, uint8_t* out, layout& l);

// A new array with the given descriptor and dimensions (null ones emptied),
// its elements built from the element template. Returns what the array's
// cell holds: the object, or its bare data.
void* build_array(uint32_t descriptor, const dimension_record* dims, const int32_t* element, layout& l) {
    // The low byte of a descriptor is one more than the number of dimensions, unlike in a
    // template: 0x402 describes one dimension of 4-byte elements.
    const uint32_t count = (descriptor & 0xff) - 1;
    const uint32_t object_size = 8 + 16 * count;
    uint64_t n = 1;
    for (uint32_t i = 0; i < count; ++i)
        n *= dims[i].low > dims[i].high || dims[i].length <= 0 ? 0 : static_cast<uint32_t>(dims[i].length);
    const uint32_t size = descriptor >> 8;
    array_object* a = nullptr;
    uint8_t* data;
    if (l.full_objects || l.signal) {
        // In signal layout the object is followed by its trailer, then the
        // elements.
        const uint32_t trailer = l.signal ? leaf_trailer_size : 0;
        // Signal layout needs object, trailer and elements in one piece, so a single allocation
        // covers all three. In plain layout the elements are a second allocation.
        a = reinterpret_cast<array_object*>(allocate(l, object_size + trailer + (l.signal ? n * size : 0)));
        data = l.signal ? reinterpret_cast<uint8_t*>(a) + object_size + trailer : allocate(l, n * size);
        memset(reinterpret_cast<uint8_t*>(a) + object_size, 0, trailer);
        a->descriptor = descriptor;
        a->data = data;
        for (uint32_t i = 0; i < count; ++i) {
            a->dims[i] = dims[i];
            // The bounds are kept as given, but the length has to be 0 for element_total to see a
            // null array.
            if (dims[i].low > dims[i].high) a->dims[i].length = 0;
        }
    } else {
        // Without an object nothing records the bounds or the element size, so whoever reads the
        // data has to know them.
        data = allocate(l, n * size);
    }
    // Nested arrays are allocated here, one set per element, so a null array allocates none, just
    // as storage_size counts it.
    for (uint64_t i = 0; i < n; ++i) build(element, data + i * size, l);
    return a ? static_cast<void*>(a) : data;
}

void build(const int32_t* t, uint8_t* out, layout& l) {
    switch (t[0]) {
    case kShapeScalar: {
        const uint32_t size = static_cast<uint32_t>(t[1]);
        memset(out, 0, inline_size(t, l.signal));
        // The trailer follows the two values, so for a 4-byte scalar the mark goes into byte 8.
        // _pack_array looks for it at the same place.
        if (l.signal && l.mark) out[2 * size] |= leaf_selected;
        break;
    }
    case kShapeArray: {
        // Adding one turns the template's dimension count into the form a descriptor uses: 0x401
        // becomes 0x402.
        void* a = build_array(static_cast<uint32_t>(t[1]) + 1, template_dims(t), element_template(t), l);
        memcpy(out, &a, 4);
        break;
    }
    case kShapeRecord:
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) {
            build(t, out, l);
            // Fields lie back to back without padding. copy and inline_size step in the same way,
            // so a change of the spacing has to be made in all of them.
            out += inline_size(t, l.signal);
        }
        break;
    default:
        bad_template();
    }
}

// Copies a value laid out by the template from one container to another
// of the same shape; arrays element by element, as far as both reach.
void copy(const int32_t* t, uint8_t* to, const uint8_t* from) {
    switch (t[0]) {
    case kShapeScalar:
        memcpy(to, from, static_cast<size_t>(t[1]));
        break;
    case kShapeArray: {
        array_object *target, *source;
        // Both cells must hold the addresses of array objects, not bare data, since the lengths
        // and element sizes are read from there.
        memcpy(&target, to, 4);
        memcpy(&source, from, 4);
        // A null source counts as empty. When 3 elements are copied into a target of 5, the last 2
        // keep what they had, which is zeros in a freshly built target.
        const uint64_t n = element_total(target), m = source ? element_total(source) : 0;
        // Each side steps by the element size in its own descriptor.
        const uint32_t size = array_element_size(target), source_size = source ? array_element_size(source) : 0;
        for (uint64_t i = 0; i < n && i < m; ++i)
            copy(element_template(t), static_cast<uint8_t*>(target->data) + i * size,
                 static_cast<const uint8_t*>(source->data) + i * source_size);
        break;
    }
    case kShapeRecord:
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) {
            copy(t, to, from);
            // Sizes are those of plain layout, so values with trailers cannot be copied this way.
            to += inline_size(t);
            from += inline_size(t);
        }
        break;
    default:
        bad_template();
    }
}

// A holder of a new object of the template: an array's own cell, or a cell
// with the address of the value's storage.
void** new_holder(const int32_t* t) {
    auto** holder = static_cast<void**>(_tmpmem(4));
    layout l;
    if (t[0] == kShapeArray) {
        // For an array the holder itself serves as the container, and build writes the object's
        // address into it.
        build(t, reinterpret_cast<uint8_t*>(holder), l);
    } else {
        // Other values have no object of their own, so they get separate storage and the holder
        // points to it.
        auto* storage = static_cast<uint8_t*>(_tmpmem(static_cast<int32_t>(inline_size(t))));
        build(t, storage, l);
        *holder = storage;
    }
    return holder;
}

// Initial values: an array part (descriptor word, dimension records, an
// element part) sets every element of an existing array object alike.
const int32_t* rec_init_record(const int32_t* t, uint8_t* out);

// Returns the word after the part, which is how the caller finds its next entry. The element part
// follows the dimension records, at word 5 for one dimension; the bounds in those records are not
// used, as the object has its own.
const int32_t* rec_init_array(const int32_t* part, array_object* a) {
    const uint32_t dims = static_cast<uint32_t>(part[0]) & 0xff;
    const int32_t* element = part + 1 + 4 * dims;
    // Without an object (a null array's elements) the part is only walked
    // to find its end.
    const uint64_t n = a ? element_total(a) : 0;
    const uint32_t size = a ? array_element_size(a) : 0;
    uint8_t* data = a ? static_cast<uint8_t*>(a->data) : nullptr;
    const int32_t* after = nullptr;
    switch (element[0]) {
    case 0: {
        const uint32_t value_size = static_cast<uint32_t>(element[1]);
        for (uint64_t i = 0; i < n; ++i) memcpy(data + i * size, element + 2, value_size / 4 * 4);
        // Skips the kind word, the size word and the value: 8 bytes of value make a step of four
        // words.
        return element + 2 + value_size / 4;
    }
    case 1:
        // Each pass reads the same words again for another element, so `after` ends up the same
        // whichever pass is last.
        for (uint64_t i = 0; i < n; ++i) {
            array_object* inner;
            memcpy(&inner, data + i * size, 4);
            after = rec_init_array(element + 1, inner);
        }
        // With no elements the loop never set `after`, so the part is walked once without an
        // object to find its end.
        return after ? after : rec_init_array(element + 1, nullptr);
    case 3:
        for (uint64_t i = 0; i < n; ++i) after = rec_init_record(element + 1, data + i * size);
        return after ? after : rec_init_record(element + 1, nullptr);
    default:
        sim_fatal("S0001 : Internal error: rec_init_array");
    }
}

// Record entries: an advance word, a kind word and the kind's part each;
// a first word of 2 ends them. A null output only walks them.
const int32_t* rec_init_record(const int32_t* t, uint8_t* out) {
    while (t[0] != 2) {
        // An array entry takes the 4-byte cell that holds its address.
        const int32_t step = t[1] == 1 ? 4 : t[0];
        // The step had to be read before this point, since each case moves `t` on to the next
        // entry.
        switch (t[1]) {
        case 0: {
            const uint32_t value_size = static_cast<uint32_t>(t[2]);
            if (out) memcpy(out, t + 3, value_size / 4 * 4);
            // Three words come before the value: the advance, the kind and the size.
            t += 3 + value_size / 4;
            break;
        }
        case 1: {
            array_object* a = nullptr;
            if (out) memcpy(&a, out, 4);
            t = rec_init_array(t + 2, a);
            break;
        }
        case 3:
            // The inner call moves its own copy of `out`; the step below then carries this one
            // past the whole nested record.
            t = rec_init_record(t + 2, out);
            break;
        default:
            sim_fatal("S0001 : Internal error: rec_init_record");
        }
        if (out) out += step;
    }
    return t + 1;
}

}  // namespace

// Mode 2 gives the new array the bounds of an existing one, whose address comes before the
// template. Mode 1 repeats a given element value through a new array. Otherwise the result is as
// build leaves it, with scalars zeroed.
void** _new_object(const int32_t* block, int32_t mode) {
    if (mode == 2) {
        const array_object* existing;
        memcpy(&existing, block, 4);
        const int32_t* t = block + 1;
        if (t[0] != kShapeArray) bad_template();
        auto** holder = static_cast<void**>(_tmpmem(4));
        layout l;
        *holder = build_array(existing->descriptor, existing->dims, element_template(t), l);
        return holder;
    }
    void** holder = new_holder(block);
    if (mode == 1 && block[0] == kShapeArray) {
        auto* a = static_cast<array_object*>(*holder);
        // The fill value lies directly after the template, and skip finds that place. Its bytes
        // are copied as they are, so an address among them ends up shared by all the elements.
        const auto* fill = reinterpret_cast<const uint8_t*>(skip(block));
        const uint32_t size = array_element_size(a);
        for (int32_t i = 0; i < a->dims[0].length; ++i) memcpy(static_cast<uint8_t*>(a->data) + size_t(i) * size, fill, size);
    }
    return holder;
}

// The first word of the block is the address of the source and the template follows. Bounds come
// from the template, so a longer source is cut off and a shorter one leaves zeros at the end.
void** _copy_composite(const int32_t* block) {
    const int32_t* t = block + 1;
    void** holder = new_holder(t);
    if (t[0] == kShapeArray) {
        // The block's first word already is a cell with the array's address, so the block can be
        // passed as the source container.
        copy(t, reinterpret_cast<uint8_t*>(holder), reinterpret_cast<const uint8_t*>(block));
    } else {
        const uint8_t* source;
        memcpy(&source, block, 4);
        copy(t, static_cast<uint8_t*>(*holder), source);
    }
    return holder;
}

// The list starts with the element count and a word holding the mode above a 16-bit element size,
// then come the addresses of the elements. Marked elements are copied whole, trailer included, in
// list order.
void** _pack_array(const int32_t* list) {
    const int32_t count = list[0];
    const int32_t mode = list[1] >> 16;
    const uint32_t size = static_cast<uint32_t>(list[1]) & 0xffff;
    const int32_t* elements = list + 2;
    auto element = [&](int32_t i) {
        const uint8_t* at;
        memcpy(&at, elements + i, 4);
        return at;
    };
    // Counted first, so that a single block of the exact size can be allocated.
    int32_t marked = 0;
    for (int32_t i = 0; i < count; ++i)
        if (element(i)[int32_t(size) - leaf_trailer_size] & leaf_selected) ++marked;
    // Mode 2 reports an empty selection as null; other modes return a null array for it.
    if (mode == 2 && marked == 0) return nullptr;
    // Holder, object and elements share one block: 4 bytes, then 8 + 16 for one dimension, then
    // the data from byte 28. Three marked elements of 12 bytes take 28 + 36 = 64.
    auto* block = static_cast<uint8_t*>(_tmpmem(static_cast<int32_t>(4 + 24 + size_t(marked) * size)));
    auto* a = reinterpret_cast<array_object*>(block + 4);
    a->data = block + 28;
    a->descriptor = (size << 8) | 2;
    // With nothing marked the bounds are 0 and -1 and the length is 0.
    a->dims[0] = {1, 0, marked - 1, marked};
    auto* out = static_cast<uint8_t*>(a->data);
    // Must select by the same test as the counting loop, or the copies would not match the space
    // reserved.
    for (int32_t i = 0; i < count; ++i)
        if (element(i)[int32_t(size) - leaf_trailer_size] & leaf_selected) {
            memcpy(out, element(i), size);
            out += size;
        }
    auto** holder = reinterpret_cast<void**>(block);
    *holder = a;
    return holder;
}

// The request starts with the destination's address; a template follows, or with init_values an
// initial-value part.
void init_array(const int32_t* request, int32_t flags) {
    uint8_t* destination;
    memcpy(&destination, request, 4);
    const int32_t* t = request + 1;
    if (flags & init_values) {
        if (t[0] == kShapeArray) {
            array_object* a;
            // The destination is a cell that must already hold the address of a built array.
            memcpy(&a, destination, 4);
            rec_init_array(t + 1, a);
        } else if (t[0] == kShapeRecord) {
            rec_init_record(t + 1, destination);
        } else {
            sim_fatal("S0001 : Internal error: init_array");
        }
        return;
    }
    layout l;
    // The mini-heap flag overrides signal layout. With both flags set the leaves are plain, but
    // array cells hold objects; with the mini-heap flag alone they hold bare data.
    l.signal = (flags & init_signal_layout) && !(flags & init_from_miniheap);
    l.full_objects = !(flags & init_from_miniheap) || (flags & init_signal_layout);
    l.mark = (flags & init_mark) != 0;
    if ((flags & init_from_miniheap) || l.signal) {
        const uint64_t size = storage_size(t, l.signal);
        if (size > INT32_MAX) fatal_out_of_memory();
        l.heap_size = static_cast<uint32_t>(size);
        // A value without arrays needs 0 bytes, and one is requested instead because a zero-size
        // allocation may yield null. The block's address is kept nowhere but in the array cells
        // that build writes.
        l.heap = static_cast<uint8_t*>((flags & init_temporary) ? _tmpmem(static_cast<int32_t>(size))
                                                                : safe_malloc(size ? size : 1));
    }
    build(t, destination, l);
}

void register_composite_object_entries() {
    register_kernel_entry(kernel_abi::kKtInitArray, reinterpret_cast<void*>(&init_array));
    using namespace kernel_abi;
    register_kernel_entry(kKtNewObject, reinterpret_cast<void*>(&_new_object));
    register_kernel_entry(kKtCopyComposite, reinterpret_cast<void*>(&_copy_composite));
    register_kernel_entry(kKtPackArray, reinterpret_cast<void*>(&_pack_array));
}
