// Signal update: zero-delay assignments collected per driver in a cycle,
// immediate assignments, events, the signal-information blocks by
// requirement code, and periodic transactions.
#include <cstring>
#include <gtest/gtest.h>

#include <vector>

#include "capture_hooks.h"
#include "hierarchy.h"
#include "image_reader.h"
#include "image_writer.h"
#include "kernel_fixture.h"
#include "kernel_state.h"
#include "scheduler_records.h"
#include "simtypes.h"
#include "text_schedule.h"

namespace {

// These tests drive the update phase by hand, without running any process. Assignments are
// collected as update records, update_signals() applies them, and the outcome is read from the
// values, the flags bytes and the woken list. Flags last until clear_active_flags(), which
// therefore stands between two cycles whose flags are compared. Delayed values go through the
// transaction list instead: the test sets the clock to the first transaction's time and then calls
// apply_due_transactions().
constexpr sim_time ns = 1000000;
using namespace scheduler_records;

class signal_update_test : public kernel_fixture {
protected:
    void assign(void* target, int32_t value, int32_t model = kernel_abi::kModelZeroDelay, uint8_t* flags = absent) {
        // The values go into the shared record behind _primed_assign, which the next call
        // schedules, so nothing else may be primed between the two.
        prime_update(target, value, model, flags);
        _quick_schedule_4_0(no_dependents);
    }
    // A process waiting on the value at `target`.
    process_record* watcher_of(void* target) {
        depends_[0] = x86_code::address(target);
        process_record* p = take_process_record();
        // The wait is entered for the process in _thiswait. It is set just for this call and
        // cleared again, so that later calls find no current process.
        _thiswait = p;
        _do_std_wait(1, depends_, nullptr);
        _thiswait = nullptr;
        return p;
    }
    // Counting empties the list and gives the nodes back, so a second call sees just the wakes
    // that came after the first.
    int woken_count() {
        int n = 0;
        while (wake_node* node = process_state().woken_list.pop_front()) {
            give_wake_node(node);
            ++n;
        }
        return n;
    }

