// Builds process procedures the way the code generator lays them out: the
// resume header (prologue and frame save), the recording of the trailer and
// resume addresses in the wait record, waits that return to the kernel and
// resume through a copy of the header, the trailer and the resume tail.
#pragma once

#include <vector>

#include "kernel_state.h"
#include "process.h"
#include "process_stack.h"
#include "x86_code.h"

class process_code {
public:
    explicit process_code(x86_code& code) : c_(code) {}

    // Starts the procedure with `locals` bytes of locals at [ebp-4] down.
    uint32_t begin(uint8_t locals) {
        start_ = c_.here();
        c_.enter(locals);
        c_.bytes({0x53, 0x56, 0x57});  // push ebx; push esi; push edi
        save_frame(locals);
        header_end_ = c_.here();
        // mov eax, [_thiswait]; mov [eax+20], trailer; mov [eax+24], slot
        c_.bytes({0xA1}), c_.u32(x86_code::address(&_thiswait));
        c_.bytes({0xC7, 0x40, 20}), trailer_field_ = c_.hole();
        c_.bytes({0xC7, 0x40, 24}), slot_field_ = c_.hole();
        locals_ = locals;
        return start_;
    }

    // A wait directly in the process body: the kernel entry at table word
    // +160, back to the kernel, and on resumption the header once more.
    void wait(const uint32_t* depends, const uint32_t* timeout) {
        c_.push_imm(x86_code::address(timeout));
        c_.push_imm(x86_code::address(depends));
        c_.bytes({0x68});
        uint32_t resume_field = c_.hole();
        c_.call_indirect(x86_code::address(kernel_word_at(kernel_abi::kKtDoStdWait)));
        c_.add_esp(12);
        to_trailer_.push_back(c_.jmp_forward());
        x86_code::fill_abs(resume_field, c_.here());
        copy_header();
    }

    // Ends the loop body and lays down the trailer and the resume tail.
    void end(uint32_t loop_start) {
        c_.jmp(loop_start);
        uint32_t trailer = c_.here();
        c_.bytes({0x5F, 0x5E, 0x5B});  // pop edi; pop esi; pop ebx
        c_.leave_ret();
        x86_code::fill_abs(trailer_field_, trailer);
        for (uint32_t field : to_trailer_) x86_code::fill_rel(field, trailer);
        uint32_t slot = c_.hole();
        x86_code::fill_abs(slot_field_, slot);
        copy_header();
        c_.bytes({0x8B, 0x05}), c_.u32(slot);  // mov eax, [slot]
        c_.call(x86_code::address(reinterpret_cast<void*>(&resume_call)));
    }

    uint32_t here() const { return c_.here(); }

private:
    void save_frame(uint8_t locals) {
        c_.bytes({0x89, 0x25}), c_.u32(x86_code::address(&coroutine_state.saved_sp));
        c_.bytes({0xC7, 0x05}), c_.u32(x86_code::address(&coroutine_state.frame_size)), c_.u32(locals);
    }
    void copy_header() {
        const uint8_t* from = x86_code::pointer<uint8_t>(start_);
        for (uint32_t a = start_; a < header_end_; ++a) c_.bytes({*from++});
    }

    x86_code& c_;
    uint32_t start_ = 0, header_end_ = 0, trailer_field_ = 0, slot_field_ = 0;
    uint8_t locals_ = 0;
    std::vector<uint32_t> to_trailer_;
};
