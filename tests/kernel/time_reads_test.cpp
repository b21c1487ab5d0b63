// A front end reads the current time and the time reached by the last step
// on its own thread while the kernel thread writes them: every value it
// reads must be one that was written, never the low word of one time with
// the high word of another.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "kernel_state.h"
#include "simulator.h"

namespace {

// Times whose two 32-bit words are equal, so a torn read shows as words
// that differ. Each step changes both words.
sim_time tied(uint32_t k) { return (static_cast<sim_time>(k) << 32) | k; }
bool words_tied(sim_time t) { return static_cast<uint32_t>(t >> 32) == static_cast<uint32_t>(t); }

constexpr uint32_t writes = 1u << 20;

// Writes tied(1) .. tied(writes) through `write` while another thread reads
// through `read` until it sees the last one; the reader starts first.
// Returns how many of the values read were torn.
template <class Write, class Read>
uint32_t torn_reads(Write write, Read read) {
    write(tied(0));
    std::atomic<bool> reading{false};
    uint32_t torn = 0;
    std::thread reader([&] {
        reading = true;
        for (sim_time t = read(); t != tied(writes); t = read())
            if (!words_tied(t)) ++torn;
    });
    while (!reading) std::this_thread::yield();
    for (uint32_t k = 1; k <= writes; ++k) write(tied(k));
    reader.join();
    return torn;
}

class TimeReads : public ::testing::Test {
protected:
    void SetUp() override { reset_simulation_state(); }
    void TearDown() override { reset_simulation_state(); }
};

TEST_F(TimeReads, BothTimesAreSingleAlignedWords) {
    // The stand-in table serves until a design's table is bound.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kernel_table) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&run_state().reached_time) % 8, 0u);
    EXPECT_TRUE(run_state().reached_time.is_lock_free());
}

TEST_F(TimeReads, CurrentTimeIsNeverTorn) {
    const simulator& sim = simulator::instance();
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(torn_reads([](sim_time t) { set_current_time(t); }, [&] { return sim.now(); }), 0u) << round;
}

TEST_F(TimeReads, ReachedTimeIsNeverTorn) {
    const simulator& sim = simulator::instance();
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(torn_reads([](sim_time t) { run_state().reached_time = t; }, [&] { return sim.reached_time(); }),
                  0u)
            << round;
}

}  // namespace
