// The request and reply protocol between the GUI thread and the kernel
// thread, with a fake kernel and a clock that moves only when the fake
// kernel (or the fake GUI) says so.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <string>
#include <time.h>
#include <vector>
#include <csignal>
#include <thread>

#include "kernel_thread.h"

namespace {

// Time that only moves by advance(); waiting polls the pipe in short real
// slices until the code comes or the deadline is reached. The kernel thread's
// processor time moves with it, as on an idle machine, unless a test starves
// the kernel.
class manual_clock : public wait_clock {
public:
    int64_t now_ms() override { return now_; }
    bool wait_readable(int fd, int64_t deadline_ms) override {
        while (now_ < deadline_ms) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 2) > 0) return true;
        }
        return false;
    }
    int64_t thread_cpu_ms(std::thread&) override { return cpu_; }
    void advance(int64_t ms) { advance(ms, ms); }
    // A loaded machine: of `wall_ms` the kernel thread had the processor for `cpu_ms`.
    void advance(int64_t wall_ms, int64_t cpu_ms) {
        cpu_ += cpu_ms;
        now_ += wall_ms;
    }

private:
    std::atomic<int64_t> now_{0};
    std::atomic<int64_t> cpu_{0};
};

void pause_briefly() {
    struct timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
}

struct fake_kernel : kernel_driver {
    std::function<void()> on_initialise = [] {};
    std::function<void()> on_run = [] {};
    std::atomic<int64_t> counter{0};
    std::atomic<bool> stop{false};
    int percent = 0;
    std::vector<std::string> names;
    std::vector<bool> reloads;
    std::vector<uint64_t> durations;

    void initialise(const char* setup_name, bool reload) override {
        names.push_back(setup_name ? setup_name : "<none>");
        reloads.push_back(reload);
        on_initialise();
    }
    void run(uint64_t duration_fs) override {
        durations.push_back(duration_fs);
        on_run();
    }
    int64_t progress() override { return counter; }
    bool stop_requested() override { return stop; }
    int run_percent() override { return percent; }
    // The fake's "design code": everywhere unless a test says otherwise.
    std::atomic<bool> interruptible{true};
    bool interruptible_at(uintptr_t) override { return interruptible; }
    void prepare_thread() override {
        // A signal stack, so that a stack overflow can still be reported.
        static thread_local std::vector<char> signal_stack(64 * 1024);
        stack_t stack = {};
        stack.ss_sp = signal_stack.data();
        stack.ss_size = signal_stack.size();
        sigaltstack(&stack, nullptr);
    }
};

struct recording_gui : kernel_services {
    std::vector<std::string> events;
    std::string input = "typed line";
    std::function<void()> on_event = [] {};
    void print(const char* line) override {
        events.push_back(std::string("print ") + line);
        on_event();
    }
    void show_message(const char* text) override {
        events.push_back(std::string("message ") + text);
        on_event();
    }
    std::string read_line() override {
        events.push_back("read");
        on_event();
        return input;
    }
    void progress_tick(const char* title, int tick, int percent) override {
        events.push_back(std::string(title) + " tick " + std::to_string(tick) + " " + std::to_string(percent));
        on_event();
    }
    std::thread::id callback_thread;
    int32_t event_callback(void* record) override {
        callback_thread = std::this_thread::get_id();
        events.push_back(std::string("callback ") + static_cast<const char*>(record));
        return 5;
    }
};

class KernelThread : public ::testing::Test {
protected:
    fake_kernel kernel;
    recording_gui gui;
    manual_clock clock;
    kernel_thread thread{kernel, gui, clock};

    // The fake kernel's way of printing: through the thread it runs on.
    static void print(const char* line) { kernel_thread::on_kernel_thread()->print_from_kernel(line); }

    // A kernel that never returns by itself, with the clock going on.
    void spin(bool with_progress) {
        for (;;) {
            if (with_progress) ++kernel.counter;
            clock.advance(1000);
            pause_briefly();
        }
    }
};

