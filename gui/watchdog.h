// The watchdog of a kernel request: once a period it compares the kernel's
// progress with what it saw the period before and decides whether the kernel
// still responds. It holds no timer of its own: the GUI thread calls it when
// a period has passed while it waits for the kernel, so no verdict can
// outlive the request it belongs to.
#pragma once

#include <cstdint>

enum class watch_mode { initialise, run };

enum class watch_verdict {
    quiet,           // nothing to report
    tick,            // the run goes on: a progress tick
    not_responding,  // the kernel made no progress for a whole period
};

class watchdog {
public:
    // Starts watching a new request.
    void arm(watch_mode mode);

    // One period has passed. `progress` grows with every process the kernel
    // runs and every line it prints or reads, so a busy kernel is never taken
    // for a hung one; `stop_requested` is the stop flag; while `hook_pending`
    // the kernel waits for the user and nothing is judged.
    watch_verdict on_period(int64_t progress, bool stop_requested, bool hook_pending);

private:
    watch_mode mode_ = watch_mode::run;
    int64_t last_progress_ = -1;
    bool stop_seen_ = false;
};
