/*
 * Reads type descriptions from an image into linked descriptors and answers how many elements and
 * bytes a value of such a type has. read_simtypes sets up the standard types, reads the top-level
 * list and rejects it if simtypes_sound finds a dangling name or a type that contains itself.
 * resolve_simtypes can then fill in the resolved pointers, and the size and element functions
 * follow references and derived types through resolve_simtype. The lists live in the shared
 * simulation state: all_list and standard_list own the descriptors, while top_list threads through
 * those of all_list that can be found by name.
 */
#include "simtypes.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hooks.h"
#include "image_format.h"
#include "image_reader.h"
#include "kernel_abi.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"

using namespace image_format;

namespace {

// Nesting deeper than this is a corrupt file, not a type.
constexpr int deepest_description = 1000;
// More dimensions than this are a corrupt file.
constexpr uint32_t most_dimensions = 255;

type_part& state() { return sim_state().types; }

// The block is zeroed and linked before the caller fills it in, so a half-read descriptor is
// already on an owning list and its null pointers are harmless to free_list.
simtype_t* new_descriptor(simtype_t** list) {
    simtype_t* t = static_cast<simtype_t*>(safe_malloc(sizeof(simtype_t)));
    memset(t, 0, sizeof *t);
    t->next_all = *list;
    *list = t;
    return t;
}

// Nested element and field types are not followed here: each has its own place on the list, so
// following them would free it twice.
void free_list(simtype_t*& list) {
    while (list) {
        simtype_t* next = list->next_all;
        for (simtype_field* f = list->fields; f;) {
            simtype_field* n = f->next;
            free(f);
            f = n;
        }
        free(list->literals);
        free(list->dimensions);
        free(list);
        list = next;
    }
}

// Reads one description recursively, with the header word, name and unit first and then whatever
// the kind calls for. Every nested description also lands on all_list; only the caller decides
// whether the outermost one goes on top_list.
simtype_t* read_description(image_reader& in, int depth) {
    if (depth > deepest_description) in.damaged();
    simtype_t* t = new_descriptor(&state().all_list);
    uint32_t word = in.read_dword();
    t->kind = header_kind(word);
    t->flags = header_flags(word) | simtype_read;
    t->name_id = in.read_dword();
    t->unit = in.read_dword();
    switch (t->kind) {
    case kTypeEndOfList:
        // The end marker is legal only where a top-level description could start, not as a field
        // or element type.
        if (depth > 0) in.damaged();
        break;
    case kTypeInteger:
    case kTypeReal:
    case kTypeTime:
    case kTypeString:
    case kTypeReference:
        break;
    case kTypeBit:
    case kTypeBoolean:
    case kTypeCharacter:
        t->flags |= simtype_one_byte;
        break;
    case kTypeDerived:
        t->parent_id = in.read_dword();
        break;
    case kTypeEnumeration: {
        uint32_t capacity = 0;
        for (uint32_t id; (id = in.read_dword()) != 0;) {
            // Room grows 16, 32, 64 and so on, so the 17th literal causes the second allocation. A
            // zero id ends the literals and is not stored.
            if (t->literal_count == capacity) {
                capacity = capacity ? capacity * 2 : 16;
                void* grown = realloc(t->literals, capacity * sizeof(uint32_t));
                if (!grown) fatal_out_of_memory();
                t->literals = static_cast<uint32_t*>(grown);
            }
            t->literals[t->literal_count++] = id;
        }
        // With 256 literals the positions 0 to 255 still fit in a byte; with 257, value_size gives
        // 4 bytes instead.
        if (t->literal_count <= 256) t->flags |= simtype_one_byte;
        break;
    }
    case kTypeRecord:
        for (uint32_t id; (id = in.read_dword()) != 0;) {
            simtype_field* f = static_cast<simtype_field*>(safe_malloc(sizeof(simtype_field)));
            memset(f, 0, sizeof *f);
            f->name_id = id;
            // Each field is put at the front, so fields read as a, b, c are listed as c, b, a.
            // Linking it before its type is read lets free_list find it if reading stops there.
            f->next = t->fields;
            t->fields = f;
            f->type = read_description(in, depth + 1);
        }
        break;
    case kTypeConstrainedArray:
    case kTypeUnconstrainedArray:
        t->dimension_count = in.read_dword();
        if (t->dimension_count == 0 || t->dimension_count > most_dimensions) in.damaged();
        if (t->kind == kTypeConstrainedArray) {
            in.need(uint64_t(t->dimension_count) * sizeof(DimensionBounds));
            t->dimensions =
                static_cast<simtype_dimension*>(safe_malloc(t->dimension_count * sizeof(simtype_dimension)));
            for (uint32_t i = 0; i < t->dimension_count; ++i) {
                t->dimensions[i].direction = in.read_int();
                t->dimensions[i].low = in.read_int();
                t->dimensions[i].high = in.read_int();
            }
        }
        t->element = read_description(in, depth + 1);
        break;
    case kTypeAccess:
    case kTypeFile:
        t->element = read_description(in, depth + 1);
        break;
    default:
        in.damaged();
    }
    return t;
}

void make_standard(uint8_t kind, const char* name) {
    simtype_t* t = new_descriptor(&state().standard_list);
    t->kind = kind;
    t->name_id = id_of_name(name);
    if (kind == kTypeBit || kind == kTypeBoolean || kind == kTypeCharacter) t->flags |= simtype_one_byte;
}

// Fills in the resolved pointers below a descriptor. The resolving flag marks only the descriptors
// on the current path: it stops the recursion when a record reaches itself through an access type,
// and is cleared on the way out, so a shared type may be walked again with the same result.
void resolve_descriptor(simtype_t* t) {
    if (!t || (t->flags & simtype_resolving)) return;
    t->flags |= simtype_resolving;
    switch (t->kind) {
    case kTypeReference:
    case kTypeDerived:
        resolve_descriptor(resolve_simtype(t));
        break;
    case kTypeRecord:
        for (simtype_field* f = t->fields; f; f = f->next) {
            f->resolved = resolve_simtype(f->type);
            resolve_descriptor(f->resolved);
        }
        break;
    case kTypeConstrainedArray:
    case kTypeUnconstrainedArray:
    case kTypeAccess:
    case kTypeFile:
        t->resolved_element = resolve_simtype(t->element);
        resolve_descriptor(t->resolved_element);
        break;
    default:
        break;
    }
    t->flags &= ~simtype_resolving;
}

// A physical type other than TIME is described as derived from the type its
// units belong to, which is itself; its values are 32-bit integers.
bool is_physical(const simtype_t* type) { return type->kind == kTypeDerived && type->parent_id == type->name_id; }

simtype_t* standard_integer() {
    for (simtype_t* t = state().standard_list; t; t = t->next_all)
        if (t->kind == kTypeInteger) return t;
    sim_fatal("S0005 : Internal error : find_simtype");
}

// The descriptor a reference or derived descriptor names, without resolving
// it; null when the image has none.
simtype_t* named_target(const simtype_t* t) {
    // The lookups here pass must as false, because a missing name has to come back as null for
    // simtypes_sound to reject the image, where resolve_simtype would end in sim_fatal.
    if (t->kind == kTypeReference) return find_simtype(t->name_id, t->unit, false);
    if (!is_physical(t)) return find_simtype(t->parent_id, 0, false);
    for (simtype_t* s = state().standard_list; s; s = s->next_all)
        if (s->kind == kTypeInteger) return s;
    return nullptr;
}

}  // namespace

