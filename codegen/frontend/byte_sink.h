// Bytes of a file being built in memory, little-endian, so that a file is
// written in one piece and only when it is complete.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct byte_sink_t {
    std::vector<uint8_t> bytes;

    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // The text and its NUL byte.
    void text(const char* s) { raw(s, strlen(s) + 1); }
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};
