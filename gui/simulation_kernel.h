// The simulation kernel as the kernel thread drives it: initialisation and
// runs under a recovery point of the kernel thread, and the kernel words the
// watchdog reads.
#pragma once

#include "kernel_thread.h"

class simulation_kernel : public kernel_driver {
public:
    void initialise(const char* setup_name, bool reload) override;
    void run(uint64_t duration_fs) override;
    int64_t progress() override;
    bool stop_requested() override;
    int run_percent() override;
    bool interruptible_at(uintptr_t address) override;
    void prepare_thread() override;
};
