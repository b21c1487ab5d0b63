// The transaction queue: time order, the tree over distinct times, the
// earliest-group cursor, and transport and inertial preemption on a driver.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "kernel_state.h"
#include "scheduler_records.h"

namespace {

using namespace scheduler_records;
// Times count femtoseconds, so one nanosecond is 1000000 units and a delay of 5 * ns is 5000000.
constexpr sim_time ns = 1000000;

// Each test builds a queue through schedule() or hand-made records, then reads it back by walking
// the list from first_transaction() along list_next. The expected strings therefore check both
// which records survived and where they stand. The queue is global state under sim_state(), so a
// test that runs several cases has to renew it between them.
class transactions_test : public kernel_fixture {
protected:
    // A one-byte transaction of `value` on `driver` after `delay`.
    void schedule(uint8_t* driver, char value, sim_time delay, int32_t model = 0) {
        // A null transaction carries no value, so its record is made with size 0. The model word
        // then tells the scheduler it is null, since a size alone would not reach the preemption
        // rules by name.
        const bool null = model & kernel_abi::kModelNull;
        transaction_record* r = new_transaction(driver, &value, null ? 0 : 1, delay, model);
        r->inline_value[0] = static_cast<uint8_t>(value);  // shown by pending() even when null
        // This call applies preemption against the driver's pending records and then queues the
        // new one, so the value byte has to be in place before it.
        _schedule_4_x(r);
    }

    // The pending transactions of a driver as "value@ns" words.
    std::string pending(const uint8_t* driver) {
        std::string text;
        for (transaction_record* r = first_transaction(); r; r = r->list_next) {
            // The filter compares the exact address, so drivers that merely share a bucket do not
            // appear in each other's text.
            if (r->address != driver) continue;
            if (!text.empty()) text += ' ';
            text += static_cast<char>(r->inline_value[0]);
            // The division drops fractions of a nanosecond; the tests using this text schedule at
            // whole nanoseconds, so nothing is lost.
            text += '@' + std::to_string(time_of(r) / ns);
        }
        return text;
    }

