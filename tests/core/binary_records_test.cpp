// The binary record writer and reader: exact bytes, round trips and every
// failure, which must unwind through the fatal path.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "binary_records.h"
#include "messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the stream position as the length, so call it while the stream stands at the end of what
// was written. An empty stream gives an empty string without a read.
std::string file_bytes(FILE* f) {
    fflush(f);
    long end = ftell(f);
    std::string s((size_t)end, '\0');
    rewind(f);
    if (end > 0) {
        EXPECT_EQ(fread(&s[0], 1, (size_t)end, f), (size_t)end);
    }
    return s;
}

// Turns byte lists into strings so that both sides of a comparison have one type; zero bytes are
// kept because the length comes from the iterators.
std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A stream holding `bytes`, positioned at its start, as object_stream.
FILE* stream_of(const std::string& bytes) {
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    // Besides going to the start, this is the positioning call that C requires between writing to
    // a stream and reading from it.
    rewind(f);
    return f;
}

class BinaryRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // The error count, the source name and object_stream are globals shared by all tests of
        // the program, so they start from a known state.
        error_count = 0;
        current_source_name = nullptr;
        out = tmpfile();
    }
    void TearDown() override {
        if (out) fclose(out);
        if (object_stream) fclose(object_stream);
        // The reader takes its stream from this global, so a closed stream must not stay in it for
        // the next test.
        object_stream = nullptr;
    }
    // Runs `action`, which must end in the fatal path; returns the message.
    static std::string fatal_message(const std::function<void()>& action) {
        // The exception is caught in here so that the capture is ended on both paths. Only the
        // first line is returned; output without a newline is returned whole, because substr
        // accepts npos as a length.
        testing::internal::CaptureStdout();
        bool thrown = false;
        try {
            action();
        } catch (const fatal_exit&) {
            thrown = true;
        }
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(thrown) << printed;
        return printed.substr(0, printed.find('\n'));
    }
    FILE* out = nullptr;
};

