#include "watchdog.h"

void watchdog::arm(watch_mode mode) {
    mode_ = mode;
    last_progress_ = -1;
    stop_seen_ = false;
}

watch_verdict watchdog::on_period(int64_t progress, bool stop_requested, bool hook_pending) {
    if (hook_pending) return watch_verdict::quiet;
    bool still = progress == last_progress_;
    watch_verdict verdict;
    if (mode_ == watch_mode::initialise) {
        // Initialisation shows no progress; a stall is caught at any count,
        // also before the first process has run.
        verdict = still ? watch_verdict::not_responding : watch_verdict::quiet;
    } else {
        // A run still going one period after a tick that saw the stop flag
        // ignored the Cancel.
        verdict = still || stop_seen_ ? watch_verdict::not_responding : watch_verdict::tick;
    }
    last_progress_ = progress;
    stop_seen_ = stop_requested;
    return verdict;
}
