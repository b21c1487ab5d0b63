// VitalCalcDelay: the delay of a transition chosen from a delay pair or
// from the six delays of the 01Z kind, as the VITAL timing package chooses
// it. Where the package asks for the larger or smaller of two delays, the
// result lives in a temporary of the expression arena.
#include <algorithm>
#include <cstring>

#include "kernel_memory.h"
#include "vital_timing.h"

namespace {

// Positions in the delay arrays.
enum transition { tr01 = 0, tr10 = 1, tr0z = 2, trz1 = 3, tr1z = 4, trz0 = 5 };

// A std_ulogic value as the tables see it: 0 for '0'/'L', 1 for '1'/'H',
// 'Z' for 'Z', and X for the rest.
enum level { level_0, level_1, level_z, level_x };

level level_of(int32_t v) {
    switch (v) {
    case logic_0:
    case logic_l: return level_0;
    case logic_1:
    case logic_h: return level_1;
    case logic_z: return level_z;
    default: return level_x;
    }
}

const int64_t* keep(int64_t t) {
    int64_t* at = static_cast<int64_t*>(_tmpmem(sizeof t));
    memcpy(at, &t, sizeof t);
    return at;
}

const int64_t* larger(const int64_t* d, transition a, transition b) { return keep(std::max(d[a], d[b])); }
const int64_t* smaller(const int64_t* d, transition a, transition b) { return keep(std::min(d[a], d[b])); }

// VitalDelayType01: chosen by the new value first.
const int64_t* from_pair(level new_level, level old_level, const int64_t* d) {
    if (new_level == level_0) return &d[tr10];
    if (new_level == level_1) return &d[tr01];
    if (old_level == level_0) return &d[tr01];
    if (old_level == level_1) return &d[tr10];
    if (new_level == level_z || old_level != level_z) return larger(d, tr10, tr01);
    return smaller(d, tr10, tr01);
}

// VitalDelayType01Z: chosen by the old value first.
const int64_t* from_six(level new_level, level old_level, const int64_t* d) {
    switch (old_level) {
    case level_0:
        if (new_level == level_0) return &d[tr10];
        if (new_level == level_1) return &d[tr01];
        if (new_level == level_z) return &d[tr0z];
        return smaller(d, tr01, tr0z);
    case level_1:
        if (new_level == level_0) return &d[tr10];
        if (new_level == level_1) return &d[tr01];
        if (new_level == level_z) return &d[tr1z];
        return smaller(d, tr10, tr1z);
    case level_z:
        if (new_level == level_0) return &d[trz0];
        if (new_level == level_1) return &d[trz1];
        if (new_level == level_z) return larger(d, tr0z, tr1z);
        return smaller(d, trz1, trz0);
    default:
        if (new_level == level_0) return larger(d, tr10, trz0);
        if (new_level == level_1) return larger(d, tr01, trz1);
        if (new_level == level_z) return larger(d, tr1z, tr0z);
        return larger(d, tr10, tr01);
    }
}

}  // namespace

const int64_t* _vital_CD(int32_t new_value, int32_t old_value, const int64_t* delays, int32_t kind) {
    const level new_level = level_of(new_value), old_level = level_of(old_value);
    return kind == vital_delay_pair ? from_pair(new_level, old_level, delays) : from_six(new_level, old_level, delays);
}
