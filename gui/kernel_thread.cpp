#include "kernel_thread.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <time.h>
#include <ucontext.h>
#if defined(__i386__)
#include <asm/ldt.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <mutex>

namespace {

// The signal that ends the kernel thread from outside: its handler jumps
// back to the thread body's exit point.
const int end_thread_signal = SIGUSR2;

thread_local kernel_thread* current_kernel_thread = nullptr;
thread_local kernel_driver* current_driver = nullptr;
thread_local sigjmp_buf exit_point;
thread_local volatile sig_atomic_t exit_point_set = 0;
// Set while the kernel thread waits on a pipe or after a fault: ending it
// there leaves no lock held and no list half updated.
thread_local volatile sig_atomic_t at_safe_point = 0;

uintptr_t instruction_pointer(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#else
    (void)uc;
    return 0;
#endif
}

const uintptr_t* stack_pointer(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__i386__)
    return reinterpret_cast<const uintptr_t*>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__x86_64__)
    return reinterpret_cast<const uintptr_t*>(uc->uc_mcontext.gregs[REG_RSP]);
#else
    (void)uc;
    return nullptr;
#endif
}

// Sets this thread's storage descriptor again, so that a return from a
// signal handler reloads the thread's own storage. The C library reaches a
// thread's thread-local storage through a segment whose descriptor a native
// system keeps per thread; an emulator may keep one table for all threads,
// which holds the base of the thread that set the slot last (the newest
// thread), and reloads the segment from it when a handler returns: the
// kernel thread would go on with another thread's storage. The descriptor is
// set from the segment's base as the handler finds it (the thread control
// block points at itself); on a native system it is the same as before.
void keep_own_storage_descriptor() {
#if defined(__i386__)
    unsigned selector;
    __asm__ volatile("mov %%gs, %0" : "=r"(selector));
    if (selector < 8 || (selector & 4)) return;  // no slot of the descriptor table
    uint32_t base;
    __asm__ volatile("mov %%gs:0, %0" : "=r"(base));
    struct user_desc descriptor;
    memset(&descriptor, 0, sizeof descriptor);
    descriptor.entry_number = selector >> 3;
    descriptor.base_addr = base;
    descriptor.limit = 0xfffff;
    descriptor.seg_32bit = 1;
    descriptor.limit_in_pages = 1;
    descriptor.useable = 1;
    syscall(SYS_set_thread_area, &descriptor);
#endif
}

// Ends the kernel thread only at a safe point or in the design's code;
// elsewhere the signal is ignored and the GUI thread sends it again.
void end_thread_handler(int, siginfo_t*, void* context) {
    const int saved_errno = errno;
    keep_own_storage_descriptor();
    errno = saved_errno;
    if (!exit_point_set) return;
    const uintptr_t at = instruction_pointer(context);
    if (!at_safe_point && !(current_driver && current_driver->interruptible_at(at))) return;
    // Ended in the design's code: where it ran, and the return addresses
    // into the design's code nearest the top of the stack (a loop may spend
    // its time in a routine of the image that its statement calls).
    if (!at_safe_point && current_kernel_thread) {
        uintptr_t places[kernel_thread::kInterruptedPlaces] = {at};
        size_t found = 1;
        const uintptr_t* stack = stack_pointer(context);
        for (size_t i = 0; stack && i < 64 && found < kernel_thread::kInterruptedPlaces; ++i)
            if (current_driver->interruptible_at(stack[i])) places[found++] = stack[i];
        current_kernel_thread->ended_in_design_at(places, found);
    }
    siglongjmp(exit_point, 1);
}

void install_end_thread_handler() {
    static bool installed = [] {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = end_thread_handler;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(end_thread_signal, &action, nullptr);
        return true;
    }();
    (void)installed;
}

// Faults that end the kernel thread with an exception report: memory
// faults (stack overflow included, on the signal stack), arithmetic faults
// and illegal instructions or traps. On other threads the handler installed before
// keeps its say.
const int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr int fault_signal_count = sizeof fault_signals / sizeof fault_signals[0];
struct sigaction earlier_fault_actions[fault_signal_count];

