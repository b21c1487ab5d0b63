// Waits, watchers, timeouts and static wakes, driven through the wait
// entries with hand-made process records.
#include <gtest/gtest.h>

#include <string>

#include "capture_hooks.h"
#include "hooks.h"
#include "kernel_fixture.h"
#include "kernel_state.h"

namespace {

constexpr sim_time ns = 1000000;

class waits_test : public kernel_fixture {
protected:
    // A process that waits, as its procedure would through _do_std_wait.
    process_record* waiting(uint32_t resume, const uint32_t* depends, const sim_time* timeout) {
        return wait_again(take_process_record(), resume, depends, timeout);
    }
    process_record* wait_again(process_record* p, uint32_t resume, const uint32_t* depends, const sim_time* timeout) {
        _thiswait = p;
        uint32_t words[2];
        if (timeout) store_time(words, *timeout);
        _do_std_wait(resume, depends, timeout ? words : nullptr);
        _thiswait = nullptr;
        return p;
    }
    // The first node of a wake list, copied; its node goes back to the pool.
    // A node with no code when the list is empty.
    static wake_node next_woken(wake_list& list = process_state().woken_list) {
        wake_node copy = {};
        if (wake_node* node = list.pop_front()) {
            copy = *node;
            give_wake_node(node);
        }
        return copy;
    }
    static uint32_t address(const void* p) { return x86_code::address(p); }