    uint8_t driver_[2] = {};
};

// Five different drivers are used so that no assignment preempts another and only the ordering is
// tested. The two 10 ns records come out as b, d and the two 20 ns records as c, e, each pair in
// the order it was scheduled, with a at 30 ns last.
TEST_F(transactions_test, come_out_in_time_order_and_equal_times_in_insertion_order) {
    uint8_t drivers[5];
    schedule(&drivers[0], 'a', 30 * ns);
    schedule(&drivers[1], 'b', 10 * ns);
    schedule(&drivers[2], 'c', 20 * ns);
    schedule(&drivers[3], 'd', 10 * ns);
    schedule(&drivers[4], 'e', 20 * ns);
    std::string order;
    for (transaction_record* r = first_transaction(); r; r = r->list_next) order += static_cast<char>(r->inline_value[0]);
    EXPECT_EQ(order, "bdcea");
    EXPECT_TRUE(transaction_queue_consistent());
}

// One row of the table: the steps are scheduled one after another on the same driver with the time
// standing still, and the result is compared in the format of pending().
struct preemption_case {
    const char* name;
    // Scheduled in order: value, delay in ns, model.
    std::vector<std::tuple<char, int, int32_t>> steps;
    const char* expected;
};

TEST_F(transactions_test, preemption_table) {
    // Every new record removes what is due at or after its own time. An inertial one also walks
    // back over the older records, keeps them while they carry its value, and drops everything
    // from the first different one. With 1@3, 0@5 and a new 1@10, the 0 ends the run, so 1@3 goes
    // too although its value is equal. Null matches only null. In the last row 0@2 matches the new
    // 0@3 and stays, while 1@1 is dropped.
    const preemption_case cases[] = {
        {"inertial earlier removes a later one", {{'1', 5, 0}, {'0', 3, 0}}, "0@3"},
        {"inertial keeps an equal earlier value", {{'1', 5, 0}, {'1', 10, 0}}, "1@5 1@10"},
        {"inertial removes a different earlier value", {{'0', 5, 0}, {'1', 10, 0}}, "1@10"},
        // A value due now in a run is a zero-delay assignment of this cycle.
        {"inertial rejects a different value due now", {{'0', 0, 0}, {'1', 10, 0}}, "1@10"},
        {"inertial keeps an equal value due now", {{'1', 0, 0}, {'1', 10, 0}}, "1@0 1@10"},
        {"inertial removes from the first different value on",
         {{'0', 3, kernel_abi::kModelTransport}, {'0', 5, kernel_abi::kModelTransport}, {'1', 10, 0}},
         "1@10"},
        {"transport removes only at or after its time",
         {{'1', 5, kernel_abi::kModelTransport}, {'0', 15, kernel_abi::kModelTransport}, {'1', 10, kernel_abi::kModelTransport}},
         "1@5 1@10"},
        {"transport at the same time replaces", {{'1', 10, kernel_abi::kModelTransport}, {'0', 10, kernel_abi::kModelTransport}}, "0@10"},
        {"inertial null keeps a pending null",
         {{'n', 5, kernel_abi::kModelNull | kernel_abi::kModelTransport}, {'n', 10, kernel_abi::kModelNull}},
         "n@5 n@10"},
        {"inertial null removes a pending value",
         {{'1', 5, kernel_abi::kModelTransport}, {'n', 10, kernel_abi::kModelNull}},
         "n@10"},
        {"only the run of equal values just before it stays",
         {{'1', 3, kernel_abi::kModelTransport}, {'0', 5, kernel_abi::kModelTransport}, {'1', 10, 0}},
         "1@10"},
        // An inertial waveform's first element rejects; its later elements,
        // marked, follow it without rejecting it.
        {"later elements of a waveform follow its first",
         {{'0', 4, kernel_abi::kModelTransport}, {'1', 5, 0}, {'0', 6, kernel_abi::kModelMultiElement},
          {'1', 7, kernel_abi::kModelMultiElement}},
         "1@5 0@6 1@7"},
        {"an older waveform's elements are rejected like any other",
         {{'1', 1, 0}, {'0', 2, kernel_abi::kModelMultiElement}, {'0', 3, 0}},
         "0@2 0@3"},
    };
    for (const preemption_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty queue; records left by the row before would be preempted by this
        // row's steps or show up in its result.
        renew(sim_state().scheduler.transactions);
        for (const auto& [value, delay, model] : c.steps) schedule(driver_, value, delay * ns, model);
        EXPECT_EQ(pending(driver_), c.expected);
        EXPECT_TRUE(transaction_queue_consistent());
    }
}

// The same two assignments leave only 1@10 in the table above, where the simulation is running.
// With init_counter at 0 the value due now is exempt from inertial rejection, so both stay.
TEST_F(transactions_test, during_the_initialisation_a_value_due_now_is_the_initial_value_and_stays) {
    run_state().init_counter = 0;
    schedule(driver_, '0', 0, 0);
    schedule(driver_, '1', 10 * ns, 0);
    // The counter is shared state, so it is set back to -1 as soon as both assignments are
    // scheduled.
    run_state().init_counter = -1;
    EXPECT_EQ(pending(driver_), "0@0 1@10");
}

TEST_F(transactions_test, preemption_touches_only_its_own_driver) {
    // Addresses 8192 apart share a driver bucket.
    std::vector<uint8_t> memory(8192 * 2 + 1);
    uint8_t* a = &memory[0];
    uint8_t* b = &memory[8192];
    schedule(a, '1', 5 * ns);
    schedule(b, '1', 7 * ns);
    // This inertial value at 3 ns removes everything later on its own driver. The record of b at 7
    // ns is later as well and sits in the same bucket, so it would vanish if the bucket were taken
    // for the driver.
    schedule(a, '0', 3 * ns);
    schedule(b, '0', 9 * ns, kernel_abi::kModelTransport);
    EXPECT_EQ(pending(a), "0@3");
    EXPECT_EQ(pending(b), "1@7 0@9");
    // Cancelling empties b completely, both 1@7 and 0@9, and must step over the record of a in the
    // shared bucket.
    cancel_driver(b);
    EXPECT_EQ(pending(b), "");
    EXPECT_EQ(pending(a), "0@3");
}

TEST_F(transactions_test, removing_the_earliest_group_moves_the_cursor_to_the_next_group) {
    uint8_t d[3];
    schedule(&d[0], 'a', 10 * ns);
    schedule(&d[1], 'b', 20 * ns);
    schedule(&d[2], 'c', 20 * ns);
    // The record of a is alone at 10 ns, so its whole group disappears and the cursor has to move
    // on to the group at 20 ns. A cursor left behind would break the next insertion at the
    // earliest time.
    remove_transaction(first_transaction());
    EXPECT_TRUE(transaction_queue_consistent());
    // A new transaction at the earliest time joins the group after 'c'.
    uint8_t e;
    schedule(&e, 'e', 20 * ns);
    std::string order;
    for (transaction_record* r = first_transaction(); r; r = r->list_next) order += static_cast<char>(r->inline_value[0]);
    EXPECT_EQ(order, "bce");
    EXPECT_TRUE(transaction_queue_consistent());
}

// The queue's order as the values of its records.
std::string queue_order() {
    std::string order;
    for (transaction_record* r = first_transaction(); r; r = r->list_next) order += static_cast<char>(r->inline_value[0]);
    return order;
}

TEST_F(transactions_test, a_new_value_for_the_same_time_takes_over_the_pending_record) {
    // Both models are run because a record due at the same time is removed under either of them:
    // the inertial rule starts with the same removal of everything at or after the new time.
    const int32_t models[] = {0, kernel_abi::kModelTransport};
    for (int32_t model : models) {
        SCOPED_TRACE(model);
        renew(sim_state().scheduler.transactions);
        uint8_t other;
        schedule(&other, 'a', 10 * ns);
        schedule(driver_, '1', 10 * ns, model);
        // The record of the other driver was scheduled first and leads the group, so the one after
        // it belongs to driver_.
        transaction_record* pending = first_transaction()->list_next;
        schedule(driver_, '0', 10 * ns, model);
        EXPECT_EQ(first_transaction()->list_next, pending);
        EXPECT_EQ(pending->inline_value[0], '0');
        // The value pointer has to lead to the storage inside this same record, or applying it
        // later would read bytes that belong elsewhere.
        EXPECT_EQ(pending->value, pending->inline_value);
        EXPECT_EQ(queue_order(), "a0");
        EXPECT_TRUE(transaction_queue_consistent());
    }
}

// A new transaction that removes its driver's only pending one takes over
// that record, which moves to the end of the new time's group: the queue
// is what removing it and inserting the new one would make.
TEST_F(transactions_test, a_new_value_that_removes_the_only_pending_one_takes_over_its_record) {
    // Each case has one pending record on driver_, at most one record of another driver, and one
    // new assignment that removes the pending one. The order string shows where the record ended
    // up relative to the other driver's a.
    struct move_case {
        const char* name;
        int pending_at, other_at, new_at;  // ns; other_at 0: no other driver
        int32_t model;
        const char* order;
    };
    // For example, with 1@5 pending and a@7 queued, an inertial 0@10 rejects the 1 and its record
    // moves behind a, giving a0. In the case with all three at 10 ns the record was first in its
    // group and still goes to the end, because a fresh insertion would land there.
    const move_case cases[] = {
        {"inertial, later, alone in its group", 5, 0, 10, 0, "0"},
        {"inertial, later, past another group", 5, 7, 10, 0, "a0"},
        {"inertial, later, into another group", 5, 10, 10, 0, "a0"},
        {"inertial, later, out of a shared group", 5, 5, 10, 0, "a0"},
        {"transport, earlier, alone in its group", 10, 0, 5, kernel_abi::kModelTransport, "0"},
        {"transport, earlier, past another group", 10, 7, 5, kernel_abi::kModelTransport, "0a"},
        {"transport, same time, first of its group", 10, 10, 10, kernel_abi::kModelTransport, "a0"},
        {"inertial, earlier, before the earliest group", 10, 7, 3, 0, "0a"},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        renew(sim_state().scheduler.transactions);
        uint8_t other;
        // The pending record is scheduled before the other driver's, so in a shared group it
        // stands first and a move to the end is visible.
        schedule(driver_, '1', c.pending_at * ns, kernel_abi::kModelTransport);
        transaction_record* taken_over = nullptr;
        // The queue holds a single record at this point, so the loop ends with that record's
        // address, kept for the check after the takeover.
        for (transaction_record* r = first_transaction(); r; r = r->list_next) taken_over = r;
        if (c.other_at) schedule(&other, 'a', c.other_at * ns);
        schedule(driver_, '0', c.new_at * ns, c.model);
        EXPECT_EQ(pending(driver_), "0@" + std::to_string(c.new_at));
        EXPECT_EQ(taken_over->inline_value[0], '0');
        EXPECT_EQ(queue_order(), c.order);
        EXPECT_TRUE(transaction_queue_consistent());
    }
}

// Random assignments to a few drivers against a reference that applies the
// preemption rules by removing and inserting.
TEST_F(transactions_test, random_assignments_leave_the_queue_that_preemption_makes) {
    // The model of a pending transaction. The reference vector stays sorted by time and, within
    // one time, by insertion, which is the order the real queue must show.
    struct entry {
        sim_time time;
        int driver;
        char value;
        bool null;
    };
    std::vector<entry> reference;
    uint8_t drivers[3];
    // The fixed seed gives the same sequence in every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
        // Three drivers, two values and six delays from 0 to 5 ns are few enough that equal times,
        // equal values and preemption come up constantly.
        const int d = static_cast<int>(random() % 3);
        const char value = static_cast<char>('0' + random() % 2);
        const sim_time delay = (random() % 6) * ns;
        const uint32_t kind = random() % 4;
        // A quarter of the assignments are plain transport, a quarter are null and split evenly
        // between transport and inertial, and the remaining half are plain inertial.
        const int32_t model = kind == 0   ? kernel_abi::kModelTransport
                              : kind == 1 ? kernel_abi::kModelNull | (random() % 2 ? kernel_abi::kModelTransport : 0)
                                          : 0;
        const bool null = model & kernel_abi::kModelNull;
        const sim_time t = current_time() + delay;
        // Transport preemption, then inertial rejection of the older ones
        // from the first that does not carry the new value.
        std::vector<entry> kept;
        for (const entry& e : reference)
            if (e.driver != d || e.time < t) kept.push_back(e);
        if (!(model & kernel_abi::kModelTransport)) {
            bool marking = true;
            // The walk goes from the newest record to the oldest, so erasing at i does not shift
            // the entries still to be visited. The test on i-- ends the loop correctly for an
            // unsigned index and for an empty list.
            for (size_t i = kept.size(); i-- > 0;) {
                if (kept[i].driver != d) continue;
                // Once marking turns false it stays false, so all older records of the driver go.
                // With 1@2, 0@3, 1@4 and a new 1@5, only 1@4 survives.
                if (marking) marking = kept[i].null ? null : !null && kept[i].value == value;
                if (!marking) kept.erase(kept.begin() + static_cast<long>(i));
            }
        }
        // Stepping past equal times puts the new entry behind those already due then, which keeps
        // insertion order inside a group.
        size_t at = 0;
        while (at < kept.size() && kept[at].time <= t) ++at;
        kept.insert(kept.begin() + static_cast<long>(at), entry{t, d, value, null});
        reference = kept;
        schedule(&drivers[d], value, delay, model);
        // The assertions stop the test at the first bad step, since every later step would start
        // from a queue that has already gone wrong.
        ASSERT_TRUE(transaction_queue_consistent()) << "after step " << step;
        std::string got, want;
        for (transaction_record* r = first_transaction(); r; r = r->list_next)
            got += std::to_string(r->address - drivers) + static_cast<char>(r->inline_value[0]) + '@' +
                   std::to_string(time_of(r) / ns) + ' ';
        for (const entry& e : reference)
            want += std::to_string(e.driver) + e.value + '@' + std::to_string(e.time / ns) + ' ';
        ASSERT_EQ(got, want) << "after step " << step;
        // Time moves on now and then; what falls due leaves the queue.
        if (random() % 4 == 0) {
            set_current_time(current_time() + ns);
            // Both sides drop everything due up to the new time, so the next assignment starts
            // from the same pending records and no record lies in the past.
            while (first_transaction() && time_of(first_transaction()) <= current_time())
                remove_transaction(first_transaction());
            while (!reference.empty() && reference.front().time <= current_time()) reference.erase(reference.begin());
        }
    }
}