    uint32_t depends_[2] = {};
};

TEST_F(signal_update_test, two_zero_delay_assignments_in_one_cycle_give_one_event) {
    int32_t s = 0;
    watcher_of(&s);
    assign(&s, 1);
    assign(&s, 2);
    EXPECT_EQ(pending_update_count(), 1u);
    // Scheduling leaves the signal alone; its value changes in update_signals().
    EXPECT_EQ(s, 0);
    update_signals();
    EXPECT_EQ(s, 2);
    EXPECT_EQ(woken_count(), 1);
    EXPECT_EQ(pending_update_count(), 0u);
}

TEST_F(signal_update_test, the_current_value_again_is_no_event_but_makes_the_signal_active) {
    int32_t s = 5;
    uint8_t info = 0;
    watcher_of(&s);
    // The upper half of the model holds the requirement code. Code 1 asks for a flags byte, which
    // is info here.
    assign(&s, 5, kernel_abi::kModelZeroDelay | (1 << 16), &info);
    update_signals();
    EXPECT_EQ(woken_count(), 0);
    EXPECT_EQ(info, kernel_abi::kSignalActive);
    clear_active_flags();
    EXPECT_EQ(info, 0);
    assign(&s, 6, kernel_abi::kModelZeroDelay | (1 << 16), &info);
    update_signals();
    EXPECT_EQ(info, kernel_abi::kSignalActive | kernel_abi::kSignalEvent);
    EXPECT_EQ(woken_count(), 1);
}

TEST_F(signal_update_test, a_null_transaction_is_an_event_only_on_a_driver_that_is_on) {
    int32_t driver = 3;
    uint8_t info = kernel_abi::kSignalDriverOn;
    watcher_of(&driver);
    const int32_t null_model = kernel_abi::kModelZeroDelay | kernel_abi::kModelNull | kernel_abi::kModelDriver | (1 << 16);
    // A null transaction carries no value, hence the size of 0; the driver keeps its 3 and merely
    // goes off.
    prime_update(&driver, 0, null_model, &info, 0);
    _quick_schedule_4_0(no_dependents);
    update_signals();
    EXPECT_EQ(woken_count(), 1);
    EXPECT_EQ(info & kernel_abi::kSignalDriverOn, 0);
    EXPECT_EQ(driver, 3);
    clear_active_flags();
    // The first waiter has been woken and is gone, so a new one is needed. The second null
    // transaction finds the driver off and does not wake it, which leaves it waiting for the
    // assignment further down.
    watcher_of(&driver);
    prime_update(&driver, 0, null_model, &info, 0);
    _quick_schedule_4_0(no_dependents);
    update_signals();
    EXPECT_EQ(woken_count(), 0);
    // Switching the driver on with its current value is an event.
    assign(&driver, 3, kernel_abi::kModelZeroDelay | kernel_abi::kModelDriver | (1 << 16), &info);
    update_signals();
    EXPECT_EQ(woken_count(), 1);
    EXPECT_EQ(info & kernel_abi::kSignalDriverOn, kernel_abi::kSignalDriverOn);
}

TEST_F(signal_update_test, a_cycle_beyond_one_block_uses_overflow_blocks) {
    // The second cycle shows that the records can be collected again after overflow blocks have
    // been in use.
    for (int cycle = 0; cycle < 2; ++cycle) {
        std::vector<int32_t> signals(5000, 0);
        for (size_t i = 0; i < signals.size(); ++i) assign(&signals[i], static_cast<int32_t>(i) + cycle);
        // The signals have different addresses, so no two assignments join and there are 5000
        // records.
        EXPECT_EQ(pending_update_count(), signals.size());
        update_signals();
        for (size_t i = 0; i < signals.size(); ++i) ASSERT_EQ(signals[i], static_cast<int32_t>(i) + cycle);
    }
}

TEST_F(signal_update_test, a_zero_delay_assignment_cancels_pending_transactions_of_its_driver) {
    int32_t s = 0;
    const int32_t one = 1;
    transaction_record* r = new_transaction(&s, &one, 4, 5 * ns, 0);
    _schedule_4_x(r);
    ASSERT_NE(first_transaction(), nullptr);
    // The new value equals the pending one, and the transaction at 5 ns is removed all the same.
    assign(&s, 1);
    EXPECT_EQ(first_transaction(), nullptr);
}

// A byte vector of code 1: its own flags byte, then one per element.
struct byte_vector {
    uint8_t value[16] = {};
    // Byte 0 belongs to the vector as a whole and byte 1 + i to element i, which makes 17 bytes
    // for 16 elements.
    uint8_t flags[17] = {};
    static constexpr int32_t model = kernel_abi::kModelZeroDelay | (1 << 16);

