// What the time-value dialog shows for a time: a number and a unit of the
// unit choice, and the text it gives back when accepted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct time_dialog_fields {
    std::string number;  // decimal digits
    std::string unit;    // one of time_dialog_units()
};

// The units the dialog offers, in their order: fs, ps, ns, us, ms.
const std::vector<std::string>& time_dialog_units();

// The largest unit that divides the time exactly. A whole number of seconds
// is shown in ms, the largest unit offered. The number keeps every digit, so
// that accepting the dialog unchanged gives back the same time.
time_dialog_fields time_dialog_fields_of(uint64_t time_fs);

// "%s %s": the text typed and the unit chosen, as the time parser reads it.
std::string time_dialog_text(const std::string& typed, const std::string& unit);
