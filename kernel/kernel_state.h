// State of the simulation cycle that the scheduler's parts share: the
// kernel table of the loaded design (whose first 8 bytes hold the current
// time), the previous time, the kernel state word and the flags that end a
// run step. Everything here is reset by init_kernel.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "kernel_abi.h"
#include "sim_time.h"


// The kernel table of the design being simulated (the image base), or a
// table of the kernel's own while no design is loaded.
extern uint32_t* kernel_table;
void use_kernel_table_of_no_design();

// Address of the kernel table word at a byte offset.
inline uint32_t* kernel_word_at(uint32_t offset) { return kernel_table + offset / 4; }
inline void set_kernel_word(uint32_t offset, uint32_t value) { *kernel_word_at(offset) = value; }
inline uint32_t get_kernel_word(uint32_t offset) { return *kernel_word_at(offset); }

// Times kept in records as two 32-bit words, low word first, 4-byte aligned.
inline sim_time load_time(const void* at) {
    sim_time t;
    memcpy(&t, at, sizeof t);
    return t;
}
inline void store_time(void* at, sim_time t) { memcpy(at, &t, sizeof t); }

inline sim_time current_time() { return load_time(kernel_table); }
inline void set_current_time(sim_time t) { store_time(kernel_table, t); }

// The current time before the last advance.
extern sim_time previous_time;

// Marks an empty entry in dependents lists: the image base minus 1.
extern uint32_t skipped_dependent;

// Words that another thread reads (and, for the stop flag, writes) while a
// run step goes on.
extern std::atomic<int32_t> kernel_state;
extern std::atomic<int32_t> stop_flag;
extern std::atomic<uint32_t> progress_counter;
extern std::atomic<uint32_t> current_code_address;
// Set by failures and by "Simulation complete": ends the run step.
extern bool halt_flag;
