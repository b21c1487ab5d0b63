// A kernel with no design loaded: a kernel table of its own with the wait
// and scheduling entries bound, empty scheduler structures, time 0.
#pragma once

#include <gtest/gtest.h>

#include "kernel_init.h"
#include "kernel_state.h"
#include "process.h"
#include "process_stack.h"
#include "signal_update.h"
#include "transactions.h"
#include "x86_code.h"

class kernel_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_table = table_;
        set_kernel_word(kernel_abi::kKtDoStdWait, x86_code::address(reinterpret_cast<void*>(&_do_std_wait)));
        set_kernel_word(kernel_abi::kKtDoSpWait, x86_code::address(reinterpret_cast<void*>(&_do_sp_wait)));
        set_kernel_word(kernel_abi::kKtContWait, x86_code::address(reinterpret_cast<void*>(&_cont_wait)));
        set_kernel_word(kernel_abi::kKtSchedule4X, x86_code::address(reinterpret_cast<void*>(&_schedule_4_x)));
        init_process_stack();
        reset_scheduler();
        set_current_time(0);
        run_state().previous_time = 0;
    }
    void TearDown() override { reset_scheduler(); }

    // Runs every woken process once, as one pass of the run loop does.
    int run_woken() {
        int runs = 0;
        while (wake_node* node = process_state().woken_list.pop_front()) {
            _thiswait = node->process;
            resume_process(node->code);
            give_wake_node(node);
            ++runs;
        }
        return runs;
    }

    // Starts a process at `entry` with a fresh record, as initialisation does.
    process_record* start_process(uint32_t entry) {
        process_record* p = take_process_record();
        _thiswait = p;
        resume_process(entry);
        return p;
    }

    uint32_t table_[64] = {};
};
