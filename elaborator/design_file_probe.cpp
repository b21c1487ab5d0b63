/*
 * Reads the file strictly forwards, each helper leaving the stream at the next record, so the
 * first short read or mismatch ends the probe with false.
 */
#include "design_file_probe.h"

#include <cstdint>
#include <cstdio>

#include "binary_records.h"
#include "object_format.h"

namespace {

bool read_int(FILE* f, int32_t* value) {
    uint8_t bytes[4];
    if (fread(bytes, 1, sizeof bytes, f) != sizeof bytes) return false;
    *value = get_int_le(bytes);
    return true;
}

// The terminating zero must come within BINARY_TEXT_MAX bytes, itself included, which bounds the
// scan on a file of other content.
bool skip_text(FILE* f) {
    for (int n = 0; n < BINARY_TEXT_MAX; ++n) {
        int c = fgetc(f);
        if (c == EOF) return false;
        if (c == 0) return true;
    }
    return false;
}

bool starts_as_design_file(FILE* f) {
    int32_t count = 0, id = 0;
    if (!read_int(f, &count) || count < 0) return false;
    // A huge count from a foreign file still stops at end of file, since every entry must be read.
    for (int32_t i = 0; i < count; ++i)
        if (!read_int(f, &id) || !skip_text(f)) return false;
    int32_t units = 0;
    if (!read_int(f, &units) || units != 3) return false;
    const int32_t kinds[3] = {SK_ARCHITECTURE, SK_ENTITY, SK_PACKAGE};
    for (int32_t kind : kinds) {
        // The whole header is read, though only its kind is compared, to reach the next one.
        int32_t header[UNIT_HEADER_FIELDS];
        for (int32_t& field : header)
            if (!read_int(f, &field)) return false;
        if (header[UNIT_KIND] != kind) return false;
    }
    return true;
}

}  // namespace

bool is_design_file(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    bool yes = starts_as_design_file(f);
    fclose(f);
    return yes;
}
