// Changing signal values: the zero-delay assignments of a delta cycle,
// collected one per driver address and applied together in the update
// phase; immediate assignments; due transactions. Applying a value decides
// whether it is an event, keeps the signal-information block, writes the
// value and wakes what depends on the signal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_abi.h"
#include "sim_time.h"

struct transaction_record;

// The first fields are the assignment record that generated code fills
// through `_primed_assign`.
struct update_record {
    int32_t model;
    int32_t typesize;
    uint8_t* address;
    uint8_t* flagaddr;
    uint8_t* baseflag;
    uint8_t* address2;
    uint8_t* value;
    int32_t dummy;      // the value itself when it fits in a word
    const uint32_t* depends;
    update_record* hash_next;
};

static_assert(offsetof(update_record, address) == offsetof(kernel_abi::_assign_t, address) &&
                  offsetof(update_record, value) == offsetof(kernel_abi::_assign_t, value) &&
                  offsetof(update_record, dummy) == offsetof(kernel_abi::_assign_t, dummy) &&
                  offsetof(update_record, depends) == offsetof(kernel_abi::_assign_t, depends) &&
                  offsetof(update_record, hash_next) == sizeof(kernel_abi::_assign_t),
              "an update record starts with the assignment record of generated code");

// Marks an absent address in assignment and transaction records.
inline bool is_absent(const void* p) { return reinterpret_cast<uintptr_t>(p) == ~uintptr_t(0); }
inline uint8_t* absent_address() { return reinterpret_cast<uint8_t*>(~uintptr_t(0)); }

extern "C" {
// The record that generated code fills next (by import): kept at a fixed
// symbol outside the simulation state; the update part sets it.
extern update_record* _primed_assign;
// Accepts the filled record as this cycle's value for its driver.
void _quick_schedule_4_0(const uint32_t* t_depends);
// Applies the filled record at once.
void _assign_immediately(const uint32_t* t_depends);
// Accepts a zero-delay assignment of `length` bytes to a whole byte array
// (a signal or a part of the signal whose value is at `base`) as one record
// of the cycle. With a requirement code in the model, the element blocks
// start at `element_blocks`, `stride` bytes apart, and `base_block` is the
// base signal's block.
void _quick_schedule_array(int32_t model, uint8_t* address, const uint8_t* value, int32_t length,
                           uint8_t* element_blocks, int32_t stride, uint8_t* base_block, uint8_t* base,
                           const uint32_t* t_depends);
}

// The update phase: applies the zero-delay assignments of the cycle.
void update_signals();
// An inertial assignment to the driver at `address`: its zero-delay update
// of this cycle (a scalar one), when there is one, is rejected unless
// `marked` (every transaction between them stays) and it has the new value.
void reject_zero_delay_update(const uint8_t* address, const uint8_t* value, bool null_value, int32_t size,
                              bool marked);
// Applies one due transaction.
void apply_transaction(transaction_record* record);
// Clears the active and event bits set in the previous cycle.
void clear_active_flags();
// Keeps the signal-information block of requirement code `code`: flags,
// times, and the last value (the `size` bytes at `old`) on an event.
void update_requirements(int32_t code, uint8_t* block, bool event, const uint8_t* old, int32_t size);

// One transport transaction of at most 4 bytes on a signal, due at the
// current time plus `delay`, repeated every `period` unless it is 0.
struct signal_target {
    uint8_t* address;
    int32_t size;
    uint8_t* flagaddr;
    uint8_t* baseflag;
    uint8_t* address2;
    const uint32_t* depends;
    const uint32_t* t_depends;
    int32_t requirement_code;
};
void schedule_signal_value(const signal_target& target, sim_time delay, sim_time period, uint32_t value);

struct interface_t;
struct forced_scalar;
// Where the scheduler finds a hierarchy signal (relocated addresses).
signal_target signal_target_of(const interface_t* node);
// A stimulus value on a hierarchy signal at now + the time text, repeated
// every period when the period text is given. False, with nothing
// scheduled, when a text is not a time or the period is 0.
bool schedule_stimulus(const interface_t* node, const char* time_text, const char* period_text, uint32_t value);
// One transport transaction of a forced scalar on a hierarchy signal.
void force_scalar(interface_t* node, const sim_time* delay, const forced_scalar& scalar);

// Hands every update record of the cycle, in order of creation, to
// `visit`, then empties the cycle's storage: the update phase applies them,
// initialisation turns them into transactions. A record of a whole byte
// array goes to `visit_whole` when it is given, else to `visit` as the
// records of its elements.
void take_updates(void (*visit)(update_record*), void (*visit_whole)(update_record*) = nullptr);
// Update records accepted in this cycle.
size_t pending_update_count();
