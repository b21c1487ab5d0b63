// Simulation time as the kernel and its front ends hold it: an unsigned
// 64-bit count of femtoseconds, all ones meaning never. Generated code holds
// it as two 32-bit words, low word first, which is the memory layout of a
// uint64_t here.
#ifndef KERNEL_SHARED_SIM_TIME_VALUE_H
#define KERNEL_SHARED_SIM_TIME_VALUE_H

#include <cstdint>

using sim_time = uint64_t;
constexpr sim_time time_never = ~sim_time(0);

#endif
