/*
 * Turns the compiler's type symbols into simtype_t trees and writes them as words into the image.
 * describe_type gives the form used inside another description, either the full inline one or a
 * mere reference, and each reference sends its type through register_simtype, which builds the
 * top-level description. The two call each other through build_simtype, so registering one type
 * pulls in the types it depends on. They share the top_level list and the set of open access
 * types, which together end the recursion on cyclic types. Writing comes last and walks the
 * finished list.
 */
#include "simtypes.h"

#include <algorithm>
#include <set>

#include "attributes.h"
#include "byte_sink.h"
#include "ident_table.h"
#include "image_format.h"
#include "messages.h"
#include "payload_access.h"
#include "static_values.h"
#include "hierarchy.h"
#include "types.h"

using namespace image_format;

namespace {

// Predefined type names.
enum {
    NAME_ANONYMOUS = 126, NAME_UNIVERSAL_INTEGER = 127, NAME_UNIVERSAL_REAL = 128, NAME_UNIVERSAL_STRING = 130,
    NAME_BOOLEAN = 131, NAME_BIT = 132, NAME_CHARACTER = 133, NAME_INTEGER = 263, NAME_REAL = 264, NAME_TIME = 265,
    NAME_STRING = 269
};

// Holds at most one entry for each pair of name and unit, as register_simtype looks a type up
// before adding it.
std::vector<simtype_t*> top_level;
// The access types whose designated type is being described.
std::set<symbol_t*> open_access_types;

simtype_t* find_top_level(int32_t name, int32_t unit) {
    for (simtype_t* t : top_level)
        if (t->name == name && t->unit == unit) return t;
    return nullptr;
}

void internal_error() { report_error("C0034 : Internal error: build_simtype"); }

bool unconstrained_walk(symbol_t* type, std::set<symbol_t*>& open_access) {
    symbol_t* t = strip_subtypes(type);
    if (!t) return false;
    switch (t->kind) {
    case SK_UNCONSTRAINED_ARRAY:
        return true;
    case SK_CONSTRAINED_ARRAY:
        return unconstrained_walk(array_element(t), open_access);
    case SK_RECORD_TYPE:
        for (auto* c = record_elements(t); c; c = c->next)
            if (c->elem && unconstrained_walk(object_type(c->elem), open_access)) return true;
        return false;
    case SK_ACCESS_TYPE: {
        // A cycle through access types ends with "does not".
        if (!open_access.insert(t).second) return false;
        bool result = unconstrained_walk(access_designated(t), open_access);
        // Only the access types on the current path stay in the set, so a type used by two
        // elements of a record is walked in full both times.
        open_access.erase(t);
        return result;
    }
    default:
        return false;
    }
}

// The literals of an enumeration in position order.
std::vector<int32_t> literals_of(symbol_t* t) {
    std::vector<std::pair<int32_t, int32_t>> by_position;
    for (auto* c = enum_literals(t); c; c = c->next) {
        if (!c->elem) continue;
        const auto* v = value_payload(c->elem);
        by_position.push_back({v ? v->number : 0, c->elem->name});
    }
    std::stable_sort(by_position.begin(), by_position.end());
    std::vector<int32_t> ids;
    for (const auto& p : by_position) ids.push_back(p.second);
    return ids;
}

// In unconstrained mode even a constrained array is described as unconstrained and its bounds are
// dropped; the mode passes on to the element type. An unconstrained array is accepted only in that
// mode, which register_simtype selects for a type that contains one.
void fill_array(simtype_t* d, symbol_t* t, bool unconstrained_mode) {
    d->dimensions = array_dimensions(t);
    if (t->kind == SK_CONSTRAINED_ARRAY && !unconstrained_mode) {
        d->kind = kTypeConstrainedArray;
        for (auto* c = array_indexes(t); c; c = c->next)
            d->bounds.push_back({get_direction(c->elem, nullptr), (int32_t)get_lower(c->elem, nullptr),
                                 (int32_t)get_upper(c->elem, nullptr)});
    } else {
        d->kind = kTypeUnconstrainedArray;
        if (t->kind == SK_UNCONSTRAINED_ARRAY && !unconstrained_mode) internal_error();
    }
    d->nested = describe_type(array_element(t), unconstrained_mode);
}

// The inline description of a type.
void build_simtype(simtype_t* d, symbol_t* t, bool unconstrained_mode) {
    // Subtypes are settled before the switches on name and kind below, so INTEGER and REAL are
    // recognised here by name while other subtypes only refer to their parent.
    if (t->kind == SK_SUBTYPE) {
        if (t->name == NAME_INTEGER) {
            d->kind = kTypeInteger;
        } else if (t->name == NAME_REAL) {
            d->kind = kTypeReal;
        } else if (symbol_t* parent = subtype_base(t); parent && parent->name == NAME_ANONYMOUS) {
            // A subtype of an anonymous type (a resolution function on a
            // constrained array, `res bit_vector(1 downto 0)`): the loader
            // finds a parent by its name only, so the parent is described
            // here in its place.
            build_simtype(d, parent, unconstrained_mode);
        } else {
            d->kind = kTypeDerived;
            d->parent = parent ? parent->name : NAME_ANONYMOUS;
            // The description carries just the parent's name id, so the parent needs a top-level
            // description of its own.
            if (parent) register_simtype(parent);
        }
        return;
    }
    if (t->kind == SK_ACCESS_TYPE) {
        d->kind = kTypeAccess;
        // An access type met again inside its own designated type (`type a
        // is access a;`) becomes a reference to its top-level description.
        open_access_types.insert(t);
        // The designated type is described in unconstrained mode, so an array described inline
        // here carries no bounds.
        d->nested = describe_type(access_designated(t), true);
        open_access_types.erase(t);
        return;
    }
    if (t->kind == SK_FILE_TYPE) {
        d->kind = kTypeFile;
        d->nested = describe_type(file_type_element(t), true);
        return;
    }
    // Names go before kinds: BIT, for one, is an enumeration and would otherwise be written with
    // its literals instead of as a predefined kind.
    switch (t->name) {
    case NAME_BOOLEAN: d->kind = kTypeBoolean; return;
    case NAME_BIT: d->kind = kTypeBit; return;
    case NAME_CHARACTER: d->kind = kTypeCharacter; return;
    case NAME_TIME: d->kind = kTypeTime; return;
    case NAME_STRING: d->kind = kTypeString; return;
    default: break;
    }
    switch (t->kind) {
    case SK_UNIVERSAL_TYPE:
        if (t->name == NAME_UNIVERSAL_INTEGER) d->kind = kTypeInteger;
        else if (t->name == NAME_UNIVERSAL_REAL) d->kind = kTypeReal;
        else if (t->name == NAME_UNIVERSAL_STRING) d->kind = kTypeString;
        else internal_error();
        return;
    case SK_ENUM_TYPE:
        d->kind = kTypeEnumeration;
        d->literals = literals_of(t);
        return;
    case SK_PHYSICAL_TYPE: {
        // Derived from the type that its primary unit belongs to.
        d->kind = kTypeDerived;
        symbol_t* unit = physical_primary_unit(t);
        symbol_t* parent = unit && unit->payload ? unit_physical_type(unit) : nullptr;
        d->parent = parent ? parent->name : NAME_ANONYMOUS;
        // A type that owns its primary unit names itself as parent and has nothing further to
        // register.
        if (parent && parent != t) register_simtype(parent);
        return;
    }
    case SK_RECORD_TYPE:
        d->kind = kTypeRecord;
        for (auto* c = record_elements(t); c; c = c->next)
            if (c->elem) d->elements.push_back({c->elem->name, describe_type(object_type(c->elem), unconstrained_mode)});
        return;
    case SK_CONSTRAINED_ARRAY: case SK_UNCONSTRAINED_ARRAY:
        fill_array(d, t, unconstrained_mode);
        return;
    default:
        internal_error();
    }
}

// Anonymous types must be inline: they share the name id 126, so a reference could not tell two of
// them in the same unit apart.
bool described_inline(const symbol_t* t) {
    switch (t->name) {
    case NAME_ANONYMOUS: case NAME_BOOLEAN: case NAME_BIT: case NAME_CHARACTER: case NAME_INTEGER: case NAME_REAL:
    case NAME_TIME: case NAME_STRING:
        return true;
    default:
        return t->kind == SK_ACCESS_TYPE || t->kind == SK_UNCONSTRAINED_ARRAY;
    }
}

// Each description starts with these three words; for a reference they are all there is, and name
// and unit identify the type meant.
void write_header(byte_sink_t& out, const simtype_t* t) {
    out.u32(type_header_word(static_cast<TypeKind>(t->kind), t->flags));
    out.i32(t->name);
    out.i32(t->unit);
}

}  // namespace

