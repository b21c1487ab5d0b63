// The check sum that the suite's binary files carry at their end: CRC-32
// with the common reflected polynomial 0xEDB88320, start and final value
// 0xFFFFFFFF. Damage to a file's bytes that its form cannot show (a changed
// value, a changed count that still fits) shows in the sum.
#pragma once
#include <cstddef>
#include <cstdint>

// Continues a sum over n more bytes; start with 0.
inline uint32_t crc32_update(uint32_t sum, const uint8_t* bytes, size_t n) {
    struct table_t {
        uint32_t entry[256];
        table_t() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entry[i] = c;
            }
        }
    };
    static const table_t table;
    uint32_t c = ~sum;
    for (size_t i = 0; i < n; ++i) c = table.entry[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
