#include "run_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "breakpoints.h"
#include "fault_signals.h"
#include "hooks.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "process.h"
#include "signal_update.h"
#include "sim_time.h"
#include "transactions.h"

void (*record_history_hook)() = nullptr;

namespace {

void record_history() {
    if (record_history_hook) record_history_hook();
}

// Delta cycles in a row at one time after which the design is taken to
// loop without end (a zero-delay assignment that feeds itself).
constexpr uint32_t kDeltaCycleLimit = 10000;

bool something_to_run() {
    return !process_state().run_list.empty() || !process_state().static_wake_list.empty() ||
           !process_state().woken_list.empty();
}

void delta_limit_exceeded(sim_time now) {
    char* time = time_to_text(now, 6);
    char text[96];
    snprintf(text, sizeof text, "Delta cycle limit exceeded at %s ns", time);
    free(time);
    run_state().halt_flag = true;
    sim_error(text);
    run_state().kernel_state = kernel_abi::kStateHalted;
}

// A new delta cycle starts with the dependents procedures woken so far;
// the one past the limit at the same time halts the design instead.
void start_delta() {
    const sim_time now = current_time();
    if (now != run_state().delta_time) {
        run_state().delta_time = now;
        run_state().delta_count = 0;
    } else if (++run_state().delta_count >= kDeltaCycleLimit) {
        delta_limit_exceeded(now);
        return;
    }
    run_state().cycle_phase = 1;
    process_state().run_list = process_state().static_wake_list;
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
    // A process waiting for 0 ns resumes in the next delta of this time,
    // with the processes that this update wakes; the postponed processes
    // wait for the last delta of the time.
    if (first_timeout() <= current_time()) wake_timeouts();
    if (something_to_run()) {
        start_delta();
        return;
    }
    if (!process_state().postponed_list.empty()) {
        process_state().run_list = process_state().postponed_list;
        process_state().postponed_list.first = nullptr;
        run_state().cycle_phase = 2;
        return;
    }
    // Nothing more at this time: move on. A postponed process woken at the
    // new time runs there too, before time moves again.
    const sim_time before = current_time();
    do {
        apply_due_transactions();
        wake_timeouts();
    } while (!something_to_run() && process_state().postponed_list.empty() && advance_time());
    if (sim_options().print_time && current_time() != before) print_current_time();
    if (something_to_run() || !process_state().postponed_list.empty()) start_delta();
}

// After a pass over the run list: the woken processes run next, then the
// signals are updated.
void advance_phase() {
    if (run_state().cycle_phase < 3) ++run_state().cycle_phase;
    if (run_state().cycle_phase == 2) {
        if (!process_state().woken_list.empty()) {
            process_state().run_list = process_state().woken_list;
            process_state().woken_list.first = nullptr;
        } else {
            run_state().cycle_phase = 3;
        }
    }
    if (run_state().cycle_phase == 3) update_step();
}

void run_step(sim_time duration) {
    run_state().kernel_state = kernel_abi::kStateRunning;
    run_state().stop_flag = 0;
    run_state().run_start_time = current_time();
    const sim_time stop = run_state().reached_time + duration;
    run_state().stop_time = stop < duration ? time_never : stop;
    if (run_state().stop_time < current_time()) {
        run_state().reached_time = run_state().stop_time.load();
        run_state().kernel_state = kernel_abi::kStateReady;
        return;
    }
    // A process stopped at a breakpoint goes on first, where it stopped.
    if (!run_state().halt_flag && stopped_at_breakpoint()) {
        resume_from_breakpoint();
        if (run_state().step_flag) run_state().stop_flag = 1;
    }
    if (!run_state().halt_flag && !run_state().stop_flag && run_state().cycle_phase == 3) update_step();
    while (!run_state().halt_flag && !run_state().stop_flag && (run_state().cycle_phase != 3 || something_to_run())) {
        while (!run_state().halt_flag && !run_state().stop_flag && !process_state().run_list.empty()) {
            wake_node* node = process_state().run_list.pop_front();
            set_kernel_word(kernel_abi::kKtTimeout, static_cast<uint32_t>(node->timeout));
            _thiswait = node->process;
            const uint32_t code = node->code;
            give_wake_node(node);
            resume_process(code);
            if (run_state().step_flag) run_state().stop_flag = 1;
            ++run_state().progress_counter;
        }
        // A process stopped at a breakpoint may still use its temporaries.
        if (!stopped_at_breakpoint()) reset_tmpmem();
        if (!run_state().halt_flag && !run_state().stop_flag) advance_phase();
    }
    record_history();
    if (!run_state().halt_flag && !run_state().stop_flag && run_state().stop_time != current_time()) {
        run_state().previous_time = current_time();
        set_current_time(run_state().stop_time);
    }
    int32_t running = kernel_abi::kStateRunning;
    run_state().kernel_state.compare_exchange_strong(running, kernel_abi::kStateReady);
    run_state().reached_time = current_time();
}

}  // namespace

// Moving on to a later time starts a new update phase: what was active at
// the time left behind (a transaction without event that woke nothing) is
// not active at the next.
static void leave_time(sim_time next) {
    if (next != current_time()) clear_active_flags();
}

int advance_time() {
    const sim_time timeout = first_timeout();
    transaction_record* head = first_transaction();
    if (timeout <= run_state().stop_time && (!head || timeout < time_of(head))) {
        record_history();
        if (timeout != time_never) {
            run_state().previous_time = current_time();
            leave_time(timeout);
            set_current_time(timeout);
            wake_timeouts();
            return 1;
        }
        run_state().kernel_state = kernel_abi::kStateComplete;
        run_state().halt_flag = true;
        snprintf(run_state().kernel_message, sizeof run_state().kernel_message, "Simulation complete");
        return 0;
    }
    if (head && time_of(head) <= run_state().stop_time) {
        record_history();
        run_state().previous_time = current_time();
        leave_time(time_of(head));
        set_current_time(time_of(head));
        apply_transaction(head);
        remove_transaction(head);
        return 1;
    }
    return 0;
}

void run_kernel(const sim_time* duration) {
    run_state().kernel_running = 1;
    prepare_generated_code_thread();
    const sim_time d = *duration;
    if (!run_with_recovery_point([d] { run_step(d); })) {
        run_state().kernel_state = kernel_abi::kStateDefunct;
        run_state().reached_time = current_time();
    }
}

void advance_to_next_process() {
    run_state().stop_time = time_never;
    run_state().kernel_running = 1;
    run_state().stop_flag = 0;
    if (run_state().cycle_phase == 3) update_step();
    for (bool first = true;; first = false) {
        const bool ready = !run_state().halt_flag && !run_state().stop_flag && !process_state().run_list.empty();
        const bool ended =
            run_state().halt_flag || run_state().stop_flag || (run_state().cycle_phase == 3 && !something_to_run());
        if (ready || (!first && ended)) {
            record_history();
            if (run_state().kernel_state == kernel_abi::kStateComplete) {
                run_state().kernel_state = kernel_abi::kStateReady;
                run_state().halt_flag = false;
                run_state().cycle_phase = 3;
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
    if (run_state().kernel_state != kernel_abi::kStateRunning) return 100;
    const sim_time start = run_state().run_start_time;
    const double span = static_cast<double>(run_state().stop_time - start);
    if (span <= 0) return 100;
    return static_cast<int>(static_cast<double>(current_time() - start) / span * 100.0);
}
