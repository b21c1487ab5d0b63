// Assignment and transaction records filled the way generated code fills
// them, for the scheduler's tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "signal_update.h"
#include "transactions.h"

namespace scheduler_records {

inline uint8_t* const absent = reinterpret_cast<uint8_t*>(~uintptr_t(0));
inline const uint32_t no_dependents[] = {0};

// Fills the primed assignment record for a value of up to 4 bytes.
inline void prime_update(void* target, int32_t value, int32_t model, uint8_t* flags = absent, int32_t size = 4) {
    update_record* r = _primed_assign;
    r->model = model;
    r->typesize = size;
    r->address = static_cast<uint8_t*>(target);
    r->flagaddr = flags;
    r->baseflag = absent;
    r->address2 = absent;
    r->dummy = value;
    r->depends = no_dependents;
}

// A transaction of `size` value bytes on `target` after `delay`, not yet
// scheduled.
inline transaction_record* new_transaction(void* target, const void* value, int32_t size, sim_time delay,
                                           int32_t model) {
    transaction_record* r = _allocate_event(size);
    store_time(r->time, delay);
    store_time(r->step, 0);
    r->model = model;
    r->typesize = size;
    memcpy(r->inline_value, value, static_cast<size_t>(size));
    r->address = static_cast<uint8_t*>(target);
    r->flagaddr = r->baseflag = r->resume_addr = absent;
    r->depends = r->t_depends = no_dependents;
    return r;
}

}  // namespace scheduler_records
