/*
 * Writes, reads and inspects real files through the kernel's file entry points, then compares the
 * values, the captured error texts and the halt flag. The fixture builds a small type table and
 * its names in memory, so that a test can open a file by the name of its file type. Most tests
 * create a file, close it and open it again, because the header written by the first open is what
 * the second one is checked against. The file table, type table, name table, halt flag and working
 * directory are shared by the whole program, so setup and teardown reset them around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "file_objects.h"
#include "image_reader.h"
#include "image_writer.h"
#include "kernel_abi.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "scratch_dir.h"
#include "simtypes.h"

using namespace test_image;
using namespace image_format;

namespace {

// The same ids go into the name table and into the type descriptions, so the two must agree.
constexpr uint32_t integer_id = 263, bit_id = 132;

// The terminating zero is not counted: for "a.bin" the numbers after the text are 1, 1, 5, 5.
string_value sv(const char* t) { return {t, 1, 1, int32_t(strlen(t)), int32_t(strlen(t))}; }

std::string file_bytes(const std::string& path) { return read_file(path); }

#pragma pack(push, 1)
// Packing puts b at offset 4 directly after a and makes the record 5 bytes; with usual alignment
// it would take 8.
struct rec {
    int32_t a;
    uint8_t b;
};
#pragma pack(pop)

class FileObjects : public testing::Test {
protected:
    capture_hooks hooks;
    ScratchDir scratch;
    // Must stay declared after `scratch`, since members are initialised in order of declaration.
    // Tests also use it to predict the absolute path in "Could not open file" messages.
    std::string dir = scratch.path(), old_dir;

    void SetUp() override {
        // With a null buffer getcwd allocates the result itself, hence the free after copying it.
        char* cwd = getcwd(nullptr, 0);
        old_dir = cwd;
        free(cwd);
        // The tests use relative file names, which now land in the scratch directory.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        init_tmpmem();
        const char* names[] = {"integer", "bit", "a", "b", "c", "rec", "rec3", "rec_file", "rec3_file", "bits",
                               "bits_file", "word", "word_file"};
        // Runs parallel to `names`, entry by entry. The loop below counts by this array, so a name
        // and its id must be added together.
        const uint32_t ids[] = {integer_id, bit_id, 400, 401, 402, 500, 501, 510, 511, 520, 521, 530, 531};
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) add_name(names[i], ids[i]);
        std::string integer = scalar_type(kTypeInteger, integer_id), bit = scalar_type(kTypeBit, bit_id);
        // Element types come before the file types that refer to them: 510 is a file of 500, 511
        // of 501, 521 of 520 and 531 of 530. Record 501 is 500 with one more field, which gives
        // the mismatch test its pair; 520 leaves its bounds open while 530 fixes them at 0 to 3.
        std::string types = record_type(500, {{400, integer}, {401, bit}}) +
                            record_type(501, {{400, integer}, {401, bit}, {402, bit}}) +
                            type_header(kTypeFile, 510) + reference_type(500) +
                            type_header(kTypeFile, 511) + reference_type(501) + unconstrained_type(520, 1, bit) +
                            type_header(kTypeFile, 521) + reference_type(520) +
                            array_type(530, {{1, 0, 3}}, bit) + type_header(kTypeFile, 531) + reference_type(530) +
                            end_of_types();
        FILE* f = tmpfile();
        fwrite(types.data(), 1, types.size(), f);
        // The position stands at the end after the write; reading has to start at the first type.
        rewind(f);
        image_reader in(f, "types.vx");
        read_simtypes(in);
        resolve_simtypes();
        // Restarts the numbering of files, so that the first one a test opens gets 3.
        renew(sim_state().files);
        run_state().halt_flag = false;
    }
    void TearDown() override {
        renew(sim_state().files);
        reset_tmpmem();
        free_simtypes();
        clear_name_table();
        run_state().halt_flag = false;
        // Leaves the scratch directory before the fixture's members, and with them `scratch`, are
        // destroyed.
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
    }
    // Returns the file's id, or -1 on failure. A null `type` is passed on as a null pointer, for a
    // file without a known element type.
    int32_t open(const char* name, int32_t mode, const char* type) {
        string_value n = sv(name);
        if (!type) return _open_file(&n, mode, nullptr);
        string_value t = sv(type);
        return _open_file(&n, mode, &t);
    }
};

TEST_F(FileObjects, RecordsWrittenAreReadBackAndTheEndIsReported) {
    int32_t out = open("data.bin", kFileWrite, "rec_file");
    EXPECT_EQ(out, 3);
    rec one = {-7, 1}, two = {123456, 0};
    _write(out, &one);
    _write(out, &two);
    EXPECT_EQ(_close_file(out), 1);

    int32_t in = open("data.bin", kFileRead, "rec_file");
    // The id of the closed file is not given out again.
    EXPECT_EQ(in, 4);
    rec got = {};
    EXPECT_EQ(_endfile(in), 0);
    _read1(in, &got);
    EXPECT_EQ(int32_t(got.a), -7);
    EXPECT_EQ(int32_t(got.b), 1);
    _read1(in, &got);
    EXPECT_EQ(int32_t(got.a), 123456);
    EXPECT_EQ(int32_t(got.b), 0);
    // The end is reported as soon as the last value has been read, without an error; it takes one
    // more read to raise S0010 and halt.
    EXPECT_EQ(_endfile(in), 1);
    EXPECT_TRUE(hooks.errors.empty());
    EXPECT_FALSE(run_state().halt_flag);
    _read1(in, &got);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0010 : Read operation past end of data.bin file");
    EXPECT_TRUE(run_state().halt_flag);
}

TEST_F(FileObjects, HeaderDescribesTheRecordDepthFirst) {
    // Opening for writing and closing at once leaves the header alone in the file. In each type
    // word the kind sits in the low byte and the flags start at bit 8; a field's id comes before
    // its type, and a zero word ends the list.
    _close_file(open("h.bin", kFileWrite, "rec_file"));
    const std::string expected = dword(kTypeRecord | (simtype_read << 8)) + dword(400) +
                                 dword(kTypeInteger | (simtype_read << 8)) + dword(401) +
                                 dword(kTypeBit | ((simtype_read | simtype_one_byte) << 8)) + dword(0);
    EXPECT_EQ(file_bytes("h.bin"), expected);
}

TEST_F(FileObjects, ReadingWithARecordOfOneMoreFieldFails) {
    _close_file(open("data.bin", kFileWrite, "rec_file"));
    EXPECT_EQ(open("data.bin", kFileRead, "rec3_file"), -1);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0008 : File type does not agree with type of data.bin");
    EXPECT_TRUE(run_state().halt_flag);
}

TEST_F(FileObjects, TruncatedHeaderOrValueIsAnErrorNotALoop) {
    int32_t out = open("data.bin", kFileWrite, "rec_file");
    rec one = {1, 1};
    _write(out, &one);
    _close_file(out);
    const std::string whole = file_bytes("data.bin");
    // Ten bytes end inside the header, so the open itself has to fail.
    write_file("short_header.bin", whole.substr(0, 10));
    EXPECT_EQ(open("short_header.bin", kFileRead, "rec_file"), -1);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0].substr(0, 5), "S0008");

    // Cuts into the only value but keeps the header whole: the open succeeds and the read fails.
    write_file("short_value.bin", whole.substr(0, whole.size() - 2));
    // The failed open set the flag; clearing it lets the check below show that the read halts by
    // itself.
    run_state().halt_flag = false;
    int32_t in = open("short_value.bin", kFileRead, "rec_file");
    ASSERT_GT(in, 0);
    rec got;
    _read1(in, &got);
    ASSERT_EQ(hooks.errors.size(), 2u);
    EXPECT_EQ(hooks.errors[1], "S0010 : Read operation past end of short_value.bin file");
    EXPECT_TRUE(run_state().halt_flag);
    EXPECT_EQ(_endfile(in), 1);
}

TEST_F(FileObjects, AnArrayReadFromAFileWithoutElementTypeEndsTheFile) {
    write_file("raw.bin", "abcdef");
    int32_t in = open("raw.bin", kFileRead, nullptr);
    ASSERT_GT(in, 0);
    char data[4] = {};
    kernel_abi::_uvect_t v = {data, {{1, 1, 4, 4}}};
    int32_t length = -1;
    // Four bytes are asked for and six are there, yet without an element type the read counts as
    // past the end.
    _read2(in, &v, &length);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0010 : Read operation past end of raw.bin file");
    EXPECT_EQ(_endfile(in), 1);
}

TEST_F(FileObjects, UnconstrainedArraysCarryTheirBounds) {
    int32_t out = open("v.bin", kFileWrite, "bits_file");
    uint8_t five[5] = {1, 0, 1, 1, 0}, two[2] = {1, 1};
    // Bounds are given as direction, left, right, length: 0 to 4 with five elements, and 7 downto
    // 6 with two.
    kernel_abi::_uvect_t v5 = {five, {{1, 0, 4, 5}}}, v2 = {two, {{0, 7, 6, 2}}};
    _write(out, &v5);
    _write(out, &v2);
    _close_file(out);

    int32_t in = open("v.bin", kFileRead, "bits_file");
    uint8_t room[3] = {9, 9, 9};
    kernel_abi::_uvect_t dest = {room, {{1, 0, 2, 3}}};
    int32_t length = -1;
    _read2(in, &dest, &length);
    // The length is that of the value in the file, not the number of elements stored: five were
    // written, three fit.
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room), 3), std::string("\1\0\1", 3));
    memset(room, 9, 3);
    _read2(in, &dest, &length);  // the rest of the first value was skipped
    EXPECT_EQ(length, 2);
    // Only two elements arrive, so the third keeps the 9 it was filled with.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room), 3), std::string("\1\1\x9", 3));
    EXPECT_EQ(dest.info[0].length, 3);
    EXPECT_EQ(_endfile(in), 1);
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(FileObjects, ConstrainedArraysArePassedThroughACell) {
    int32_t out = open("w.bin", kFileWrite, "word_file");
    uint8_t word[4] = {1, 1, 0, 1};
    // The kernel gets the address of a pointer to the elements, not the address of the elements.
    uint8_t* cell = word;
    _write(out, &cell);
    _close_file(out);
    int32_t in = open("w.bin", kFileRead, "word_file");
    uint8_t got[4] = {};
    uint8_t* got_cell = got;
    _read1(in, &got_cell);
    EXPECT_EQ(memcmp(got, word, 4), 0);
}

TEST_F(FileObjects, FileOpenWithAndWithoutStatus) {
    int32_t id = open("missing.bin", kFileRead | declare_only, "rec_file");
    EXPECT_EQ(id, 3);
    // Declared, not open: ENDFILE is an error of the design.
    EXPECT_EQ(_endfile(id), 1);
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"S0016 : Invalid file descriptor (ENDFILE)"});
    EXPECT_TRUE(run_state().halt_flag);
    hooks.errors.clear();
    run_state().halt_flag = false;
    string_value name = sv("missing.bin");
    uint8_t status = 0xFF;
    _openfile93b(&status, id, &name, 0);
    // With a status argument the failure is told through the status alone: no message and no halt.
    // The variant without one, below, reports the same failure and halts.
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(hooks.errors.empty());
    EXPECT_FALSE(run_state().halt_flag);

    _openfile93a(id, &name, 0);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0005 : Could not open file " + dir + "/missing.bin");
    EXPECT_TRUE(run_state().halt_flag);

    string_value created = sv("made.bin");
    _openfile93b(&status, id, &created, 1);
    EXPECT_EQ(status, 0);
    // The file is still open from the call before, which gives status 1 and not the 2 of a failed
    // open.
    _openfile93b(&status, id, &created, 1);
    EXPECT_EQ(status, 1);
    _openfile93a(id, &created, 1);
    EXPECT_EQ(hooks.errors.back(), "S0028 : File already open (FILE_OPEN)");
    _closefile93(id);
    EXPECT_EQ(_endfile(id), 1);
    _openfile93b(&status, id, &created, 0);  // the record stayed in the table
    EXPECT_EQ(status, 0);
}

TEST_F(FileObjects, AppendModeCreatesAMissingFileThenAppendsToIt) {
    rec one = {1, 1}, two = {2, 0}, got = {};
    int32_t out = open("log.bin", kFileAppend, "rec_file");
    ASSERT_GT(out, 0);
    _write(out, &one);
    _close_file(out);
    out = open("log.bin", kFileAppend, "rec_file");  // the header is checked, then kept
    ASSERT_GT(out, 0);
    _write(out, &two);
    _close_file(out);
    int32_t in = open("log.bin", kFileRead, "rec_file");
    _read1(in, &got);
    EXPECT_EQ(int32_t(got.a), 1);
    // Reading 2 straight after 1 shows that the second open added no second header between the
    // values.
    _read1(in, &got);
    EXPECT_EQ(int32_t(got.a), 2);
    EXPECT_EQ(_endfile(in), 1);
    EXPECT_TRUE(hooks.errors.empty());

    // A file that cannot be made is still an open failure.
    int32_t id = open("later.bin", kFileRead | declare_only, "rec_file");
    string_value nowhere = sv("no/such/dir.bin");
    uint8_t status_and_next[2] = {0xFF, 0x5A};  // the status is one byte
    _openfile93b(status_and_next, id, &nowhere, 2);
    EXPECT_EQ(status_and_next[0], 2);
    EXPECT_EQ(status_and_next[1], 0x5A);
    EXPECT_TRUE(hooks.errors.empty());
    _openfile93a(id, &nowhere, 2);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0005 : Could not open file " + dir + "/no/such/dir.bin");
}

TEST_F(FileObjects, UnknownIdentifiersAreReported) {
    string_value name = sv("x.bin");
    uint8_t status = 5;
    uint8_t byte = 0;
    _openfile93b(&status, 42, &name, 0);
    // An unknown id is reported as an error and the status keeps its old value.
    EXPECT_EQ(status, 5);
    _closefile93(42);
    EXPECT_EQ(_close_file(42), 0);
    _read1(42, &byte);
    _write(42, &byte);
    EXPECT_EQ(_endfile(42), 1);
    const std::vector<std::string> expected = {
        "S0016 : Invalid file descriptor (FILE_OPEN)", "S0016 : Invalid file descriptor (FILE_CLOSE)",
        "S0016 : Invalid file descriptor (Close)", "S0016 : Invalid file descriptor (Read)",
        "S0016 : Invalid file descriptor (Write)", "S0016 : Invalid file descriptor (ENDFILE)"};
    // One message per call, in the order of the calls above.
    EXPECT_EQ(hooks.errors, expected);
    // READ, WRITE and ENDFILE of a file that is not open halt the design.
    EXPECT_TRUE(run_state().halt_flag);
}

TEST_F(FileObjects, CreateFailureAndNumberingAfterReset) {
    EXPECT_EQ(open("no_such_dir/out.bin", kFileWrite, "rec_file"), -1);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0009 : Could not create file no_such_dir/out.bin");
    // The failed open used up 3, although it returned -1.
    EXPECT_EQ(open("a.bin", kFileWrite, nullptr), 4);
    renew(sim_state().files);
    EXPECT_EQ(open("b.bin", kFileWrite, nullptr), 3);
    // Standard input and output have their records again after the renewal, while id 2 has none.
    ASSERT_NE(find_file(std_input_id), nullptr);
    ASSERT_NE(find_file(std_output_id), nullptr);
    EXPECT_EQ(find_file(2), nullptr);
}

}  // namespace
