#include "run_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "breakpoints.h"
#include "fault_signals.h"
#include "hooks.h"
#include "kernel_memory.h"
#include "process.h"
#include "signal_update.h"
#include "sim_time.h"
#include "transactions.h"

int32_t cycle_phase = 3;
sim_time reached_time = 0;
std::atomic<sim_time> stop_time{0};
std::atomic<sim_time> run_start_time{0};
int32_t kernel_running = 0;
bool step_flag = false;
bool print_time_flag = false;
char kernel_message[256];
void (*record_history_hook)() = nullptr;

namespace {

void record_history() {
    if (record_history_hook) record_history_hook();
}

// Delta cycles in a row at one time after which the design is taken to
// loop without end (a zero-delay assignment that feeds itself).
constexpr uint32_t kDeltaCycleLimit = 10000;
// The time of the delta cycles being counted and their number after the first.
sim_time delta_time = time_never;
uint32_t delta_count = 0;

bool something_to_run() { return !run_list.empty() || !static_wake_list.empty() || !woken_list.empty(); }

void delta_limit_exceeded(sim_time now) {
    char* time = time_to_text(now, 6);
    char text[96];
    snprintf(text, sizeof text, "Delta cycle limit exceeded at %s ns", time);
    free(time);
    halt_flag = true;
    sim_error(text);
    kernel_state = kernel_abi::kStateHalted;
}

// A new delta cycle starts with the dependents procedures woken so far;
// the one past the limit at the same time halts the design instead.
void start_delta() {
    const sim_time now = current_time();
    if (now != delta_time) {
        delta_time = now;
        delta_count = 0;
    } else if (++delta_count >= kDeltaCycleLimit) {
        delta_limit_exceeded(now);
        return;
    }
    cycle_phase = 1;
    run_list = static_wake_list;
    clear_static_wakes();
}

void print_current_time() {
    char* text = time_to_text(current_time(), 6);
    sim_print(text);
    free(text);
}

void update_step() {
    clear_active_flags();
    update_signals();
    apply_due_transactions();
    // A process waiting for 0 ns resumes in another delta of this time; the
    // postponed processes wait for the last delta of the time.
    if (!something_to_run() && first_timeout() <= current_time()) wake_timeouts();
    if (something_to_run()) {
        start_delta();
        return;
    }
    if (!postponed_list.empty()) {
        run_list = postponed_list;
        postponed_list.first = nullptr;
        cycle_phase = 2;
        return;
    }
    // Nothing more at this time: move on. A postponed process woken at the
    // new time runs there too, before time moves again.
    const sim_time before = current_time();
    do {
        apply_due_transactions();
        wake_timeouts();
    } while (!something_to_run() && postponed_list.empty() && advance_time());
    if (print_time_flag && current_time() != before) print_current_time();
    if (something_to_run() || !postponed_list.empty()) start_delta();
}

// After a pass over the run list: the woken processes run next, then the
// signals are updated.
void advance_phase() {
    if (cycle_phase < 3) ++cycle_phase;
    if (cycle_phase == 2) {
        if (!woken_list.empty()) {
            run_list = woken_list;
            woken_list.first = nullptr;
        } else {
            cycle_phase = 3;
        }
    }
    if (cycle_phase == 3) update_step();
}

void run_step(sim_time duration) {
    kernel_state = kernel_abi::kStateRunning;
    stop_flag = 0;
    run_start_time = current_time();
    const sim_time stop = reached_time + duration;
    stop_time = stop < duration ? time_never : stop;
    if (stop_time < current_time()) {
        reached_time = stop_time;
        kernel_state = kernel_abi::kStateReady;
        return;
    }
    // A process stopped at a breakpoint goes on first, where it stopped.
    if (!halt_flag && stopped_at_breakpoint()) {
        resume_from_breakpoint();
        if (step_flag) stop_flag = 1;
    }
    if (!halt_flag && !stop_flag && cycle_phase == 3) update_step();
    while (!halt_flag && !stop_flag && (cycle_phase != 3 || something_to_run())) {
        while (!halt_flag && !stop_flag && !run_list.empty()) {
            wake_node* node = run_list.pop_front();
            set_kernel_word(kernel_abi::kKtTimeout, static_cast<uint32_t>(node->timeout));
            _thiswait = node->process;
            const uint32_t code = node->code;
            give_wake_node(node);
            resume_process(code);
            if (step_flag) stop_flag = 1;
            ++progress_counter;
        }
        // A process stopped at a breakpoint may still use its temporaries.
        if (!stopped_at_breakpoint()) reset_tmpmem();
        if (!halt_flag && !stop_flag) advance_phase();
    }
    record_history();
    if (!halt_flag && !stop_flag && stop_time != current_time()) {
        previous_time = current_time();
        set_current_time(stop_time);
    }
    int32_t running = kernel_abi::kStateRunning;
    kernel_state.compare_exchange_strong(running, kernel_abi::kStateReady);
    reached_time = current_time();
}

}  // namespace

int advance_time() {
    const sim_time timeout = first_timeout();
    transaction_record* head = first_transaction();
    if (timeout <= stop_time && (!head || timeout < time_of(head))) {
        record_history();
        if (timeout != time_never) {
            previous_time = current_time();
            set_current_time(timeout);
            wake_timeouts();
            return 1;
        }
        kernel_state = kernel_abi::kStateComplete;
        halt_flag = true;
        snprintf(kernel_message, sizeof kernel_message, "Simulation complete");
        return 0;
    }
    if (head && time_of(head) <= stop_time) {
        record_history();
        previous_time = current_time();
        set_current_time(time_of(head));
        apply_transaction(head);
        remove_transaction(head);
        return 1;
    }
    return 0;
}

void run_kernel(const sim_time* duration) {
    kernel_running = 1;
    prepare_generated_code_thread();
    const sim_time d = *duration;
    if (!run_with_recovery_point([d] { run_step(d); })) {
        kernel_state = kernel_abi::kStateDefunct;
        reached_time = current_time();
    }
}

void advance_to_next_process() {
    stop_time = time_never;
    kernel_running = 1;
    stop_flag = 0;
    if (cycle_phase == 3) update_step();
    for (bool first = true;; first = false) {
        const bool ready = !halt_flag && !stop_flag && !run_list.empty();
        const bool ended = halt_flag || stop_flag || (cycle_phase == 3 && !something_to_run());
        if (ready || (!first && ended)) {
            record_history();
            if (kernel_state == kernel_abi::kStateComplete) {
                kernel_state = kernel_abi::kStateReady;
                halt_flag = false;
                cycle_phase = 3;
            }
            return;
        }
        advance_phase();
    }
}

void next_event_time(sim_time* time) {
    const sim_time timeout = first_timeout();
    transaction_record* head = first_transaction();
    *time = head && time_of(head) < timeout ? time_of(head) : timeout;
}

int run_progress() {
    if (kernel_state != kernel_abi::kStateRunning) return 100;
    const sim_time start = run_start_time;
    const double span = static_cast<double>(stop_time - start);
    if (span <= 0) return 100;
    return static_cast<int>(static_cast<double>(current_time() - start) / span * 100.0);
}

void reset_run_loop() {
    cycle_phase = 3;
    reached_time = 0;
    stop_time = 0;
    run_start_time = 0;
    kernel_running = 0;
    step_flag = false;
    halt_flag = false;
    stop_flag = 0;
    previous_time = 0;
    delta_time = time_never;
    delta_count = 0;
    kernel_message[0] = 0;
}
