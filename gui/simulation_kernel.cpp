#include "simulation_kernel.h"

#include "simulator.h"

void simulation_kernel::initialise(const char* setup_name, bool reload) {
    // A fatal error ends the entry here; the state word tells the GUI.
    run_with_recovery_point([&] { simulator::instance().initialise(setup_name, reload); });
}

void simulation_kernel::run(uint64_t duration_fs) {
    run_with_recovery_point([&] { simulator::instance().run(duration_fs); });
}

int64_t simulation_kernel::progress() { return simulator::instance().progress(); }

bool simulation_kernel::stop_requested() { return simulator::instance().stop_requested(); }

int simulation_kernel::run_percent() { return simulator::instance().run_percent(); }

bool simulation_kernel::interruptible_at(uintptr_t address) {
    // The design's code holds no lock of the kernel or the C library; the
    // kernel's own routines may be halfway through a list or an allocation.
    return simulator::instance().in_image(address);
}

void simulation_kernel::prepare_thread() { simulator::instance().prepare_thread(); }
