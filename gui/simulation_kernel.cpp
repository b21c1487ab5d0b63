#include "simulation_kernel.h"

#include "fault_signals.h"
#include "hooks.h"
#include "image_loader.h"
#include "kernel_init.h"
#include "kernel_state.h"
#include "run_loop.h"

void simulation_kernel::initialise(const char* setup_name, bool reload) {
    // A fatal error ends the entry here; the state word tells the GUI.
    run_with_recovery_point([&] { init_kernel(setup_name, reload ? 1 : 0); });
}

void simulation_kernel::run(uint64_t duration_fs) {
    const sim_time duration = duration_fs;
    run_with_recovery_point([&] { run_kernel(&duration); });
}

int64_t simulation_kernel::progress() {
    // Both counters only grow within a request; their sum serves either kind.
    return static_cast<int64_t>(run_state().init_counter.load()) + run_state().progress_counter.load();
}

bool simulation_kernel::stop_requested() { return run_state().stop_flag != 0; }

int simulation_kernel::run_percent() { return run_progress(); }

bool simulation_kernel::interruptible_at(uintptr_t address) {
    // The design's code holds no lock of the kernel or the C library; the
    // kernel's own routines may be halfway through a list or an allocation.
    const uintptr_t base = reinterpret_cast<uintptr_t>(image_base());
    return base && address >= base && address - base < image_size();
}

void simulation_kernel::prepare_thread() { prepare_generated_code_thread(); }