// Where the new transaction would not take the pending one's place, it is
// scheduled as a new record: the order of the queue shows the difference.
TEST_F(transactions_test, a_new_value_takes_over_no_record_it_would_not_replace_in_place) {
    uint8_t other;
    schedule(driver_, '1', 10 * ns, kernel_abi::kModelTransport);
    schedule(&other, 'a', 10 * ns);
    schedule(driver_, '0', 10 * ns, kernel_abi::kModelTransport);
    // Writing the new value into the pending record where it stands would give 0a, because that
    // record was scheduled before a.
    EXPECT_EQ(queue_order(), "a0");
    EXPECT_TRUE(transaction_queue_consistent());

    // Here the driver has two pending records and the new one at 10 ns removes just the second.
    // The record at 5 ns is earlier than a transport assignment's time, so it must survive.
    renew(sim_state().scheduler.transactions);
    schedule(driver_, '1', 5 * ns, kernel_abi::kModelTransport);
    schedule(driver_, '2', 10 * ns, kernel_abi::kModelTransport);
    schedule(driver_, '3', 10 * ns, kernel_abi::kModelTransport);
    EXPECT_EQ(pending(driver_), "1@5 3@10");
    EXPECT_TRUE(transaction_queue_consistent());
}

TEST_F(transactions_test, the_due_group_is_applied_in_order_and_leaves_the_later_ones) {
    uint8_t targets[4] = {'-', '-', '-', '-'};
    schedule(&targets[0], 'a', 10 * ns, kernel_abi::kModelTransport);
    schedule(&targets[1], 'b', 20 * ns, kernel_abi::kModelTransport);
    schedule(&targets[2], 'c', 10 * ns, kernel_abi::kModelTransport);
    schedule(&targets[3], 'd', 30 * ns, kernel_abi::kModelTransport);
    // A second value for the first target, 20 ns after its a. Being transport, it leaves the
    // earlier one pending, so the target changes twice in this test.
    schedule(&targets[0], 'e', 30 * ns, kernel_abi::kModelTransport);
    // The time is moved to the group's own time before it is applied; a and c are stored, while b,
    // d and e stay queued.
    set_current_time(10 * ns);
    apply_due_transactions();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(targets), 4), "a-c-");
    EXPECT_EQ(queue_order(), "bde");
    EXPECT_TRUE(transaction_queue_consistent());
    EXPECT_EQ(pending(&targets[0]), "e@30");
    // The drivers of the applied records have nothing left before 30 ns.
    schedule(&targets[2], 'f', 5 * ns);
    EXPECT_EQ(pending(&targets[2]), "f@15");
    // The time stops at each group in turn, so f is stored at 15 ns and b at 20 ns before the two
    // records at 30 ns overwrite a and the last dash.
    for (sim_time t : {15 * ns, 20 * ns}) {
        set_current_time(t);
        apply_due_transactions();
    }
    set_current_time(30 * ns);
    apply_due_transactions();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(targets), 4), "ebfd");
    EXPECT_EQ(first_transaction(), nullptr);
    EXPECT_TRUE(transaction_queue_consistent());
}

