#include <gtest/gtest.h>

#include "watchdog.h"

namespace {

struct period {
    int64_t progress;
    bool stop;
    bool hook_pending;
    watch_verdict verdict;
};

void expect_verdicts(watch_mode mode, const std::vector<period>& periods) {
    watchdog dog;
    dog.arm(mode);
    for (size_t i = 0; i < periods.size(); ++i) {
        const period& p = periods[i];
        EXPECT_EQ(dog.on_period(p.progress, p.stop, p.hook_pending), p.verdict) << "period " << i;
    }
}

const auto quiet = watch_verdict::quiet;
const auto tick = watch_verdict::tick;
const auto hung = watch_verdict::not_responding;

TEST(Watchdog, RunTicksWhileProgressGrows) {
    expect_verdicts(watch_mode::run, {{0, false, false, tick}, {5, false, false, tick}, {9, false, false, tick}});
}

TEST(Watchdog, RunWithoutProgressForAPeriodIsNotResponding) {
    expect_verdicts(watch_mode::run, {{3, false, false, tick}, {3, false, false, hung}});
}

TEST(Watchdog, RunStillGoingAPeriodAfterTheStopWasSeenIsNotResponding) {
    expect_verdicts(watch_mode::run,
                    {{1, false, false, tick}, {2, true, false, tick}, {3, true, false, hung}});
}

TEST(Watchdog, NothingIsJudgedWhileAHookWaitsForTheUser) {
    expect_verdicts(watch_mode::run, {{1, false, false, tick},
                                      {1, false, true, quiet},
                                      {1, false, true, quiet},
                                      {2, false, false, tick}});
}

TEST(Watchdog, InitialisationNeverTicksAndCatchesAStallAtAnyCount) {
    for (int64_t count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        expect_verdicts(watch_mode::initialise, {{count, false, false, quiet}, {count, false, false, hung}});
    }
    expect_verdicts(watch_mode::initialise, {{0, false, false, quiet}, {4, false, false, quiet}});
}

TEST(Watchdog, ArmingForgetsTheLastRequest) {
    watchdog dog;
    dog.arm(watch_mode::run);
    EXPECT_EQ(dog.on_period(5, true, false), tick);
    dog.arm(watch_mode::run);
    // The same count and the old stop flag belong to the previous request.
    EXPECT_EQ(dog.on_period(5, false, false), tick);
    EXPECT_EQ(dog.on_period(6, false, false), tick);
}

}  // namespace
