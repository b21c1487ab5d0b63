// Processes and waits: the record that carries a waiting process, the
// sensitivity (watcher) index from signal addresses to waiting processes,
// the timeout list, the wake lists the run loop dispatches from, and the
// static wake table through which dependents procedures run once per cycle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_abi.h"
#include "sim_time.h"

struct watcher_entry;
struct process_record;

struct wake_node {
    uint32_t code;             // address to resume
    int32_t timeout;           // 1 when made by a timeout
    process_record* process;   // none for a static wake
    wake_node* next;
};

// The first six fields are the wait descriptor that generated code reads and
// writes through `_thiswait`; the rest is the kernel's.
struct process_record {
    int32_t flags;
    uint32_t code;             // where the process continues when resumed
    uint32_t time[2];          // absolute time of the timeout, low word first
    const uint32_t* depends;   // sensitivity array: value addresses, then 0
    uint32_t suspend_trailer;  // code addresses inside the process procedure
    uint32_t resume_header;
    uint32_t saved_size;       // bytes saved by the last wait in a subprogram
    uint8_t* saved_stack;      // the buffer holding them
    uint32_t inline_save;      // the buffer when exactly one word is saved
    void* context;             // handed to generated code as `_rcontext`
    watcher_entry* watchers;   // first watcher entry of this process
    process_record* timeout_prev;
    process_record* timeout_next;  // also the pool link
    // The heap buffer, kept for reuse even while a one-word save uses the
    // inline word.
    uint8_t* heap_save;
    uint32_t heap_save_size;
    // ebx, esi, edi of a subprogram suspended at a wait: it may keep values
    // in them across its suspension call.
    uint32_t saved_regs[3];
    // Where a subprogram suspended at a wait continues. Kept here rather than
    // in the procedure's code, which is not writable, and which the
    // instances of a shared body have in common.
    uint32_t subprogram_resume;
    // The node that puts the process on a wake list: a process is on one
    // list at most, from its wake until it runs. A record freed when woken
    // takes a node of the pool instead.
    wake_node wake;
};

static_assert(offsetof(process_record, code) == offsetof(kernel_abi::_wait_t, code) &&
                  offsetof(process_record, time) == offsetof(kernel_abi::_wait_t, time) &&
                  offsetof(process_record, depends) == offsetof(kernel_abi::_wait_t, depends) &&
                  offsetof(process_record, suspend_trailer) == offsetof(kernel_abi::_wait_t, suspend_trailer) &&
                  offsetof(process_record, resume_header) == offsetof(kernel_abi::_wait_t, resume_header),
              "a process record starts with the wait descriptor");
static_assert(offsetof(process_record, saved_regs) == 64, "the resume routine finds the registers at 64");

struct watch_point;

struct watcher_entry {
    uint32_t address;           // signal value address
    process_record* process;
    watcher_entry* process_next;  // next entry of the same process
    watch_point* point;           // the entries of every process on this address
    watcher_entry* point_prev;
    watcher_entry* point_next;    // also the pool link
};

// One watched address: its watcher entries, the newest first, so that a
// wake walks the watchers of its own address and no others.
struct watch_point {
    uint32_t address;
    watcher_entry* first;
    watch_point* next;  // next point of the same hash bucket; also the pool link
};

// A list of wake nodes; nodes are pushed at the front and run from it.
struct wake_list {
    wake_node* first = nullptr;
    bool empty() const { return first == nullptr; }
    void push_front(wake_node* node) {
        node->next = first;
        first = node;
    }
    wake_node* pop_front() {
        wake_node* node = first;
        if (node) first = node->next;
        return node;
    }
};

extern "C" {
// The current process (generated code reaches it by import, the process
// stack routines by symbol) and its context: kept at fixed symbols outside
// the simulation state; the process part gives them their start values.
extern process_record* _thiswait;
extern void* _rcontext;

// Wait entries of generated code.
void _do_std_wait(uint32_t address, const uint32_t* depends, const uint32_t* timeout);
void _cont_wait(uint32_t address, int32_t timed);
void _set_wait();
}

// Runs `code` for the current process (or as a static wake when there is
// none) until it suspends or ends; the current process is none afterwards.
void resume_process(uint32_t code);

void set_watchers(process_record* process);
void remove_watchers(process_record* process);
void insert_timeout(process_record* process);
void remove_timeout(process_record* process);

// Wakes the processes waiting on the signal whose value is at `address`.
// Callers skip the addresses whose bit in process_part::watched_bits is
// clear: nobody ever waited there.
void wake_waiters(uint32_t address);
// Wakes the processes whose timeout is due at the current time.
void wake_timeouts();
// Queues a dependents procedure (node with a code address and flag 0) to run
// once in the next cycle, however many times it is added.
void add_static_wake(wake_node* node);
// Adds every procedure of a zero-terminated dependents list (not empty).
void queue_static_wakes(const uint32_t* list);
// The same for any list, none included. Most are empty (every assignment
// hands one over): those cost no call.
inline void add_static_wakes(const uint32_t* list) {
    if (list && *list) queue_static_wakes(list);
}
void clear_static_wakes();
// The time of the earliest timeout, time_never when there is none.
sim_time first_timeout();

// Takes a process's pending wakes off the wake lists: its record is about
// to go, and nothing may run it afterwards.
void drop_wakes(const process_record* process);

// The current process gets the postponed bit.
void mark_postponed();

process_record* take_process_record();
void give_process_record(process_record* process);
wake_node* take_wake_node();
void give_pool_wake_node(wake_node* node);
// A node taken off a wake list is done with: a process's own node stays
// with it, one of the pool goes back there.
inline void give_wake_node(wake_node* node) {
    if (!node->process || node != &node->process->wake) give_pool_wake_node(node);
}

// Code addresses that may run as static wakes: [low, high). Anything else in
// a dependents list is refused with an internal error instead of being run.
void set_code_range(uint32_t low, uint32_t high);
// True when the address lies in the code of the loaded design.
bool in_design_code(uint32_t address);

// Callback processes: a routine of the front end run at every event of a
// signal (or after a timeout) in the postponed phase, with one argument.
// The routine returns non-zero to be called again at the next event.
process_record* new_event_callback(int32_t (*routine)(int32_t), int32_t argument, const sim_time* timeout,
                                   uint32_t signal_address);
void free_event_callback(process_record* process);
extern "C" void callback_return(int32_t keep);
