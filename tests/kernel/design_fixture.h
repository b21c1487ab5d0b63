// A small design built by hand: a block of executable memory whose first
// 256 bytes are its kernel table, followed by entry stubs that jump to C++
// functions standing in for process procedures. A process body that waits
// only at its top level may be a plain function: it calls the wait entry
// with its own entry as resume address and returns to the kernel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_hooks.h"
#include "kernel_init.h"
#include "kernel_state.h"
#include "process.h"
#include "run_loop.h"
#include "scheduler_records.h"
#include "signal_update.h"
#include "transactions.h"
#include "x86_code.h"

namespace design_test {

constexpr sim_time ns = 1000000;
constexpr int max_processes = 8;
inline std::function<void()> bodies[max_processes];
using namespace scheduler_records;

template <int n>
void process_body() {
    bodies[n]();
}
inline void (*const body_routines[max_processes])() = {process_body<0>, process_body<1>, process_body<2>,
                                                       process_body<3>, process_body<4>, process_body<5>,
                                                       process_body<6>, process_body<7>};

// The process being run waits on `depends` (and a timeout when given),
// resuming at its own entry.
inline void wait_on(const uint32_t* depends, const sim_time* timeout = nullptr) {
    uint32_t words[2];
    if (timeout) store_time(words, *timeout);
    _do_std_wait(run_state().current_code_address.load(), depends, timeout ? words : nullptr);
}

// s <= value; with no delay, as generated code does it for a 4-byte signal.
inline void assign_now(int32_t* target, int32_t value) {
    prime_update(target, value, kernel_abi::kModelZeroDelay);
    _quick_schedule_4_0(no_dependents);
}

// s <= value after delay, inertial unless the model says transport.
inline void assign_after(int32_t* target, int32_t value, sim_time delay, int32_t model = 0) {
    transaction_record* r = new_transaction(target, &value, 4, delay, model);
    reinterpret_cast<void (*)(transaction_record*)>(get_kernel_word(kernel_abi::kKtSchedule4X))(r);
}

class design_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& body : bodies) body = nullptr;
        code_.bytes({});
        for (int i = 0; i < 64; ++i) code_.u32(0);
        bind_kernel_table(x86_code::pointer<uint32_t>(base()));
        reset_scheduler();
        run_state().kernel_state = kernel_abi::kStateRunning;
        run_state().halt_flag = false;
    }
    void TearDown() override {
        reset_scheduler();
        set_code_range(0, ~uint32_t(0));
    }

    uint32_t base() const { return base_; }
    // Image offset of a stub that runs the process body `n`.
    int32_t process(int n, std::function<void()> body) {
        bodies[n] = std::move(body);
        return stub_to(reinterpret_cast<const void*>(body_routines[n]));
    }
    int32_t stub_to(const void* routine) {
        int32_t offset = static_cast<int32_t>(code_.here() - base_);
        code_.jmp(x86_code::address(routine));
        return offset;
    }
    // Machine code of its own as an entry; returns its image offset.
    int32_t raw_entry(std::initializer_list<uint8_t> bytes) {
        int32_t offset = static_cast<int32_t>(code_.here() - base_);
        code_.bytes(bytes);
        return offset;
    }

    // Initialises the design from these initialisation lists.
    void initialise(std::vector<int32_t> lists) {
        size_t at = 0;
        const uint32_t end = code_.here() - base_;
        set_code_range(base_ + 256, base_ + end);
        init_pass([&](int32_t* word) {
            if (at == lists.size()) return false;
            *word = lists[at++];
            return true;
        }, 256, end, 256);
        finish_initialisation();
    }

    void run_for(sim_time duration) { run_kernel(&duration); }

    x86_code code_{65536};
    uint32_t base_ = code_.here();
    capture_hooks hooks_;
};

}  // namespace design_test
