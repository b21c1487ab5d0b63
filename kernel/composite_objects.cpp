#include "composite_objects.h"

#include <cstring>

#include "composite_values.h"
#include "hooks.h"
#include "kernel_abi.h"
#include "kernel_init.h"
#include "kernel_memory.h"

namespace {

[[noreturn]] void bad_template() { sim_fatal("S0001 : Internal error: composite template"); }

const dimension_record* template_dims(const int32_t* t) { return reinterpret_cast<const dimension_record*>(t + 2); }
uint32_t template_dim_count(const int32_t* t) { return static_cast<uint32_t>(t[1]) & 0xff; }
const int32_t* element_template(const int32_t* t) { return t + 2 + 4 * template_dim_count(t); }

// The template after the one at t.
const int32_t* skip(const int32_t* t) {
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

// Bytes the value takes inline in its container: an array only its cell.
uint32_t inline_size(const int32_t* t) {
    switch (t[0]) {
    case kShapeScalar:
        return static_cast<uint32_t>(t[1]);
    case kShapeArray:
        return 4;
    case kShapeRecord: {
        uint32_t size = 0;
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) size += inline_size(t);
        return size;
    }
    default:
        bad_template();
    }
}

uint64_t element_total(const array_object* a) {
    uint64_t n = 1;
    for (uint32_t i = 0; i < array_dimensions(a); ++i) n *= static_cast<uint32_t>(a->dims[i].length > 0 ? a->dims[i].length : 0);
    return n;
}

void build(const int32_t* t, uint8_t* out);

// A new array object with the given descriptor and dimensions (null ones
// emptied), its elements built from the element template.
array_object* build_array(uint32_t descriptor, const dimension_record* dims, const int32_t* element) {
    const uint32_t count = (descriptor & 0xff) - 1;
    auto* a = static_cast<array_object*>(_tmpmem(static_cast<int32_t>(8 + 16 * count)));
    a->descriptor = descriptor;
    for (uint32_t i = 0; i < count; ++i) {
        a->dims[i] = dims[i];
        if (a->dims[i].low > a->dims[i].high) a->dims[i].length = 0;
    }
    const uint64_t n = element_total(a);
    const uint32_t size = array_element_size(a);
    if (n * size > INT32_MAX) sim_fatal("S0004 : Out of memory");
    a->data = _tmpmem(static_cast<int32_t>(n * size));
    for (uint64_t i = 0; i < n; ++i) build(element, static_cast<uint8_t*>(a->data) + i * size);
    return a;
}

void build(const int32_t* t, uint8_t* out) {
    switch (t[0]) {
    case kShapeScalar:
        memset(out, 0, static_cast<size_t>(t[1]));
        break;
    case kShapeArray: {
        array_object* a = build_array(static_cast<uint32_t>(t[1]) + 1, template_dims(t), element_template(t));
        memcpy(out, &a, 4);
        break;
    }
    case kShapeRecord:
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) {
            build(t, out);
            out += inline_size(t);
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
        memcpy(&target, to, 4);
        memcpy(&source, from, 4);
        const uint64_t n = element_total(target), m = source ? element_total(source) : 0;
        const uint32_t size = array_element_size(target), source_size = source ? array_element_size(source) : 0;
        for (uint64_t i = 0; i < n && i < m; ++i)
            copy(element_template(t), static_cast<uint8_t*>(target->data) + i * size,
                 static_cast<const uint8_t*>(source->data) + i * source_size);
        break;
    }
    case kShapeRecord:
        for (t += 1; t[0] != kShapeRecordEnd; t = skip(t)) {
            copy(t, to, from);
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
    if (t[0] == kShapeArray) {
        build(t, reinterpret_cast<uint8_t*>(holder));
    } else {
        auto* storage = static_cast<uint8_t*>(_tmpmem(static_cast<int32_t>(inline_size(t))));
        build(t, storage);
        *holder = storage;
    }
    return holder;
}

}  // namespace

void** _new_object(const int32_t* block, int32_t mode) {
    if (mode == 2) {
        const array_object* existing;
        memcpy(&existing, block, 4);
        const int32_t* t = block + 1;
        if (t[0] != kShapeArray) bad_template();
        auto** holder = static_cast<void**>(_tmpmem(4));
        *holder = build_array(existing->descriptor, existing->dims, element_template(t));
        return holder;
    }
    void** holder = new_holder(block);
    if (mode == 1 && block[0] == kShapeArray) {
        auto* a = static_cast<array_object*>(*holder);
        const auto* fill = reinterpret_cast<const uint8_t*>(skip(block));
        const uint32_t size = array_element_size(a);
        for (int32_t i = 0; i < a->dims[0].length; ++i) memcpy(static_cast<uint8_t*>(a->data) + size_t(i) * size, fill, size);
    }
    return holder;
}

void** _copy_composite(const int32_t* block) {
    const int32_t* t = block + 1;
    void** holder = new_holder(t);
    if (t[0] == kShapeArray) {
        copy(t, reinterpret_cast<uint8_t*>(holder), reinterpret_cast<const uint8_t*>(block));
    } else {
        const uint8_t* source;
        memcpy(&source, block, 4);
        copy(t, static_cast<uint8_t*>(*holder), source);
    }
    return holder;
}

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
    int32_t marked = 0;
    for (int32_t i = 0; i < count; ++i)
        if (element(i)[int32_t(size) - leaf_trailer_size] & leaf_selected) ++marked;
    if (mode == 2 && marked == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(_tmpmem(static_cast<int32_t>(4 + 24 + size_t(marked) * size)));
    auto* a = reinterpret_cast<array_object*>(block + 4);
    a->data = block + 28;
    a->descriptor = (size << 8) | 2;
    a->dims[0] = {1, 0, marked - 1, marked};
    auto* out = static_cast<uint8_t*>(a->data);
    for (int32_t i = 0; i < count; ++i)
        if (element(i)[int32_t(size) - leaf_trailer_size] & leaf_selected) {
            memcpy(out, element(i), size);
            out += size;
        }
    auto** holder = reinterpret_cast<void**>(block);
    *holder = a;
    return holder;
}

void register_composite_object_entries() {
    using namespace kernel_abi;
    register_kernel_entry(kKtNewObject, reinterpret_cast<void*>(&_new_object));
    register_kernel_entry(kKtCopyComposite, reinterpret_cast<void*>(&_copy_composite));
    register_kernel_entry(kKtPackArray, reinterpret_cast<void*>(&_pack_array));
}
