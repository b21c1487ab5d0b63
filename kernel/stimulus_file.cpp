#include "stimulus_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_search.h"
#include "hierarchy.h"
#include "image_format.h"
#include "kernel_abi.h"
#include "name_table.h"
#include "setup_file.h"
#include "signal_update.h"
#include "simtypes.h"
#include "text_lines.h"

namespace {

enum line_status { status_none, status_missing_x, status_missing_value, status_invalid_value, status_not_of_type };

const char* const status_messages[] = {
    nullptr,
    "S0020 : Missing x in trace file",
    "S0021 : Missing signal value in trace file",
    "S0022 : Invalid value for a bit type in trace file",
};

// One line split into its parts.
struct stimulus_line {
    std::string time_text;
    std::string period_text;  // empty without a period
    const char* value_text = nullptr;
    bool missing_x = false;
};

stimulus_line split_line(const char* p) {
    stimulus_line s;
    p = skip_blanks(p);
    const char* q = p;
    while (*q && !is_blank(*q) && *q != '+') ++q;
    s.time_text.assign(p, q);
    p = skip_blanks(q);
    if (*p == '+') {
        p = skip_blanks(p + 1);
        q = p;
        while (*q && !is_blank(*q)) ++q;
        s.period_text.assign(p, q);
        p = skip_blanks(q);
        if (*p == 'x')
            ++p;
        else
            s.missing_x = true;
    }
    s.value_text = p;
    return s;
}

// Whether only blanks follow the value.
bool at_line_end(const char* p) { return *skip_blanks(p) == 0; }

enum read_result { read_none, read_ok, read_refused };

// An integer, with nothing but blanks after it. Text that does not start
// with a number is missing; a number with more text after it ("12abc",
// "1.9") or beyond 64 bits is refused.
read_result read_integer(const char* text, int64_t* v) {
    char* end;
    errno = 0;
    const long long n = strtoll(text, &end, 10);
    if (end == text) return read_none;
    if (errno == ERANGE || !at_line_end(end)) return read_refused;
    *v = n;
    return read_ok;
}

// The range of a scalar's values by its type: positions of an enumeration,
// INTEGER's 32 bits, or what the value's bytes hold.
void scalar_range(simtype_t* type, int32_t size, int64_t* low, int64_t* high) {
    *low = INT32_MIN;
    *high = INT32_MAX;
    if (size == 1) *low = 0, *high = 255;
    if (!type) return;
    switch (type->kind) {
    case image_format::kTypeBit:
    case image_format::kTypeBoolean: *low = 0, *high = 1; break;
    case image_format::kTypeCharacter: *low = 0, *high = 255; break;
    case image_format::kTypeEnumeration:
        *low = 0;
        *high = int64_t(type->literal_count) - 1;
        break;
    default: break;
    }
}

// The type's name as the design declares it.
std::string type_name_of(const interface_t* object) {
    const simtype_t* type = object->info->type;
    const char* name = type ? name_of_id(type->name_id) : nullptr;
    if ((!name || type->name_id == image_format::kAnonymousNameId) && type) {
        simtype_t* resolved = resolve_simtype(object->info->type);
        if (resolved) name = name_of_id(resolved->name_id);
    }
    return name && *name ? name : "?";
}

bool is_real(simtype_t* type) { return type && type->kind == image_format::kTypeReal; }

bool is_bit_signal(const interface_t* object) {
    return image_format::value_class(static_cast<uint8_t>(object->info->flags)) == image_format::kClassBit;
}

// Whether |v| fits in `width` bits.
bool fits_width(int64_t v, uint32_t width) {
    const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    return width >= 64 || magnitude < (uint64_t(1) << width);
}

// Element k of a vector (0 the leftmost) takes bit width - 1 - k of v.
void schedule_vector(const interface_t* object, sim_time delay, sim_time period, int64_t v) {
    const signal_target whole = signal_target_of(object);
    simtype_t* type = resolve_simtype(object->info->type);
    const uint32_t width = element_count(type, whole.address);
    const uint32_t header = static_cast<uint32_t>(kernel_abi::kSinfoSizeTable[whole.requirement_code & 7]);
    for (uint32_t k = 0; k < width; ++k) {
        const uint32_t bit = width - 1 - k;
        const uint32_t value = bit < 64 ? uint32_t((uint64_t(v) >> bit) & 1) : (v < 0 ? 1 : 0);
        signal_target element = whole;
        element.address = whole.address + k;
        element.size = 1;
        if (element.flagaddr) element.flagaddr += k * header;
        schedule_signal_value(element, delay, period, value);
    }
}

// Schedules one line; returns the status it sets.
line_status apply_line(const char* line, interface_t* object) {
    const stimulus_line s = split_line(line);
    line_status status = s.missing_x ? status_missing_x : status_none;
    sim_time delay = 0, period = 0;
    if (!parse_time(s.time_text.c_str(), &delay)) return status_missing_value;
    // A zero period would fall due again at the same time for ever.
    if (!s.period_text.empty() && (!parse_time(s.period_text.c_str(), &period) || period == 0))
        return status_missing_value;
    simtype_t* type = resolve_simtype(object->info->type);
    const signal_target target = signal_target_of(object);
    if (is_real(type)) {
        char* end;
        errno = 0;
        const float f = strtof(s.value_text, &end);
        if (end == s.value_text) return status_missing_value;
        if ((errno == ERANGE && f != 0) || !at_line_end(end)) return status_not_of_type;
        uint32_t bits;
        memcpy(&bits, &f, 4);
        schedule_signal_value(target, delay, period, bits);
        return status;
    }
    int64_t v;
    const read_result read = read_integer(s.value_text, &v);
    if (read == read_none) return status_missing_value;
    if (is_array_type(type)) {
        if (read == read_refused) return status_not_of_type;
        if (!fits_width(v, element_count(type, target.address))) return status_invalid_value;
        schedule_vector(object, delay, period, v);
        return status;
    }
    if (is_bit_signal(object) && read == read_ok && v != 0 && v != 1) return status_invalid_value;
    int64_t low, high;
    scalar_range(type, target.size, &low, &high);
    // A value the signal's type cannot hold is refused, not stored.
    if (read == read_refused || v < low || v > high) return status_not_of_type;
    schedule_signal_value(target, delay, period, static_cast<uint32_t>(v));
    return status;
}

}  // namespace

void read_trace_file(const char* name, interface_t* object) {
    FILE* f = search_fopen(name, "r");
    if (!f) {
        setup_error("S0005 : Could not open trace file");
        return;
    }
    line_status last = status_none;
    int last_line = 0, line_number = 0;
    std::string line;
    while (read_text_line(f, &line)) {
        ++line_number;
        if (*skip_blanks(line.c_str()) == 0 || line[0] == ';') continue;
        const line_status status = apply_line(line.c_str(), object);
        if (status != status_none) last = status, last_line = line_number;
    }
    fclose(f);
    if (last == status_not_of_type) {
        // Names the type, the file and the line the value was refused at.
        const std::string text = "S0022 : Invalid value for type " + type_name_of(object) + " in trace file " +
                                 name + "(" + std::to_string(last_line) + ")";
        setup_error(text.c_str());
    } else if (last != status_none) {
        setup_error(status_messages[last]);
    }
}
