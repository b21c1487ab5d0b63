#pragma once
// Calls of VITAL subprograms that the elaborator's rewrite marks with a
// fixed key and that the kernel carries out natively.
#include "records.h"
#include "ir_nodes.h"

class ExpressionLowerer;

// Signature key of VitalCalcDelay in rewritten VITAL cells.
constexpr int kVitalCalcDelayKey = -44;

// VitalCalcDelay(new, old, delays): the address of the delay the kernel
// selects (`_vital_CD`), typed as TIME results are (a pointer to the
// 32-bit integer type). The kernel takes the element count of the delay
// array to tell a (tr01, tr10) pair from the six 01Z delays.
Expression* vital_calc_delay_call(ExpressionLowerer& x, symbol_t* subprogram, list_cell_t* associations);

// Signature key of VitalGlitch in rewritten VITAL cells.
constexpr int kVitalGlitchKey = -40;

// Whether the kernel's entry of a keyed VITAL procedure takes the actual of
// this formal by address although VHDL passes it by value: the new value
// of VitalGlitch (its fourth formal; `_vital_glitch` reads it as a byte
// through a pointer).
bool vital_value_by_address(int key, list_cell_t* formals, symbol_t* formal);
