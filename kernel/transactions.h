// Pending transactions: one queue for the whole design, ordered by time,
// with a tree over the distinct pending times for placing a new one and a
// hash of driver chains for preemption.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_abi.h"
#include "sim_time.h"

struct time_node;

// The first fields are the scheduled transaction record of generated code;
// the value follows at byte 76.
struct transaction_record {
    uint32_t time[2];   // due time (generated code stores the delay)
    uint32_t step[2];   // period of a periodic stimulus
    int32_t pass;
    int32_t model;
    int32_t typesize;   // 0 for a null transaction
    uint8_t* value;
    uint8_t* address;   // the driver's value address: key of its chain
    uint8_t* flagaddr;  // signal-information block, or -1
    uint8_t* baseflag;  // the base signal's block, or -1
    uint8_t* resume_addr;  // second value address to wake, or -1
    const uint32_t* depends;
    const uint32_t* t_depends;
    transaction_record* list_prev;
    transaction_record* list_next;  // also the pool link
    transaction_record* driver_prev;
    transaction_record* driver_next;
    time_node* node;    // set on the last record of a time group
    uint8_t inline_value[4];
};

static_assert(offsetof(transaction_record, step) == offsetof(kernel_abi::_event_t, step) &&
                  offsetof(transaction_record, model) == offsetof(kernel_abi::_event_t, model) &&
                  offsetof(transaction_record, value) == offsetof(kernel_abi::_event_t, value) &&
                  offsetof(transaction_record, resume_addr) == offsetof(kernel_abi::_event_t, resume_addr) &&
                  offsetof(transaction_record, t_depends) == offsetof(kernel_abi::_event_t, t_depends) &&
                  offsetof(transaction_record, list_prev) == sizeof(kernel_abi::_event_t),
              "a transaction record starts with the scheduled transaction of generated code");
static_assert(offsetof(transaction_record, inline_value) == kernel_abi::kEventValueOffset,
              "generated code stores the value there");

constexpr size_t transaction_value_offset = kernel_abi::kEventValueOffset;

inline sim_time time_of(const transaction_record* r) { return load_time(r->time); }
inline bool is_null_transaction(const transaction_record* r) { return r->model & kernel_abi::kModelNull; }

extern "C" {
// A record with room for a value of `size` bytes.
transaction_record* _allocate_event(int32_t size);
// Schedules a filled record whose time field holds the delay.
void _schedule_4_x(transaction_record* record);
// Schedules an assignment described by its arguments and kernel table words.
void _schedule_delayed(int32_t model, int32_t size, uint8_t* address, uint8_t* flagaddr, const void* value);
// Cancels the pending transactions of a driver.
void _quick_non_event(uint8_t* address);
}

// Inserts after `predecessor` in its driver chain, or at the head of the
// chain without one.
void insert_transaction(transaction_record* record, transaction_record* predecessor);
// Unlinks a record and recycles it.
void remove_transaction(transaction_record* record);
void cancel_driver(const uint8_t* address);
// The same for the drivers of `count` consecutive byte addresses.
void cancel_drivers(const uint8_t* address, int32_t count);
// Removes the driver's transactions at or after `time`; returns the last one
// before it, or null.
transaction_record* preempt_transport(const uint8_t* address, sim_time time);
// Inertial rejection of the transactions up to `predecessor`; returns the
// predecessor to insert after. `null_value` tells that the new transaction
// is a null transaction. `marked`, when given, tells whether every older
// transaction of the driver stayed, so that one older still (the driver's
// zero-delay update of this cycle) stays when it too has the new value.
transaction_record* preempt_inertial(const uint8_t* address, const uint8_t* value, bool null_value,
                                     transaction_record* predecessor, bool* marked = nullptr);
// Applies and removes every transaction due at the current time.
void apply_due_transactions();

// The earliest pending transaction, or null.
transaction_record* first_transaction();
// Checks the queue's links, tree and cursor; false when they disagree.
bool transaction_queue_consistent();
