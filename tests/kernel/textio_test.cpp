/*
 * Checks the text operations on line objects: reading values off the front of a line, appending
 * formatted values to it, and moving whole lines to and from files. The fixture holds one line,
 * which the operations create, shorten, grow or replace through a pointer to it, and frees it at
 * the end. Standard input and output go through the capture hooks, while the other file tests use
 * a scratch directory. The table of open files is global, so it is renewed around each test.
 */
#include "textio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "file_objects.h"
#include "kernel_abi.h"
#include "kernel_state.h"
#include "scratch_dir.h"
#include "text_lines.h"

namespace {

// The object and its characters are two separate blocks, as free_line() expects. No terminator is
// written, since the length is kept in the object; the extra byte keeps the allocation above zero
// for an empty text.
line_object* make_line(const std::string& text) {
    char* chars = static_cast<char*>(malloc(text.size() + 1));
    memcpy(chars, text.data(), text.size());
    auto* l = static_cast<line_object*>(malloc(sizeof(line_object)));
    *l = {chars, 1, 1, int32_t(text.size()), int32_t(text.size())};
    return l;
}
std::string text_of(const line_object* l) { return string_value_text(l); }
// This frees the characters by themselves, so it must not be given a line whose characters lie
// inside the object's own block. Clearing the caller's pointer makes a second call harmless and
// lets the next operation start from a null line.
void free_line(line_object*& l) {
    if (l) {
        free(const_cast<char*>(l->data));
        free(l);
    }
    l = nullptr;
}

class Textio : public testing::Test {
protected:
    capture_hooks hooks;
    line_object* line = nullptr;
    // Files opened by an earlier test must not be visible here, nor may those of this test remain
    // for the next.
    void SetUp() override { renew(sim_state().files); }
    void TearDown() override {
        free_line(line);
        renew(sim_state().files);
    }
    // READ with GOOD of one value.
    bool read(int32_t kind, void* destination) {
        // GOOD is one byte; the byte after it belongs to another object.
        uint8_t good_and_next[2] = {0xAA, 0x5A};
        _readf(kind | text_wants_good, &line, destination, good_and_next);
        // The byte starts as 0xAA, so a GOOD that was never stored fails this check and cannot
        // pass for false.
        EXPECT_TRUE(good_and_next[0] == 0 || good_and_next[0] == 1);
        EXPECT_EQ(good_and_next[1], 0x5A);
        return good_and_next[0] == 1;
    }
    // The old line is dropped first, so the result holds this one value and not what an earlier
    // call appended.
    std::string write(int32_t kind, uintptr_t value, int32_t justified, int32_t width, uintptr_t extra = 0) {
        free_line(line);
        _writef(kind, &line, value, justified, width, extra);
        return text_of(line);
    }
};

// The rest is what must remain in the line after the read. The value is compared for good reads
// alone, so the 0 in failing rows has no meaning.
struct read_case {
    int32_t kind;
    const char* text;
    bool good;
    const char* rest;
    int64_t value;
};

TEST_F(Textio, ReadsEachKindAndConsumesOnlyOnSuccess) {
    // Leading blanks are skipped except by a character, which takes the blank itself. Times come
    // out in femtoseconds and unit names ignore case: "2 Min" is 2 x 60 x 10^15. A unit without a
    // number counts as one of it, so " ps rest" gives 1000, and a number without a unit is taken
    // as femtoseconds. 99999999999 does not fit in 32 bits and is refused with the line left
    // whole.
    const read_case cases[] = {
        {kTextBit, "  1 x", true, " x", 1},
        {kTextBit, "  2", false, "  2", 0},
        {kTextBoolean, " TRUE,", true, ",", 1},
        {kTextBoolean, "faLSe", true, "", 0},
        {kTextBoolean, " tru", false, " tru", 0},
        {kTextCharacter, " a", true, "a", ' '},
        {kTextCharacter, "", false, "", 0},
        {kTextInteger, "  -42 7", true, " 7", -42},
        {kTextInteger, "+5", true, "", 5},
        {kTextInteger, " x1", false, " x1", 0},
        {kTextInteger, "99999999999", false, "99999999999", 0},
        {kTextTime, " 10 NS;", true, ";", 10000000},
        {kTextTime, "1.5 ns", true, "", 1500000},
        {kTextTime, "2 Min", true, "", 120000000000000000},
        {kTextTime, " ps rest", true, " rest", 1000},
        {kTextTime, "7", true, "", 7},
        {kTextTime, " qs", false, " qs", 0},
        // A word after the number that names no unit: nothing is read.
        {kTextTime, "5 nsx", false, "5 nsx", 0},
        {kTextTime, "5 px", false, "5 px", 0},
        {kTextTime, " 5 parsecs", false, " 5 parsecs", 0},
        {kTextTime, "5 ns_", true, "_", 5000000},
        {kTextTime, "5 ,", true, " ,", 5},
    };
    for (const read_case& c : cases) {
        free_line(line);
        line = make_line(c.text);
        int64_t value = 0;
        EXPECT_EQ(read(c.kind, &value), c.good) << c.text;
        EXPECT_EQ(text_of(line), c.rest) << c.text;
        // These lines ascend from 1, so the right bound must equal the length that remains.
        EXPECT_EQ(line->right, int32_t(strlen(c.rest))) << c.text;
        if (c.good) {
            // The kinds store different widths into the 8-byte variable: a time fills it, an
            // integer fills 4 bytes and the others 1. Narrowing to int32_t restores the sign of
            // -42, whose upper four bytes stayed zero.
            const int64_t got = c.kind == kTextTime ? value : c.kind == kTextInteger ? int32_t(value) : uint8_t(value);
            EXPECT_EQ(got, c.value) << c.text;
        }
    }
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(Textio, ReadsRealsWithAndWithoutExponents) {
    line = make_line("  1.5 2.5 -3e2 4.25E-1 7e");
    const float expected[] = {1.5f, 2.5f, -300.0f, 0.425f, 7.0f};
    for (float e : expected) {
        float f = 0;
        EXPECT_TRUE(read(kTextReal, &f));
        EXPECT_FLOAT_EQ(f, e);
    }
    // In "7e" no digits follow the e, so it is not an exponent: the read takes 7 and leaves the
    // letter, on which the next read fails.
    EXPECT_EQ(text_of(line), "e");
    float f;
    EXPECT_FALSE(read(kTextReal, &f));
}

TEST_F(Textio, BitVectorsAndStringsNeedTheirWholeLength) {
    uint8_t bits[4] = {9, 9, 9, 9};
    kernel_abi::_uvect_t v = {bits, {{1, 0, 3, 4}}};
    // Three digits cannot fill a vector of four elements, so the read fails and the line keeps all
    // three.
    line = make_line("101");
    EXPECT_FALSE(read(kTextBitVector, &v));
    EXPECT_EQ(text_of(line), "101");
    free_line(line);
    line = make_line(" 10110");
    EXPECT_TRUE(read(kTextBitVector, &v));
    // Elements are stored as the byte values 0 and 1, not as digit characters. The explicit length
    // is needed because the text contains a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bits), 4), std::string("\1\0\1\1", 4));
    EXPECT_EQ(text_of(line), "0");

    char chars[5];
    kernel_abi::_uvect_t s = {chars, {{1, 1, 5, 5}}};
    free_line(line);
    line = make_line("abc");
    // A string that is too short fails like a bit vector and leaves the line alone, but its
    // destination is still written: the characters found, then blanks up to the full length.
    EXPECT_FALSE(read(kTextString, &s));
    EXPECT_EQ(std::string(chars, 5), "abc  ");
    EXPECT_EQ(text_of(line), "abc");
    free_line(line);
    line = make_line("hello world");
    EXPECT_TRUE(read(kTextString, &s));
    EXPECT_EQ(std::string(chars, 5), "hello");
    EXPECT_EQ(text_of(line), " world");
}

TEST_F(Textio, NullLineAndMissingGood) {
    // The 7 is neither true nor false, so the check below proves that a read from a null line does
    // store a false GOOD.
    uint8_t good = 7;
    uint8_t b;
    _readf(kTextBit | text_wants_good, &line, &b, &good);
    EXPECT_EQ(good, 0);
    line = make_line("1");
    _readf(kTextBit, &line, &b, nullptr);  // without GOOD nothing is stored there
    EXPECT_EQ(b, 1);
    // Reading the single character has used up the line, and a line with nothing left and a null
    // line both count as at their end.
    EXPECT_EQ(_endline(line), 1);
    EXPECT_EQ(_endline(nullptr), 1);
}

TEST_F(Textio, DescendingLinesMoveTheRightBoundUp) {
    line = make_line("1 0");
    // Direction 0 is descending, so the three characters have the bounds 3 downto 1. Taking the
    // first one leaves two, and the right bound rises from 1 to 2 while an ascending line would
    // lower it.
    line->direction = 0;
    line->left = 3;
    line->right = 1;
    uint8_t b;
    EXPECT_TRUE(read(kTextBit, &b));
    EXPECT_EQ(line->length, 2);
    EXPECT_EQ(line->right, 2);
}

// The value is the scalar itself for bits, booleans, characters and integers, but an address for
// vectors, strings, reals and times. The extra argument is the number of decimals for a real and
// the address of the unit for a time.
struct write_case {
    int32_t kind;
    uintptr_t value;
    int32_t justified, width;
    uintptr_t extra;
    const char* text;
};

TEST_F(Textio, WritesEachKind) {
    float one_and_half = 1.5f, two = 2.0f, small = 1.25e-7f, negative = -300.0f;
    // The times are all in femtoseconds, the unit in which TIME is stored, and the larger units
    // are built up from the smaller ones.
    int64_t t = 1500000, ns = 1000000, ps = 1000, sec = 1000000000000000, fs = 1, zero = 0;
    int64_t us = 1000 * ns, min = 60 * sec, hr = 60 * min, large = 1387431 * ns, negative_time = -5 * ns,
            ninety_sec = 90 * sec, largest = INT64_MAX;
    const uintptr_t a15 = reinterpret_cast<uintptr_t>(&one_and_half);
    uint8_t bits[3] = {1, 0, 1};
    kernel_abi::_uvect_t bv = {bits, {{1, 0, 2, 3}}};
    char chars[] = "hey";
    kernel_abi::_uvect_t str = {chars, {{1, 1, 3, 3}}};
    // The width is a minimum: longer text is not cut, as "1500000 fs" at width 2 shows. Justified
    // 0 puts the padding on the left and 1 puts it on the right. A real with 0 decimals takes the
    // exponent form. Times need exact division: 90 sec is 90 / 3600 = 0.025 hr, and the largest
    // time keeps all 19 of its digits, more than a double could carry.
    const write_case cases[] = {
        {kTextBit, 1, 0, 0, 0, "1"},
        {kTextBitVector, reinterpret_cast<uintptr_t>(&bv), 0, 5, 0, "  101"},
        {kTextBoolean, 1, 1, 6, 0, "TRUE  "},
        {kTextBoolean, 0, 0, 0, 0, "FALSE"},
        {kTextCharacter, 'x', 0, 3, 0, "  x"},
        {kTextInteger, uintptr_t(-42), 1, 5, 0, "-42  "},
        {kTextInteger, 7, 0, 1, 0, "7"},
        {kTextReal, a15, 0, 0, 0, "1.5E+00"},
        {kTextReal, a15, 0, 8, 2, "    1.50"},
        {kTextReal, a15, 1, 8, 2, "1.50    "},
        {kTextReal, reinterpret_cast<uintptr_t>(&two), 0, 0, 0, "2E+00"},
        {kTextReal, reinterpret_cast<uintptr_t>(&small), 0, 0, 0, "1.25E-07"},
        {kTextReal, reinterpret_cast<uintptr_t>(&negative), 1, 10, 0, "-3E+02    "},
        {kTextString, reinterpret_cast<uintptr_t>(&str), 0, 5, 0, "  hey"},
        {kTextTime, reinterpret_cast<uintptr_t>(&t), 0, 8, reinterpret_cast<uintptr_t>(&ns), "  1.5 ns"},
        {kTextTime, reinterpret_cast<uintptr_t>(&t), 1, 10, reinterpret_cast<uintptr_t>(&ns), "1.5 ns    "},
        {kTextTime, reinterpret_cast<uintptr_t>(&t), 0, 0, reinterpret_cast<uintptr_t>(&ps), "1500 ps"},
        {kTextTime, reinterpret_cast<uintptr_t>(&t), 0, 2, reinterpret_cast<uintptr_t>(&fs), "1500000 fs"},
        {kTextTime, reinterpret_cast<uintptr_t>(&zero), 0, 0, reinterpret_cast<uintptr_t>(&sec), "0 sec"},
        // Exact however large, in every unit of TIME, the whole text padded.
        {kTextTime, reinterpret_cast<uintptr_t>(&large), 0, 0, reinterpret_cast<uintptr_t>(&ns), "1387431 ns"},
        {kTextTime, reinterpret_cast<uintptr_t>(&large), 0, 0, reinterpret_cast<uintptr_t>(&us), "1387.431 us"},
        {kTextTime, reinterpret_cast<uintptr_t>(&negative_time), 0, 0, reinterpret_cast<uintptr_t>(&ns), "-5 ns"},
        {kTextTime, reinterpret_cast<uintptr_t>(&ninety_sec), 0, 0, reinterpret_cast<uintptr_t>(&min), "1.5 min"},
        {kTextTime, reinterpret_cast<uintptr_t>(&ninety_sec), 0, 0, reinterpret_cast<uintptr_t>(&hr), "0.025 hr"},
        {kTextTime, reinterpret_cast<uintptr_t>(&ninety_sec), 0, 8, reinterpret_cast<uintptr_t>(&sec), "  90 sec"},
        {kTextTime, reinterpret_cast<uintptr_t>(&largest), 0, 0, reinterpret_cast<uintptr_t>(&ns),
         "9223372036854.775807 ns"},
    };
    for (const write_case& c : cases)
        EXPECT_EQ(write(c.kind, c.value, c.justified, c.width, c.extra), c.text) << c.kind << " " << c.text;
}

TEST_F(Textio, WriteAppendsToTheLineAndTakesAnyWidth) {
    // The result is the length of the whole line after the append, not of the field: 2, then 3,
    // then 3 + 100000.
    EXPECT_EQ(_writef(kTextInteger, &line, 12, 0, 0, 0), 2);
    EXPECT_EQ(_writef(kTextCharacter, &line, ' ', 0, 0, 0), 3);
    EXPECT_EQ(_writef(kTextInteger, &line, 5, 0, 100000, 0), 100003);
    EXPECT_EQ(line->right, 100003);
    EXPECT_EQ(text_of(line).substr(0, 3), "12 ");
    EXPECT_EQ(text_of(line).back(), '5');
}

TEST_F(Textio, StandardFilesGoThroughTheHooks) {
    hooks.input = {"first\n", "second\r\n", "\n"};
    _readline(std_input_id, &line);
    EXPECT_EQ(text_of(line), "first");
    EXPECT_EQ(line->right, 5);
    _readline(std_input_id, &line);  // the line object is reused
    EXPECT_EQ(text_of(line), "second");
    // ENDFILE reads the next line ahead; READLINE then takes that one.
    EXPECT_EQ(_endfile(std_input_id), 0);
    EXPECT_EQ(_endfile(std_input_id), 0);
    // The first ENDFILE took the last line from the input, and the second found it still held and
    // did not read again.
    EXPECT_TRUE(hooks.input.empty());
    _readline(std_input_id, &line);
    // This line was a lone line end in the input, so it is a real empty line and not the end of
    // the file.
    EXPECT_EQ(text_of(line), "");
    // No line follows the last one: the end shows before a read meets it.
    EXPECT_EQ(_endfile(std_input_id), 1);
    _readline(std_input_id, &line);  // past the end: an empty line
    EXPECT_EQ(text_of(line), "");
    EXPECT_EQ(_endfile(std_input_id), 1);

    free_line(line);
    char out[] = "out";
    kernel_abi::_uvect_t text = {out, {{1, 1, 3, 3}}};
    _writef(kTextString, &line, reinterpret_cast<uintptr_t>(&text), 0, 0, 0);
    _writeline(std_output_id, &line);
    // WRITELINE empties the line but keeps its object, so the pointer stays usable. The line is
    // then freed to get the null line for the next call.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->length, 0);
    EXPECT_EQ(line->right, 0);
    free_line(line);
    _writeline(std_output_id, &line);  // a null line writes an empty line
    EXPECT_EQ(hooks.printed, (std::vector<std::string>{"out", ""}));
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(Textio, LongLinesSurviveFilesUnchangedWithLfEnds) {
    ScratchDir scratch;
    const std::string path = scratch.at("long.txt");
    // The name points into path without copying it, so path has to live as long as the name is
    // used.
    string_value name = {path.c_str(), 1, 1, int32_t(path.size()), int32_t(path.size())};
    const std::string long_text(3000, 'z');
    int32_t out = _open_file(&name, kFileWrite, nullptr);
    line = make_line(long_text);
    _writeline(out, &line);
    free_line(line);
    // Writing the null line adds a bare line end, which accounts for the two line ends in a row in
    // the expected text.
    _writeline(out, &line);
    free_line(line);
    line = make_line("last");
    _writeline(out, &line);
    _close_file(out);
    EXPECT_EQ(read_file(path), long_text + "\n\nlast\n");

    int32_t in = _open_file(&name, kFileRead, nullptr);
    _readline(in, &line);
    EXPECT_EQ(text_of(line), long_text);
    _readline(in, &line);
    EXPECT_EQ(text_of(line), "");
    // An empty line has just been read, yet the end must not show, because one more line follows.
    EXPECT_EQ(_endfile(in), 0);
    _readline(in, &line);
    EXPECT_EQ(text_of(line), "last");
    EXPECT_EQ(_endfile(in), 1);
    _close_file(in);
    EXPECT_TRUE(hooks.errors.empty());
}

// A line of a file longer than any a design may take stops the design at the
// READLINE; a line of that length exactly, CR LF after it, is read whole.
TEST_F(Textio, LinesBeyondTheLongestAreRefused) {
    ScratchDir scratch;
    const std::string path = scratch.at("long.txt");
    {
        // Binary mode keeps the CR LF exactly as written on platforms that would otherwise
        // translate line ends.
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The first line reaches the limit exactly and its CR LF makes it two characters more in
        // the file, so the limit has to apply without the line end. The second line has two real
        // characters too many.
        const std::string longest(longest_text_line, 'y');
        fwrite(longest.data(), 1, longest.size(), f);
        fputs("\r\n", f);
        fwrite(longest.data(), 1, longest.size(), f);
        fputs("yy\n", f);
        fclose(f);
    }
    string_value name = {path.c_str(), 1, 1, int32_t(path.size()), int32_t(path.size())};
    int32_t in = _open_file(&name, kFileRead, nullptr);
    _readline(in, &line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->length, int32_t(longest_text_line));
    EXPECT_TRUE(hooks.errors.empty());
    _readline(in, &line);
    EXPECT_EQ(hooks.errors, (std::vector<std::string>{"S0010 : Line of more than 16777216 characters in " + path +
                                                      " file (READLINE)"}));
    _close_file(in);
}

// `L := new string'("...")` makes one block: the line object, then its
// characters. READ, WRITE, WRITELINE and READLINE must never free or grow
// those characters on their own.
line_object* allocator_line(const std::string& text) {
    // The characters begin at l + 1, right behind the object, so a single free of the object
    // releases both. Until an operation has moved the characters elsewhere, free_line() on such a
    // line would free an address inside the block.
    auto* l = static_cast<line_object*>(malloc(sizeof(line_object) + text.size()));
    char* chars = reinterpret_cast<char*>(l + 1);
    memcpy(chars, text.data(), text.size());
    *l = {chars, 1, 1, int32_t(text.size()), int32_t(text.size())};
    return l;
}

TEST_F(Textio, LinesMadeByAnAllocatorKeepTheirCharactersInTheirBlock) {
    ScratchDir scratch;
    const std::string path = scratch.at("block.txt");
    string_value name = {path.c_str(), 1, 1, int32_t(path.size()), int32_t(path.size())};
    int32_t out = _open_file(&name, kFileWrite, nullptr);

    line = allocator_line("12 ab");
    int32_t i = 0;
    EXPECT_TRUE(read(kTextInteger, &i));
    EXPECT_EQ(i, 12);
    // Three characters were left after the read, so the result is 4. The append needs new storage,
    // and from here on the characters are a block that can be freed by itself.
    EXPECT_EQ(_writef(kTextInteger, &line, 7, 0, 0, 0), 4);  // grows out of the block
    EXPECT_EQ(text_of(line), " ab7");
    _writeline(out, &line);
    free_line(line);

    line = allocator_line("hello world");
    _writeline(out, &line);  // frees the block as one
    // free_line() frees the data pointer separately, so it relies on WRITELINE having left no
    // pointer into the old block.
    free_line(line);
    _close_file(out);
    EXPECT_EQ(read_file(path), " ab7\nhello world\n");

    int32_t in = _open_file(&name, kFileRead, nullptr);
    line = allocator_line("old");
    _readline(in, &line);  // the object is reused, its characters left alone
    EXPECT_EQ(text_of(line), " ab7");
    _close_file(in);
    EXPECT_TRUE(hooks.errors.empty());
    // The new characters are a block of their own, as in a line made here.
    EXPECT_NE(line->data, reinterpret_cast<const char*>(line + 1));
}

TEST_F(Textio, UnopenedFilesAreReported) {
    // No file has been opened in the renewed table, so 42 names none. Both calls report this and
    // return, and neither may create a line object on the way.
    _readline(42, &line);
    _writeline(42, &line);
    EXPECT_EQ(hooks.errors, (std::vector<std::string>{"S0017 : Attempt to read an unopened file",
                                                      "S0017 : Attempt write to an unopened file"}));
    EXPECT_EQ(line, nullptr);
}

}  // namespace
