// Processes that suspend inside subprograms three levels deep and resume
// with every frame, local and register intact, whatever the depth or thread
// from which the kernel resumes them.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "kernel_fixture.h"
#include "kernel_state.h"
#include "process_code.h"

namespace {

uint32_t signal_a = 0, signal_b = 0;
uint32_t depends_a[2], depends_b[2];
uint32_t result = 0;

// f(p): a local holding `own`; calls `callee` with the local's address,
// then adds the local to *p. The innermost level waits on signal a instead
// of calling, keeps 7 in ebx across the wait, and adds own + 7.
uint32_t emit_level(x86_code& c, uint32_t own, uint32_t callee) {
    uint32_t entry = c.here();
    c.enter(4);
    c.bytes({0x53});  // push ebx
    c.store_local(-4, own);
    if (callee) {
        c.bytes({0x8D, 0x45, 0xFC, 0x50});  // lea eax, [ebp-4]; push eax
        c.call(callee);
        c.add_esp(4);
        c.bytes({0x8B, 0x45, 0xFC});  // mov eax, [ebp-4]
    } else {
        c.bytes({0xBB, 7, 0, 0, 0});  // mov ebx, 7
        c.push_imm(0);
        c.push_imm(x86_code::address(depends_a));
        c.bytes({0x68});
        uint32_t resume_field = c.hole();
        c.call_indirect(x86_code::address(kernel_word_at(kernel_abi::kKtDoSpWait)));
        c.add_esp(12);
        c.call(x86_code::address(reinterpret_cast<void*>(&_subprogram_suspend)));
        x86_code::fill_abs(resume_field, c.here());
        c.bytes({0x8B, 0x45, 0xFC, 0x01, 0xD8});  // mov eax, [ebp-4]; add eax, ebx
    }
    c.bytes({0x8B, 0x4D, 0x08, 0x01, 0x01});  // mov ecx, [ebp+8]; add [ecx], eax
    c.bytes({0x5B});                          // pop ebx
    c.leave_ret();
    return entry;
}

class coroutine_test : public kernel_fixture {
protected:
    void SetUp() override {
        kernel_fixture::SetUp();
        depends_a[0] = x86_code::address(&signal_a);
        depends_b[0] = x86_code::address(&signal_b);
        // The process: local = 100; f1(&local); result = local; wait on b.
        uint32_t f3 = emit_level(code_, 300000, 0);
        uint32_t f2 = emit_level(code_, 20000, f3);
        uint32_t f1 = emit_level(code_, 1000, f2);
        process_code p(code_);
        entry_ = p.begin(8);
        uint32_t loop = p.here();
        code_.store_local(-4, 100);
        code_.bytes({0x8D, 0x45, 0xFC, 0x50});  // lea eax, [ebp-4]; push eax
        code_.call(f1);
        code_.add_esp(4);
        code_.bytes({0x8B, 0x45, 0xFC});  // mov eax, [ebp-4]
        code_.store_eax(x86_code::address(&result));
        p.wait(depends_b, nullptr);
        p.end(loop);
    }

    x86_code code_;
    uint32_t entry_ = 0;
};

// 100 + 1000 + 20000 + 300000 + 7: every level's local and the register
// survived the suspension.
constexpr uint32_t full_sum = 321107;

TEST_F(coroutine_test, wait_three_levels_deep_resumes_with_frames_intact) {
    process_record* p = start_process(entry_);
    EXPECT_EQ(p->flags & kernel_abi::kWaitWaiting, kernel_abi::kWaitWaiting);
    EXPECT_GT(p->saved_size, 4u);
    EXPECT_EQ(result, 0u);

    wake_waiters(x86_code::address(&signal_a));
    EXPECT_EQ(run_woken(), 1);
    EXPECT_EQ(result, full_sum);

    // Now waiting on b in the process body; b brings it round the loop into
    // the subprograms' wait again.
    result = 0;
    wake_waiters(x86_code::address(&signal_a));
    EXPECT_EQ(run_woken(), 0);
    wake_waiters(x86_code::address(&signal_b));
    EXPECT_EQ(run_woken(), 1);
    EXPECT_EQ(result, 0u);
    wake_waiters(x86_code::address(&signal_a));
    EXPECT_EQ(run_woken(), 1);
    EXPECT_EQ(result, full_sum);
}

// Resumes from a deeper kernel stack than the one that suspended.
int resume_deep(int depth, const std::function<int()>& run) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth > 0) return resume_deep(depth - 1, run) + pad[0] - pad[0];
    return run();
}

TEST_F(coroutine_test, resumes_from_another_depth_and_another_thread) {
    start_process(entry_);
    wake_waiters(x86_code::address(&signal_a));
    int runs = 0;
    runs = resume_deep(40, [&] { return run_woken(); });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(result, full_sum);

    result = 0;
    wake_waiters(x86_code::address(&signal_b));
    EXPECT_EQ(run_woken(), 1);
    wake_waiters(x86_code::address(&signal_a));
    std::thread other([&] { runs = run_woken(); });
    other.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(result, full_sum);
}

}  // namespace