    void assign(int32_t first, const uint8_t* bytes, int32_t length, int32_t with = model) {
        _quick_schedule_array(with, value + first, bytes, length, flags + 1 + first, 1, flags, value, no_dependents);
    }
    void assign_element(int32_t i, int32_t byte, int32_t with = model, int32_t size = 1) {
        prime_update(value + i, byte, with, flags + 1 + i, size);
        // prime_update() has just set both fields to absent, so they must be filled after it and
        // before scheduling. They tie the element to its vector; without them it would look like a
        // signal of its own.
        _primed_assign->baseflag = flags;
        _primed_assign->address2 = value;
        _quick_schedule_4_0(no_dependents);
    }
};

TEST_F(signal_update_test, a_whole_vector_is_one_record_that_a_later_element_assignment_joins) {
    byte_vector v;
    // Element 5 already holds the 1 that the vector assignment brings, so it is the element that
    // is assigned without a change.
    v.value[5] = 1;
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    watcher_of(&v.value[3]);
    watcher_of(&v.value[5]);
    watcher_of(&v.value[6]);
    v.assign(0, ones, 8);
    // The element's value is written into the waiting vector record. Element 3 thus goes back to
    // 0, the value it has now, and counts as unchanged at the update.
    v.assign_element(3, 0);
    EXPECT_EQ(pending_update_count(), 1u);
    update_signals();
    const uint8_t expected[8] = {1, 1, 1, 0, 1, 1, 1, 1};
    EXPECT_EQ(memcmp(v.value, expected, 8), 0);
    // v(3) and v(5) keep their values: active, no event, not woken.
    EXPECT_EQ(v.flags[1 + 3], kernel_abi::kSignalActive);
    EXPECT_EQ(v.flags[1 + 5], kernel_abi::kSignalActive);
    EXPECT_EQ(v.flags[1 + 6], kernel_abi::kSignalActive | kernel_abi::kSignalEvent);
    EXPECT_EQ(v.flags[0], kernel_abi::kSignalActive | kernel_abi::kSignalEvent);
    // Three processes wait, on elements 3, 5 and 6, and the value of 6 alone changes.
    EXPECT_EQ(woken_count(), 1);
}

TEST_F(signal_update_test, an_element_that_starts_to_be_waited_on_later_wakes_its_waiter) {
    byte_vector v;
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t twos[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    v.assign(0, ones, 8);
    update_signals();
    EXPECT_EQ(woken_count(), 0);
    // The wait begins after the vector has been updated once without any waiter, so a finding from
    // that first update must not be reused for the second.
    watcher_of(&v.value[4]);
    v.assign(0, twos, 8);
    update_signals();
    EXPECT_EQ(memcmp(v.value, twos, 8), 0);
    EXPECT_EQ(woken_count(), 1);
}

TEST_F(signal_update_test, a_vector_assigned_in_every_cycle_reuses_its_value_buffer) {
    byte_vector v;
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t twos[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    // An empty cycle starts again at the first record of the first block, so this pointer shows
    // the record that both assignments use.
    update_record* first = sim_state().scheduler.updates.first_block;
    v.assign(0, ones, 8);
    const uint8_t* buffer = first->value;
    update_signals();
    v.assign(0, twos, 8);
    EXPECT_EQ(first->value, buffer);
    update_signals();
    EXPECT_EQ(memcmp(v.value, twos, 8), 0);
}

TEST_F(signal_update_test, a_whole_vector_after_element_or_overlapping_records_goes_element_by_element) {
    byte_vector v;
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t twos[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    v.assign_element(3, 5);
    v.assign(0, ones, 8);
    // The record of element 3 takes the later value, and the other seven elements get records of
    // their own: 1 + 7 = 8.
    EXPECT_EQ(pending_update_count(), 8u);
    update_signals();
    EXPECT_EQ(memcmp(v.value, ones, 8), 0);

    // Bytes 0-7, then 4-11: the second shares only some bytes with the first.
    v.assign(0, ones, 8);
    v.assign(4, twos, 8);
    // Bytes 4 to 7 go into the first record and bytes 8 to 11 get one record apiece: 1 + 4 = 5.
    EXPECT_EQ(pending_update_count(), 5u);
    // The same bytes again: the record takes the new value.
    v.assign(0, twos, 8);
    EXPECT_EQ(pending_update_count(), 5u);
    update_signals();
    const uint8_t expected[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(memcmp(v.value, expected, 12), 0);
}

TEST_F(signal_update_test, a_null_element_transaction_splits_a_whole_vector_record) {
    byte_vector v;
    // The drivers have to be on at the start; switching one off would otherwise change nothing.
    for (uint8_t& f : v.flags) f = kernel_abi::kSignalDriverOn;
    const int32_t driver = byte_vector::model | kernel_abi::kModelDriver;
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    v.assign(0, ones, 8, driver);
    v.assign_element(2, 0, driver | kernel_abi::kModelNull, 0);
    // A record of plain values cannot hold a null for one element, so it is split into eight, and
    // element 2 then drops its value.
    EXPECT_EQ(pending_update_count(), 8u);
    update_signals();
    // Element 2 keeps the 0 it had before the cycle, as its 1 was never applied.
    const uint8_t expected[8] = {1, 1, 0, 1, 1, 1, 1, 1};
    EXPECT_EQ(memcmp(v.value, expected, 8), 0);
    EXPECT_EQ(v.flags[1 + 2] & kernel_abi::kSignalDriverOn, 0);
    EXPECT_EQ(v.flags[1 + 1] & kernel_abi::kSignalDriverOn, kernel_abi::kSignalDriverOn);
}

TEST_F(signal_update_test, a_whole_vector_cancels_the_pending_transactions_of_its_elements) {
    byte_vector v;
    const uint8_t one = 1;
    _schedule_4_x(new_transaction(&v.value[2], &one, 1, 5 * ns, 0));
    // Element 9 lies outside the assigned bytes 0 to 7, so its transaction must survive while that
    // of element 2 goes.
    _schedule_4_x(new_transaction(&v.value[9], &one, 1, 5 * ns, 0));
    const uint8_t twos[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    v.assign(0, twos, 8);
    ASSERT_NE(first_transaction(), nullptr);
    EXPECT_EQ(first_transaction()->address, &v.value[9]);
    EXPECT_EQ(first_transaction()->list_next, nullptr);
}

// The offsets follow from the bits of the code: 1 keeps the flags, 2 the two times, 4 the last
// value, laid out in that order. Code 7 has flags at 0, times at 4 and 12 and the last value at
// 20; code 6 has no flags, so its items start at 0, 8 and 16.
struct requirement_case {
    int32_t code;
    int flags_at, active_at, event_at, last_at;  // -1: not kept
};

// The times and the last value (always the value before the event) that a
// block of the case's code keeps.
void expect_items(const requirement_case& c, const uint8_t* block, sim_time active, sim_time event) {
    // A time may stand at offset 4 or 12 of a block aligned to 4 bytes, so it is read through
    // load_time() and not through a pointer to sim_time.
    if (c.active_at >= 0) {
        EXPECT_EQ(load_time(block + c.active_at), active);
    }
    if (c.event_at >= 0) {
        EXPECT_EQ(load_time(block + c.event_at), event);
    }
    if (c.last_at >= 0) {
        int32_t last;
        memcpy(&last, block + c.last_at, 4);
        EXPECT_EQ(last, 0x11111111);
    }
}

TEST_F(signal_update_test, requirement_codes_keep_their_items_at_their_offsets) {
    const requirement_case cases[] = {
        {1, 0, -1, -1, -1}, {2, -1, 0, 8, -1}, {3, 0, 4, 12, -1}, {4, -1, -1, -1, 0},
        {5, 0, -1, -1, 4},  {6, -1, 0, 8, 16}, {7, 0, 4, 12, 20},
    };
    for (const requirement_case& c : cases) {
        SCOPED_TRACE(c.code);
        // The largest layout, code 7, ends at 20 + 4 = 24 bytes.
        alignas(4) uint8_t block[32] = {};
        int32_t s = 0x11111111;
        set_current_time(7 * ns);
        prime_update(&s, 0x22222222, c.code << 16, block);
        // An immediate assignment takes effect within the call, so no update_signals() follows.
        _assign_immediately(no_dependents);
        EXPECT_EQ(s, 0x22222222);
        if (c.flags_at >= 0) {
            EXPECT_EQ(block[c.flags_at], kernel_abi::kSignalActive | kernel_abi::kSignalEvent);
        }
        expect_items(c, block, 7 * ns, 7 * ns);
        // A later transaction without an event moves the activity time
        // only; the last value stays the one before the last event.
        set_current_time(9 * ns);
        prime_update(&s, 0x22222222, c.code << 16, block);
        _assign_immediately(no_dependents);
        expect_items(c, block, 9 * ns, 7 * ns);
        clear_active_flags();
        if (c.flags_at >= 0) {
            EXPECT_EQ(block[c.flags_at], 0);
        }
    }
}

TEST_F(signal_update_test, a_periodic_value_comes_again_every_period_and_period_zero_once) {
    for (sim_time period : {10 * ns, sim_time(0)}) {
        SCOPED_TRACE(period);
        // The periodic transaction of the first round is still pending and would mix with the
        // second round, so list and clock start afresh.
        renew(sim_state().scheduler.transactions);
        set_current_time(0);
        int32_t s = 0;
        signal_target target = {reinterpret_cast<uint8_t*>(&s), 4, absent, absent, absent, no_dependents,
                                no_dependents, 0};
        schedule_signal_value(target, 5 * ns, period, 1);
        std::vector<sim_time> due;
        // A periodic value leaves another transaction behind each time, so the loop needs its
        // limit of three. With period zero the list is empty after the first one.
        for (int i = 0; i < 3 && first_transaction(); ++i) {
            // The clock goes first, since a transaction is applied when its time has come.
            set_current_time(time_of(first_transaction()));
            due.push_back(current_time() / ns);
            apply_due_transactions();
        }
        const std::vector<sim_time> expected = period ? std::vector<sim_time>{5, 15, 25} : std::vector<sim_time>{5};
        EXPECT_EQ(due, expected);
        EXPECT_EQ(s, 1);
    }
}

TEST_F(signal_update_test, stimulus_on_a_hierarchy_signal_and_period_zero_refused) {
    capture_hooks hooks;
    FILE* f = tmpfile();
    const std::string description = test_image::scalar_type(image_format::kTypeInteger);
    fwrite(description.data(), 1, description.size(), f);
    // The reader takes the type from the file's current position, which is at the end after
    // writing.
    rewind(f);
    image_reader in(f, "types.vx");
    int32_t s = 0;
    object_info_t info = {};
    info.type = read_simtype(in);
    info.value_address = reinterpret_cast<uintptr_t>(&s);
    // These items are marked as absent, so the update has just the value to write until a flags
    // byte is given below.
    info.sinfo_address = info.base_flag_address = info.second_value_address = no_address;
    info.related1 = info.related2 = empty_related_list();
    interface_t node = {};
    node.info = &info;

    // A period written as zero is refused here, although schedule_signal_value() takes a period of
    // 0 as a single value. An unreadable period or a missing time is refused too, and nothing may
    // be scheduled.
    EXPECT_FALSE(schedule_stimulus(&node, "5ns", "0ns", 1));
    EXPECT_FALSE(schedule_stimulus(&node, "5ns", "ten", 1));
    EXPECT_FALSE(schedule_stimulus(&node, "", nullptr, 1));
    EXPECT_EQ(first_transaction(), nullptr);

    // The stimulated signal keeps its flags byte like any assignment does.
    uint8_t flags = 0;
    // The code and the address belong together: 1 asks for a flags byte, and sinfo_address says
    // where it is.
    info.requirement = 1;
    info.sinfo_address = reinterpret_cast<uintptr_t>(&flags);
    ASSERT_TRUE(schedule_stimulus(&node, "5ns", "10ns", 9));
    std::vector<sim_time> due;
    for (int i = 0; i < 3; ++i) {
        set_current_time(time_of(first_transaction()));
        due.push_back(current_time() / ns);
        apply_due_transactions();
        // The first transaction changes s from 0 to 9 and is an event. The later ones bring 9
        // again and make the signal active without one.
        EXPECT_EQ(flags, i == 0 ? kernel_abi::kSignalActive | kernel_abi::kSignalEvent : kernel_abi::kSignalActive);
        clear_active_flags();
    }
    EXPECT_EQ(due, (std::vector<sim_time>{5, 15, 25}));
    EXPECT_EQ(s, 9);

    // A value forced as text goes through the scheduler as a transaction.
    renew(sim_state().scheduler.transactions);
    // The text is turned into a value by the force routine, which must be installed during the
    // call and is taken out right after it.
    set_force_routine(force_scalar);
    const sim_time delay = 2 * ns;
    ASSERT_TRUE(schedule_from_text(&node, "42", &delay));
    set_force_routine(nullptr);
    ASSERT_NE(first_transaction(), nullptr);
    // The delay counts from the current time, which the loop above left at 25 ns, so the value is
    // due at 27 ns.
    EXPECT_EQ(time_of(first_transaction()), current_time() + 2 * ns);
    set_current_time(time_of(first_transaction()));
    apply_due_transactions();
    EXPECT_EQ(s, 42);
}

}  // namespace
