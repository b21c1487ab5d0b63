// The header that opens every object file: magic bytes, format version and
// the language mode, followed by the source name.
#pragma once
#include <cstdint>
#include <cstdio>

enum { OBJECT_HEADER_SIZE = 7, OBJECT_FORMAT_VERSION = 9 };
extern const uint8_t object_magic[5];
enum { MODE_BYTE_VHDL93 = 0x5D, MODE_BYTE_VHDL87 = 0x57 };

// VHDL-93 mode (1) or VHDL-87 mode (0); set by the tools' -87 option.
extern int32_t vhdl93;

// Writes the header (mode byte from `vhdl93`) and the source name; false
// when a write fails.
bool write_object_header(FILE* f, const char* source_name);
// True when the first bytes of the file are an object file's magic bytes.
bool has_object_magic(const char* path);
