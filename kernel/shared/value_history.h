// The value histories of watches and traces, which the kernel records at the
// end of each time step and the front ends draw from.
#ifndef KERNEL_SHARED_VALUE_HISTORY_H
#define KERNEL_SHARED_VALUE_HISTORY_H

#include <cstdint>

#include "sim_time_value.h"

// One recorded (time, value) pair. The head of a history has time 0 and no
// value; its next is the first real entry.
struct value_history {
    sim_time time;
    uint8_t* value;
    value_history* next;
};

#endif
