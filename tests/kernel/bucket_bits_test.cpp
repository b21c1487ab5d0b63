// Bits of byte-address buckets: ranges set, tested and cleared word by
// word, across a word boundary and around the end of the table.
#include <cstdint>

#include <gtest/gtest.h>

#include "bucket_bits.h"

namespace {

const void* at(uintptr_t address) { return reinterpret_cast<const void*>(address); }

TEST(bucket_bits, a_range_is_set_tested_and_cleared_across_words_and_the_table_end) {
    struct {
        uintptr_t address;
        uint32_t length;
    } const cases[] = {{0x1000, 32}, {0x101c, 8}, {0x10000 + 250, 12}, {0x3, 1}};
    for (const auto& c : cases) {
        static bucket_bits<256> bits;
        bits.reset();
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(bits.any(at(c.address), c.length));
        bits.set(at(c.address), c.length);
        for (uint32_t i = 0; i < c.length; ++i) EXPECT_TRUE(bits.test(at(c.address + i)));
        EXPECT_FALSE(bits.test(at(c.address - 1)));
        EXPECT_FALSE(bits.test(at(c.address + c.length)));
        EXPECT_TRUE(bits.any(at(c.address + c.length - 1), 5));
        EXPECT_FALSE(bits.any(at(c.address + c.length), 3));
        bits.clear(at(c.address + 1), c.length - 1);
        EXPECT_TRUE(bits.any(at(c.address), c.length));
        bits.clear(at(c.address), 1);
        EXPECT_FALSE(bits.any(at(c.address), c.length));
    }
}

// Every range of up to 40 bytes from every bucket, with one bit set at a
// time, answers as its bytes' own bits do.
TEST(bucket_bits, any_of_a_range_answers_as_the_bits_of_its_bytes) {
    static bucket_bits<256> bits;
    for (uint32_t set = 0; set < 256; set += 7) {
        bits.reset();
        bits.set(at(set), 1);
        for (uint32_t start = 0; start < 256; ++start)
            for (uint32_t length = 0; length <= 40; ++length) {
                bool expected = false;
                for (uint32_t k = 0; k < length; ++k) expected |= bits.test(at(start + k));
                ASSERT_EQ(bits.any(at(start), length), expected) << set << ' ' << start << ' ' << length;
            }
    }
}

TEST(bucket_bits, a_range_as_long_as_the_table_covers_every_bucket) {
    static bucket_bits<256> bits;
    bits.reset();
    bits.set(at(0x5), 256);
    EXPECT_TRUE(bits.test(at(0x4)));
    bits.clear(at(0x77), 300);
    EXPECT_FALSE(bits.any(at(0), 256));
}

}  // namespace