int32_t sim_value_class(symbol_t* type) {
    symbol_t* t = strip_subtypes(type);
    if (!t) return kClassOther;
    switch (t->kind) {
    case SK_UNIVERSAL_TYPE:
        return t->name == NAME_UNIVERSAL_REAL ? kClassReal : kClassInteger;
    case SK_ENUM_TYPE: case SK_PHYSICAL_TYPE:
        return t->name == NAME_BIT ? kClassBit : kClassInteger;
    case SK_CONSTRAINED_ARRAY:
        // The array flag is or-ed in, so nesting does not add up: an array of BIT gives 3 | 8 =
        // 11, and so does an array of such arrays. An unconstrained array falls to the default and
        // gives 0.
        return sim_value_class(array_element(t)) | kFlagArray;
    default:
        return kClassOther;
    }
}

bool contains_unconstrained(symbol_t* type) {
    std::set<symbol_t*> open_access;
    return unconstrained_walk(type, open_access);
}

// Returns a new description even for a null type, after reporting the error, so that the nested
// pointers write_simtype follows are set.
simtype_t* describe_type(symbol_t* type, bool unconstrained_mode) {
    auto* d = new simtype_t;
    if (!type) {
        internal_error();
        return d;
    }
    d->name = type->name;
    d->unit = type->unit;
    // Take `type ptr is access cell` with a record cell that holds a ptr. Describing ptr opens it
    // and registers cell; cell's element meets ptr while it is open and becomes a reference, and
    // the top-level ptr then finds cell already listed. An anonymous type is left out because a
    // reference needs a name.
    bool cycle = open_access_types.count(type) && type->name != NAME_ANONYMOUS;
    if (described_inline(type) && !cycle) {
        build_simtype(d, type, unconstrained_mode);
    } else {
        d->kind = kTypeReference;
        register_simtype(type);
    }
    return d;
}

