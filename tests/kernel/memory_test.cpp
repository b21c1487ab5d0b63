/*
 * Exercises the kernel's memory services on the real heap and real executable pages: plain
 * allocation, the arena of temporaries, the record pool, and code that is written at run time and
 * then called. The arena is one global state, so its tests go through a fixture that resets it
 * before and after each of them; its peak alone outlives a reset. The executable-memory tests
 * place x86 machine code in a mapped block and call it through a function pointer, which ties them
 * to a 32-bit build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "capture_hooks.h"
#include "exec_memory.h"
#include "kernel_memory.h"
#include "pool.h"

namespace {

// The count is a running total of bytes requested: it is read after the free and still stands 100
// higher, and the request for 0 bytes adds nothing.
TEST(SafeMalloc, ZeroBytesGiveNullAndSizesAreCounted) {
    uint64_t before = allocated_byte_count();
    EXPECT_EQ(safe_malloc(0), nullptr);
    void* p = safe_malloc(100);
    ASSERT_NE(p, nullptr);
    free(p);
    EXPECT_EQ(allocated_byte_count(), before + 100);
}

// The fatal error leaves the callback early, so the recovery point reports false and hands back
// the message.
TEST(SafeMalloc, RefusedRequestIsFatalOutOfMemory) {
    capture_hooks hooks;
    std::string message;
    testing::internal::CaptureStdout();
    bool completed = run_with_recovery_point([] { safe_malloc(SIZE_MAX - 64); }, &message);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(completed);
    EXPECT_EQ(message, "S0004 : Out of memory");
    // The size is printed as a signed number: SIZE_MAX is -1 in that reading, and 64 less gives
    // -65.
    EXPECT_EQ(out, "(-65) ");
    ASSERT_EQ(hooks.fatals.size(), 1u);
}

TEST(SaveString, CopiesText) {
    const char text[] = "top.u1.clk";
    char* copy = save_string(text);
    EXPECT_STREQ(copy, text);
    EXPECT_NE(copy, text);
    free(copy);
}

// Generated code tests the block and reports a refusal itself, at its
// statement (_halt with kHaltOutOfMemory): _getmem only gives null.
TEST(Getmem, RefusedSizeGivesNullWithoutEndingTheEntry) {
    void* p = _getmem(12);
    ASSERT_NE(p, nullptr);
    _freemem(p);
    capture_hooks hooks;
    std::string message;
    // Starts non-null, so the null expected below can only come from the assignment in the
    // callback. The old pointer is compared, never dereferenced.
    void* refused = p;
    EXPECT_TRUE(run_with_recovery_point([&refused] { refused = _getmem(-1); }, &message));
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(hooks.fatals.empty());
}

TEST(Deallocate, FreesAndNullsTheAccessValueAndIgnoresNull) {
    void* access = _getmem(8);
    _deallocate(&access);
    EXPECT_EQ(access, nullptr);
    _deallocate(&access);  // null: nothing happens
    EXPECT_EQ(access, nullptr);
}

// Gives each test an arena of one block, used from its start; the block counts and addresses
// expected below depend on that.
class Tmpmem : public testing::Test {
protected:
    void SetUp() override {
        init_tmpmem();
        reset_tmpmem();
    }
    void TearDown() override { reset_tmpmem(); }
};

TEST_F(Tmpmem, SmallRequestsShareTheFirstBlock) {
    char* a = static_cast<char*>(_tmpmem(100));
    char* b = static_cast<char*>(_tmpmem(50));
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(tmpmem_block_count(), 1u);
}

TEST_F(Tmpmem, FullBlockSizeAlwaysGetsAFreshBlock) {
    _tmpmem(8192);
    EXPECT_EQ(tmpmem_block_count(), 2u);
}

// A request must leave at least one byte of the block over: 1 + 8191 = 8192 does not fit, so the
// second request opens a new block.
TEST_F(Tmpmem, RequestThatWouldFillTheBlockExactlyMovesOn) {
    char* a = static_cast<char*>(_tmpmem(1));
    char* b = static_cast<char*>(_tmpmem(8191));
    EXPECT_NE(b, a + 1);
    EXPECT_EQ(tmpmem_block_count(), 2u);
}

// The oversized block has no room left for others, so the request for 4 bytes opens a third block,
// and the one after it continues there.
TEST_F(Tmpmem, LargeRequestGetsItsOwnBlockAndTheNextSmallOneANewBlock) {
    char* big = static_cast<char*>(_tmpmem(10000));
    memset(big, 0xAB, 10000);  // all of it is usable
    EXPECT_EQ(tmpmem_block_count(), 2u);
    char* small = static_cast<char*>(_tmpmem(4));
    EXPECT_EQ(tmpmem_block_count(), 3u);
    char* next = static_cast<char*>(_tmpmem(4));
    EXPECT_EQ(next, small + 4);
}

TEST_F(Tmpmem, ResetKeepsOnlyTheFirstBlockAndStartsItAgain) {
    char* first = static_cast<char*>(_tmpmem(10));
    _tmpmem(9000);
    _tmpmem(100);
    reset_tmpmem();
    EXPECT_EQ(tmpmem_block_count(), 1u);
    EXPECT_EQ(_tmpmem(10), first);
}

// The peak is never set back, and earlier tests in the same run may have raised it; hence the
// maximum with the value read at the start.
TEST_F(Tmpmem, ThePeakIsTheMostTheBlocksEverHeldTogether) {
    const size_t before = tmpmem_peak_bytes();
    void* mark = _tmpmark();
    for (int round = 0; round < 3; ++round) {
        // Two requests of 5000 exceed one block, so each takes a block of its own. Three rounds
        // still peak at 10 blocks because the release frees them between rounds.
        for (int i = 0; i < 10; ++i) _tmpmem(5000);  // the first block and 9 more
        _tmprelease(mark);
    }
    EXPECT_EQ(tmpmem_peak_bytes(), std::max(before, 10 * tmpmem_block_size));
    // The first block plus 20000 bytes is less than the 10 blocks held before, so the peak stays.
    _tmpmem(20000);
    reset_tmpmem();
    EXPECT_EQ(tmpmem_peak_bytes(), std::max(before, 10 * tmpmem_block_size));
    for (int i = 0; i < 10; ++i) _tmpmem(5000);
    _tmpmem(100000);  // a block of its own size
    EXPECT_EQ(tmpmem_peak_bytes(), std::max(before, 10 * tmpmem_block_size + 100000));
}

TEST_F(Tmpmem, ReleaseToAMarkGivesBackEverythingMadeAfterIt) {
    char* kept = static_cast<char*>(_tmpmem(100));
    void* mark = _tmpmark();
    EXPECT_EQ(mark, kept + 100);
    // Two requests of 3000 fit in a block and a third does not: 20 of them spread over 10 blocks,
    // the first of which also holds the 100 bytes.
    for (int i = 0; i < 20; ++i) _tmpmem(3000);  // several blocks
    EXPECT_GT(tmpmem_block_count(), 5u);
    _tmprelease(mark);
    EXPECT_EQ(tmpmem_block_count(), 1u);
    EXPECT_EQ(_tmpmem(8), mark);  // the next temporary takes the given-back space
    // A mark in a later block keeps the blocks before it.
    _tmpmem(9000);
    void* later = _tmpmark();
    _tmpmem(5000);
    _tmpmem(5000);
    _tmprelease(later);
    EXPECT_EQ(tmpmem_block_count(), 2u);
    EXPECT_EQ(_tmpmark(), later);
}

TEST_F(Tmpmem, ReleaseWithinTheCurrentBlockGivesBackOnlyWhatFollowsTheMark) {
    _tmpmem(5000);
    _tmpmem(5000);  // the mark lies in the second block, the current one
    char* mark = static_cast<char*>(_tmpmark());
    _tmpmem(100);
    _tmpmem(200);
    _tmprelease(mark);
    EXPECT_EQ(tmpmem_block_count(), 2u);
    EXPECT_EQ(_tmpmark(), mark);
    _tmprelease(mark);  // nothing made since: nothing moves
    EXPECT_EQ(_tmpmem(8), mark);
}

// Marks are plain addresses and may outlive their block. A release has to find the mark within the
// used part of a block still held, or else leave the position alone.
TEST_F(Tmpmem, AMarkFromBeforeAResetGivesBackNothingOutsideTheUsedPart) {
    _tmpmem(9000);
    _tmpmem(100);
    void* stale = _tmpmark();  // in the second block, freed by the reset
    reset_tmpmem();
    char* now = static_cast<char*>(_tmpmem(16));
    _tmprelease(stale);
    EXPECT_EQ(_tmpmem(16), now + 16);
    reset_tmpmem();
    char* start = static_cast<char*>(_tmpmark());
    _tmprelease(start + 64);  // past the used part of the block: nothing moves
    EXPECT_EQ(_tmpmark(), start);
}

struct node {
    int value;
    node* next;
};

// Records come in blocks of 3, chained through their own `next` member, and the record given back
// last is taken first. The final count is the 2 left of the second block plus the 2 given back.
TEST(RecordPool, RefillLinksABlockInOrderAndRecyclesRecords) {
    record_pool<node, 3, &node::next> pool;
    node* a = pool.take();
    node* b = pool.take();
    node* c = pool.take();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(pool.free_count(), 0u);
    node* d = pool.take();  // a second block
    EXPECT_EQ(pool.free_count(), 2u);
    pool.give(b);
    EXPECT_EQ(pool.take(), b);
    pool.give(d);
    pool.give(c);
    EXPECT_EQ(pool.free_count(), 4u);
}

// mov eax, 42; ret
const uint8_t return_42[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};

TEST(ExecutableMemory, CodeWrittenThereRunsAndReturns) {
    void* block = map_executable(4096);
    ASSERT_NE(block, nullptr);
    memcpy(block, return_42, sizeof return_42);
    auto fn = reinterpret_cast<int (*)()>(block);
    EXPECT_EQ(fn(), 42);
    unmap_executable(block, 4096);
}

// Calls fn(arg) with the stack aligned to 4 but not 16 bytes, as generated
// code does, and returns its result.
void* call_with_misaligned_stack(void* fn, int32_t arg) {
    // The callee's argument is dropped by restoring esp from ebp, so fn must leave its argument to
    // the caller, as cdecl does. Its result stays in eax and becomes the result of this code too.
    uint8_t code[] = {
        0x55,                          // push ebp
        0x89, 0xE5,                    // mov ebp, esp
        0x83, 0xE4, 0xF0,              // and esp, -16
        0x83, 0xEC, 0x08,              // sub esp, 8
        0x68, 0, 0, 0, 0,              // push arg      (esp = 4 mod 16)
        0xB8, 0, 0, 0, 0,              // mov eax, fn
        0xFF, 0xD0,                    // call eax
        0x89, 0xEC,                    // mov esp, ebp
        0x5D,                          // pop ebp
        0xC3,                          // ret
    };
    // Offsets 10 and 15 are the operands of the push and of the mov eax; they move if an
    // instruction before them changes length.
    memcpy(code + 10, &arg, 4);
    uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fn));
    memcpy(code + 15, &address, 4);
    void* block = map_executable(sizeof code);
    memcpy(block, code, sizeof code);
    void* result = reinterpret_cast<void* (*)()>(block)();
    unmap_executable(block, sizeof code);
    return result;
}

TEST(ExecutableMemory, CodeCalledWithFourByteStackAlignmentAndPatchedInPlace) {
    void* block = map_executable(4096);
    ASSERT_NE(block, nullptr);
    memcpy(block, return_42, sizeof return_42);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(call_with_misaligned_stack(block, 0)), 42u);
    // Byte 1 is the low byte of the mov's operand, so 42 becomes 43. The block must stay writable
    // and executable at once for this.
    static_cast<uint8_t*>(block)[1] = 43;  // code written again after it ran
    EXPECT_EQ(reinterpret_cast<int (*)()>(block)(), 43);
    unmap_executable(block, 4096);
}

TEST(ExecutableMemory, KernelEntryCalledWithFourByteStackAlignment) {
    init_tmpmem();
    reset_tmpmem();
    // A request for 0 bytes returns the current position without moving it, which lets the test
    // see where the next 24 bytes will start and, afterwards, that exactly 24 were taken.
    void* expected = _tmpmem(0);
    void* got = call_with_misaligned_stack(reinterpret_cast<void*>(&_tmpmem), 24);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(_tmpmem(0), static_cast<char*>(expected) + 24);
    reset_tmpmem();
}

}  // namespace