// A depth-first walk with the descriptors being walked marked; each is
// walked once.
bool simtypes_sound() {
    // An explicit stack replaces recursion, so a long chain of references cannot exhaust the call
    // stack.
    std::unordered_map<const simtype_t*, int> mark;  // 1 being walked, 2 done
    std::vector<std::pair<const simtype_t*, std::vector<const simtype_t*>>> stack;
    // Lists what a type needs in order to have a finite size. Access and file types list nothing,
    // so a record may hold an access to its own type; their element descriptions are still
    // checked, since the outer loop starts from every descriptor on all_list.
    auto holds = [](const simtype_t* t) {
        std::vector<const simtype_t*> inner;
        if (t->kind == kTypeReference || t->kind == kTypeDerived) {
            inner.push_back(named_target(t));
        } else if (t->kind == kTypeRecord) {
            for (const simtype_field* f = t->fields; f; f = f->next) inner.push_back(f->type);
        } else if (t->kind == kTypeConstrainedArray || t->kind == kTypeUnconstrainedArray) {
            inner.push_back(t->element);
        }
        return inner;
    };
    for (const simtype_t* start = state().all_list; start; start = start->next_all) {
        if (mark[start]) continue;
        mark[start] = 1;
        stack.push_back({start, holds(start)});
        while (!stack.empty()) {
            auto& top = stack.back();
            if (top.second.empty()) {
                mark[top.first] = 2;
                stack.pop_back();
                continue;
            }
            const simtype_t* next = top.second.back();
            top.second.pop_back();
            if (!next) return false;
            int& m = mark[next];
            // Meeting a type that is still being walked means it contains itself, directly or
            // through names.
            if (m == 1) return false;
            if (m == 2) continue;
            m = 1;
            stack.push_back({next, holds(next)});
        }
    }
    return true;
}

namespace {

const kernel_abi::_uvect_t* uvect_of(const void* value) { return static_cast<const kernel_abi::_uvect_t*>(value); }

}  // namespace

// Reads a single description that stays off top_list, so find_simtype cannot find it by name,
// though all_list still owns it.
simtype_t* read_simtype(image_reader& in) {
    simtype_t* t = read_description(in, 0);
    if (t->kind == kTypeEndOfList) in.damaged();
    return t;
}

void read_simtypes(image_reader& in) {
    // The standard types must exist before the soundness check below, which looks names up among
    // them. Dropping the old ones first keeps a repeated call from duplicating them.
    free_list(state().standard_list);
    make_standard(kTypeInteger, "integer");
    make_standard(kTypeReal, "real");
    make_standard(kTypeBit, "bit");
    make_standard(kTypeBoolean, "boolean");
    make_standard(kTypeCharacter, "character");
    make_standard(kTypeTime, "time");
    for (;;) {
        simtype_t* t = read_description(in, 0);
        if (t->kind == kTypeEndOfList) break;
        t->next_top = state().top_list;
        state().top_list = t;
    }
    if (!simtypes_sound()) in.damaged();
}