TEST_F(KernelThread, RunCarriesItsDurationAndThePrintedLinesInOrder) {
    kernel.on_run = [] {
        print("first");
        print("second");
    };
    EXPECT_EQ(thread.run(100000000), request_outcome::finished);
    EXPECT_EQ(thread.run(~uint64_t(0)), request_outcome::finished);
    EXPECT_EQ(kernel.durations, (std::vector<uint64_t>{100000000, ~uint64_t(0)}));
    EXPECT_EQ(gui.events, (std::vector<std::string>{"print first", "print second", "print first", "print second"}));
    EXPECT_FALSE(thread.busy());
    EXPECT_EQ(kernel_thread::on_kernel_thread(), nullptr);
}

TEST_F(KernelThread, SetupNamesOfEveryLengthKeepThePipeInStep) {
    struct row {
        size_t length;
        request_outcome outcome;
    };
    std::vector<std::string> delivered;
    for (const row& r : std::vector<row>{{1, request_outcome::finished},
                                         {1023, request_outcome::finished},
                                         {1024, request_outcome::name_too_long},
                                         {5000, request_outcome::name_too_long}}) {
        std::string name(r.length, 'n');
        EXPECT_EQ(thread.initialise(name.c_str(), true), r.outcome) << r.length;
        if (r.outcome == request_outcome::finished) delivered.push_back(name);
        // Every request after it is read whole: the run finishes once.
        EXPECT_EQ(thread.run(7), request_outcome::finished);
    }
    EXPECT_EQ(thread.initialise(nullptr, false), request_outcome::finished);
    delivered.push_back("<none>");
    EXPECT_EQ(kernel.names, delivered);
    EXPECT_EQ(kernel.reloads, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(kernel.durations.size(), 4u);
}

TEST_F(KernelThread, InputAndMessagesAreServedByTheGuiThread) {
    std::string got;
    kernel.on_run = [&] {
        kernel_thread* self = kernel_thread::on_kernel_thread();
        char* line = self->readline_from_kernel();
        got = line;
        free(line);
        self->error_from_kernel("bad value");
    };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_EQ(got, "typed line");
    EXPECT_EQ(gui.events, (std::vector<std::string>{"read", "message bad value"}));
}

TEST_F(KernelThread, ALoopWithoutProgressIsEndedAndTheNextRequestIsHealthy) {
    kernel.on_run = [this] { spin(false); };
    EXPECT_EQ(thread.run(1), request_outcome::not_responding);
    EXPECT_FALSE(thread.alive());
    EXPECT_FALSE(thread.busy());
    // A fresh thread serves the next request; nothing of the ended one
    // (no late watchdog code) ends it.
    kernel.on_run = [] { print("after"); };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_EQ(thread.initialise(nullptr, true), request_outcome::finished);
    EXPECT_EQ(gui.events.back(), "print after");
}

TEST_F(KernelThread, TicksOfAFinishedRunNeverReachTheNextRequest) {
    // The run ends exactly as a period runs out.
    kernel.on_run = [this] {
        for (int i = 0; i < 3; ++i) {
            ++kernel.counter;
            clock.advance(1000);
            print("step");
        }
        clock.advance(1000);
    };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    gui.events.clear();
    kernel.on_run = [] {};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_TRUE(gui.events.empty());
}

TEST_F(KernelThread, PrintingCountsAsProgress) {
    kernel.percent = 40;
    kernel.on_run = [this] {
        for (int i = 0; i < 4; ++i) {
            print("line");
            clock.advance(1000);
        }
    };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    std::vector<std::string> ticks;
    for (auto& e : gui.events)
        if (e.rfind("Simulating", 0) == 0) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"Simulating tick 1 40", "Simulating tick 2 40", "Simulating tick 3 40",
                                               "Simulating tick 4 40"}));
}