TEST_F(transactions_test, a_time_value_travels_in_a_record_of_its_own_size) {
    uint8_t target[8] = {};
    // The value needs more than 32 bits, so a copy of only the low four bytes would not pass.
    const sim_time value = 123456789012345ull;
    transaction_record* r = new_transaction(target, &value, 8, 0, kernel_abi::kModelTransport);
    _schedule_4_x(r);
    // With a delay of 0 the record is due at the current time, so no time step is needed first.
    apply_due_transactions();
    EXPECT_EQ(load_time(target), value);
    EXPECT_EQ(first_transaction(), nullptr);
}

TEST_F(transactions_test, a_record_of_a_long_value_is_reused_for_the_next_value_of_its_size_class) {
    uint8_t target[32] = {};
    uint8_t value[32];
    // All bytes differ from each other and from the zeroed target, so a shifted or short copy
    // shows up.
    for (int i = 0; i < 32; ++i) value[i] = static_cast<uint8_t>(i + 1);
    transaction_record* r = new_transaction(target, value, 20, 0, kernel_abi::kModelTransport);
    _schedule_4_x(r);
    // Applying the record stores its value and also gives the record back for reuse, which the
    // next allocation depends on.
    apply_due_transactions();
    EXPECT_EQ(memcmp(target, value, 20), 0);
    // 17 to 32 bytes share one class: the record has room for 32.
    transaction_record* again = new_transaction(target, value, 32, 0, kernel_abi::kModelTransport);
    EXPECT_EQ(again, r);
    _schedule_4_x(again);
    apply_due_transactions();
    // The first 20 bytes were already right from the earlier value; the 12 after them are what
    // prove that the reused record carries the longer one.
    EXPECT_EQ(memcmp(target, value, 32), 0);
    EXPECT_EQ(first_transaction(), nullptr);
}