TEST_F(BinaryRecords, WriterBytes) {
    struct Case {
        const char* name;
        std::function<void(FILE*)> write;
        Bytes bytes;
    };
    // Integers and counts take four bytes, lowest first, so 7 is 7, 0, 0, 0. Separators in the
    // format are not written, whatever character they are. A byte keeps only the low eight bits,
    // so 0x15D becomes 0x5D. The bytes 0, 0, 1, 0 for BINARY_TEXT_MAX make it 65536.
    const Case cases[] = {
        {"two ints", [](FILE* f) { bprintf(f, "%d,%d\n", 7, -1); }, {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"double one", [](FILE* f) { bprintf(f, "%f\n", 1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"empty text", [](FILE* f) { bprintf(f, "%s\n", ""); }, {0}},
        {"text", [](FILE* f) { bprintf(f, "%s\n", "ab"); }, {'a', 'b', 0}},
        {"low byte", [](FILE* f) { bprintf(f, "%c\n", 0x15D); }, {0x5D}},
        {"count", [](FILE* f) { bprintf(f, "%l\n", 0x01020304); }, {4, 3, 2, 1}},
        {"empty format", [](FILE* f) { bprintf(f, ""); }, {}},
        {"any separator", [](FILE* f) { bprintf(f, "%cx%c;", 1, 2); }, {1, 2}},
        {"mixed", [](FILE* f) { bprintf(f, "%c,%d,%s,%f\n", 'W', INT_MIN, "\xA8", -2.0); },
         {'W', 0, 0, 0, 0x80, 0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"std::string and enum", [](FILE* f) { bprintf(f, "%s,%d\n", std::string("q"), BINARY_TEXT_MAX); },
         {'q', 0, 0, 0, 1, 0}},
        {"typed", [](FILE* f) { write_byte(f, 0x1FF); write_int(f, 0x7FFFFFFF); write_text(f, "z"); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'z', 0}},
    };
    for (const Case& c : cases) {
        FILE* f = tmpfile();
        c.write(f);
        EXPECT_EQ(file_bytes(f), as_string(c.bytes)) << c.name;
        fclose(f);
    }
}

TEST_F(BinaryRecords, ReaderReadsWhatTheWriterWrote) {
    // Values that a conversion through text or float could spoil: a negative zero, a denormal, a
    // very large number and infinity. NaN is written separately because it never equals itself and
    // so cannot go through the comparison loop.
    const double reals[] = {0.0, -0.0, 1e-310, 3.5e300, -1.25, INFINITY};
    bprintf(out, "%c,%d,%l,%s\n", 0x15D, INT_MIN, 12, "path/with\xA9 high bytes");
    for (double r : reals) bprintf(out, "%f\n", r);
    bprintf(out, "%s\n", "");
    write_double(out, NAN);
    // The written bytes are copied to a second stream that starts at its beginning, since the
    // reader works on object_stream and not on out.
    object_stream = stream_of(file_bytes(out));

    char c = 0;
    int32_t d = 0, l = 0;
    std::string text;
    bscanf("%c,%d,%l,%s\n", &c, &d, &l, &text);
    EXPECT_EQ((uint8_t)c, 0x5D);
    EXPECT_EQ(d, INT_MIN);
    EXPECT_EQ(l, 12);
    EXPECT_EQ(text, "path/with\xA9 high bytes");
    for (double r : reals) {
        double got = 0;
        bscanf("%f\n", &got);
        // Since 0.0 == -0.0 holds, equality alone would not notice a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(r));
        EXPECT_EQ(got, r);
    }
    EXPECT_EQ(read_text(), "");
    EXPECT_TRUE(std::isnan(read_double()));
    // Shows that the reader used exactly as many bytes as were written; a unit of the wrong width
    // would leave some over or run out early.
    EXPECT_EQ(fgetc(object_stream), EOF);
}

TEST_F(BinaryRecords, LittleEndianHelpers) {
    uint8_t b[4];
    // As a 32-bit pattern -2 is 0xFFFFFFFE, so the lowest byte, FE, comes first.
    put_int_le(b, -2);
    EXPECT_EQ(as_string(Bytes(b, b + 4)), as_string({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(get_int_le(b), -2);
    const uint8_t one[4] = {1, 0, 0, 0};
    EXPECT_EQ(get_int_le(one), 1);
}

TEST_F(BinaryRecords, BadFormatsAreInternalErrors) {
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string message;
        // Units are written as they are reached, so what precedes the bad one stays in the file:
        // "%d,%q" leaves the four bytes of its first integer. A value of the wrong type is caught
        // before its own bytes go out.
        size_t bytes_written;
    };
    int32_t d;
    char c;
    double r;
    std::string t;
    FILE* f = out;
    const Case cases[] = {
        {"writer, no separator", [&] { bprintf(f, "%d", 5); }, "Error C0034 : Internal error: bprintf", 4},
        {"writer, letter x", [&] { bprintf(f, "%x\n", 5); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, upper case", [&] { bprintf(f, "%D\n", 5); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, lone lead", [&] { bprintf(f, "%"); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, second unit bad", [&] { bprintf(f, "%d,%q\n", 1, 2); }, "Error C0034 : Internal error: bprintf", 4},
        {"writer, double for d", [&] { bprintf(f, "%d\n", 1.5); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, int for f", [&] { bprintf(f, "%f\n", 1); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, int for s", [&] { bprintf(f, "%s\n", 1); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, text for c", [&] { bprintf(f, "%c\n", "a"); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, null text", [&] { bprintf(f, "%s\n", (const char*)nullptr); }, "Error C0034 : Internal error: bprintf", 0},
        {"writer, too few values", [&] { bprintf(f, "%d,%d\n", 1); }, "Error C0034 : Internal error: bprintf", 4},
        {"writer, too many values", [&] { bprintf(f, "%d\n", 1, 2); }, "Error C0034 : Internal error: bprintf", 4},
        {"writer, values for no format", [&] { bprintf(f, "", 1); }, "Error C0034 : Internal error: bprintf", 0},
        {"reader, char for d", [&] { bscanf("%d\n", &c); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, int for c", [&] { bscanf("%c\n", &d); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, double for s", [&] { bscanf("%s\n", &r); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, text for f", [&] { bscanf("%f\n", &t); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, too few targets", [&] { bscanf("%d,%d\n", &d); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, too many targets", [&] { bscanf("%d\n", &d, &d); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, no separator", [&] { bscanf("%d", &d); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, letter x", [&] { bscanf("%x\n", &d); }, "Error C0034 : Internal error: bscanf", 0},
        {"reader, upper case", [&] { bscanf("%C\n", &c); }, "Error C0034 : Internal error: bscanf", 0},
    };
    for (const Case& k : cases) {
        if (object_stream) fclose(object_stream);
        // Sixteen bytes are enough for the units read here, so a failure comes from the format and
        // not from a short file, which would give C0190 instead.
        object_stream = stream_of(std::string(16, '\1'));
        // The old bytes stay in the file, but the position starts again at 0, so ftell afterwards
        // counts only what this case wrote.
        rewind(out);
        EXPECT_EQ(fatal_message(k.action), k.message) << k.name;
        fflush(out);
        EXPECT_EQ((size_t)ftell(out), k.bytes_written) << k.name;
    }
}

TEST_F(BinaryRecords, ShortReadsAndOverlongTextsAreReadErrors) {
    // As many characters as the limit allows for a text with its closing zero byte, so that the
    // zero added in the cases below comes one byte too late.
    const std::string no_nul(BINARY_TEXT_MAX, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> read;
    };
    // A count is checked against the rest of the file: 3 items of 4 bytes need 12, but only 8
    // follow. The text "abcd" needs five bytes with its zero and the buffer has four. Strings with
    // zero bytes inside are given a length, as they would otherwise end at the first zero.
    const Case cases[] = {
        {"int from three bytes", "\1\2\3", [] { int32_t d; bscanf("%d\n", &d); }},
        {"count from nothing", "", [] { int32_t d; bscanf("%l\n", &d); }},
        {"byte from nothing", "", [] { read_byte(); }},
        {"double from seven bytes", std::string(7, '\0'), [] { read_double(); }},
        {"end of file inside a text", "abc", [] { read_text(); }},
        {"end of file inside a bscanf text", "abc", [] { std::string t; bscanf("%s\n", &t); }},
        {"text longer than the limit", no_nul + '\0', [] { read_text(); }},
        {"bscanf text longer than the limit", no_nul + '\0', [] { std::string t; bscanf("%s\n", &t); }},
        {"text longer than the buffer", std::string("abcd\0", 5), [] { char t[4]; read_text(t, sizeof t); }},
        {"negative count", "\xFF\xFF\xFF\xFF", [] { read_count(0); }},
        {"count past the end of the file", std::string("\3\0\0\0\1\0\0\0\2\0\0\0", 12), [] { read_count(4); }},
        {"huge count", std::string("\0\0\0\x40", 4), [] { read_count(1); }},
        {"no stream", "", [] { fclose(object_stream); object_stream = nullptr; read_int(); }},
    };
    for (const Case& k : cases) {
        // The null test matters because the previous case may have closed the stream itself and
        // cleared the pointer, as the last one does.
        if (object_stream) fclose(object_stream);
        object_stream = stream_of(k.file);
        EXPECT_EQ(fatal_message(k.read), "Error C0190 : Error reading object file") << k.name;
    }
}

TEST_F(BinaryRecords, TextsUpToTheLimitAndCountsThatFit) {
    // With its closing zero byte this text takes exactly BINARY_TEXT_MAX bytes, the longest that
    // passes.
    const std::string longest(BINARY_TEXT_MAX - 1, 'y');
    write_text(out, longest.c_str());
    write_int(out, 2);
    write_int(out, 10);
    write_int(out, 20);
    object_stream = stream_of(file_bytes(out));
    EXPECT_EQ(read_text(), longest);
    // Two items of four bytes need 8 bytes, and exactly 8 are left after the count, so the limit
    // itself is accepted.
    EXPECT_EQ(read_count(4), 2);
    EXPECT_EQ(read_int(), 10);
    EXPECT_EQ(read_int(), 20);

    // One character more than the longest text. The writer refuses it, so no file is made that the
    // reader would then reject.
    const std::string too_long(BINARY_TEXT_MAX, 'y');
    EXPECT_EQ(fatal_message([&] { write_text(out, too_long.c_str()); }), "Error C0144 : Error writing object file");
}

TEST_F(BinaryRecords, ShortWritesAreWriteErrors) {
    // A Linux device on which every write fails as if the disk were full, so this test needs a
    // system that has it.
    FILE* full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without buffering the failure shows at the write itself; with it, these few bytes would wait
    // in memory and the error would appear only when they are flushed.
    setvbuf(full, nullptr, _IONBF, 0);
    // Covers each kind of unit, and a null stream as well, which must give the same write error
    // and not a crash.
    const std::function<void()> writes[] = {
        [&] { bprintf(full, "%d\n", 1); },
        [&] { bprintf(full, "%c\n", 1); },
        [&] { bprintf(full, "%f\n", 1.0); },
        [&] { bprintf(full, "%s\n", "abc"); },
        [] { write_int(nullptr, 1); },
    };
    for (const auto& w : writes) EXPECT_EQ(fatal_message(w), "Error C0144 : Error writing object file");
    fclose(full);
}

}  // namespace
