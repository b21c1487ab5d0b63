#pragma once
// Helpers of the expression lowering that other lowering files use too.
#include <cstdint>

// The IR comparison opcode of a relational operator code, null for any
// other code.
const char* relational_opcode(int32_t op);

// A static TIME value (a double count of femtoseconds) as the signed 64-bit
// count generated code holds. Counts past 64 bits saturate: TIME'HIGH,
// 2^63 as a double, is the largest count.
uint64_t time_count(double fs);
