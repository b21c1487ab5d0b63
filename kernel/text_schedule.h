// Forcing a value given as text onto a hierarchy signal (the front end's
// "schedule" command): the text is read against the signal's type into one
// transaction per scalar element, each at its own value and flags address.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_time.h"

struct interface_t;

struct forced_scalar {
    void* address;        // where the element's value lives
    void* flags_address;  // the element's signal-information header
    uint32_t size;        // 1, 4 or 8 bytes
    uint8_t value[8];
};

// The scheduler's side: makes one transport transaction of the scalar on
// the node's signal after the delay. Installed by the scheduler.
using force_routine = void (*)(interface_t* node, const sim_time* delay, const forced_scalar& scalar);
void set_force_routine(force_routine routine);

// The scalars that text gives for the node, in element order. False when the
// text is not a value of the node's type (out is then empty).
bool forced_scalars(interface_t* node, const char* text, std::vector<forced_scalar>* out);

// Schedules the value after the delay; false, with nothing scheduled, when
// the text is not a value of the node's type or no scheduler is installed.
bool schedule_from_text(interface_t* node, const char* text, const sim_time* delay);