void kernel_fault_handler(int signal_number, siginfo_t* info, void* context) {
    if (kernel_thread* self = current_kernel_thread) self->fault_from_kernel();
    for (int i = 0; i < fault_signal_count; ++i) {
        if (fault_signals[i] != signal_number) continue;
        const struct sigaction& earlier = earlier_fault_actions[i];
        if ((earlier.sa_flags & SA_SIGINFO) && earlier.sa_sigaction) {
            earlier.sa_sigaction(signal_number, info, context);
            return;
        }
        if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
            earlier.sa_handler(signal_number);
            return;
        }
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Installed after the kernel's own handlers, which it takes over.
void install_fault_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = kernel_fault_handler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < fault_signal_count; ++i) sigaction(fault_signals[i], &action, &earlier_fault_actions[i]);
    });
}

const char* wait_title(watch_mode mode) {
    return mode == watch_mode::initialise ? "Initializing" : "Simulating";
}

}  // namespace

int64_t steady_wait_clock::now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool steady_wait_clock::wait_readable(int fd, int64_t deadline_ms) {
    for (;;) {
        int64_t left = deadline_ms - now_ms();
        if (left <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0) return false;
        // Interrupted: wait for the rest of the period.
    }
}

int64_t steady_wait_clock::thread_cpu_ms(std::thread& thread) {
    clockid_t id;
    timespec used;
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &id) != 0 ||
        clock_gettime(id, &used) != 0)
        return now_ms();
    return static_cast<int64_t>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

kernel_thread::kernel_thread(kernel_driver& driver, kernel_services& services, wait_clock& clock,
                             int period_ms)
    : driver_(driver), services_(services), clock_(clock), period_ms_(period_ms) {
    install_end_thread_handler();
}

kernel_thread::~kernel_thread() {
    if (alive() && !end_thread()) thread_.detach();
}

kernel_thread* kernel_thread::on_kernel_thread() { return current_kernel_thread; }

request_outcome kernel_thread::initialise(const char* setup_name, bool reload) {
    // The name travels up to its NUL; one that long is refused before
    // anything is sent, so the pipe never carries a part of a request.
    if (setup_name && strlen(setup_name) > max_setup_name_length) return request_outcome::name_too_long;
    return submit(encode_initialise_request(reload, setup_name), watch_mode::initialise);
}

request_outcome kernel_thread::run(uint64_t duration_fs) {
    return submit(encode_run_request(duration_fs), watch_mode::run);
}

request_outcome kernel_thread::submit(const std::string& request, watch_mode mode) {
    if (busy_ || stuck_) return request_outcome::busy;
    busy_ = true;
    interrupted_count_ = 0;
    if (!alive()) start();
    write_all(request_pipe_->write_end(), request.data(), request.size());
    // Half a period: on an idle machine, where the kernel has the processor
    // all the time, a loop is caught one period after the kernel was last
    // seen making progress.
    watchdog_.arm(mode, period_ms_ / 2);
    uint32_t code = wait(mode);
    services_.request_ended();
    if ((code == request_codes::not_responding || code == request_codes::exception) && !end_thread()) {
        stuck_ = true;
        busy_ = false;
        return request_outcome::stuck;
    }
    busy_ = false;
    if (code == request_codes::not_responding) return request_outcome::not_responding;
    if (code == request_codes::exception) return request_outcome::exception;
    return request_outcome::finished;
}

// Serves the kernel's requests until the request ends. The watchdog is
// judged here, between reads, so its verdicts belong to this request alone.
uint32_t kernel_thread::wait(watch_mode mode) {
    int ticks = 0;
    int64_t deadline = clock_.now_ms() + period_ms_;
    for (;;) {
        if (clock_.now_ms() >= deadline) {
            // One judgement however long the GUI thread was away (an open
            // message box): periods it missed say nothing about the kernel.
            deadline = clock_.now_ms() + period_ms_;
            watch_verdict verdict =
                watchdog_.on_period(driver_.progress() + hook_round_trips_, clock_.thread_cpu_ms(thread_),
                                    driver_.stop_requested(), hook_pending_);
            if (verdict == watch_verdict::not_responding) return request_codes::not_responding;
            if (verdict == watch_verdict::tick) services_.progress_tick(wait_title(mode), ++ticks, driver_.run_percent());
            continue;
        }
        if (!clock_.wait_readable(reply_pipe_->read_end(), deadline)) continue;
        // A period that ended before the code arrived is judged first.
        if (clock_.now_ms() >= deadline) continue;
        uint32_t code;
        if (!read_code(reply_pipe_->read_end(), &code)) return request_codes::exception;
        switch (code) {
        case request_codes::read_line: {
            std::string line = services_.read_line();
            kernel_input_ = strdup(line.c_str());
            break;
        }
        case request_codes::print_line:
            services_.print(kernel_message_);
            break;
        case request_codes::show_message:
            services_.show_message(kernel_message_);
            break;
        case request_codes::event_callback:
            callback_result_ = services_.event_callback(kernel_callback_);
            break;
        case request_codes::progress_tick:
            continue;
        default:
            return code;
        }
        // A line printed or read is progress, like a process resumed.
        ++hook_round_trips_;
        write_code(request_pipe_->write_end(), code);
    }
}

