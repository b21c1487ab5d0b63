// Hand-written i386 machine code for the kernel's tests: a small buffer of
// executable memory and the few instructions that process procedures and
// subprograms of a design image use, with absolute addresses as a loaded
// image has them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <gtest/gtest.h>

#include "exec_memory.h"

class x86_code {
public:
    explicit x86_code(size_t size = 4096) : size_(size) {
        base_ = static_cast<uint8_t*>(map_executable(size));
        EXPECT_NE(base_, nullptr);
    }
    ~x86_code() { unmap_executable(base_, size_); }
    x86_code(const x86_code&) = delete;
    x86_code& operator=(const x86_code&) = delete;

    // Address of the next byte.
    uint32_t here() const { return address(base_ + used_); }

    void bytes(std::initializer_list<uint8_t> list) {
        for (uint8_t b : list) base_[used_++] = b;
    }
    void u32(uint32_t value) {
        memcpy(base_ + used_, &value, 4);
        used_ += 4;
    }
    // A 4-byte field to fill later; returns its address.
    uint32_t hole() {
        uint32_t at = here();
        u32(0);
        return at;
    }
    static void fill_abs(uint32_t field, uint32_t value) { memcpy(pointer(field), &value, 4); }
    static void fill_rel(uint32_t field, uint32_t target) { fill_abs(field, target - (field + 4)); }

    void push_imm(uint32_t v) { bytes({0x68}), u32(v); }
    void call(uint32_t target) {
        bytes({0xE8});
        fill_rel(hole(), target);
    }
    // call dword [address]
    void call_indirect(uint32_t address) { bytes({0xFF, 0x15}), u32(address); }
    void add_esp(uint8_t n) { bytes({0x83, 0xC4, n}); }
    // Returns the field of a forward jmp rel32.
    uint32_t jmp_forward() {
        bytes({0xE9});
        return hole();
    }
    void jmp(uint32_t target) {
        bytes({0xE9});
        fill_rel(hole(), target);
    }
    // mov dword [ebp+disp8], imm32
    void store_local(int8_t disp, uint32_t v) { bytes({0xC7, 0x45, static_cast<uint8_t>(disp)}), u32(v); }
    // mov [address], eax
    void store_eax(uint32_t address) { bytes({0xA3}), u32(address); }
    // push ebp; mov ebp, esp; sub esp, n
    void enter(uint8_t locals) { bytes({0x55, 0x89, 0xE5, 0x83, 0xEC, locals}); }
    void leave_ret() { bytes({0xC9, 0xC3}); }

    static uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
    template <class T>
    static T* pointer(uint32_t a) {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(a));
    }
    static void* pointer(uint32_t a) { return reinterpret_cast<void*>(static_cast<uintptr_t>(a)); }

private:
    uint8_t* base_;
    size_t size_;
    size_t used_ = 0;
};