void resolve_simtypes() {
    for (simtype_t* t = state().all_list; t; t = t->next_all) resolve_descriptor(t);
}

// top_list is not freed, as its descriptors are the same ones all_list owns.
type_part::~type_part() {
    free_list(all_list);
    free_list(standard_list);
}

void free_simtypes() { renew(state()); }

// Types from the image come before standard ones of the same name, and the one read last wins
// because top_list is built from the front. A unit of 0 matches any unit; the standard types are
// matched by name alone.
simtype_t* find_simtype(uint32_t name_id, uint32_t unit, bool must) {
    for (simtype_t* t = state().top_list; t; t = t->next_top)
        if (t->name_id == name_id && (unit == 0 || t->unit == unit)) return t;
    if (name_id != 0)
        for (simtype_t* t = state().standard_list; t; t = t->next_all)
            if (t->name_id == name_id) return t;
    if (must) sim_fatal("S0005 : Internal error : find_simtype");
    return nullptr;
}

simtype_t* resolve_simtype(simtype_t* type) {
    // A chain longer than the number of descriptors goes round a cycle.
    size_t steps = 0, limit = 64;
    while (type && (type->kind == kTypeReference || type->kind == kTypeDerived)) {
        // The target is looked up once and kept, so later calls follow pointers without searching.
        if (!type->target)
            type->target = type->kind == kTypeReference ? find_simtype(type->name_id, type->unit, true)
                           : is_physical(type)          ? standard_integer()
                                                        : find_simtype(type->parent_id, 0, true);
        type = type->target;
        // Counting descriptors is put off until 64 steps. With 10 descriptors, 64 steps already
        // prove a cycle; with 200, the limit moves to 201, which only a cycle can reach.
        if (++steps == limit) {
            size_t descriptors = 0;
            for (simtype_t* t = state().all_list; t; t = t->next_all) ++descriptors;
            if (steps > descriptors) sim_fatal("S0001 : Internal error: resolve_simtype");
            limit = descriptors + 1;
        }
    }
    return type;
}

bool is_array_type(simtype_t* type) {
    type = resolve_simtype(type);
    return type && (type->kind == kTypeConstrainedArray || type->kind == kTypeUnconstrainedArray);
}

// Strings and unconstrained arrays are passed as a descriptor that points to the data; for other
// types the value's own address is the data.
const void* array_data(simtype_t* type, const void* value) {
    type = resolve_simtype(type);
    if (type->kind == kTypeString || type->kind == kTypeUnconstrainedArray) return uvect_of(value)->data;
    return value;
}

// Multiplies the lengths of all dimensions; a null range in any of them makes the count 0. Types
// that are neither strings nor arrays give 0.
uint32_t element_count(simtype_t* type, const void* value) {
    type = resolve_simtype(type);
    uint64_t count = 1;
    switch (type->kind) {
    case kTypeString:
        return static_cast<uint32_t>(uvect_of(value)->info[0].length);
    case kTypeUnconstrainedArray:
        for (uint32_t i = 0; i < type->dimension_count && count; ++i) {
            int32_t length = uvect_of(value)->info[i].length;
            count = length > 0 ? count * static_cast<uint32_t>(length) : 0;
        }
        break;
    case kTypeConstrainedArray:
        for (uint32_t i = 0; i < type->dimension_count && count; ++i) {
            // Widened to 64 bits because high minus low can exceed 32 bits. Bounds 1 to 8 give 8,
            // and 1 to 0 gives 0.
            int64_t length = int64_t(type->dimensions[i].high) - type->dimensions[i].low + 1;
            count = length > 0 ? count * static_cast<uint64_t>(length) : 0;
        }
        break;
    default:
        return 0;
    }
    return count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
}

// Size in bytes of the value's data, without padding: a record of an integer and a bit takes 5.
// For strings and unconstrained arrays the length comes from the value, so a null value gives 0.
uint32_t value_size(simtype_t* type, const void* value) {
    type = resolve_simtype(type);
    if (type->flags & simtype_one_byte) return 1;
    switch (type->kind) {
    case kTypeInteger:
    case kTypeReal:
    case kTypeEnumeration:
    case kTypeAccess:
        return 4;
    case kTypeTime:
        return 8;
    case kTypeString:
        return value ? static_cast<uint32_t>(uvect_of(value)->info[0].length) : 0;
    case kTypeRecord: {
        uint32_t sum = 0;
        for (simtype_field* f = type->fields; f; f = f->next) sum += value_size(f->type, nullptr);
        return sum;
    }
    case kTypeConstrainedArray:
        // Every dimension counts: a two-dimensional array is rows × columns.
        return element_count(type, value) * value_size(type->element, nullptr);
    case kTypeUnconstrainedArray:
        return value ? element_count(type, value) * value_size(type->element, nullptr) : 0;
    default:
        return 0;
    }
}