void kernel_thread::start() {
    try {
        request_pipe_ = std::make_unique<byte_pipe>();
        reply_pipe_ = std::make_unique<byte_pipe>();
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Internal error: init_kernel_thread/CreatePipe");
    }
    try {
        thread_ = std::thread([this] { body(); });
    } catch (const std::system_error&) {
        throw std::runtime_error("Internal error: init_kernel_thread/CreateThread");
    }
}

bool kernel_thread::end_thread() {
    // Repeated until the thread has passed its exit point: a signal that
    // arrives before the exit point is set, or while the kernel is not at a
    // safe point, does nothing.
    for (int waited_ms = 0; !thread_finished_; ++waited_ms) {
        if (waited_ms >= end_limit_ms_) return false;
        pthread_kill(thread_.native_handle(), end_thread_signal);
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    thread_.join();
    thread_finished_ = false;
    request_pipe_.reset();
    reply_pipe_.reset();
    hook_pending_ = false;
    return true;
}

void kernel_thread::body() {
    current_driver = &driver_;
    driver_.prepare_thread();
    install_fault_handlers();
    current_kernel_thread = this;
    if (sigsetjmp(exit_point, 1) == 0) {
        exit_point_set = 1;
        for (;;) {
            uint32_t code;
            at_safe_point = 1;
            bool read = read_code(request_pipe_->read_end(), &code);
            at_safe_point = 0;
            if (!read) break;
            if (code == request_codes::initialise) {
                unsigned char flag[4];
                std::string name;
                if (!read_exact(request_pipe_->read_end(), flag, 4)) break;
                if (!read_setup_name(request_pipe_->read_end(), &name)) break;
                driver_.initialise(name.empty() ? nullptr : name.c_str(), flag[0] != 0);
            } else if (code == request_codes::run) {
                unsigned char bytes[8];
                if (!read_exact(request_pipe_->read_end(), bytes, 8)) break;
                uint64_t duration = 0;
                for (int i = 7; i >= 0; --i) duration = duration << 8 | bytes[i];
                driver_.run(duration);
            }
            write_code(reply_pipe_->write_end(), request_codes::finished);
        }
    }
    exit_point_set = 0;
    at_safe_point = 0;
    current_kernel_thread = nullptr;
    current_driver = nullptr;
    thread_finished_ = true;
}

void kernel_thread::kernel_request(uint32_t code) {
    at_safe_point = 1;
    write_code(reply_pipe_->write_end(), code);
    uint32_t echo;
    read_code(request_pipe_->read_end(), &echo);
    at_safe_point = 0;
}

void kernel_thread::fault_from_kernel() {
    // Only async-signal-safe calls from here on: one write, then waiting.
    at_safe_point = 1;
    write_code(reply_pipe_->write_end(), request_codes::exception);
    for (;;) pause();
}

int32_t kernel_thread::callback_from_kernel(void* record) {
    hook_pending_ = true;
    kernel_callback_ = record;
    kernel_request(request_codes::event_callback);
    hook_pending_ = false;
    return callback_result_;
}

void kernel_thread::print_from_kernel(const char* line) {
    kernel_message_ = line;
    kernel_request(request_codes::print_line);
}

void kernel_thread::error_from_kernel(const char* text) {
    hook_pending_ = true;
    kernel_message_ = text;
    kernel_request(request_codes::show_message);
    hook_pending_ = false;
}

char* kernel_thread::readline_from_kernel() {
    hook_pending_ = true;
    kernel_input_ = nullptr;
    kernel_request(request_codes::read_line);
    hook_pending_ = false;
    char* line = kernel_input_;
    kernel_input_ = nullptr;
    return line ? line : strdup("");
}
