/*
 * Moves whole codes and requests over pipes as little-endian bytes. The encode functions build a
 * request as one string, while the reading side takes it apart piece by piece: read_code first,
 * then the payload that belongs to that code. Nothing in the stream marks a boundary, so both
 * sides must agree on each field's size.
 */
#include "request_pipe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

byte_pipe::byte_pipe() {
    // Close-on-exec keeps a program started from here from holding a write end open, which would
    // keep the reader from seeing the end of the stream.
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
}

byte_pipe::~byte_pipe() {
    close(fds_[0]);
    close(fds_[1]);
}

// One read may return fewer bytes than asked for, so the loop goes on until the buffer is full.
// After false, part of the data may already have been consumed.
bool read_exact(int fd, void* buffer, size_t size) {
    char* at = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void* buffer, size_t size) {
    const char* at = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

static void append_le(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool write_code(int fd, uint32_t code) {
    std::string bytes;
    append_le(&bytes, code, 4);
    return write_all(fd, bytes.data(), 4);
}

// The top byte is widened to unsigned before its shift, as it could otherwise run into the sign
// bit of an int.
bool read_code(int fd, uint32_t* code) {
    unsigned char bytes[4];
    if (!read_exact(fd, bytes, 4)) return false;
    *code = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// The flag takes four bytes like the code, so the name "ab" makes 4 + 4 + 3 = 11 bytes. A null
// name and an empty one give the same request.
std::string encode_initialise_request(bool reload, const char* setup_name) {
    std::string bytes;
    append_le(&bytes, request_codes::initialise, 4);
    append_le(&bytes, reload ? 1 : 0, 4);
    if (setup_name) bytes.append(setup_name);
    bytes.push_back('\0');
    return bytes;
}

std::string encode_run_request(uint64_t duration_fs) {
    std::string bytes;
    append_le(&bytes, request_codes::run, 4);
    append_le(&bytes, duration_fs, 8);
    return bytes;
}

// The name is read byte by byte up to its NUL, so that a request ends exactly
// where the next one starts whatever the name's length.
bool read_setup_name(int fd, std::string* name) {
    name->clear();
    for (;;) {
        char c;
        if (!read_exact(fd, &c, 1)) return false;
        if (c == '\0') return true;
        // Checked after the NUL test, so a name of exactly 1023 characters is accepted and a
        // 1024th character fails.
        if (name->size() == max_setup_name_length) return false;
        name->push_back(c);
    }
}
