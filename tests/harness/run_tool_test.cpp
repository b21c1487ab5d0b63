// The harness that starts the suite's programs from tests, under the load the
// conformance runs put on it: many threads starting programs at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

// Programs started from a process with many threads used to hang now and
// then between fork and exec; the runner now starts them from a helper
// with a single thread. About two minutes under the emulator.
TEST(RunToolTest, ManyThreadsStartingShortProgramsNeverHang) {
    constexpr int threads = 16;
    constexpr int runs_per_thread = 200;
    ScratchDir scratch;
    std::mutex failures_lock;
    std::vector<std::string> failures;
    std::atomic<int> finished{0};

    auto fail = [&](const std::string& what) {
        std::lock_guard<std::mutex> hold(failures_lock);
        failures.push_back(what);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int k = 0; k < runs_per_thread; ++k) {
                std::string tag = std::to_string(t) + "." + std::to_string(k);
                RunResult r;
                bool ok = true;
                if (k % 10 == 9) {
                    // One of ours, through the emulator where there is one.
                    r = run_tool(tool_path("shelvar"), {}, scratch.path(), {{"KQ_RUN", tag}}, "", 60);
                    ok = r.exit_code == 1 && r.out.find("usage: shelvar") != std::string::npos;
                } else if (k % 2 == 0) {
                    // The environment seen by the child: one variable added, one removed.
                    r = run_tool("/usr/bin/env", {}, scratch.path(), {{"KQ_RUN", tag}, {"HOME", ""}}, "", 60);
                    ok = r.exit_code == 0 && r.out.find("KQ_RUN=" + tag + "\n") != std::string::npos &&
                         r.out.find("\nHOME=") == std::string::npos && r.out.rfind("HOME=", 0) != 0;
                } else {
                    r = run_tool("/bin/true", {}, scratch.path(), {}, "", 60);
                    ok = r.exit_code == 0;
                }
                if (!ok || r.timed_out || r.signal != 0)
                    fail(tag + ": exit " + std::to_string(r.exit_code) + " " + abnormal_end(r));
                ++finished;
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(finished.load(), threads * runs_per_thread);
    EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed, first: " << failures.front();
}

TEST(RunToolTest, StandardInputWorkingDirectoryAndExitCodeReachTheChild) {
    ScratchDir scratch;
    scratch.write("here.txt", "x");
    RunResult r = run_tool("/bin/sh", {"-c", "cat; ls; exit 3"}, scratch.path(), {}, "from stdin\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.out, "from stdin\nhere.txt\n");
    EXPECT_EQ(abnormal_end(r), "");
}

TEST(RunToolTest, AProgramThatOverstaysIsKilledAndReportedWithItsTimeAndLoad) {
    ScratchDir scratch;
    RunResult r = run_tool("/bin/sleep", {"30"}, scratch.path(), {}, "", 1);
    EXPECT_TRUE(r.timed_out);
    EXPECT_GE(r.elapsed_seconds, 1.0);
    EXPECT_LT(r.elapsed_seconds, 30.0);
    std::string report = abnormal_end(r);
    EXPECT_EQ(report.rfind("hung: killed after ", 0), 0u) << report;
    EXPECT_NE(report.find(" s of processor time, state S (load average "), std::string::npos) << report;
    EXPECT_GE(r.processor_seconds_at_timeout, 0.0);
    EXPECT_LT(r.processor_seconds_at_timeout, 1.0);  // sleeping uses none
}

TEST(RunToolTest, AProgramKilledAfterItsTimeTakesWhatItStartedWithIt) {
    ScratchDir scratch;
    // The shell starts a sleeper in the background and waits for it; the
    // sleeper's pid is written first, so it can be looked for afterwards.
    RunResult r = run_tool("/bin/sh", {"-c", "sleep 60 & echo $! > sleeper.pid; wait"}, scratch.path(), {}, "", 1);
    ASSERT_TRUE(r.timed_out);
    const int sleeper = std::atoi(scratch.read("sleeper.pid").c_str());
    ASSERT_GT(sleeper, 0);
    // The kill is sent before run_tool returns; the sleeper, now a zombie
    // or gone, is reaped by init a moment later.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::string stat = read_file("/proc/" + std::to_string(sleeper) + "/stat");
        gone = stat.empty() || stat.find(") Z ") != std::string::npos;
        if (!gone) usleep(50000);
    }
    EXPECT_TRUE(gone) << "the sleeper " << sleeper << " still runs";
}

TEST(RunToolTest, AProgramThatCannotStartExitsWith127) {
    ScratchDir scratch;
    RunResult r = run_tool(scratch.path() + "/no-such-program", {}, scratch.path());
    EXPECT_EQ(r.exit_code, 127);
    EXPECT_FALSE(r.timed_out);
}

}  // namespace
