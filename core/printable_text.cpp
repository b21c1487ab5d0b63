/*
 * Makes a zero-terminated string fit for a message: one pass over the bytes copies plain ASCII and
 * accepted multi-byte sequences, and turns each other byte into an escape.
 */
#include "printable_text.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at `s`,
// or 0.
int utf8_sequence(const unsigned char* s) {
    int length = s[0] >= 0xF0 && s[0] <= 0xF4 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 && s[0] <= 0xDF ? 2 : 0;
    if (length == 0 || s[0] > 0xF4) return 0;
    // The terminating zero is no continuation byte, so a sequence cut short ends the check here
    // without reading past the string.
    for (int i = 1; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string printable(const char* text) {
    std::string shown;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        if (*s >= 0x20 && *s < 0x7F) {
            shown += static_cast<char>(*s++);
            continue;
        }
        int length = *s >= 0x80 ? utf8_sequence(s) : 0;
        if (length) {
            shown.append(reinterpret_cast<const char*>(s), length);
            s += length;
            continue;
        }
        char escaped[5];
        snprintf(escaped, sizeof escaped, "\\x%02X", *s++);
        shown += escaped;
    }
    return shown;
}
