// Literal text read as a value of a numeric type, for 'VALUE: an abstract
// literal (decimal or based, with underscores and an exponent), signed, and
// for a physical type a unit name after it, in any letter case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A unit of a physical type and its value in primary units.
struct literal_unit {
    std::string name;
    int64_t factor;
};

// The units of TIME, from fs up.
const std::vector<literal_unit>& time_literal_units();

// Each reads the whole text (blanks around it allowed) and returns false,
// leaving the value untouched, when it is not a literal of that kind or its
// value does not fit.
bool integer_literal_value(const char* text, int32_t* value);
bool real_literal_value(const char* text, double* value);
// A physical literal: an abstract literal (1 when there is none) and a unit
// name; the value is the nearest count of primary units.
bool physical_literal_value(const char* text, const std::vector<literal_unit>& units, int64_t* count);

// The units of a physical type given as text: names and factors separated
// by blanks, "um 1 mm 1000". Empty when the text is not of that form.
std::vector<literal_unit> units_from_text(const char* text);
