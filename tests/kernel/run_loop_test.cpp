// The simulation cycle over small hand-built designs: initialisation, delta
// cycles, postponed processes, time steps, the end of simulation, halts and
// faults of generated code.
#include <gtest/gtest.h>

#include <string>

#include "assertions.h"
#include "design_fixture.h"
#include "kernel_state.h"

namespace design_test {
namespace {

// Designs here are built from captureless lambdas, so what a process remembers or logs sits in
// static variables that the test resets before use. process() turns a lambda into an entry number,
// and initialise() takes the entries in a list ended by -1. Time then moves through run_for() or
// run_kernel(), and the tests compare logs, the clock, the kernel state and the captured messages.
// Signals are plain integers: a wait names them through a list of addresses ended by zero, and
// assign_now() or assign_after() changes them. Some tests reach below this level and handle wake
// nodes, process records or the scheduler's lists themselves.
class run_loop_test : public design_fixture {};

TEST_F(run_loop_test, a_postponed_process_runs_after_every_delta_of_its_time) {
    static int32_t s, t;
    static std::string log;
    static uint32_t on_s[2], on_t[2];
    s = t = 0;
    log.clear();
    // The second element stays zero and ends the list; without it the wait would read past the
    // array.
    on_s[0] = x86_code::address(&s);
    on_t[0] = x86_code::address(&t);
    // A: on s, makes t change in the next delta. B: on t. P: postponed, on s.
    int32_t a = process(0, [] {
        log += 'A';
        // At initialisation s is still 0, so t is left alone and B runs just once there.
        if (s) assign_now(&t, t + 1);
        wait_on(on_s);
    });
    int32_t b = process(1, [] {
        log += 'B';
        wait_on(on_t);
    });
    int32_t p = process(2, [] {
        // The flag is set on the process's own record before the wait, so that the wake this wait
        // leads to goes to the postponed phase.
        _thiswait->flags |= kernel_abi::kWaitPostponed;
        log += 'P';
        wait_on(on_s);
    });
    // P stands first and logs first: initialisation runs the entries in list order, and being
    // postponed makes no difference yet.
    initialise({p, a, b, -2, -1});
    EXPECT_EQ(log, "PAB");
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateReady);
    log.clear();

    // At 10 ns the event on s wakes A and P. A changes t, so B runs one delta later, and P has to
    // let that delta pass although it was woken before B: "ABP".
    assign_after(&s, 1, 10 * ns);
    run_for(100 * ns);
    EXPECT_EQ(log, "ABP");
    // The last event is at 10 ns, but a run with a finite end moves the clock on to that end and
    // stays ready for more.
    EXPECT_EQ(current_time(), 100 * ns);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateReady);
}

TEST_F(run_loop_test, a_postponed_process_woken_by_a_delayed_transaction_runs_at_its_time) {
    static int32_t s;
    static sim_time ran_at;
    static uint32_t on_s[2];
    s = 0;
    ran_at = 0;
    on_s[0] = x86_code::address(&s);
    int32_t p = process(0, [] {
        _thiswait->flags |= kernel_abi::kWaitPostponed;
        ran_at = current_time();
        wait_on(on_s);
    });
    initialise({p, -1});
    assign_after(&s, 1, 10 * ns);
    // With no end time the run stops when nothing is pending. The clock must still stand at 10 ns
    // when P runs, not at time_never, and the state becomes complete instead of ready.
    sim_time forever = time_never;
    run_kernel(&forever);
    EXPECT_EQ(ran_at, 10 * ns);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateComplete);
    EXPECT_STREQ(run_state().kernel_message, "Simulation complete");
}

TEST_F(run_loop_test, two_zero_delay_assignments_in_one_run_give_one_event) {
    static int32_t s, trigger;
    static int wakes;
    static uint32_t on_s[2], on_trigger[2];
    s = trigger = 0;
    wakes = 0;
    on_s[0] = x86_code::address(&s);
    on_trigger[0] = x86_code::address(&trigger);
    int32_t writer = process(0, [] {
        if (trigger) {
            assign_now(&s, 1);
            // Both assignments are made in one run of the process, so the second value replaces
            // the first before the update: s goes from 0 straight to 2, and the reader wakes once.
            assign_now(&s, 2);
        }
        wait_on(on_trigger);
    });
    int32_t reader = process(1, [] {
        ++wakes;
        wait_on(on_s);
    });
    initialise({writer, reader, -1});
    // The reader has already run once during initialisation; that run is not to be counted.
    wakes = 0;
    assign_after(&trigger, 1, 5 * ns);
    run_for(20 * ns);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(wakes, 1);
}