TEST_F(KernelThread, AMessageBoxOpenForLongDoesNotEndTheRun) {
    kernel.on_run = [] { kernel_thread::on_kernel_thread()->error_from_kernel("wait for me"); };
    gui.on_event = [this] {
        if (gui.events.back().rfind("message", 0) == 0) clock.advance(5000);
    };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
}

TEST_F(KernelThread, CancelEndsARunThatHonoursTheStopFlag) {
    gui.on_event = [this] { kernel.stop = true; };  // the Cancel button on the first tick
    kernel.on_run = [this] {
        while (!kernel.stop) {
            ++kernel.counter;
            clock.advance(1000);
            pause_briefly();
        }
    };
    EXPECT_EQ(thread.run(~uint64_t(0)), request_outcome::finished);
    EXPECT_EQ(gui.events.front(), "Simulating tick 1 0");
}

TEST_F(KernelThread, ARunThatIgnoresCancelIsEnded) {
    gui.on_event = [this] { kernel.stop = true; };
    kernel.on_run = [this] { spin(true); };
    EXPECT_EQ(thread.run(~uint64_t(0)), request_outcome::not_responding);
    EXPECT_FALSE(thread.alive());
}

// On a loaded machine the kernel thread waits for the processor for whole
// periods: a healthy kernel that resumed no process in twenty periods, while
// it had the processor for 20 ms of each, is not ended, and the ticks keep
// the progress window (its Cancel) alive meanwhile.
TEST_F(KernelThread, AKernelStarvedOfTheProcessorIsNotTakenForAHungOne) {
    kernel.on_run = [this] {
        for (int i = 0; i < 20; ++i) {
            clock.advance(1000, 20);
            pause_briefly();
        }
    };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_TRUE(thread.alive());
    ASSERT_FALSE(gui.events.empty());
    EXPECT_EQ(gui.events.front(), "Simulating tick 1 0");
}

// A loop that never comes back to the kernel is still caught on a loaded
// machine, once it has had the processor for half a period (500 ms, ten
// periods at 50 ms each).
TEST_F(KernelThread, ALoopOnALoadedMachineIsEndedOnceItHadTheProcessorForHalfAPeriod) {
    std::atomic<int> periods{0};
    kernel.on_run = [&] {
        for (;;) {
            clock.advance(1000, 50);
            ++periods;
            pause_briefly();
        }
    };
    EXPECT_EQ(thread.run(1), request_outcome::not_responding);
    EXPECT_FALSE(thread.alive());
    EXPECT_GE(periods, 10);
}

TEST_F(KernelThread, AStallInInitialisationIsCaughtBeforeAnyProcessRan) {
    kernel.on_initialise = [this] { spin(false); };
    EXPECT_EQ(thread.initialise("setup.cmd", false), request_outcome::not_responding);
    EXPECT_EQ(kernel.counter, 0);
    kernel.on_initialise = [] {};
    EXPECT_EQ(thread.initialise("setup.cmd", true), request_outcome::finished);
}

TEST_F(KernelThread, ARequestWhileOneIsInProgressIsRefused) {
    std::vector<request_outcome> refused;
    gui.on_event = [&] {
        refused.push_back(thread.run(1));
        refused.push_back(thread.initialise(nullptr, true));
        EXPECT_TRUE(thread.busy());
    };
    kernel.on_run = [] { print("once"); };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_EQ(refused, (std::vector<request_outcome>{request_outcome::busy, request_outcome::busy}));
    EXPECT_EQ(kernel.durations.size(), 1u);
}

// Faults of the kernel thread: each is reported as an exception and the
// program goes on with a fresh thread.
volatile int zero = 0;
volatile bool keep_recursing = true;
int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return keep_recursing ? recurse(depth + 1) + frame[0] : 0;
}

// The faults are meant: the sanitizer build must let the processor raise them.
__attribute__((no_sanitize("undefined"))) void write_through_null() { *static_cast<volatile int*>(nullptr) = 1; }
__attribute__((no_sanitize("undefined"))) void divide_by_zero() { zero = 7 / zero; }

