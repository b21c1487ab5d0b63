// Design images built for source-level debugging: hand-written process code
// with a line table for the source file "top.vhd", loaded and initialised
// through the kernel's own entry points.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints.h"
#include "capture_hooks.h"
#include "image_builder.h"
#include "image_loader.h"
#include "kernel_init.h"
#include "run_loop.h"
#include "scratch_dir.h"

namespace line_image {

constexpr uint32_t kTopFile = 500;
constexpr sim_time ns = 1000000;

// Adds line marks and a file name to the image builder.
class line_builder : public test_image::image_builder {
public:
    line_builder() { w_.names = {{kTopFile, "top.vhd"}}; }

    // A line-table entry at the current end of the code.
    void mark(int32_t line, uint8_t kind) { w_.lines.push_back({code_, line, kTopFile, kind}); }

    uint32_t code_offset() const { return code_; }
    uint32_t zero() const { return zero_; }

    // The process's first run (at initialisation) waits `first_ns`; later
    // runs start at the returned label. A process procedure's prologue.
    uint32_t process_start(uint32_t first_ns) {
        state_ = add_data(test_image::dword(0));
        const uint32_t delay = add_data(test_image::dword(first_ns * 1000000u) + test_image::dword(0));
        entry_ = code_;
        code("\x55\x89\xE5");                                              // push ebp; mov ebp, esp
        code("\x83\x3D"), address(state_), code(std::string("\x00", 1));  // cmp dword [state], 0
        code("\x75");                                                      // jne body
        const uint32_t jump = code_;
        code(std::string(1, '\0'));
        code("\xC7\x05"), address(state_), code(test_image::dword(1));  // mov dword [state], 1
        wait_return(delay);
        w_.image[jump] = static_cast<char>(code_ - (jump + 1));
        set_init_lists({entry_});
        return code_;
    }

    // wait (for `delay` or for ever), resuming at the process entry; back to the kernel.
    void wait_return(uint32_t delay) {
        if (delay)
            push_address(delay);
        else
            push(0);
        push_address(zero_);
        push_address(entry_);
        call_table_word(kernel_abi::kKtDoStdWait);
        code("\x83\xC4\x0C\x5D\xC3");  // add esp, 12; pop ebp; ret
    }

    using image_builder::add_data;
    using image_builder::add_string;
    using image_builder::address;
    using image_builder::call;
    using image_builder::code;
    using image_builder::import;
    using image_builder::push;
    using image_builder::push_address;
    using image_builder::report;

private:
    uint32_t state_ = 0, entry_ = 0;
};

class line_image_test : public ::testing::Test {
protected:
    void SetUp() override { register_scheduler_imports(); }
    void TearDown() override { unload_bin(); }

    void load(const line_builder& b) {
        dir_.write("top.vx", b.bytes());
        ASSERT_EQ(load_bin(dir_.at("top.vx").c_str()), 1);
        init_kernel(nullptr, 0);
        ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    }
    void run_for(sim_time duration) { run_kernel(&duration); }

    uint32_t address_at(uint32_t offset) const {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image_base())) + offset;
    }
    template <class T>
    T value_at(uint32_t offset) const {
        T v;
        memcpy(&v, image_base() + offset, sizeof v);
        return v;
    }
    std::string code_bytes() const {
        return std::string(image_base() + image_data_size(), image_size() - image_data_size());
    }
    std::string position() const {
        char text[64];
        current_position(text, sizeof text);
        return text;
    }
    std::string add(const char* where) {
        char name[64];
        add_breakpoint(where, name, sizeof name);
        return name;
    }

    ScratchDir dir_;
    capture_hooks hooks_;
};

}  // namespace line_image