void register_simtype(symbol_t* type) {
    if (!type || find_top_level(type->name, type->unit)) return;
    // Entered before it is built, so that a type reached again through an
    // access type finds it.
    auto* d = new simtype_t;
    d->name = type->name;
    d->unit = type->unit;
    // Entering at the front puts a parent first registered during the build below ahead of this
    // type, while one registered earlier stays behind it. The order of the list therefore does not
    // show which type depends on which.
    top_level.insert(top_level.begin(), d);
    // One answer sets both the flag and the build mode: a single unconstrained element makes a
    // record describe its inline constrained arrays without bounds too.
    bool unconstrained = contains_unconstrained(type);
    if (unconstrained) d->flags |= kTypeHasUnconstrained;
    build_simtype(d, type, unconstrained);
}

const std::vector<simtype_t*>& top_level_simtypes() { return top_level; }

void write_simtype(byte_sink_t& out, const simtype_t* t) {
    write_header(out, t);
    switch (t->kind) {
    case kTypeDerived:
        out.i32(t->parent);
        break;
    case kTypeEnumeration:
        for (int32_t id : t->literals) out.i32(id);
        // A zero word ends the list, as no count is written before it.
        out.u32(0);
        break;
    case kTypeRecord:
        // Elements are stored in declaration order but written last to first: a, b, c goes out as
        // c, b, a, then a zero word.
        for (auto e = t->elements.rbegin(); e != t->elements.rend(); ++e) {
            out.i32(e->name);
            write_simtype(out, e->type);
        }
        out.u32(0);
        break;
    case kTypeConstrainedArray:
        // No end mark follows the bounds, so the dimension count has to come first. Two index
        // ranges take six words, and the element's description follows directly.
        out.i32(t->dimensions);
        for (const auto& b : t->bounds) {
            out.i32(b.direction);
            out.i32(b.low);
            out.i32(b.high);
        }
        write_simtype(out, t->nested);
        break;
    case kTypeUnconstrainedArray:
        out.i32(t->dimensions);
        write_simtype(out, t->nested);
        break;
    case kTypeAccess: case kTypeFile:
        write_simtype(out, t->nested);
        break;
    default:
        break;
    }
}

void write_simtypes(byte_sink_t& out) {
    for (const simtype_t* t : top_level) write_simtype(out, t);
    // Three zero words have the shape of write_header's output, so a reader going header by header
    // meets the end where it expects the next type.
    for (int i = 0; i < 3; ++i) out.u32(0);
}

void reset_image_lists() {
    // After this find_top_level knows no type, so each one is described afresh at its next use.
    top_level.clear();
    reset_hierarchy_roots();
}
