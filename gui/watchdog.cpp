#include "watchdog.h"

void watchdog::arm(watch_mode mode, int64_t budget_ms) {
    mode_ = mode;
    budget_ms_ = budget_ms;
    last_progress_ = -1;
    busy_at_progress_ = 0;
    stop_seen_ = false;
    busy_at_stop_ = 0;
}

watch_verdict watchdog::on_period(int64_t progress, int64_t busy_ms, bool stop_requested, bool hook_pending) {
    if (hook_pending) return watch_verdict::quiet;
    if (progress != last_progress_) {
        last_progress_ = progress;
        busy_at_progress_ = busy_ms;
    }
    // Without progress for the budget: a loop that never comes back to the
    // kernel. A run still going a budget after a period that saw the stop
    // flag ignored the Cancel.
    const bool stalled = busy_ms - busy_at_progress_ >= budget_ms_;
    const bool ignored_stop = stop_seen_ && busy_ms - busy_at_stop_ >= budget_ms_;
    if (!stop_requested) {
        stop_seen_ = false;
    } else if (!stop_seen_) {
        stop_seen_ = true;
        busy_at_stop_ = busy_ms;
    }
    if (stalled || ignored_stop) return watch_verdict::not_responding;
    // Initialisation shows no progress.
    return mode_ == watch_mode::initialise ? watch_verdict::quiet : watch_verdict::tick;
}
