/*
 * Splits a femtosecond count into digits and unit by counting trailing decimal zeros, and joins
 * typed text with a unit.
 */
#include "time_dialog_model.h"

#include <algorithm>

const std::vector<std::string>& time_dialog_units() {
    static const std::vector<std::string> units = {"fs", "ps", "ns", "us", "ms"};
    return units;
}

time_dialog_fields time_dialog_fields_of(uint64_t time_fs) {
    int zeros = 0;
    // Zero is left out because 0 % 10 stays 0 and the loop would not end; it shows as "0 fs".
    if (time_fs != 0)
        for (uint64_t t = time_fs; t % 10 == 0; t /= 10) ++zeros;
    // Each unit is three decimal places above the one before; ms is the last.
    const int unit_index = std::min(zeros / 3, 4);
    // 1500000 has five zeros, so 5 / 3 = 1 picks ps and leaves 1500.
    uint64_t number = time_fs;
    for (int i = 0; i < unit_index * 3; ++i) number /= 10;
    return {std::to_string(number), time_dialog_units()[static_cast<size_t>(unit_index)]};
}

std::string time_dialog_text(const std::string& typed, const std::string& unit) { return typed + " " + unit; }
