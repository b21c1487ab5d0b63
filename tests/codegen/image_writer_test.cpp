// The image writer: relocations patched into the image bytes in any order
// they arrive, rebase offsets that vxdump finds inside the image, and a
// write that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "asmsuif_386/asm_state.h"
#include "cg_session.h"
#include "factory.h"
#include "image_writer.h"
#include "messages.h"
#include "pipeline.h"
#include "run_tool.h"
#include "runtime_decls.h"
#include "scratch_dir.h"
#include "suif_asmutl/data_layout.h"
#include "type_builder.h"

namespace {

uint32_t word_at(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

VariableSymbol* placed(const char* name, long address) {
    auto* v = create_variable_symbol(rt.env, rt.q_int, IdString(name), false);
    rt.internals->get_symbol_table()->add_symbol(v);
    asm386::set_asm_addr(v, address);
    return v;
}

TEST(ImageWriter, RelocationsInAnyOrder) {
    cg_session();
    VariableSymbol* a = placed("_reloc_a", 0x400);
    VariableSymbol* b = placed("_reloc_b", 0x1000);
    std::vector<uint8_t> code(3000, 0);
    code[2000] = 8;  // an addend
    reset_fixups();
    add_reloc(2000, a, true);
    add_reloc(16, b, false);
    add_reloc(2500, b, true);
    ASSERT_TRUE(apply_relocations(code));
    EXPECT_EQ(word_at(code, 2000), 0x408u);
    EXPECT_EQ(word_at(code, 16), 0x1000u - 20);
    EXPECT_EQ(word_at(code, 2500), 0x1000u);
    EXPECT_EQ(code[1999], 0);
    EXPECT_EQ(code[2004], 0);

    struct Case {
        const char* what;
        uint32_t first, second;
    };
    const Case bad[] = {{"overlap", 100, 102}, {"same field twice", 100, 100}, {"past the end", 100, 2998}};
    for (const Case& c : bad) {
        reset_fixups();
        add_reloc(c.second, a, true);
        add_reloc(c.first, a, true);
        int32_t errors = error_count;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(apply_relocations(code)) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error_count, errors + 1) << c.what;
        error_count = errors;
    }
    reset_fixups();
}

// A global that holds the address of another: the image carries the
// address in place and one rebase offset for it, inside the image.
TEST(ImageWriter, AddressInDataIsRebased) {
    cg_session();
    auto* pointer = create_variable_symbol(rt.env, get_qualified_type_of(rt.void_ptr), IdString("_points_to_true"), false);
    rt.internals->get_symbol_table()->add_symbol(pointer);
    auto* init = create_expression_value_block(rt.env, create_symbol_address_expression(rt.env, rt.void_ptr, rt.true_));
    pointer->set_definition(create_variable_definition(rt.env, pointer, 32, init, true));

    ScratchDir dir;
    dir.write("image.bin", "");
    cg.code_path = dir.at("image.bin");
    cg.line_table = false;
    reset_fixups();
    begin_assembly();
    run_pipeline(nullptr);
    end_assembly();
    ASSERT_EQ(error_count, 0);
    FILE* out = fopen(dir.at("out.vx").c_str(), "wb");
    write_image(out, "top");
    fclose(out);
    cg.code_path.clear();
    ASSERT_EQ(error_count, 0);

    RunResult d = run_tool(tool_path("vxdump"), {"out.vx"}, dir.path());
    ASSERT_EQ(d.exit_code, 0) << d.err;
    uint32_t field = (uint32_t)asm386::get_asm_addr(pointer);
    EXPECT_NE(d.out.find("rebase 1\n  " + std::to_string(field) + "\n"), std::string::npos) << d.out;

    // The image section: tag 5, data size, image size, then the bytes.
    std::string file = dir.read("out.vx");
    std::vector<uint8_t> bytes(file.begin(), file.end());
    size_t image = 0;
    for (size_t at = 0; at + 12 < bytes.size() && !image; ++at)
        if (word_at(bytes, at) == 5 && word_at(bytes, at + 4) == (uint32_t)asm386::g_data_size &&
            word_at(bytes, at + 8) > word_at(bytes, at + 4))
            image = at + 12;
    ASSERT_NE(image, 0u);
    EXPECT_EQ(word_at(bytes, image + field), (uint32_t)asm386::get_asm_addr(rt.true_));
}

// The code and data bytes go to the image a piece at a time: a field that
// spans the end of a piece, the first and the last field of the image all
// get their relocation, every other byte comes through unchanged, and the
// check sum covers them (vxdump reads the file).
TEST(ImageWriter, RelocationsAcrossPiecesOfALargeImage) {
    cg_session();
    VariableSymbol* a = placed("_piece_a", 0x2000);
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    const uint32_t fields[] = {0, 65534, 131071, 199996};
    ScratchDir dir;
    dir.write("image.bin", bytes);
    cg.code_path = dir.at("image.bin");
    cg.line_table = false;
    reset_fixups();
    for (uint32_t f : fields) add_reloc(f, a, true);
    int data_size = asm386::g_data_size;
    asm386::g_data_size = 65536;
    FILE* out = fopen(dir.at("out.vx").c_str(), "wb");
    write_image(out, "top");
    fclose(out);
    cg.code_path.clear();
    asm386::g_data_size = data_size;
    ASSERT_EQ(error_count, 0);
    RunResult d = run_tool(tool_path("vxdump"), {"out.vx"}, dir.path());
    ASSERT_EQ(d.exit_code, 0) << d.err;

    std::string file = dir.read("out.vx");
    std::vector<uint8_t> written(file.begin(), file.end());
    size_t image = 0;
    for (size_t at = 0; at + 12 < written.size() && !image; ++at)
        if (word_at(written, at) == 5 && word_at(written, at + 8) == bytes.size()) image = at + 12;
    ASSERT_NE(image, 0u);
    std::vector<uint8_t> expected(bytes.begin(), bytes.end());
    for (uint32_t f : fields) {
        uint32_t value = word_at(expected, f) + 0x2000;
        for (int i = 0; i < 4; ++i) expected[f + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    ASSERT_LE(image + expected.size(), written.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + image));
}

TEST(ImageWriter, FailedWriteIsAnError) {
    cg_session();
    FILE* full = fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    dir.write("image.bin", std::string(300, '\0'));
    cg.code_path = dir.at("image.bin");
    int32_t errors = error_count;
    testing::internal::CaptureStdout();
    write_image(full, "top");
    std::string printed = testing::internal::GetCapturedStdout();
    fclose(full);
    cg.code_path.clear();
    EXPECT_EQ(error_count, errors + 1);
    EXPECT_NE(printed.find("C0144 : Error writing file"), std::string::npos) << printed;
    error_count = errors;
}

}  // namespace
