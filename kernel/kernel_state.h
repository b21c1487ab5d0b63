// State of the simulation cycle that the scheduler's parts share: the
// kernel table of the loaded design (whose first 8 bytes hold the current
// time), the previous time, the kernel state word and the flags that end a
// run step. Everything here is reset by init_kernel.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "sim_time.h"


// Kernel state word, read by both front ends.
enum kernel_state_value : int32_t {
    state_running = 0,
    state_ready = 1,
    state_halted = 2,
    state_defunct = 6,
    state_complete = 7,
};

// Byte offsets of the kernel table words the kernel keeps for itself.
enum kernel_word : uint32_t {
    kw_time_now = 0,
    kw_timeout = 8,
    kw_halt = 12,
    kw_depends = 16,       // sensitivity array for _set_wait
    kw_t_depends = 20,     // transaction-dependents list for _schedule_delayed
    kw_set_wait = 24,
    kw_schedule_delayed = 32,
    kw_tmpmem = 36,
    kw_cont_wait = 40,
    kw_assert_violation = 48,
    kw_delay = 64,         // 8 bytes: the delay for _schedule_delayed
    kw_saved_size = 80,    // saved stack size of the process being resumed;
                           // base flag of a _schedule_delayed target
    kw_saved_stack = 84,   // saved stack buffer; second value address
    kw_safe_malloc = 156,
    kw_do_std_wait = 160,
    kw_deallocate = 164,
    kw_getmem = 196,
    kw_freemem = 200,
    kw_do_sp_wait = 204,
    kw_do_nothing = 208,
    kw_schedule_4_x = 212,
};

// The kernel table of the design being simulated (the image base).
extern uint32_t* kernel_table;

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
