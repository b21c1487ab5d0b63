// The kernel table of the design being simulated, whose first 8 bytes hold
// the current time, and how the kernel reads and writes its words.
#pragma once

#include <cstdint>

#include "kernel_abi.h"
#include "sim_time.h"
#include "simulation_state.h"

// Address of the kernel table word at a byte offset.
inline uint32_t* kernel_word_at(uint32_t offset) { return kernel_table + offset / 4; }
inline void set_kernel_word(uint32_t offset, uint32_t value) { *kernel_word_at(offset) = value; }
inline uint32_t get_kernel_word(uint32_t offset) { return *kernel_word_at(offset); }

// The kernel thread writes the current time while a front end may read it
// on its own thread: each access is a single 64-bit load or store of the
// 8-byte aligned first word pair (the image base is page aligned), so no
// reader sees the low word of one time with the high word of another.
inline sim_time current_time() {
    return __atomic_load_n(reinterpret_cast<const sim_time*>(kernel_table), __ATOMIC_ACQUIRE);
}
inline void set_current_time(sim_time t) {
    __atomic_store_n(reinterpret_cast<sim_time*>(kernel_table), t, __ATOMIC_RELEASE);
}
