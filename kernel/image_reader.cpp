/*
 * Reads a design image through a file handle while counting the position itself, so that each read
 * can be checked against the known size before any byte is fetched. The single-value reads go
 * through read_bytes, which calls need first and moves the position last. Every failure ends in
 * damaged, which does not return. check_trailer works on the handle directly and afterwards
 * shortens the size.
 */
#include "image_reader.h"

#include <sys/stat.h>

#include "hooks.h"
#include "image_format.h"

image_reader::image_reader(FILE* file, const char* name) : file_(file), name_(name), size_(0), position_(0) {
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) size_ = static_cast<uint64_t>(info.st_size);
    long at = ftell(file);
    if (at > 0) position_ = static_cast<uint64_t>(at);
}

image_reader::~image_reader() { fclose(file_); }

void image_reader::damaged() {
    std::string text = "S0011 : " + name_ + " is not a executable VHDL program (damaged or written by another version)";
    sim_fatal(text.c_str());
}

namespace {

uint32_t dword_at(const uint8_t* b) {
    return b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

}  // namespace

void image_reader::check_trailer() {
    using namespace image_format;
    // Every image the code generator writes ends with the trailer: a file
    // without it is cut short or has bytes added, and its code is not run.
    if (size_ < position_ + kCheckTrailerSize) damaged();
    // The sum covers the file from its first byte, including what was read before this call, so
    // the handle goes back to this place afterwards. position_ is not touched meanwhile.
    const long at = ftell(file_);
    const uint64_t summed = size_ - kCheckTrailerSize;
    uint8_t trailer[kCheckTrailerSize];
    if (fseek(file_, static_cast<long>(summed), SEEK_SET) != 0 || fread(trailer, 1, sizeof trailer, file_) != sizeof trailer)
        damaged();
    if (dword_at(trailer) != kCheckTag) damaged();
    if (fseek(file_, 0, SEEK_SET) != 0) damaged();
    uint32_t sum = 0;
    // Static: a fatal error leaves the kernel entry by a long jump.
    static uint8_t buffer[65536];
    for (uint64_t done = 0; done < summed;) {
        // The last block may be short: 70000 summed bytes are read as 65536 and then 4464.
        const size_t want = static_cast<size_t>(summed - done < sizeof buffer ? summed - done : sizeof buffer);
        if (fread(buffer, 1, want, file_) != want) damaged();
        sum = check_sum(sum, buffer, want);
        done += want;
    }
    if (sum != dword_at(trailer + 4) || fseek(file_, at, SEEK_SET) != 0) damaged();
    // From here on remaining() ends where the trailer begins.
    size_ = summed;
}

void image_reader::need(uint64_t n) {
    if (n > remaining()) damaged();
}

void image_reader::read_bytes(void* out, uint32_t n) {
    need(n);
    if (n > 0 && fread(out, 1, n, file_) != n) damaged();
    position_ += n;
}

uint8_t image_reader::read_byte() {
    uint8_t b;
    read_bytes(&b, 1);
    return b;
}

uint32_t image_reader::read_dword() {
    uint8_t b[4];
    read_bytes(b, 4);
    return dword_at(b);
}

std::string image_reader::read_text() {
    std::string text;
    for (;;) {
        // Text without a NUL ends in damaged() at the end of the file, so the loop cannot run on.
        uint8_t c = read_byte();
        if (c == 0) return text;
        text += static_cast<char>(c);
    }
}