TEST_F(run_loop_test, steps_end_at_their_stop_time_and_apply_transactions_on_the_way) {
    static int32_t s;
    s = 0;
    initialise({-1});
    EXPECT_EQ(run_state().cycle_phase, 3);
    // 25 ns lies inside the third step. The steps end at 10, 20 and 30 ns, so s must still be 0
    // after the second one.
    assign_after(&s, 1, 25 * ns);
    run_for(10 * ns);
    EXPECT_EQ(current_time(), 10 * ns);
    run_for(10 * ns);
    EXPECT_EQ(current_time(), 20 * ns);
    EXPECT_EQ(s, 0);
    run_for(10 * ns);
    EXPECT_EQ(current_time(), 30 * ns);
    EXPECT_EQ(s, 1);
    // A step of zero length leaves the clock where it is and the design ready.
    run_for(0);
    EXPECT_EQ(current_time(), 30 * ns);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateReady);
}

TEST_F(run_loop_test, a_run_whose_end_overflows_runs_until_nothing_is_pending) {
    static int32_t s;
    s = 0;
    initialise({-1});
    // The clock has to leave 0 first: 5 ns plus time_never - 1 lies beyond time_never, while from
    // time 0 the sum would still fit.
    run_for(5 * ns);
    assign_after(&s, 7, 3 * ns);
    run_for(time_never - 1);
    EXPECT_EQ(s, 7);
    // The transaction falls due at 5 + 3 = 8 ns. The clock stays there, as a run without an end
    // has no stop time to move on to.
    EXPECT_EQ(current_time(), 8 * ns);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateComplete);
}

TEST_F(run_loop_test, timeouts_wake_with_the_timeout_flag) {
    static std::string log;
    log.clear();
    int32_t p = process(0, [] {
        log += std::to_string(get_kernel_word(kernel_abi::kKtTimeout)) + "@" + std::to_string(current_time() / ns) + " ";
        static const sim_time ten = 10 * ns;
        // No signal is named, so nothing but the timeout can end this wait.
        wait_on(no_dependents, &ten);
    });
    initialise({p, -1});
    run_for(35 * ns);
    // The first run is the initialisation, with the flag at 0. Timeouts follow at 10, 20 and 30
    // ns; the next would be due at 40 ns, after the end of the run at 35 ns.
    EXPECT_EQ(log, "0@0 1@10 1@20 1@30 ");
}

TEST_F(run_loop_test, an_assertion_failure_halts_the_step_where_it_happened) {
    static int32_t s;
    static uint32_t on_s[2];
    s = 0;
    on_s[0] = x86_code::address(&s);
    int32_t p = process(0, [] {
        // s is 0 during initialisation, so the assertion fails in the run loop, at 10 ns.
        if (s) {
            static const char text[] = "boom";
            static const char where[] = "top.vhd:";
            // The trailing 4 and the 8 below match the lengths of the two texts without their
            // closing zero.
            static const string_value message = {text, 1, 1, 4, 4};
            static const string_value location = {where, 1, 1, 8, 8};
            assert_violation(&message, &location, 3, 12);
        }
        wait_on(on_s);
    });
    initialise({p, -1});
    assign_after(&s, 1, 10 * ns);
    run_for(100 * ns);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
    EXPECT_EQ(current_time(), 10 * ns);
    ASSERT_EQ(hooks_.errors.size(), 1u);
    // The last argument, 12, is appended to the location text, which brings its own colon.
    EXPECT_EQ(hooks_.errors[0], "(top.vhd:12) Assertion failure: boom");
    // A halted design runs nothing more.
    run_for(100 * ns);
    EXPECT_EQ(current_time(), 10 * ns);
    EXPECT_EQ(hooks_.errors.size(), 1u);
}

TEST_F(run_loop_test, initialisation_applies_initial_values_and_keeps_waiting_processes) {
    static int32_t s;
    static uint32_t on_s[2];
    s = 0;
    on_s[0] = x86_code::address(&s);
    // This process ends without a wait, unlike the two after it, and its assignment must still
    // take effect.
    int32_t init_s = process(0, [] { assign_now(&s, 42); });
    int32_t w1 = process(1, [] { wait_on(on_s); });
    int32_t w2 = process(2, [] { wait_on(on_s); });
    initialise({init_s, w1, w2, -1});
    EXPECT_EQ(s, 42);
    EXPECT_EQ(run_state().init_counter, -1);
    // Two processes with records of their own wait on s.
    wake_waiters(x86_code::address(&s));
    // The nodes are taken off the woken list by hand because no run follows that would use them;
    // they are given back below.
    wake_node* first = process_state().woken_list.pop_front();
    wake_node* second = process_state().woken_list.pop_front();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->process, second->process);
    give_wake_node(first);
    give_wake_node(second);
}

