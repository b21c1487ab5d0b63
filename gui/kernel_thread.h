// The kernel thread of the interactive simulator: initialisation and runs of
// the loaded design go to a thread of their own, so that the GUI thread can
// serve the kernel's printing and input, show progress and stop a kernel that
// no longer responds. The two threads talk through a request pipe and a
// reply pipe of 4-byte codes; texts travel through members of this object.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <system_error>

#include "request_pipe.h"
#include "watchdog.h"

// What runs on the kernel thread: the real kernel, or a fake in tests.
class kernel_driver {
public:
    virtual ~kernel_driver() = default;
    virtual void initialise(const char* setup_name, bool reload) = 0;
    virtual void run(uint64_t duration_fs) = 0;
    // Grows while the kernel works (processes initialised or resumed).
    virtual int64_t progress() = 0;
    virtual bool stop_requested() = 0;
    // How much of the run is done, 0 to 100.
    virtual int run_percent() = 0;
    // Whether the kernel thread may be ended while it executes at this
    // address: only in the design's own code, never inside the allocator or
    // a list update of the kernel. Called from a signal handler.
    virtual bool interruptible_at(uintptr_t) { return true; }
    // Readies the kernel thread to run the kernel (signal stack, fault
    // handlers of the kernel); runs once on the thread before any request.
    virtual void prepare_thread() {}
};

// What the GUI thread does for the kernel while it waits.
class kernel_services {
public:
    virtual ~kernel_services() = default;
    virtual void print(const char* line) = 0;
    virtual void show_message(const char* text) = 0;
    virtual std::string read_line() = 0;
    // The run goes on; `tick` counts from 1 within the request.
    virtual void progress_tick(const char* title, int tick, int percent) = 0;
    // The request has ended: what the ticks showed goes away.
    virtual void request_ended() {}
    // Runs an event callback that the kernel raised; its result tells the
    // kernel whether to keep the callback.
    virtual int32_t event_callback(void*) { return 0; }
};

// Time as the waiting GUI thread sees it; tests inject their own.
class wait_clock {
public:
    virtual ~wait_clock() = default;
    virtual int64_t now_ms() = 0;
    // Waits until `fd` can be read (true) or now_ms() reaches the deadline.
    virtual bool wait_readable(int fd, int64_t deadline_ms) = 0;
    // The processor time `thread` has used, in milliseconds.
    virtual int64_t thread_cpu_ms(std::thread& thread) = 0;
};

class steady_wait_clock : public wait_clock {
public:
    int64_t now_ms() override;
    bool wait_readable(int fd, int64_t deadline_ms) override;
    // A thread whose processor time cannot be read (it has ended) is given
    // the time on the wall: it makes no progress however long it is waited for.
    int64_t thread_cpu_ms(std::thread& thread) override;
};

enum class request_outcome {
    finished,        // the kernel answered; its state word tells the rest
    not_responding,  // the watchdog ended the request and the thread
    exception,       // the kernel thread faulted and was ended
    busy,            // refused: another request is in progress
    name_too_long,   // refused: the setup-file name does not fit a request
    stuck,           // the kernel could not be ended at a safe point and still runs
};

class kernel_thread {
public:
    // Every `period_ms` on the wall the kernel is judged; it is ended once
    // it has used half a period of processor time without progress.
    kernel_thread(kernel_driver& driver, kernel_services& services, wait_clock& clock,
                  int period_ms = 1000);
    // How long an ended kernel may take to reach a safe point.
    void set_end_limit_ms(int ms) { end_limit_ms_ = ms; }
    ~kernel_thread();
    kernel_thread(const kernel_thread&) = delete;
    kernel_thread& operator=(const kernel_thread&) = delete;

    // Requests from the GUI thread; each returns when the kernel has answered
    // or has been ended. The thread is made by the first request after start
    // or after it was ended.
    request_outcome initialise(const char* setup_name, bool reload);
    request_outcome run(uint64_t duration_fs);

    // True while a request is in progress: everything that changes the
    // design must be refused then.
    bool busy() const { return busy_ || stuck_; }
    // True once a kernel that had to be ended could not be stopped at a safe
    // point: it still holds the design, so nothing may touch it any more.
    bool stuck() const { return stuck_; }
    bool alive() const { return thread_.joinable(); }
    // Where the design's code was running when the last request's kernel
    // thread had to be ended there (a loop that never waits): the
    // instruction, then the return addresses into the design's code found
    // on the stack, newest first; empty when it was not ended there.
    static constexpr size_t kInterruptedPlaces = 8;
    std::vector<uintptr_t> interrupted_at() const {
        return std::vector<uintptr_t>(interrupted_at_, interrupted_at_ + interrupted_count_);
    }
    // Called by the signal handler that ends the thread, on the kernel
    // thread; read by the GUI thread after it has joined the thread.
    void ended_in_design_at(const uintptr_t* places, size_t count) {
        for (size_t i = 0; i < count && i < kInterruptedPlaces; ++i) interrupted_at_[i] = places[i];
        interrupted_count_ = count < kInterruptedPlaces ? count : kInterruptedPlaces;
    }

    // The kernel thread's side of the front-end hooks.
    void print_from_kernel(const char* line);
    void error_from_kernel(const char* text);
    char* readline_from_kernel();
    // An event callback raised on the kernel thread runs on the GUI thread
    // (the interpreter belongs to it); returns the callback's result.
    int32_t callback_from_kernel(void* record);
    // A fault of the kernel thread: reported as an exception, then the
    // thread waits to be ended. Called from the fault handler.
    [[noreturn]] void fault_from_kernel();

    // The kernel_thread whose thread calls this, or null on any other thread.
    static kernel_thread* on_kernel_thread();

private:
    request_outcome submit(const std::string& request, watch_mode mode);
    uint32_t wait(watch_mode mode);
    void start();
    // False when the thread could not be ended at a safe point in time.
    bool end_thread();
    void body();
    void kernel_request(uint32_t code);

    uintptr_t interrupted_at_[kInterruptedPlaces] = {};
    size_t interrupted_count_ = 0;
    kernel_driver& driver_;
    kernel_services& services_;
    wait_clock& clock_;
    int period_ms_;
    int end_limit_ms_ = 3000;
    watchdog watchdog_;
    bool busy_ = false;
    bool stuck_ = false;
    int64_t hook_round_trips_ = 0;

    std::unique_ptr<byte_pipe> request_pipe_;
    std::unique_ptr<byte_pipe> reply_pipe_;
    std::thread thread_;
    std::atomic<bool> thread_finished_{false};

    // Shared with the kernel thread; set before the code that announces it.
    std::atomic<bool> hook_pending_{false};
    const char* kernel_message_ = nullptr;
    char* kernel_input_ = nullptr;
    void* kernel_callback_ = nullptr;
    int32_t callback_result_ = 0;
};
