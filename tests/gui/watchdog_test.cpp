#include <gtest/gtest.h>

#include "watchdog.h"

namespace {

// What one period showed: the progress counter, the processor time the
// kernel thread has used (ms), the stop flag, a hook waiting for the user,
// and the verdict expected.
struct period {
    int64_t progress;
    int64_t busy_ms;
    bool stop;
    bool hook_pending;
    watch_verdict verdict;
};

constexpr int64_t budget_ms = 500;

void expect_verdicts(watch_mode mode, const std::vector<period>& periods) {
    watchdog dog;
    dog.arm(mode, budget_ms);
    for (size_t i = 0; i < periods.size(); ++i) {
        const period& p = periods[i];
        EXPECT_EQ(dog.on_period(p.progress, p.busy_ms, p.stop, p.hook_pending), p.verdict) << "period " << i;
    }
}

const auto quiet = watch_verdict::quiet;
const auto tick = watch_verdict::tick;
const auto hung = watch_verdict::not_responding;

// On an idle machine the kernel has the processor for the whole period of
// one second.
TEST(Watchdog, RunTicksWhileProgressGrows) {
    expect_verdicts(watch_mode::run,
                    {{0, 1000, false, false, tick}, {5, 2000, false, false, tick}, {9, 3000, false, false, tick}});
}

TEST(Watchdog, RunWithoutProgressForAPeriodIsNotResponding) {
    expect_verdicts(watch_mode::run, {{3, 1000, false, false, tick}, {3, 2000, false, false, hung}});
}

TEST(Watchdog, RunStillGoingAPeriodAfterTheStopWasSeenIsNotResponding) {
    expect_verdicts(watch_mode::run,
                    {{1, 1000, false, false, tick}, {2, 2000, true, false, tick}, {3, 3000, true, false, hung}});
}

TEST(Watchdog, NothingIsJudgedWhileAHookWaitsForTheUser) {
    expect_verdicts(watch_mode::run, {{1, 1000, false, false, tick},
                                      {1, 1000, false, true, quiet},
                                      {1, 1000, false, true, quiet},
                                      {2, 1000, false, false, tick}});
}

TEST(Watchdog, InitialisationNeverTicksAndCatchesAStallAtAnyCount) {
    for (int64_t count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        expect_verdicts(watch_mode::initialise, {{count, 1000, false, false, quiet}, {count, 2000, false, false, hung}});
    }
    expect_verdicts(watch_mode::initialise, {{0, 1000, false, false, quiet}, {4, 2000, false, false, quiet}});
}

TEST(Watchdog, ArmingForgetsTheLastRequest) {
    watchdog dog;
    dog.arm(watch_mode::run, budget_ms);
    EXPECT_EQ(dog.on_period(5, 1000, true, false), tick);
    dog.arm(watch_mode::run, budget_ms);
    // The same count and the old stop flag belong to the previous request.
    EXPECT_EQ(dog.on_period(5, 2000, false, false), tick);
    EXPECT_EQ(dog.on_period(6, 3000, false, false), tick);
}

// Under a load that leaves the kernel thread 10% of the processor, periods
// without progress say nothing until the thread has used its budget: a
// healthy kernel that resumes a process now and then is never ended.
TEST(Watchdog, PeriodsWithoutTheProcessorAreNotCountedAgainstTheKernel) {
    std::vector<period> periods;
    for (int i = 0; i < 8; ++i) periods.push_back({3, 100 + 60 * i, false, false, tick});
    periods.push_back({4, 600, false, false, tick});
    for (int i = 1; i <= 8; ++i) periods.push_back({4, 600 + 60 * i, false, false, tick});
    expect_verdicts(watch_mode::run, periods);

    // The same in initialisation: quiet, never ended.
    for (period& p : periods) p.verdict = quiet;
    expect_verdicts(watch_mode::initialise, periods);
}

// A loop that never comes back to the kernel, on the same loaded machine: it
// is ended once it has used the budget since progress was last seen, however
// many periods on the wall that took.
TEST(Watchdog, ALoopIsCaughtOnceItHadTheProcessorForTheBudget) {
    for (watch_mode mode : {watch_mode::run, watch_mode::initialise}) {
        const watch_verdict going = mode == watch_mode::run ? tick : quiet;
        std::vector<period> periods = {{7, 1000, false, false, going}};
        for (int64_t busy = 1100; busy < 1000 + budget_ms; busy += 100)
            periods.push_back({7, busy, false, false, going});
        periods.push_back({7, 1000 + budget_ms, false, false, hung});
        expect_verdicts(mode, periods);
    }
}

// Cancel on a loaded machine: the kernel has the budget of processor time
// from the period that saw the stop flag to return.
TEST(Watchdog, AStoppedRunHasItsBudgetOfProcessorTimeToReturn) {
    expect_verdicts(watch_mode::run, {{1, 1000, true, false, tick},
                                      {2, 1100, true, false, tick},
                                      {3, 1400, true, false, tick},
                                      {4, 1500, true, false, hung}});
    // A stop flag that was taken back starts no count.
    expect_verdicts(watch_mode::run, {{1, 1000, true, false, tick},
                                      {2, 1100, false, false, tick},
                                      {3, 1550, true, false, tick},
                                      {4, 1600, true, false, tick}});
}

}  // namespace