TEST_F(run_loop_test, initialising_twice_gives_the_same_state) {
    static int32_t s;
    static int runs;
    static uint32_t on_s[2];
    on_s[0] = x86_code::address(&s);
    int32_t p = process(0, [] {
        ++runs;
        // The run at initialisation schedules 1 for 10 ns. That event causes the second run, which
        // schedules 2 for 20 ns, past the end at 15 ns: s is 1 and runs is 2.
        assign_after(&s, runs, 10 * ns);
        wait_on(on_s);
    });
    for (int round = 0; round < 2; ++round) {
        s = 0;
        runs = 0;
        // The first round leaves a transaction pending and the clock at 15 ns. Binding the table,
        // resetting the scheduler and setting the running state must bring back a fresh start.
        bind_kernel_table(x86_code::pointer<uint32_t>(base()));
        reset_scheduler();
        run_state().kernel_state = kernel_abi::kStateRunning;
        initialise({p, -1});
        run_for(15 * ns);
        EXPECT_EQ(s, 1);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(current_time(), 15 * ns);
    }
}

TEST_F(run_loop_test, stepping_stops_where_a_process_is_ready_and_reports_the_next_event) {
    static int32_t s;
    static uint32_t on_s[2];
    s = 0;
    on_s[0] = x86_code::address(&s);
    int32_t p = process(0, [] { wait_on(on_s); });
    initialise({p, -1});
    assign_after(&s, 1, 10 * ns);
    sim_time next = 0;
    next_event_time(&next);
    EXPECT_EQ(next, 10 * ns);
    // The clock moves to 10 ns and the transaction is applied, but the woken process is left in
    // the run list instead of being run.
    advance_to_next_process();
    EXPECT_EQ(current_time(), 10 * ns);
    ASSERT_FALSE(process_state().run_list.empty());
    EXPECT_NE(process_state().run_list.first->process, nullptr);
    EXPECT_EQ(run_progress(), 100);
}

TEST_F(run_loop_test, detaching_the_design_empties_the_scheduler) {
    static int32_t s;
    static uint32_t on_s[2];
    on_s[0] = x86_code::address(&s);
    int32_t p = process(0, [] { wait_on(on_s); });
    initialise({p, -1});
    assign_after(&s, 1, 10 * ns);
    // Stopping at 5 ns leaves both a pending transaction and a waiting process for the detach to
    // remove.
    run_for(5 * ns);
    detach_design();
    EXPECT_EQ(first_transaction(), nullptr);
    EXPECT_EQ(first_timeout(), time_never);
    EXPECT_EQ(current_time(), 0u);
    EXPECT_NE(kernel_table, x86_code::pointer<uint32_t>(base()));
}

TEST_F(run_loop_test, an_empty_design_stays_in_the_update_phase) {
    initialise({-2, -1});
    EXPECT_EQ(run_state().cycle_phase, 3);
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateReady);
}

TEST_F(run_loop_test, entries_outside_the_code_are_refused) {
    // An entry is an offset from base(), and this one lies far outside the code. It is refused
    // with a fatal message and a defunct state, not as an error of the design.
    initialise({1000000, -1});
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateDefunct);
    ASSERT_EQ(hooks_.fatals.size(), 1u);
    EXPECT_EQ(hooks_.fatals[0], "S0001 : Internal error: init_kernel");
}

int32_t callback_calls[2];
int32_t count_callback(int32_t which) {
    ++callback_calls[which];
    return which;  // callback 0 ends after its first call, callback 1 goes on
}

TEST_F(run_loop_test, callbacks_run_in_the_postponed_phase_while_their_routine_asks_for_more) {
    static int32_t s;
    static std::string log;
    static uint32_t on_s[2];
    s = 0;
    log.clear();
    on_s[0] = x86_code::address(&s);
    callback_calls[0] = callback_calls[1] = 0;
    int32_t p = process(0, [] {
        if (s) log += 'p';
        wait_on(on_s);
    });
    initialise({p, -1});
    process_record* once = new_event_callback(count_callback, 0, nullptr, x86_code::address(&s));
    process_record* always = new_event_callback(count_callback, 1, nullptr, x86_code::address(&s));
    // Transport delay keeps the transactions already pending at earlier times. Under inertial
    // delay a later one with another value would remove them, and s would not change three times.
    for (int i = 1; i <= 3; ++i) assign_after(&s, i, static_cast<sim_time>(i) * 10 * ns, kernel_abi::kModelTransport);
    run_for(100 * ns);
    EXPECT_EQ(callback_calls[0], 1);
    EXPECT_EQ(callback_calls[1], 3);
    EXPECT_EQ(log, "ppp");
    free_event_callback(once);
    free_event_callback(always);
}

