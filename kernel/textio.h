// Package TEXTIO on line buffers: READLINE and WRITELINE on the file
// records (the standard files go through the front end's hooks), READ and
// WRITE of the eight TEXTIO value kinds, and ENDLINE.
#pragma once

#include <cstdint>

#include "string_value.h"

// A LINE variable holds the address of one of these, or null. Its direction
// is one byte (1 ascending); only the low byte of the word is read.
using line_object = string_value;

// The value kinds in the low byte of the kind word of READ and WRITE.
enum textio_kind : int32_t {
    kTextBit = 0,
    kTextBitVector = 1,
    kTextBoolean = 2,
    kTextCharacter = 3,
    kTextInteger = 4,
    kTextReal = 5,
    kTextString = 6,
    kTextTime = 7,
};
// The kind-word bit that asks READ for its GOOD result.
constexpr int32_t text_wants_good = 256;

// A time in the unit 10^k femtoseconds as "%g" text, in a buffer shared by
// every call (valid until the next one on the thread).
const char* time_to_unit_text(const int64_t* time, int k);

extern "C" {
void _readline(int32_t id, line_object** line);
void _writeline(int32_t id, line_object** line);
// GOOD is a VHDL boolean: one byte, with other objects right after it.
void _readf(int32_t kind_word, line_object** line, void* destination, uint8_t* good);
// One routine for _writef1, _writef2 and _writef3: the sixth argument is the
// number of digits of a real or the address of the unit of a time.
int32_t _writef(int32_t kind, line_object** line, uintptr_t value, int32_t justified, int32_t width,
                uintptr_t digits_or_unit);
int32_t _endline(const line_object* line);
}

// Binds the TEXTIO words of the kernel table.
void register_textio_entries();
