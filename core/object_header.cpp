/*
 * Writes the seven header bytes and the source name that open an object file, and tests a file for
 * the magic bytes alone.
 */
#include "object_header.h"

#include <cstring>

const uint8_t object_magic[5] = {0x0D, 0xA3, 0x04, 0x42, 0xD7};
int32_t vhdl93 = 1;

bool write_object_header(FILE* f, const char* source_name) {
    uint8_t header[OBJECT_HEADER_SIZE];
    memcpy(header, object_magic, sizeof object_magic);
    header[5] = OBJECT_FORMAT_VERSION;
    header[6] = vhdl93 ? MODE_BYTE_VHDL93 : MODE_BYTE_VHDL87;
    // Counts the terminating zero, so that it is written too and ends the name.
    size_t len = strlen(source_name) + 1;
    return fwrite(header, 1, sizeof header, f) == sizeof header &&
           fwrite(source_name, 1, len, f) == len;
}

bool has_object_magic(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    uint8_t buf[sizeof object_magic];
    // A file shorter than the five magic bytes gives false.
    bool ok = fread(buf, 1, sizeof buf, f) == sizeof buf && memcmp(buf, object_magic, sizeof buf) == 0;
    fclose(f);
    return ok;
}