// A step stopped by a process leaves the callback that the same event woke
// waiting for the postponed phase; removed then, it never runs.
TEST_F(run_loop_test, a_callback_removed_while_its_wake_is_pending_never_runs) {
    static int32_t s;
    static uint32_t on_s[2];
    s = 0;
    on_s[0] = x86_code::address(&s);
    callback_calls[1] = 0;
    int32_t p = process(0, [] {
        // The flag ends the step at 10 ns, after the event has woken the callback but before the
        // postponed phase.
        run_state().stop_flag = 1;
        wait_on(on_s);
    });
    initialise({p, -1});
    process_record* callback = new_event_callback(count_callback, 1, nullptr, x86_code::address(&s));
    assign_after(&s, 1, 10 * ns, kernel_abi::kModelTransport);
    run_for(100 * ns);
    ASSERT_EQ(current_time(), 10 * ns);
    EXPECT_FALSE(process_state().postponed_list.empty());
    free_event_callback(callback);
    // Freeing the callback must also take its wake off the list, or the next run would reach a
    // record that is no longer in use.
    EXPECT_TRUE(process_state().postponed_list.empty());
    run_for(100 * ns);
    EXPECT_EQ(callback_calls[1], 0);
}

// An initializer_list does not own its bytes. They last as long as the table they are written in,
// so a case must not be kept beyond it.
struct fault_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    const char* message;
};

// The design's own faults halt the design and end the process; the
// kernel's state survives them.
TEST_F(run_loop_test, faults_of_the_design_halt_it_with_the_designs_error) {
    const fault_case cases[] = {
        {"store through null", {0xC7, 0x05, 0x10, 0, 0, 0, 1, 0, 0, 0, 0xC3},
         "S0012 : Simulation halted Null access dereferenced"},
        {"endless recursion", {0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, "S0012 : Simulation halted Stack overflow (recursion too deep)"},
        {"division by zero",
         {0x31, 0xC9, 0xB8, 1, 0, 0, 0, 0x99, 0xF7, 0xF9, 0xC3},
         "S0012 : Simulation halted Division by zero"},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the design halted, and a halted design runs nothing.
        reset_scheduler();
        hooks_.errors.clear();
        run_state().kernel_state = kernel_abi::kStateRunning;
        int32_t entry = raw_entry(c.code);
        // Once during initialisation, once from the run loop.
        initialise({entry, -1});
        EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
        ASSERT_EQ(hooks_.errors.size(), 1u);
        EXPECT_EQ(hooks_.errors[0], c.message);

        reset_scheduler();
        run_state().kernel_state = kernel_abi::kStateRunning;
        // The entry is left out of this initialisation so that the fault comes from the run loop
        // instead.
        initialise({-1});
        // A record made by hand stands in for a process waiting on a timeout. Its code, flags and
        // time are filled in before it enters the timeout list, and the run at 5 ns then starts
        // the faulting entry.
        process_record* p = take_process_record();
        p->code = base() + static_cast<uint32_t>(entry);
        p->flags = kernel_abi::kWaitTimed;
        store_time(p->time, 5 * ns);
        insert_timeout(p);
        run_for(10 * ns);
        EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateHalted);
        EXPECT_EQ(current_time(), 5 * ns);
        // The errors were not cleared after the first half, so the second message is at index 1.
        ASSERT_EQ(hooks_.errors.size(), 2u);
        EXPECT_EQ(hooks_.errors[1], c.message);
        EXPECT_TRUE(hooks_.fatals.empty());
    }
}

// A wild store that is no null access is a fault the kernel cannot put
// on the design: it ends the entry with an internal error.
TEST_F(run_loop_test, other_faults_end_the_entry_with_an_internal_error) {
    reset_scheduler();
    run_state().kernel_state = kernel_abi::kStateRunning;
    int32_t entry = raw_entry({0xC7, 0x05, 0, 0, 0x02, 0, 1, 0, 0, 0, 0xC3});
    initialise({entry, -1});
    // Here the state is defunct and the message goes to the fatal hook, where the design's own
    // faults give a halted state and an error.
    EXPECT_EQ(run_state().kernel_state, kernel_abi::kStateDefunct);
    ASSERT_EQ(hooks_.fatals.size(), 1u);
    EXPECT_EQ(hooks_.fatals[0], "S0001 : Internal error: access violation");
}

}  // namespace
}  // namespace design_test
