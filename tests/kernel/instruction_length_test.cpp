// The instruction-length decoder and the moving of displaced instructions
// to the resume trampoline.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruction_length.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

int32_t rel32_at(const std::vector<uint8_t>& code, size_t at) {
    int32_t v;
    memcpy(&v, code.data() + at, 4);
    return v;
}

TEST(instruction_length, lengths_of_the_encodings) {
    struct length_case {
        std::string code;
        size_t length;
    };
    const length_case cases[] = {
        {"\x90", 1},                                   // nop
        {"\x55", 1},                                   // push ebp
        {"\x89\xE5", 2},                               // mov ebp, esp
        {"\x83\xEC\x08", 3},                           // sub esp, 8
        {"\x81\xEC\x00\x01\x00\x00", 6},               // sub esp, 256
        {"\xC7\x05\x01\x02\x03\x04\x05\x06\x07\x08", 10},  // mov dword [abs], imm32
        {"\xC7\x45\xFC\x01\x00\x00\x00", 7},           // mov dword [ebp-4], imm32
        {"\x8B\x44\x24\x04", 4},                       // mov eax, [esp+4] (SIB, disp8)
        {"\x8B\x04\x25\x00\x00\x00\x00", 7},           // mov eax, [disp32] through SIB without base
        {"\x8B\x84\x24\x00\x01\x00\x00", 7},           // mov eax, [esp+256]
        {"\xA1\x00\x00\x00\x00", 5},                   // mov eax, [moffs]
        {"\x66\xB8\x01\x00", 4},                       // mov ax, 1
        {"\x66\x89\x45\xFC", 4},                       // mov [ebp-4], ax
        {"\x67\x8B\x46\x02", 4},                       // mov eax, [bp+2] (16-bit addressing)
        {"\xF3\xA5", 2},                               // rep movsd
        {"\xE8\x00\x00\x00\x00", 5},                   // call rel32
        {"\xEB\x05", 2},                               // jmp rel8
        {"\x0F\x84\x00\x00\x00\x00", 6},               // je rel32
        {"\x0F\xAF\xC1", 3},                           // imul eax, ecx
        {"\x0F\xB6\x45\x08", 4},                       // movzx eax, byte [ebp+8]
        {"\xF6\x45\x08\x01", 4},                       // test byte [ebp+8], 1
        {"\xF7\xD8", 2},                               // neg eax
        {"\xF7\xC1\x01\x00\x00\x00", 6},               // test ecx, 1
        {"\xD9\x05\x00\x00\x00\x00", 6},               // fld dword [abs]
        {"\xDE\xC9", 2},                               // fmulp
        {"\xDD\x5D\xF8", 3},                           // fstp qword [ebp-8]
        {"\xC2\x08\x00", 3},                           // ret 8
        {"\xC8\x10\x00\x00", 4},                       // enter 16, 0
        {"\x9A\x00\x00\x00\x00\x00\x00", 7},           // call far ptr16:32
        {"\xFF\x15\x00\x00\x00\x00", 6},               // call [abs]
        {"\x69\xC0\x10\x27\x00\x00", 6},               // imul eax, eax, 10000
        {std::string("\x0F\xFF", 2), 0},               // not an instruction here
    };
    for (const length_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes(c.code)));
        std::vector<uint8_t> code = bytes(c.code);
        code.resize(16, 0);
        EXPECT_EQ(instruction_length(code.data()), c.length);
    }
}

TEST(instruction_length, whole_instructions_are_copied_until_five_bytes) {
    // mov ebp, esp (2) + sub esp, 8 (3): exactly five; the copy ends there.
    std::vector<uint8_t> code = bytes(std::string("\x89\xE5\x83\xEC\x08\x90\x90\x90", 8));
    std::vector<uint8_t> out;
    size_t taken = 0;
    ASSERT_TRUE(relocate_instructions(code.data(), 0x1000, 0x9000, 5, &out, &taken));
    EXPECT_EQ(taken, 5u);
    EXPECT_EQ(out, std::vector<uint8_t>(code.begin(), code.begin() + 5));
    // push ebp (1) + mov [ebp-4], imm32 (7): eight bytes.
    code = bytes(std::string("\x55\xC7\x45\xFC\x01\x00\x00\x00\x90", 9));
    ASSERT_TRUE(relocate_instructions(code.data(), 0x1000, 0x9000, 5, &out, &taken));
    EXPECT_EQ(taken, 8u);
}

TEST(instruction_length, relative_targets_survive_the_move) {
    const uint32_t from = 0x10000, to = 0x80000;
    std::vector<uint8_t> out;
    size_t taken = 0;

    // call rel32: pushes the original return address, then jumps.
    std::vector<uint8_t> call = bytes(std::string("\xE8\x00\x01\x00\x00", 5));
    ASSERT_TRUE(relocate_instructions(call.data(), from, to, 5, &out, &taken));
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0], 0x68);
    EXPECT_EQ(static_cast<uint32_t>(rel32_at(out, 1)), from + 5);
    EXPECT_EQ(out[5], 0xE9);
    EXPECT_EQ(to + 10 + rel32_at(out, 6), from + 5 + 0x100);

    // jne rel8 widened to jne rel32, then the rest of the five bytes.
    std::vector<uint8_t> jcc = bytes(std::string("\x75\x10\x89\xE5\x90\x90", 6));
    ASSERT_TRUE(relocate_instructions(jcc.data(), from, to, 5, &out, &taken));
    EXPECT_EQ(taken, 5u);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0x85);
    EXPECT_EQ(to + 6 + rel32_at(out, 2), from + 2 + 0x10);

    // jmp rel8 backwards widened to jmp rel32.
    std::vector<uint8_t> jmp = bytes(std::string("\xEB\xF0\x90\x90\x90\x90", 6));
    ASSERT_TRUE(relocate_instructions(jmp.data(), from, to, 5, &out, &taken));
    EXPECT_EQ(out[0], 0xE9);
    EXPECT_EQ(to + 5 + rel32_at(out, 1), from + 2 - 0x10);

    // call [abs]: the return address pushed, then jmp [abs].
    std::vector<uint8_t> indirect = bytes(std::string("\xFF\x15\x44\x33\x22\x11", 6));
    ASSERT_TRUE(relocate_instructions(indirect.data(), from, to, 5, &out, &taken));
    EXPECT_EQ(out, bytes(std::string("\x68\x06\x00\x01\x00\xFF\x25\x44\x33\x22\x11", 11)));
}

TEST(instruction_length, instructions_that_cannot_move_are_refused) {
    const std::string refused[] = {
        std::string("\xE2\x10\x90\x90\x90\x90", 6),          // loop rel8
        std::string("\xEB\x01\x90\x90\x90\x90", 6),          // jump into the bytes taken
        std::string("\xFF\x14\x24\x90\x90\x90", 6),          // call [esp]: the push would move it
        std::string("\x0F\xFF\x90\x90\x90\x90", 6),          // unknown
    };
    for (const std::string& s : refused) {
        SCOPED_TRACE(testing::PrintToString(bytes(s)));
        std::vector<uint8_t> code = bytes(s), out;
        size_t taken = 0;
        EXPECT_FALSE(relocate_instructions(code.data(), 0x1000, 0x9000, 5, &out, &taken));
    }
}

}  // namespace
