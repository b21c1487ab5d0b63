// Ranges and discrete ranges: range constraints, discrete ranges of index
// constraints, slices, loops and choices, with static bounds folded into
// the range record and a warning for statically empty discrete ranges.
#pragma once
#include "bitset.h"
#include "records.h"
#include "static_values.h"

// True for a range whose bounds and direction are static and that holds no value.
bool static_range_is_empty(const range_t* r);
// Whether the expression is an enumeration literal of the type (the literal
// itself or the constant made from it); its name goes to *name.
bool enum_literal_name(expr_t* e, symbol_t* type, int32_t* name);

