// The watchdog of a kernel request: once a period it compares the kernel's
// progress with what it saw before and decides whether the kernel still
// responds. It holds no timer of its own: the GUI thread calls it when a
// period has passed while it waits for the kernel, so no verdict can outlive
// the request it belongs to.
//
// The kernel is judged on the processor time its thread has used, not on
// the time on the wall: on a loaded machine the thread may wait for the
// processor for seconds while it is healthy, and it only counts as hung once
// it has had the processor for a while and made no progress with it.
#pragma once

#include <cstdint>

enum class watch_mode { initialise, run };

enum class watch_verdict {
    quiet,           // nothing to report
    tick,            // the run goes on: a progress tick
    not_responding,  // the kernel worked for its budget without progress
};

class watchdog {
public:
    // Starts watching a new request. `budget_ms` is the processor time the
    // kernel may use without progress (or, once the stop flag was seen,
    // without returning).
    void arm(watch_mode mode, int64_t budget_ms);

    // One period has passed. `progress` grows with every process the kernel
    // runs and every line it prints or reads, so a busy kernel is never taken
    // for a hung one; `busy_ms` is the processor time the kernel thread has
    // used so far; `stop_requested` is the stop flag; while `hook_pending`
    // the kernel waits for the user and nothing is judged.
    watch_verdict on_period(int64_t progress, int64_t busy_ms, bool stop_requested, bool hook_pending);

private:
    watch_mode mode_ = watch_mode::run;
    int64_t budget_ms_ = 0;
    int64_t last_progress_ = -1;
    int64_t busy_at_progress_ = 0;  // the processor time when progress was last seen
    bool stop_seen_ = false;
    int64_t busy_at_stop_ = 0;  // the processor time when the stop flag was first seen
};
