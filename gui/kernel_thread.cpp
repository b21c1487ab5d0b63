#include "kernel_thread.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <time.h>

namespace {

// The signal that ends the kernel thread from outside: its handler jumps
// back to the thread body's exit point.
const int end_thread_signal = SIGUSR2;

thread_local kernel_thread* current_kernel_thread = nullptr;
thread_local sigjmp_buf exit_point;
thread_local volatile sig_atomic_t exit_point_set = 0;

void end_thread_handler(int) {
    if (exit_point_set) siglongjmp(exit_point, 1);
}

void install_end_thread_handler() {
    static bool installed = [] {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = end_thread_handler;
        sigemptyset(&action.sa_mask);
        sigaction(end_thread_signal, &action, nullptr);
        return true;
    }();
    (void)installed;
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

kernel_thread::kernel_thread(kernel_driver& driver, kernel_services& services, wait_clock& clock,
                             int period_ms)
    : driver_(driver), services_(services), clock_(clock), period_ms_(period_ms) {
    install_end_thread_handler();
}

kernel_thread::~kernel_thread() {
    if (alive()) end_thread();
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
    if (busy_) return request_outcome::busy;
    busy_ = true;
    if (!alive()) start();
    write_all(request_pipe_->write_end(), request.data(), request.size());
    watchdog_.arm(mode);
    uint32_t code = wait(mode);
    services_.request_ended();
    if (code == request_codes::not_responding || code == request_codes::exception) end_thread();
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
            watch_verdict verdict = watchdog_.on_period(driver_.progress() + hook_round_trips_,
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

void kernel_thread::end_thread() {
    // Repeated until the thread has passed its exit point: a signal that
    // arrives before the exit point is set does nothing.
    while (!thread_finished_) {
        pthread_kill(thread_.native_handle(), end_thread_signal);
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    thread_.join();
    thread_finished_ = false;
    request_pipe_.reset();
    reply_pipe_.reset();
    hook_pending_ = false;
}

void kernel_thread::body() {
    current_kernel_thread = this;
    if (sigsetjmp(exit_point, 1) == 0) {
        exit_point_set = 1;
        for (;;) {
            uint32_t code;
            if (!read_code(request_pipe_->read_end(), &code)) break;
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
    thread_finished_ = true;
}

void kernel_thread::kernel_request(uint32_t code) {
    write_code(reply_pipe_->write_end(), code);
    uint32_t echo;
    read_code(request_pipe_->read_end(), &echo);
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
