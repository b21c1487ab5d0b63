// One bit per bucket of a hash of byte addresses (address modulo the bucket
// count): a clear bit tells at once that no record of a byte is there, so
// searches over a range of bytes skip their empty buckets a word at a time.
#pragma once

#include <cstdint>

template <uint32_t buckets>
struct bucket_bits {
    static_assert(buckets % 32 == 0 && (buckets & (buckets - 1)) == 0, "a power of two, whole words");
    uint32_t words[buckets / 32] = {};

    // Calls `visit` (word, mask) for the bits of `length` bytes from `address`.
    template <class Visit>
    void for_range(const void* address, uint32_t length, Visit visit) {
        if (length >= buckets) {
            for (uint32_t& w : words) visit(w, ~0u);
            return;
        }
        uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & (buckets - 1);
        while (length) {
            const uint32_t bit = i & 31;
            const uint32_t n = length < 32 - bit ? length : 32 - bit;
            visit(words[i >> 5], (n == 32 ? ~0u : (1u << n) - 1) << bit);
            length -= n;
            i = (i + n) & (buckets - 1);
        }
    }
    void set(const void* address, uint32_t length) {
        for_range(address, length, [](uint32_t& w, uint32_t mask) { w |= mask; });
    }
    void clear(const void* address, uint32_t length) {
        for_range(address, length, [](uint32_t& w, uint32_t mask) { w &= ~mask; });
    }
    bool any(const void* address, uint32_t length) {
        if (length <= 32) {
            // At most two words: one 64-bit window over them.
            const uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & (buckets - 1);
            const uint64_t window =
                words[i >> 5] | static_cast<uint64_t>(words[((i >> 5) + 1) & (buckets / 32 - 1)]) << 32;
            return (window >> (i & 31)) & ((uint64_t(1) << length) - 1);
        }
        uint32_t seen = 0;
        for_range(address, length, [&seen](uint32_t& w, uint32_t mask) { seen |= w & mask; });
        return seen != 0;
    }
    // The bit of the one byte at `address`.
    void set_one(const void* address) {
        const uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & (buckets - 1);
        words[i >> 5] |= 1u << (i & 31);
    }
    void clear_one(const void* address) {
        const uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & (buckets - 1);
        words[i >> 5] &= ~(1u << (i & 31));
    }
    bool test(const void* address) const {
        const uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & (buckets - 1);
        return words[i >> 5] & (1u << (i & 31));
    }
    void reset() {
        for (uint32_t& w : words) w = 0;
    }
};
