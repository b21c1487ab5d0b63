// Binary records: the one place where the compiler tools turn values into the
// bytes of their files and back. A format looks like a printf format read in
// units of three characters (lead, conversion letter, separator), but what is
// written is the raw value, and the separators are never stored:
//
//   c  one byte (the low byte of an int)
//   d  int32, 4 bytes little-endian
//   l  the same as d; used for element counts
//   f  double, 8 bytes IEEE 754 little-endian
//   s  the characters of a text and one NUL byte
//
// The byte order is built explicitly, so the files are the same on every
// build. Every failure goes through fatal_error, which unwinds: a caller never
// continues after a failed read or write. The values are checked against
// their conversions: a pointer or a wrong type cannot reach a conversion.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// The stream of the object file (or elaborated design file) being written or
// read. bscanf and the read_* functions always read from it.
extern FILE* object_stream;
// The current code stream: where the statement and operand writers write.
// The analyzer points it at its code files; the object writer points it at
// object_stream for a moment to write expressions into symbol records.
extern FILE* code_file;
// The name of the object file being read, for messages; empty when unknown.
// Set by open_object_file (and by tools that open such files themselves).
extern std::string object_file_being_read;
// The object or design file being written (its final name), for the
// message of a failed write; set by the tool that opens it.
extern std::string object_file_being_written;

// The fatal "C0144 : Error writing object file", then "<name>: <cause>"
// on a line of its own, naming object_file_being_written and the cause in
// errno: a full disk ("No space left on device") and a file beyond the
// size limit ("File too large") are told apart.
[[noreturn]] void object_write_failed();

// The one message for an input file whose contents do not hold together:
// fatal "C0179 : Invalid object file", then "<name>: damaged or written by
// another version" on a line of its own, naming object_file_being_read. A file cut short, a count, id
// or number out of range, a record or statement of an unknown kind and a
// reference that resolves to nothing all end here; "Internal error" stays
// for faults of the tools themselves.
[[noreturn]] void invalid_object_file();

// The longest text a file may hold, its NUL included. A longer one is a read
// error; writers refuse it too, so every file written can be read back.
enum { BINARY_TEXT_MAX = 65536 };

// One value handed to bprintf, or one target handed to bscanf, with the
// conversion letters it may meet: 'd' for c, d and l; 'f' for f; 's' for s.
struct bprintf_arg {
    char type;
    int32_t number;
    double real;
    const char* text;
};
struct bscanf_arg {
    char type;   // 'c' for c; 'd' for d and l; 'f' for f; 's' for s
    void* target;
};

void bprintf_args(FILE* f, const char* fmt, const bprintf_arg* args, int count);
void bscanf_args(const char* fmt, const bscanf_arg* args, int count);

template <typename T>
bprintf_arg bprintf_arg_of(const T& value) {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        static_assert(sizeof(T) <= sizeof(int32_t), "bprintf integers are 32 bits");
        return {'d', (int32_t)value, 0.0, nullptr};
    } else if constexpr (std::is_floating_point_v<T>) {
        return {'f', 0, (double)value, nullptr};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {'s', 0, 0.0, value.c_str()};
    } else {
        static_assert(std::is_convertible_v<const T&, const char*>, "bprintf takes integers, doubles and texts");
        return {'s', 0, 0.0, value};
    }
}

template <typename T>
bscanf_arg bscanf_arg_of(T* target) {
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
        return {'c', target};
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return {'d', target};
    } else if constexpr (std::is_same_v<T, double>) {
        return {'f', target};
    } else {
        static_assert(std::is_same_v<T, std::string>, "bscanf takes char, int32_t, double and std::string targets");
        return {'s', target};
    }
}

// Writes the values under the format to `f`: an integer for c (its low
// byte), d and l, a double for f, a text (C string or std::string) for s.
// Fatal "C0144 : Error writing object file" on a short write, "C0034 :
// Internal error: bprintf" on a bad format or a value that does not match
// its conversion.
template <typename... A>
void bprintf(FILE* f, const char* fmt, const A&... values) {
    const bprintf_arg args[] = {bprintf_arg_of(values)..., bprintf_arg{0, 0, 0.0, nullptr}};
    bprintf_args(f, fmt, args, (int)sizeof...(A));
}

// Reads the fields under the format from object_stream into the targets: a
// char for c, an int32_t for d and l, a double for f, a std::string for s
// (bounded by BINARY_TEXT_MAX). A short read or an over-long text is fatal:
// invalid_object_file() when the file's name is known, else "C0190 : Error
// reading object file"; a failing read names the file with C0190.
// "C0034 : Internal error: bscanf" on a
// bad format or a target that does not match its conversion.
template <typename... A>
void bscanf(const char* fmt, A*... targets) {
    const bscanf_arg args[] = {bscanf_arg_of(targets)..., bscanf_arg{0, nullptr}};
    bscanf_args(fmt, args, (int)sizeof...(A));
}

// The same conversions one field at a time.
void write_byte(FILE* f, int32_t value);
void write_int(FILE* f, int32_t value);
void write_double(FILE* f, double value);
// An exact 64-bit count in the eight bytes a double takes.
void write_int64(FILE* f, int64_t value);
void write_text(FILE* f, const char* text);

uint8_t read_byte();
int32_t read_int();
double read_double();
int64_t read_int64();
std::string read_text();
// Reads a text into `buf` of `capacity` bytes; a longer one is a read error.
void read_text(char* buf, int32_t capacity);
// Reads a count of elements that take at least `min_element_bytes` each: a
// negative count, or one whose elements cannot fit in the rest of the file,
// is a read error. Guards every loop and allocation driven by a count.
int32_t read_count(int32_t min_element_bytes);

// The little-endian encodings themselves, for code that builds a file's
// bytes in memory.
void put_int_le(uint8_t out[4], int32_t value);
int32_t get_int_le(const uint8_t in[4]);