TEST_F(KernelThread, FaultsOfTheKernelThreadAreReportedAsExceptions) {
    const std::vector<std::pair<const char*, std::function<void()>>> faults = {
        {"null write", write_through_null},
        {"division by zero", divide_by_zero},
        {"illegal instruction", [] { __builtin_trap(); }},
        {"stack overflow", [] { recurse(0); }},
    };
    for (const auto& [name, fault] : faults) {
        kernel.on_run = fault;
        EXPECT_EQ(thread.run(1), request_outcome::exception) << name;
        EXPECT_FALSE(thread.alive()) << name;
        kernel.on_run = [] { print("still here"); };
        EXPECT_EQ(thread.run(1), request_outcome::finished) << name;
    }
    EXPECT_EQ(gui.events.size(), 4u);
}

TEST_F(KernelThread, AHungKernelIsEndedOnlyOnceItReachesSafeCode) {
    std::atomic<int> safe_steps{0};
    kernel.interruptible = false;
    kernel.on_run = [&] {
        // Inside the kernel's own code for a while (the watchdog has
        // already given up on it), then in the design's code for ever.
        for (int i = 0; i < 200; ++i) {
            clock.advance(1000);
            pause_briefly();
        }
        kernel.interruptible = true;
        for (;;) {
            ++safe_steps;
            pause_briefly();
        }
    };
    EXPECT_EQ(thread.run(1), request_outcome::not_responding);
    EXPECT_GT(safe_steps, 0);
    EXPECT_FALSE(thread.alive());
}

// A stop that arrives outside the design's code returns to the kernel, which
// must go on with its own thread-local storage, also when a thread was made
// after it (under an emulator the returning handler reloads the storage's
// segment from a table the threads share).
thread_local int kernel_thread_mark = 0;

TEST_F(KernelThread, StopsIgnoredOutsideTheDesignsCodeLeaveTheKernelItsOwnThreadStorage) {
    std::atomic<int> steps_outside{0}, marks_lost{0};
    kernel.interruptible = false;
    kernel.on_run = [&] {
        kernel_thread_mark = 42;
        std::thread([] { kernel_thread_mark = 7; }).join();
        for (int i = 0; i < 200; ++i) {
            clock.advance(1000);
            pause_briefly();
            if (kernel_thread_mark != 42 || kernel_thread::on_kernel_thread() != &thread) ++marks_lost;
            ++steps_outside;
        }
        kernel.interruptible = true;
        for (;;) pause_briefly();
    };
    EXPECT_EQ(thread.run(1), request_outcome::not_responding);
    EXPECT_EQ(steps_outside, 200);
    EXPECT_EQ(marks_lost, 0);
    EXPECT_FALSE(thread.alive());
}

TEST_F(KernelThread, AKernelThatNeverReachesSafeCodeIsLeftAloneAndRefusesEverything) {
    std::atomic<bool> release{false};
    kernel.interruptible = false;
    kernel.on_run = [&] {
        while (!release) {
            clock.advance(1000);
            pause_briefly();
        }
    };
    thread.set_end_limit_ms(200);
    EXPECT_EQ(thread.run(1), request_outcome::stuck);
    EXPECT_TRUE(thread.stuck());
    EXPECT_TRUE(thread.busy());
    EXPECT_EQ(thread.run(1), request_outcome::busy);
    EXPECT_EQ(thread.initialise(nullptr, true), request_outcome::busy);
    // Let the fake return to its pipe, where the destructor can end it.
    release = true;
}

TEST_F(KernelThread, EventCallbacksRunOnTheGuiThread) {
    static char record[] = "script";
    int32_t kept = 0;
    kernel.on_run = [&] { kept = kernel_thread::on_kernel_thread()->callback_from_kernel(record); };
    EXPECT_EQ(thread.run(1), request_outcome::finished);
    EXPECT_EQ(kept, 5);
    EXPECT_EQ(gui.callback_thread, std::this_thread::get_id());
    EXPECT_EQ(gui.events, (std::vector<std::string>{"callback script"}));
}

}  // namespace
