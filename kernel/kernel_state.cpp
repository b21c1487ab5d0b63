#include "kernel_state.h"

namespace {
// Stands in for a design's kernel table until one is loaded, so that the
// current time can always be read.
uint32_t no_design_table[64];
}  // namespace

uint32_t* kernel_table = no_design_table;

void use_kernel_table_of_no_design() {
    for (uint32_t& word : no_design_table) word = 0;
    kernel_table = no_design_table;
}
sim_time previous_time = 0;
uint32_t skipped_dependent = ~uint32_t(0);
std::atomic<int32_t> kernel_state{kernel_abi::kStateReady};
std::atomic<int32_t> stop_flag{0};
std::atomic<uint32_t> progress_counter{0};
std::atomic<uint32_t> current_code_address{0};
bool halt_flag = false;
