#include "image_reader.h"

#include <sys/stat.h>

#include "hooks.h"

image_reader::image_reader(FILE* file, const char* name) : file_(file), name_(name), size_(0), position_(0) {
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) size_ = static_cast<uint64_t>(info.st_size);
    long at = ftell(file);
    if (at > 0) position_ = static_cast<uint64_t>(at);
}

image_reader::~image_reader() { fclose(file_); }

void image_reader::truncated() {
    std::string text = "S0011 : " + name_ + " is not a executable VHDL program";
    sim_fatal(text.c_str());
}

void image_reader::need(uint64_t n) {
    if (n > remaining()) truncated();
}

void image_reader::read_bytes(void* out, uint32_t n) {
    need(n);
    if (n > 0 && fread(out, 1, n, file_) != n) truncated();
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
    return b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

std::string image_reader::read_text() {
    std::string text;
    for (;;) {
        uint8_t c = read_byte();
        if (c == 0) return text;
        text += static_cast<char>(c);
    }
}
