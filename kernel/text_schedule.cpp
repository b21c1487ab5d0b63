/*
 * Reads a text into typed scalar values by walking the signal's type recursively. One cursor
 * carries the position in the text together with the value and flags addresses, so all three move
 * in step as each scalar is found. The scalars are gathered in a list first and go to the
 * installed routine only when the whole type has been read. The routine has to be set before
 * anything can be scheduled; reading alone works without it.
 */
#include "text_schedule.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "simtypes.h"

using namespace image_format;

namespace {

// Set once at program start: not part of the simulation state.
force_routine scheduler = nullptr;

// Bytes of signal information in front of each scalar element, by the low
// two bits of the requirement code (flags byte, time stamps, both).
constexpr uint32_t header_sizes[4] = {0, 1, 16, 20};

struct text_cursor {
    const char* p;
    char* value_at;
    char* flags_at;
    uint32_t header;
    std::vector<forced_scalar>* out;
};

void skip_separators(text_cursor& c) {
    while (*c.p == ' ' || *c.p == '\t' || *c.p == ',') ++c.p;
}

bool read_integer(text_cursor& c, long* v) {
    skip_separators(c);
    char* end;
    errno = 0;
    *v = strtol(c.p, &end, 10);
    // long can be wider than 32 bits, so the range is checked apart from ERANGE. The cursor moves
    // only for an accepted number.
    if (end == c.p || errno == ERANGE || *v < INT32_MIN || *v > INT32_MAX) return false;
    c.p = end;
    return true;
}

// Addresses come from adding up sizes, so elements are taken to lie without gaps. With requirement
// bits 3, a one-byte element moves the value address by 1 and the flags address by 20.
void emit(text_cursor& c, const void* value, uint32_t size) {
    forced_scalar s = {};
    s.address = c.value_at;
    s.flags_address = c.flags_at;
    s.size = size;
    memcpy(s.value, value, size);
    c.out->push_back(s);
    c.value_at += size;
    c.flags_at += c.header;
}

bool read_value(text_cursor& c, simtype_t* type) {
    type = resolve_simtype(type);
    long v;
    switch (type->kind) {
    case kTypeInteger: {
        if (!read_integer(c, &v)) return false;
        int32_t i = static_cast<int32_t>(v);
        emit(c, &i, 4);
        return true;
    }
    case kTypeEnumeration:
    case kTypeBit:
    case kTypeBoolean: {
        if (!read_integer(c, &v) || v < 0) return false;
        // Positions count from 0: an enumeration of three literals takes 0 to 2, a bit or boolean
        // 0 or 1.
        uint32_t limit = type->kind == kTypeEnumeration ? type->literal_count : 2;
        if (static_cast<unsigned long>(v) >= limit) return false;
        uint32_t position = static_cast<uint32_t>(v);
        if (type->flags & simtype_one_byte) {
            uint8_t b = static_cast<uint8_t>(position);
            emit(c, &b, 1);
        } else {
            emit(c, &position, 4);
        }
        return true;
    }
    case kTypeReal: {
        skip_separators(c);
        char* end;
        float f = strtof(c.p, &end);
        if (end == c.p) return false;
        c.p = end;
        emit(c, &f, 4);
        return true;
    }
    case kTypeCharacter: {
        skip_separators(c);
        if (!*c.p) return false;
        char ch = *c.p++;
        emit(c, &ch, 1);
        return true;
    }
    case kTypeTime: {
        skip_separators(c);
        sim_time t;
        // parse_time hands back no end position, so the cursor goes on to the next comma; blanks
        // do not separate two times.
        if (!parse_time(c.p, &t)) return false;
        while (*c.p && *c.p != ',') ++c.p;
        emit(c, &t, 8);
        return true;
    }
    case kTypeRecord:
        for (simtype_field* f = type->fields; f; f = f->next)
            if (!read_value(c, f->type)) return false;
        return true;
    case kTypeConstrainedArray: {
        uint32_t count = element_count(type, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            if (!read_value(c, type->element)) return false;
            skip_separators(c);
        }
        return true;
    }
    default:
        sim_fatal("S0001 : Internal error: text_schedule_value1");
    }
}

}  // namespace

void set_force_routine(force_routine routine) { scheduler = routine; }

bool forced_scalars(interface_t* node, const char* text, std::vector<forced_scalar>* out) {
    out->clear();
    object_info_t* info = node->info;
    if (!info) return false;
    text_cursor c = {text, reinterpret_cast<char*>(info->value_address), reinterpret_cast<char*>(info->sinfo_address),
                     header_sizes[info->requirement & 3], out};
    // A failure can come after some elements were already emitted, so the list is emptied again
    // below.
    if (read_value(c, info->type)) return true;
    out->clear();
    return false;
}

bool schedule_from_text(interface_t* node, const char* text, const sim_time* delay) {
    std::vector<forced_scalar> scalars;
    if (!scheduler || !forced_scalars(node, text, &scalars)) return false;
    for (const forced_scalar& s : scalars) scheduler(node, delay, s);
    return true;
}
