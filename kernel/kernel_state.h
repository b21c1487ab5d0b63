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

inline sim_time current_time() { return load_time(kernel_table); }
inline void set_current_time(sim_time t) { store_time(kernel_table, t); }
