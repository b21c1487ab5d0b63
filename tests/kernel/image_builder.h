// Builds small design images of hand-written machine code for tests that
// run them through the kernel or the batch simulator: data after the
// kernel table, code after the data, with rebased addresses and import
// fields the loader binds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_writer.h"
#include "kernel_abi.h"

namespace test_image {

class image_builder {
public:
    std::string bytes() const { return w_.bytes(); }
    // The parts of the image as they stand, for a test that changes them.
    const image_writer& writer() const { return w_; }

protected:
    image_builder() {
        w_.data_size = 4096;
        data_ = 256;
        zero_ = add_data(dword(0));
        location_ = add_string("design.vhd:");
        code_ = w_.data_size;
    }
    void set_init_lists(const std::vector<uint32_t>& entries) {
        std::string lists;
        for (uint32_t e : entries) lists += dword(e);
        w_.init_lists = lists + dword(uint32_t(-1));
    }
    uint32_t add_data(const std::string& bytes) {
        const uint32_t at = data_;
        w_.put(at, bytes);
        data_ += (static_cast<uint32_t>(bytes.size()) + 3) / 4 * 4;
        return at;
    }
    // Characters, then the string value that points at them.
    uint32_t add_string(const std::string& text) {
        const uint32_t chars = add_data(text + '\0');
        const uint32_t n = static_cast<uint32_t>(text.size());
        const uint32_t value = add_data(dword(chars) + dword(1) + dword(1) + dword(n) + dword(n));
        w_.rebase.push_back(value);
        return value;
    }
    void code(const std::string& bytes) {
        w_.put(code_, bytes);
        code_ += static_cast<uint32_t>(bytes.size());
    }
    // An absolute address inside the image: rebased when the image loads.
    void address(uint32_t offset) {
        w_.rebase.push_back(code_);
        code(dword(offset));
    }
    // A field the loader binds to a kernel routine or variable.
    void import(int32_t kind) {
        w_.imports.emplace_back(code_, kind);
        code(dword(0));
    }
    void push_address(uint32_t offset) {
        code("\x68");
        address(offset);
    }
    void push(uint32_t value) { code("\x68" + dword(value)); }
    void call_table_word(uint32_t offset) {
        code("\xFF\x15");
        address(offset);
    }
    void call(uint32_t target) { code("\xE8" + dword(target - (code_ + 5))); }
    // assert_violation(message, location, severity, line)
    void report(uint32_t message, int32_t severity, int32_t line) {
        push(static_cast<uint32_t>(line));
        push(static_cast<uint32_t>(severity));
        push_address(location_);
        push_address(message);
        call_table_word(kernel_abi::kKtAssertViolation);
        code("\x83\xC4\x10");  // add esp, 16
    }

    test_image::image_writer w_;
    uint32_t data_ = 0, code_ = 0, zero_ = 0, location_ = 0;
};

}  // namespace test_image
