// Watches and traces: the kernel records the values of the hierarchy
// objects that the user asked to watch (the current value) or to trace
// (every change), as value histories that the front ends draw from and the
// dump file is written from. Histories are brought up to date at the end of
// each time step, not at every delta.
#pragma once

#include <cstdint>
#include <mutex>

#include "sim_time.h"
#include "value_history.h"

struct interface_t;
struct simtype_t;

enum watch_flag : uint32_t {
    watch_hex_view = 1,    // a hex-view child: the vector as one integer
    watch_trace = 2,       // every change is kept (else only the last)
    watch_same_lists = 4,  // the object's two related lists are one list
    watch_cell_port = 8,   // a port of an accelerated cell
};

struct watch_record {
    uint32_t flags;
    uint32_t size;      // bytes of one value
    char* name;         // path name; a hex view's without ".hex"
    uint8_t* last_value;
    uintptr_t address;  // where the current value is read
    simtype_t* type;
    value_history* head;
    value_history* tail;
    watch_record* next;
};

// The records in order of creation.
watch_record* watch_list();

// Starts recording the object: watch 1 a watch, 0 a trace. Returns 1.
int add_kwatch(interface_t* node, int watch);
// Starts recording a port of an accelerated cell (its pin state at `port`).
int add_cell_watch(const char* name, uintptr_t port, int watch);
// Stops the first record of this name (case-sensitive) and kind.
void remove_kwatch(const char* name, int watch);
// Stops every record.
void clear_kwatches();
// Re-creates every record from its name after a re-initialisation.
void restart_kwatches();
// Brings every history up to date with the current values, under
// history_lock(): each new entry is linked with its time and value set.
void record_history();
// Held while the kernel updates the histories; a front end that reads them
// while the kernel runs on another thread holds it too.
std::mutex& history_lock();
// Frees a history chain with its values.
void free_value_history(value_history* head);
// The elements of a bit array as an integer, element 0 the most significant.
uint32_t hex_value(simtype_t* type, const void* address);

// Hooks the recording of histories into the run loop and the reading of
// setup files into initialisation.
void register_watch_services();
