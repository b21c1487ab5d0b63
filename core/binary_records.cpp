#include "binary_records.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "messages.h"
#include "printable_text.h"

FILE* object_stream = nullptr;
FILE* code_file = nullptr;
std::string object_file_being_read;
std::string object_file_being_written;

namespace {

const char read_error[] = "C0190 : Error reading object file";

[[noreturn]] void fail_write() { object_write_failed(); }
// A file that ends early or holds a text too long is damaged; only a
// failure of the read itself is a read error. Both name the file when it is
// known.
[[noreturn]] void fail_read() {
    if (object_file_being_read.empty()) fatal_error(read_error);
    if (object_stream && ferror(object_stream))
        fatal_error(format_message("%s %s", read_error, object_file_being_read.c_str()));
    invalid_object_file();
}

void write_item(FILE* f, const void* bytes, size_t size) {
    if (!f || fwrite(bytes, size, 1, f) != 1) fail_write();
}

void read_item(void* bytes, size_t size) {
    if (!object_stream) fail_read();
    // Most items are a few bytes: taken straight from the stream's buffer,
    // without the locking and the general path of fread for each one.
    if (size <= 8) {
        uint8_t* out = static_cast<uint8_t*>(bytes);
        for (size_t i = 0; i < size; ++i) {
            int c = getc_unlocked(object_stream);
            if (c == EOF) fail_read();
            out[i] = static_cast<uint8_t>(c);
        }
        return;
    }
    if (fread(bytes, size, 1, object_stream) != 1) fail_read();
}

uint64_t double_bits(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads a NUL-terminated text one character at a time; `store` receives
// each character and returns false when there is no room for it.
template <typename Store>
void read_text_bytes(Store store) {
    for (;;) {
        if (!object_stream) fail_read();
        int c = fgetc(object_stream);
        if (c == EOF) fail_read();
        if (!store((char)c)) fail_read();
        if (c == 0) return;
    }
}

}  // namespace

[[noreturn]] void object_write_failed() {
    const int cause = errno;
    std::string detail = cause ? strerror(cause) : "the write did not complete";
    if (!object_file_being_written.empty()) detail = printable(object_file_being_written.c_str()) + ": " + detail;
    fatal_error("C0144 : Error writing object file", detail.c_str());
}

[[noreturn]] void invalid_object_file() {
    const std::string detail = object_file_being_read.empty()
                                   ? std::string("damaged or written by another version")
                                   : printable(object_file_being_read.c_str()) + ": damaged or written by another version";
    fatal_error("C0179 : Invalid object file", detail.c_str());
}

void put_int_le(uint8_t out[4], int32_t value) {
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; ++i) out[i] = (uint8_t)(v >> (8 * i));
}

int32_t get_int_le(const uint8_t in[4]) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (uint32_t)in[i] << (8 * i);
    return (int32_t)v;
}

void write_byte(FILE* f, int32_t value) {
    uint8_t b = (uint8_t)value;
    write_item(f, &b, 1);
}

void write_int(FILE* f, int32_t value) {
    uint8_t b[4];
    put_int_le(b, value);
    write_item(f, b, 4);
}

void write_double(FILE* f, double value) { write_int64(f, (int64_t)double_bits(value)); }

void write_int64(FILE* f, int64_t value) {
    uint64_t bits = (uint64_t)value;
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = (uint8_t)(bits >> (8 * i));
    write_item(f, b, 8);
}

void write_text(FILE* f, const char* text) {
    size_t len = strlen(text) + 1;
    if (len > BINARY_TEXT_MAX) fail_write();
    if (!f || fwrite(text, 1, len, f) != len) fail_write();
}

uint8_t read_byte() {
    uint8_t b;
    read_item(&b, 1);
    return b;
}

int32_t read_int() {
    uint8_t b[4];
    read_item(b, 4);
    return get_int_le(b);
}

double read_double() {
    uint64_t bits = (uint64_t)read_int64();
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

int64_t read_int64() {
    uint8_t b[8];
    read_item(b, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= (uint64_t)b[i] << (8 * i);
    return (int64_t)bits;
}

std::string read_text() {
    std::string text;
    read_text_bytes([&](char c) {
        if (c == 0) return true;
        if (text.size() + 2 > BINARY_TEXT_MAX) return false;
        text += c;
        return true;
    });
    return text;
}

void read_text(char* buf, int32_t capacity) {
    int32_t n = 0;
    read_text_bytes([&](char c) {
        if (n >= capacity) return false;
        buf[n++] = c;
        return true;
    });
}

int32_t read_count(int32_t min_element_bytes) {
    int32_t count = read_int();
    if (count < 0) fail_read();
    if (min_element_bytes <= 0 || count == 0) return count;
    // Only a regular file has a known end; elsewhere the reads themselves
    // stop at the first short read.
    struct stat st;
    long pos = ftell(object_stream);
    if (pos < 0 || fstat(fileno(object_stream), &st) != 0 || !S_ISREG(st.st_mode)) return count;
    int64_t rest = (int64_t)st.st_size - pos;
    if ((int64_t)count * min_element_bytes > rest) fail_read();
    return count;
}

namespace {

// The conversion letter of a format unit, as the type of value it takes.
char value_type(char letter) {
    switch (letter) {
    case 'c': return 'c';
    case 'd': case 'l': return 'd';
    case 'f': return 'f';
    case 's': return 's';
    default: return 0;
    }
}

}  // namespace

// Both walks take the format three characters at a time and stop after a
// unit whose following character is the terminating NUL. A unit is checked
// before anything of it is written or read; a missing separator is found
// after the field has moved.
void bprintf_args(FILE* f, const char* fmt, const bprintf_arg* args, int count) {
    static const char bad_format[] = "C0034 : Internal error: bprintf";
    if (!*fmt) {
        if (count != 0) fatal_error(bad_format);
        return;
    }
    for (int i = 0;; ++i) {
        char type = value_type(fmt[1]);
        if (type == 0 || i >= count) fatal_error(bad_format);
        const bprintf_arg& a = args[i];
        if ((type == 'c' ? 'd' : type) != a.type || (type == 's' && !a.text)) fatal_error(bad_format);
        switch (type) {
        case 'c': write_byte(f, a.number); break;
        case 'd': write_int(f, a.number); break;
        case 'f': write_double(f, a.real); break;
        default: write_text(f, a.text); break;
        }
        if (fmt[2] == 0) fatal_error(bad_format);
        fmt += 3;
        if (*fmt == 0) {
            if (i + 1 != count) fatal_error(bad_format);
            return;
        }
    }
}

void bscanf_args(const char* fmt, const bscanf_arg* args, int count) {
    static const char bad_format[] = "C0034 : Internal error: bscanf";
    if (!*fmt) {
        if (count != 0) fatal_error(bad_format);
        return;
    }
    for (int i = 0;; ++i) {
        char type = value_type(fmt[1]);
        if (type == 0 || i >= count || args[i].type != type || !args[i].target) fatal_error(bad_format);
        void* target = args[i].target;
        switch (type) {
        case 'c': *static_cast<char*>(target) = (char)read_byte(); break;
        case 'd': *static_cast<int32_t*>(target) = read_int(); break;
        case 'f': *static_cast<double*>(target) = read_double(); break;
        default: *static_cast<std::string*>(target) = read_text(); break;
        }
        if (fmt[2] == 0) fatal_error(bad_format);
        fmt += 3;
        if (*fmt == 0) {
            if (i + 1 != count) fatal_error(bad_format);
            return;
        }
    }
}
