/*
 * Checks fixed-capacity bit sets that are handed out from a pool and given back to it. A request
 * is rounded up to whole 32-bit words, with 512 bits as the upper limit. The pool is shared by the
 * whole program, so the tests compare its counters with earlier readings and free the sets they
 * take.
 */
#include <gtest/gtest.h>

#include "bitset.h"
#include "messages.h"

TEST(BitSet, WordCountFromRequestedSize) {
    // 33 bits need a second word, and 500 need 16, because 15 words hold only 480.
    struct Case { int n, words; };
    for (Case c : {Case{0, 0}, {1, 1}, {32, 1}, {33, 2}, {500, 16}, {512, 16}}) {
        set_t* s = get_set(c.n);
        EXPECT_EQ(s->words, c.words) << c.n;
        free_set(s);
    }
}

TEST(BitSet, OversizedRequestIsFatal) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(get_set(513), fatal_exit);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("C0034 : Internal error get_set"), std::string::npos);
    // Clears the error just provoked, so that later tests do not see it.
    error_count = 0;
}

TEST(BitSet, MembershipWithinAndBeyondCapacity) {
    // Sixteen words hold 512 bits, so 500 and 511 are accepted although only 500 were asked for.
    set_t* s = get_set(500);
    set_add(s, 0);
    set_add(s, 31);
    set_add(s, 500);
    set_add(s, 511);
    set_add(s, 512);  // beyond capacity: ignored
    EXPECT_TRUE(set_member(s, 0));
    EXPECT_TRUE(set_member(s, 31));
    EXPECT_TRUE(set_member(s, 500));
    EXPECT_TRUE(set_member(s, 511));
    EXPECT_FALSE(set_member(s, 512));
    EXPECT_FALSE(set_member(s, 1));
    set_remove(s, 31);
    EXPECT_FALSE(set_member(s, 31));
    free_set(s);

    set_t* empty = get_set(0);
    set_add(empty, 0);
    EXPECT_FALSE(set_member(empty, 0));
    free_set(empty);
}

TEST(BitSet, ReusedSetComesBackClearedLastFreedFirst) {
    set_t* a = get_set(500);
    set_add(a, 7);
    set_add(a, 499);
    free_set(a);
    set_t* b = get_set(64);
    // The set freed last is handed out first, so old bits would show here.
    EXPECT_EQ(a, b);
    // Even the words beyond the new size are clear, so a union with this
    // smaller set cannot pick up the old bits.
    set_t* big = get_set(500);
    set_union(big, b, big);
    EXPECT_FALSE(set_member(big, 499));
    EXPECT_FALSE(set_member(b, 7));
    free_set(big);
    free_set(b);
}

TEST(BitSet, UnionIntoOneOfItsSources) {
    set_t* a = get_set(500);
    set_t* b = get_set(500);
    set_add(a, 3);
    set_add(b, 400);
    set_union(a, b, a);
    EXPECT_TRUE(set_member(a, 3));
    EXPECT_TRUE(set_member(a, 400));
    EXPECT_FALSE(set_member(b, 3));
    free_set(a);
    free_set(b);
}

TEST(BitSet, PoolRefillsInDoublingBatches) {
    // The pool starts with batches of 50 and doubles after each refill.
    std::vector<set_t*> taken;
    int32_t before = set_refill_batch();
    int32_t in_use = sets_in_use();
    for (int i = 0; i < before + 1; ++i) taken.push_back(get_set(32));
    // One set more than a batch forces a refill.
    EXPECT_GE(set_refill_batch(), before * 2);
    EXPECT_EQ(sets_in_use(), in_use + before + 1);
    for (set_t* s : taken) free_set(s);
    EXPECT_EQ(sets_in_use(), in_use);
}