    uint32_t a_ = 0, b_ = 0;
    uint32_t on_a_[2] = {address(&a_), 0};
    uint32_t on_a_b_[3] = {address(&a_), address(&b_), 0};
};

TEST_F(waits_test, a_process_waiting_on_two_signals_that_both_change_is_woken_once) {
    process_record* p = waiting(0x1234, on_a_b_, nullptr);
    wake_waiters(address(&a_));
    wake_waiters(address(&b_));
    wake_node node = next_woken();
    EXPECT_EQ(node.process, p);
    EXPECT_EQ(node.code, 0x1234u);
    EXPECT_EQ(node.timeout, 0);
    EXPECT_TRUE(process_state().woken_list.empty());
    // Still a watcher, but no longer waiting until it waits again.
    wake_waiters(address(&a_));
    EXPECT_TRUE(process_state().woken_list.empty());
}

TEST_F(waits_test, an_event_of_one_element_wakes_only_the_waiters_of_that_element) {
    uint8_t vector[16] = {};
    uint32_t on_element[16][2];
    process_record* waiters[16];
    for (int i = 0; i < 16; ++i) {
        on_element[i][0] = address(&vector[i]);
        on_element[i][1] = 0;
        waiters[i] = waiting(static_cast<uint32_t>(0x100 + i), on_element[i], nullptr);
    }
    // A second waiter of element 5 began waiting later: it is woken first
    // and so runs after the first one, pushed in front of it.
    process_record* later = waiting(0x200, on_element[5], nullptr);
    wake_waiters(address(&vector[5]));
    EXPECT_EQ(next_woken().process, waiters[5]);
    EXPECT_EQ(next_woken().process, later);
    EXPECT_TRUE(process_state().woken_list.empty());
    // A process that changes its sensitivity leaves the element it watched.
    wait_again(waiters[5], 0x105, on_a_, nullptr);
    wait_again(later, 0x200, on_element[5], nullptr);
    wake_waiters(address(&vector[5]));
    EXPECT_EQ(next_woken().process, later);
    EXPECT_TRUE(process_state().woken_list.empty());
    wake_waiters(address(&a_));
    EXPECT_EQ(next_woken().process, waiters[5]);
    // An address nobody watches wakes nobody.
    wake_waiters(address(&b_));
    EXPECT_TRUE(process_state().woken_list.empty());
}

TEST_F(waits_test, watchers_set_again_to_the_same_addresses_come_first_as_new_ones_would) {
    process_record* first = waiting(1, on_a_b_, nullptr);
    process_record* second = waiting(2, on_a_, nullptr);
    wake_waiters(address(&a_));
    EXPECT_EQ(next_woken().process, first);
    EXPECT_EQ(next_woken().process, second);
    // The first waits again through an array filled at run time: equal
    // addresses in another array. Its watcher of a is now the newest.
    uint32_t refilled[3] = {address(&a_), address(&b_), 0};
    wait_again(second, 2, on_a_, nullptr);
    wait_again(first, 1, refilled, nullptr);
    wake_waiters(address(&a_));
    EXPECT_EQ(next_woken().process, second);
    EXPECT_EQ(next_woken().process, first);
    // Still watching b with the same entry.
    wait_again(first, 1, on_a_b_, nullptr);
    wake_waiters(address(&b_));
    EXPECT_EQ(next_woken().process, first);
    EXPECT_TRUE(process_state().woken_list.empty());
    // Other addresses replace the entries: a no longer wakes it.
    uint32_t on_b[2] = {address(&b_), 0};
    wait_again(first, 1, on_b, nullptr);
    wake_waiters(address(&a_));
    EXPECT_TRUE(process_state().woken_list.empty());
    wake_waiters(address(&b_));
    EXPECT_EQ(next_woken().process, first);
}

TEST_F(waits_test, waiters_freed_when_woken_do_not_stop_the_others_of_their_address) {
    process_record* first = waiting(1, on_a_, nullptr);
    process_record* freed = waiting(2, on_a_b_, nullptr);
    freed->flags |= kernel_abi::kWaitFreeWoken;
    process_record* last = waiting(3, on_a_, nullptr);
    wake_waiters(address(&a_));
    EXPECT_EQ(next_woken().code, 1u);
    EXPECT_EQ(next_woken().code, 2u);
    EXPECT_EQ(next_woken().code, 3u);
    EXPECT_TRUE(process_state().woken_list.empty());
    (void)first;
    (void)last;
    // Its watcher of b went with it; a lone freed waiter empties its address.
    wake_waiters(address(&b_));
    EXPECT_TRUE(process_state().woken_list.empty());
    process_record* alone = waiting(4, on_a_b_, nullptr);
    alone->flags |= kernel_abi::kWaitFreeWoken;
    wake_waiters(address(&b_));
    EXPECT_EQ(next_woken().code, 4u);
    wake_waiters(address(&a_));
    EXPECT_TRUE(process_state().woken_list.empty());
}

TEST_F(waits_test, a_timeout_or_an_event_wakes_and_tells_which) {
    const sim_time five = 5 * ns;
    process_record* p = waiting(1, on_a_, &five);
    EXPECT_EQ(first_timeout(), 5 * ns);
    set_current_time(2 * ns);
    wake_waiters(address(&a_));
    EXPECT_EQ(first_timeout(), time_never);
    wake_node node = next_woken();
    EXPECT_EQ(node.code, 1u);
    EXPECT_EQ(node.timeout, 0);

    wait_again(p, 2, on_a_, &five);
    run_state().previous_time = 2 * ns;
    set_current_time(7 * ns);
    wake_timeouts();
    node = next_woken();
    EXPECT_EQ(node.timeout, 1);
    EXPECT_EQ(node.code, 2u);
    // Woken by the timeout, it no longer waits for a.
    wake_waiters(address(&a_));
    EXPECT_TRUE(process_state().woken_list.empty());
}

TEST_F(waits_test, equal_timeouts_run_in_the_order_they_began_waiting) {
    const sim_time ten = 10 * ns;
    process_record* first = waiting(1, on_a_, &ten);
    process_record* second = waiting(2, on_a_, &ten);
    set_current_time(10 * ns);
    wake_timeouts();
    EXPECT_EQ(next_woken().process, first);
    EXPECT_EQ(next_woken().process, second);
}

TEST_F(waits_test, a_postponed_process_goes_to_the_postponed_list) {
    process_record* p = waiting(1, on_a_, nullptr);
    p->flags |= kernel_abi::kWaitPostponed;
    wake_waiters(address(&a_));
    EXPECT_TRUE(process_state().woken_list.empty());
    EXPECT_EQ(next_woken(process_state().postponed_list).process, p);
}

TEST_F(waits_test, a_wait_with_only_a_condition_rearms_without_timeout) {
    const sim_time ten = 10 * ns;
    process_record* p = waiting(1, on_a_, &ten);
    wake_waiters(address(&a_));
    next_woken();
    _thiswait = p;
    _cont_wait(3, 1);  // the condition is still false: wait on with the same timeout
    _thiswait = nullptr;
    EXPECT_EQ(first_timeout(), 10 * ns);
    EXPECT_EQ(p->flags & (kernel_abi::kWaitTimed | kernel_abi::kWaitWaiting), kernel_abi::kWaitTimed | kernel_abi::kWaitWaiting);
}

TEST_F(waits_test, a_dependents_procedure_listed_by_two_signals_runs_once) {
    const uint32_t list[] = {0x5000, 0x6000, 0};
    add_static_wakes(list);
    add_static_wakes(list);
    int count = 0;
    for (wake_node* n = process_state().static_wake_list.first; n; n = n->next) ++count;
    EXPECT_EQ(count, 2);
    clear_static_wakes();
    // A new cycle queues it again.
    const uint32_t one[] = {0x5000, 0};
    wake_node* dropped = process_state().static_wake_list.first;
    EXPECT_EQ(dropped, nullptr);
    add_static_wakes(one);
    ASSERT_NE(process_state().static_wake_list.first, nullptr);
    EXPECT_EQ(process_state().static_wake_list.first->code, 0x5000u);
}

TEST_F(waits_test, static_wakes_outside_the_code_are_refused_and_the_empty_mark_is_skipped) {
    capture_hooks hooks;
    set_code_range(0x10000, 0x20000);
    sim_state().table.skipped_dependent = 0x7fff;
    const uint32_t skipped[] = {0x7fff, 0x10004, 0};
    add_static_wakes(skipped);
    ASSERT_NE(process_state().static_wake_list.first, nullptr);
    EXPECT_EQ(process_state().static_wake_list.first->code, 0x10004u);
    std::string message;
    const uint32_t data[] = {0x30000, 0};
    EXPECT_FALSE(run_with_recovery_point([&] { add_static_wakes(data); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: add_static_wake");
    set_code_range(0, ~uint32_t(0));
    sim_state().table.skipped_dependent = ~uint32_t(0);
}

}  // namespace
