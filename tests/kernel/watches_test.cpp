// Watches and traces: what their histories hold after runs in which
// stimulus transactions change the signals.
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kernel_state.h"
#include "signal_design.h"
#include "signal_update.h"
#include "simtypes.h"

using namespace signal_design;

namespace {

struct entry {
    sim_time time;
    uint32_t value;
    bool operator==(const entry& o) const { return time == o.time && value == o.value; }
};

std::vector<entry> history_of(const watch_record* r) {
    std::vector<entry> out;
    for (const value_history* e = r->head->next; e; e = e->next) {
        uint32_t v = 0;
        memcpy(&v, e->value, r->size < 4 ? r->size : 4);
        out.push_back({e->time / ns, v});
    }
    return out;
}

watch_record* record_named(const char* name) {
    for (watch_record* r = watch_list(); r; r = r->next)
        if (strcmp(r->name, name) == 0) return r;
    return nullptr;
}

// Schedules value on the node after delay (once).
void drive(interface_t* node, sim_time delay, uint32_t value) {
    schedule_signal_value(signal_target_of(node), delay, 0, value);
}

// Records what the display hooks are told.
struct display_log {
    static std::vector<std::string>& calls() {
        static std::vector<std::string> log;
        return log;
    }
    display_log() {
        calls().clear();
        front_end_hooks table = {};
        table.display_add = [](value_history*, const char* name, simtype_t*, int hex, int trace, int same,
                               const display_slice*) {
            calls().push_back(std::string("add ") + name + " hex=" + std::to_string(hex) +
                              " trace=" + std::to_string(trace) + " same=" + std::to_string(same));
            return 1;
        };
        table.display_remove = [](value_history*) { calls().push_back("remove"); };
        install_front_end_hooks(&table);
    }
    ~display_log() { install_front_end_hooks(nullptr); }
};

class watches_test : public signal_design_test {};

TEST_F(watches_test, a_trace_keeps_every_change_and_a_watch_only_the_last) {
    start();
    interface_t* clk = node("top.clk");
    interface_t* count = node("top.count");
    add_kwatch(clk, 0);
    add_kwatch(count, 1);
    drive(clk, 10 * ns, 1);
    drive(clk, 20 * ns, 0);
    drive(count, 10 * ns, 7);
    drive(count, 20 * ns, 9);
    run_for(50 * ns);
    EXPECT_EQ(history_of(record_named("top.clk")), (std::vector<entry>{{0, 0}, {10, 1}, {20, 0}}));
    EXPECT_EQ(history_of(record_named("top.count")), (std::vector<entry>{{20, 9}}));
}

TEST_F(watches_test, a_pulse_within_one_time_leaves_no_entry) {
    start();
    interface_t* count = node("top.count");
    add_kwatch(count, 0);
    // Two transactions at 10 ns: 5, then back to 0 in the same time step.
    drive(count, 10 * ns, 5);
    drive(count, 10 * ns, 0);
    drive(count, 30 * ns, 3);
    run_for(50 * ns);
    EXPECT_EQ(history_of(record_named("top.count")), (std::vector<entry>{{0, 0}, {30, 3}}));
}

TEST_F(watches_test, watches_made_before_the_first_step_take_the_values_after_initialisation) {
    start();
    add_kwatch(node("top.count"), 0);
    // A value set at time 0 before the first run step replaces the first entry.
    int32_t seven = 7;
    memcpy(at(count_at), &seven, 4);
    run_for(5 * ns);
    EXPECT_EQ(history_of(record_named("top.count")), (std::vector<entry>{{0, 7}}));
}

TEST_F(watches_test, a_hex_view_records_the_vector_as_one_integer_with_element_0_most_significant) {
    start();
    interface_t* hex = hex_view_of(node("top.wide"));
    ASSERT_STREQ(hex->path_name, "top.wide.hex");
    add_kwatch(hex, 0);
    watch_record* r = record_named("top.wide");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, 4u);
    EXPECT_EQ(r->flags & watch_hex_view, uint32_t(watch_hex_view));
    // wide(15) is the leftmost element: it lands in bit 15.
    drive(node("top.wide(15)"), 10 * ns, 1);
    drive(node("top.wide(0)"), 20 * ns, 1);
    run_for(30 * ns);
    EXPECT_EQ(history_of(r), (std::vector<entry>{{0, 0}, {10, 0x8000}, {20, 0x8001}}));
}

TEST_F(watches_test, hex_value_packs_bits_left_to_right) {
    start();
    interface_t* data = node("top.data");
    const uint8_t bits[4] = {1, 0, 1, 1};
    memcpy(at(data_at), bits, 4);
    EXPECT_EQ(hex_value(data->info->type, at(data_at)), 0xBu);
}