// Random inserts and removals against a reference ordered by time and then
// by insertion, with every link, tree node and the cursor checked.
TEST_F(transactions_test, random_inserts_and_removals_keep_the_queue_ordered) {
    std::mt19937 random(7);
    // A multimap keeps entries with equal keys in insertion order, which is exactly the order
    // required inside a group of equal times.
    std::multimap<sim_time, uint32_t> reference;
    std::vector<transaction_record*> live;
    static uint8_t drivers[600];
    for (uint32_t id = 0; id < 600; ++id) {
        // About one step in three removes a record chosen at random, so removals hit the start,
        // middle and end of groups as well as groups of one.
        if (!live.empty() && random() % 3 == 0) {
            size_t pick = random() % live.size();
            transaction_record* r = live[pick];
            uint32_t gone;
            // The id is read before the removal, because the record must not be used once it has
            // been given up.
            memcpy(&gone, r->inline_value, 4);
            for (auto it = reference.begin(); it != reference.end(); ++it)
                if (it->second == gone) {
                    reference.erase(it);
                    // Erasing invalidates the iterator, so the loop must end here; ids are unique,
                    // so there is nothing more to find.
                    break;
                }
            remove_transaction(r);
            live.erase(live.begin() + static_cast<long>(pick));
        } else {
            transaction_record* r = _allocate_event(4);
            // Only 12 distinct times, 0 to 11, serve up to 600 records, so groups grow large and
            // also empty out again.
            const sim_time t = random() % 12;
            store_time(r->time, t);
            r->model = kernel_abi::kModelTransport;
            r->typesize = 4;
            // The step number is the value, which lets the list be compared with the reference
            // record by record.
            memcpy(r->inline_value, &id, 4);
            r->value = r->inline_value;
            // Each record gets an address of its own, so no two of them share a driver.
            r->address = &drivers[id];
            insert_transaction(r, nullptr);
            reference.emplace(t, id);
            live.push_back(r);
        }
        ASSERT_TRUE(transaction_queue_consistent()) << "after step " << id;
        std::vector<uint32_t> got, want;
        for (transaction_record* r = first_transaction(); r; r = r->list_next) {
            uint32_t v;
            memcpy(&v, r->inline_value, 4);
            got.push_back(v);
        }
        for (const auto& entry : reference) want.push_back(entry.second);
        ASSERT_EQ(got, want) << "after step " << id;
    }
}

}  // namespace
