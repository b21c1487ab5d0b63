// Checked reading of a design image file. Every read is checked against the
// end of the file: a short or truncated image ends the kernel entry with an
// error that names the file, so no reader ever loops on a stale value or
// builds records from bytes that are not there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class image_reader {
public:
    // Takes over an open file; name is the file's name for messages.
    image_reader(FILE* file, const char* name);
    ~image_reader();
    image_reader(const image_reader&) = delete;
    image_reader& operator=(const image_reader&) = delete;

    const std::string& name() const { return name_; }
    // Bytes left between the read position and the end of the file.
    uint64_t remaining() const { return size_ - position_; }

    // Each of these reads or ends the kernel entry (sim_fatal).
    void read_bytes(void* out, uint32_t n);
    uint8_t read_byte();
    uint32_t read_dword();
    int32_t read_int() { return static_cast<int32_t>(read_dword()); }
    // Text up to and including its NUL byte (the NUL is not kept).
    std::string read_text();
    // Ends the entry unless the file ends with the check trailer and the sum
    // of the bytes before it agrees; leaves the trailer out of the bytes read.
    void check_trailer();
    // Ends the entry unless n more bytes are there.
    void need(uint64_t n);

    // The one message of a damaged, truncated or foreign file: names the file
    // and says it is damaged or was written by another version.
    [[noreturn]] void damaged();

private:
    FILE* file_;
    std::string name_;
    uint64_t size_;
    uint64_t position_;
};