TEST_F(watches_test, remove_stops_the_first_record_of_the_name_and_kind_and_clear_stops_all) {
    start();
    display_log log;
    add_kwatch(node("top.count"), 1);
    add_kwatch(node("top.count"), 0);
    add_kwatch(node("top.clk"), 0);
    remove_kwatch("top.count", 1);
    remove_kwatch("TOP.CLK", 0);  // names compare with case
    std::vector<std::string> left;
    for (watch_record* r = watch_list(); r; r = r->next) left.push_back(std::string(r->name) + (r->flags & watch_trace ? " trace" : " watch"));
    EXPECT_EQ(left, (std::vector<std::string>{"top.count trace", "top.clk trace"}));
    clear_kwatches();
    EXPECT_EQ(watch_list(), nullptr);
    EXPECT_EQ(display_log::calls(), (std::vector<std::string>{"add top.count hex=0 trace=0 same=1",
                                                               "add top.count hex=0 trace=1 same=1",
                                                               "add top.clk hex=0 trace=1 same=1", "remove",
                                                               "remove", "remove"}));
}

TEST_F(watches_test, restart_recreates_every_record_in_order_from_its_name) {
    start();
    add_kwatch(hex_view_of(node("top.wide")), 0);
    add_kwatch(node("top.count"), 1);
    drive(node("top.count"), 10 * ns, 4);
    run_for(20 * ns);
    // What a re-initialisation leaves before the watches are re-made.
    reset_scheduler();
    set_current_time(0);
    restart_kwatches();
    std::vector<std::string> names;
    for (watch_record* r = watch_list(); r; r = r->next) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"top.wide", "top.count"}));
    EXPECT_EQ(history_of(record_named("top.count")), (std::vector<entry>{{0, 4}}));
    EXPECT_TRUE(record_named("top.wide")->flags & watch_hex_view);
}

TEST_F(watches_test, restart_of_a_name_that_no_longer_resolves_is_an_internal_error) {
    start();
    uint32_t pin[2] = {};
    add_cell_watch("top.cell.q", reinterpret_cast<uintptr_t>(pin), 1);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([] { restart_kwatches(); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: restart_kwatches");
}

TEST_F(watches_test, a_cell_port_records_its_byte_at_the_cells_time) {
    start();
    struct {
        uint8_t value, pending;
        uint32_t cell_time;
    } pin = {3, 0, 0};
    add_cell_watch("top.cell.q", reinterpret_cast<uintptr_t>(&pin), 0);
    run_for(10 * ns);  // the refresh at time 0 keeps a cell port's first value
    pin.value = 2;
    pin.cell_time = 12000;  // 12 ns in picoseconds
    run_for(20 * ns);
    EXPECT_EQ(history_of(record_named("top.cell.q")), (std::vector<entry>{{0, 0}, {12, 2}}));
    clear_kwatches();
}

// The interactive simulator runs the kernel on a thread of its own while its
// window thread draws the traces: under the history lock a reader sees only
// complete entries, each with its time set, in order of time.
TEST_F(watches_test, a_reader_on_another_thread_sees_only_complete_entries_while_the_kernel_runs) {
    start();
    interface_t* clk = node("top.clk");
    add_kwatch(clk, 0);
    // A clock: 1 at every odd, 0 at every even nanosecond.
    schedule_signal_value(signal_target_of(clk), 1 * ns, 2 * ns, 1);
    schedule_signal_value(signal_target_of(clk), 2 * ns, 2 * ns, 0);
    watch_record* r = record_named("top.clk");
    ASSERT_NE(r, nullptr);
    // The end of the run is told under the lock too, so the reader knows the
    // history is complete with no other handshake; the thread touches
    // nothing after that, and is let go rather than joined (valgrind's
    // thread checker cannot follow a join of a 32-bit program).
    bool finished = false;
    std::thread([&] {
        run_for(10000 * ns);
        std::lock_guard<std::mutex> guard(history_lock());
        finished = true;
    }).detach();
    int faults = 0;
    size_t longest = 0;
    for (bool last = false; !last;) {
        std::lock_guard<std::mutex> guard(history_lock());
        last = finished;
        sim_time previous = 0;
        size_t length = 0;
        for (const value_history* e = r->head->next; e; e = e->next, ++length) {
            // Only the first entry is at time 0; a later one at 0 is not set yet.
            if (!e->value || e->time < previous || (length > 0 && e->time == 0)) ++faults;
            previous = e->time;
        }
        longest = std::max(longest, length);
    }
    EXPECT_EQ(faults, 0);
    EXPECT_GT(longest, 1u);
    EXPECT_EQ(history_of(r).size(), 10001u);
    EXPECT_EQ(history_of(r).back(), (entry{10000, 0}));
}

}  // namespace
