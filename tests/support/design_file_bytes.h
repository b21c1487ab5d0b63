// The bytes of elaborated design files in tests: their records apart from
// the check at their end, and records sealed with a check, so that a test
// can change a record and still have the reader look at it.
#pragma once
#include <cstdint>
#include <string>

#include "check_sum.h"
#include "design_file_check.h"

// The records of a design file: its bytes before the check ("" when the
// file is too short to hold one).
inline std::string design_records(const std::string& file) {
    if (file.size() < (size_t)DESIGN_CHECK_BYTES) return "";
    return file.substr(0, file.size() - DESIGN_CHECK_BYTES);
}

// Records followed by their check, as the elaborator ends a design file.
inline std::string with_design_check(const std::string& records) {
    uint32_t sum = crc32_update(0, reinterpret_cast<const uint8_t*>(records.data()), records.size());
    std::string file = records;
    for (uint32_t v : {DESIGN_CHECK_TAG, sum})
        for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
    return file;
}
