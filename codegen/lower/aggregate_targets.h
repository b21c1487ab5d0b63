#pragma once
// Assignments whose target is an aggregate of names: (a, b) := r and
// (a, b) <= r.
#include <cstdint>

#include "records.h"

class LowerContext;

// Assigns each part of the value to the target named at its place in the
// aggregate, in the assignment's mode (a variable assignment or one
// waveform element), with its flags and delay.
void assign_to_aggregate(LowerContext& cx, symbol_t* aggregate, int mode, int32_t flags, expr_t* value,
                         expr_t* delay);
// Assigns each part of the holder (an object of the aggregate's type) to
// the name at that part's place in the aggregate.
void assign_parts_of(LowerContext& cx, symbol_t* aggregate, symbol_t* holder, int mode, int32_t flags,
                     expr_t* delay);
