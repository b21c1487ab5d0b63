/*
 * Checks the operations on whole array values: shifting, comparing, concatenating, copying to C
 * strings, and converting scalars to and from text. Arrays are passed either as plain bytes with a
 * length or as array objects whose descriptor holds the element size above a dimension count
 * raised by one. Concatenation takes a packed argument block instead, with the right operand
 * before the left. The text conversions look types up by name, so their fixture first fills the
 * name table and then reads and resolves a small type image. Errors that are only reported end up
 * in the capture hooks, while those that end the entry are caught by a recovery point.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "composite_values.h"
#include "image_reader.h"
#include "image_writer.h"
#include "kernel_memory.h"
#include "name_table.h"
#include "simtypes.h"

using namespace test_image;
using namespace image_format;

namespace {

// Turns the characters '0' and '1' into the byte values 0 and 1 that the kernel works on;
// text_of_bits goes the other way.
std::string bits(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(c - '0');
    return out;
}
std::string text_of_bits(const uint8_t* d, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += static_cast<char>('0' + d[i]);
    return out;
}

std::string shifted(int32_t code, const std::string& value, int32_t amount) {
    std::string in = bits(value);
    // The filler 7 would show up as a '7' in the text, so an element that array_shift left
    // unwritten fails the comparison.
    std::string out(in.size(), '\x7');
    array_shift(code, reinterpret_cast<uint8_t*>(&out[0]), reinterpret_cast<const uint8_t*>(in.data()),
                static_cast<int32_t>(in.size()), amount);
    return text_of_bits(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

class CompositeValues : public testing::Test {
protected:
    capture_hooks hooks;
    void SetUp() override { init_tmpmem(); }
    // Types and names are global state, so they are dropped here even for tests that never load
    // them.
    void TearDown() override {
        reset_tmpmem();
        free_simtypes();
        clear_name_table();
    }
};

struct shift_case {
    int32_t code;
    const char* value;
    int32_t amount;
    const char* result;
};

TEST_F(CompositeValues, ShiftsAndRotates) {
    // A negative amount shifts the other way: sll by -2 equals srl by 2. The arithmetic shifts
    // repeat the end element, so sla of 10111 by 2 fills with 1. Shifting past the length leaves
    // only fill, while rotation wraps: 6 on five elements acts as 1, and 10 as 0.
    const shift_case cases[] = {
        {kSll, "10110", 2, "11000"},  {kSra, "10110", 2, "11101"}, {kSrl, "10110", 2, "00101"},
        {kSla, "10111", 2, "11111"},  {kSla, "10110", 2, "11000"}, {kRol, "10110", 1, "01101"},
        {kRor, "10110", 1, "01011"},  {kRol, "10110", -1, "01011"}, {kSll, "10110", -2, "00101"},
        {kSrl, "10110", -1, "01100"}, {kSra, "00110", -1, "01100"}, {kSll, "10110", 7, "00000"},
        {kSrl, "10110", 9, "00000"},  {kSra, "10110", 9, "11111"}, {kRol, "10110", 6, "01101"},
        {kRor, "10110", 10, "10110"}, {kRol, "10110", 0, "10110"},
    };
    for (const shift_case& c : cases)
        EXPECT_EQ(shifted(c.code, c.value, c.amount), c.result) << c.code << " " << c.value << " " << c.amount;
}

TEST_F(CompositeValues, ShiftOfOverlappingAreasReadsTheWholeSourceFirst) {
    // Destination one byte into the source: a direct copy would smear.
    uint8_t area[6] = {1, 0, 1, 1, 0, 0};
    array_shift(kSrl, area + 1, area, 5, 1);
    // The source 10110 becomes 01011, written from the second byte on; the first byte keeps its 1.
    EXPECT_EQ(text_of_bits(area, 6), "101011");
    uint8_t same[5] = {1, 0, 1, 1, 0};
    array_shift(kRor, same, same, 5, 2);
    EXPECT_EQ(text_of_bits(same, 5), "10101");
}

TEST_F(CompositeValues, ShiftWithAnUnknownCodeEndsTheEntry) {
    uint8_t v[2] = {0, 1};
    std::string message;
    // 30 is not one of the shift codes, and an unknown one ends the entry instead of leaving the
    // destination unchanged in silence.
    EXPECT_FALSE(run_with_recovery_point([&] { array_shift(30, v, v, 2, 1); }, &message));
    EXPECT_EQ(message, "S0001 : internal error: array_shift");
}

struct compare_case {
    int32_t code;
    const char* left;
    const char* right;
    int32_t result;
};

TEST_F(CompositeValues, ComparesByteArrays) {
    // A proper prefix sorts before the longer array, and bytes compare as unsigned, so "\xff" is
    // not less than "a". Code 22 yields 0.
    const compare_case cases[] = {
        {kCmpLt, "ab", "abc", 1}, {kCmpGt, "ab", "abc", 0}, {kCmpEq, "abc", "abc", 1}, {kCmpNe, "abc", "abc", 0},
        {kCmpLe, "abc", "abc", 1}, {kCmpGe, "abd", "abc", 1}, {kCmpLt, "\xff", "a", 0}, {kCmpEq, "", "", 1},
        {kCmpLt, "", "a", 1},     {22, "a", "b", 0},
    };
    for (const compare_case& c : cases)
        EXPECT_EQ(_array_cmp(c.code, c.left, int32_t(strlen(c.left)), c.right, int32_t(strlen(c.right)), 1), c.result)
            << c.code << " " << c.left << " " << c.right;
}

TEST_F(CompositeValues, EqualityOfDifferentLengthsReadsNoData) {
    // The null addresses prove the point: lengths 3 and 4 settle the answer, and reading an
    // element would crash.
    EXPECT_EQ(_array_cmp(kCmpEq, nullptr, 3, nullptr, 4, 1), 0);
    EXPECT_EQ(_array_cmp(kCmpNe, nullptr, 3, nullptr, 4, 1), 1);
}

TEST_F(CompositeValues, OrdersIntegerElementsByValue) {
    const int32_t a[] = {-1, 5}, b[] = {2, 0}, c[] = {256};
    const int32_t d[] = {1};
    // Comparing byte by byte would get both wrong: -1 starts with 0xff, and 256 starts with a zero
    // byte in little-endian order.
    EXPECT_EQ(_array_cmp(kCmpLt, a, 2, b, 2, 4), 1);  // -1 < 2
    EXPECT_EQ(_array_cmp(kCmpGt, c, 1, d, 1, 4), 1);  // 256 > 1
}

// An argument block of _concat: sizes, then the right operand, then the left.
struct concat_block {
    // Words 0 and 1 give the sizes of the right and left operands, where 0 means that an array
    // address is passed. The operands start at word 2, packed without padding.
    int32_t words[8];
};

array_object* one_dim(std::string& storage, int32_t direction, int32_t low, int32_t high, uint32_t size,
                      array_object& object) {
    // The object borrows the string's bytes, so the string must outlive it and must not be resized
    // meanwhile.
    object.data = &storage[0];
    object.descriptor = (size << 8) | 2;
    object.dims[0] = {direction, low, high, high - low + 1};
    return &object;
}

TEST_F(CompositeValues, ConcatenatesScalarsAndArrays) {
    concat_block b = {};
    b.words[0] = 1;  // right: a byte
    b.words[1] = 1;  // left: a byte
    memcpy(&b.words[2], "y", 1);
    // The left byte directly follows the right one, at byte 9 of the block.
    memcpy(reinterpret_cast<char*>(&b.words[2]) + 1, "x", 1);
    array_object* r = _concat(b.words);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->descriptor, (1u << 8) | 2);
    EXPECT_EQ(r->dims[0].length, 2);
    EXPECT_EQ(std::string(static_cast<char*>(r->data), 2), "xy");

    std::string abc = "abc";
    array_object obj;
    array_object* array = one_dim(abc, 1, 1, 3, 1, obj);
    // array & 'z'
    b = {};
    b.words[0] = 1;
    memcpy(&b.words[2], "z", 1);
    b.words[1] = 0;
    // After a one-byte right operand the address sits unaligned at byte 9, so it has to be copied
    // with memcpy.
    memcpy(reinterpret_cast<char*>(&b.words[2]) + 1, &array, 4);
    r = _concat(b.words);
    EXPECT_EQ(std::string(static_cast<char*>(r->data), 4), "abcz");
    EXPECT_EQ(r->dims[0].low, 1);
    EXPECT_EQ(r->dims[0].high, 4);
    // 'w' & array (descending: the high end moves out)
    obj.dims[0].direction = 0;
    b = {};
    b.words[0] = 0;
    memcpy(&b.words[2], &array, 4);
    b.words[1] = 1;
    memcpy(&b.words[3], "w", 1);
    r = _concat(b.words);
    EXPECT_EQ(std::string(static_cast<char*>(r->data), 4), "wabc");
    EXPECT_EQ(r->dims[0].low, 1);
    EXPECT_EQ(r->dims[0].high, 4);
    EXPECT_EQ(r->dims[0].length, 4);
}

TEST_F(CompositeValues, ConcatenatesTwoArraysCuttingToTheSmallerElement) {
    std::string left = "ab";
    std::string right("c\0\0\0d\0\0\0", 8);
    array_object lo, ro;
    array_object* l = one_dim(left, 1, 0, 1, 1, lo);
    array_object* r = one_dim(right, 1, 5, 6, 4, ro);
    int32_t block[4] = {0, 0};
    memcpy(&block[2], &r, 4);
    memcpy(&block[3], &l, 4);
    // The result takes the smaller element size, 1, so only the low byte of each 4-byte right
    // element is kept. Its bounds start at the left operand's low: 0 to 3, not 5 onwards.
    array_object* a = _concat(block);
    EXPECT_EQ(array_element_size(a), 1u);
    EXPECT_EQ(std::string(static_cast<char*>(a->data), 4), "abcd");
    EXPECT_EQ(a->dims[0].low, 0);
    EXPECT_EQ(a->dims[0].high, 3);
    EXPECT_EQ(a->dims[0].length, 4);
}

TEST_F(CompositeValues, ConcatenationOfMismatchedMatricesIsReportedAndNull) {
    struct matrix {
        void* data;
        uint32_t descriptor;
        dimension_record dims[2];
    } l = {nullptr, (1u << 8) | 3, {{1, 0, 1, 2}, {1, 0, 2, 3}}}, r = {nullptr, (1u << 8) | 3, {{1, 0, 1, 2}, {1, 0, 3, 4}}};
    matrix* lp = &l;
    matrix* rp = &r;
    int32_t block[4] = {0, 0};
    memcpy(&block[2], &rp, 4);
    memcpy(&block[3], &lp, 4);
    // Both have two dimensions, but the second ones differ in length, 3 against 4, so they cannot
    // be rows of one array.
    EXPECT_EQ(_concat(block), nullptr);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "S0019 : Improper arguments to concatenation operator");

    r.dims[1] = {1, 0, 2, 3};
    array_object* pair = _concat(block);
    ASSERT_NE(pair, nullptr);
    void* halves[2];
    // Joining two matrices gives an array of their addresses, left first; the elements are not
    // copied.
    memcpy(halves, pair->data, 8);
    EXPECT_EQ(halves[0], &l);
    EXPECT_EQ(halves[1], &r);
    r.dims[0] = {1, 1, 0, 0};  // a null right operand: the left one returned
    // The left operand itself comes back, not a copy, so the result can alias an argument.
    EXPECT_EQ(static_cast<void*>(_concat(block)), &l);
}

TEST_F(CompositeValues, NewUvectHasRoomForItsElements) {
    dimension_record d = {0, 3, 7, 5};
    array_object* a = _new_uvect(&d);
    // 1026 is (4 << 8) | 2: elements of 4 bytes and one dimension.
    EXPECT_EQ(a->descriptor, 1026u);
    EXPECT_EQ(a->data, reinterpret_cast<uint8_t*>(a) + 24);
    EXPECT_EQ(a->dims[0].low, 3);
    EXPECT_EQ(a->dims[0].length, 5);
    // Writes all 5 * 4 = 20 bytes, which lets a memory checker notice too small a block.
    memset(a->data, 0xab, 20);
}

TEST_F(CompositeValues, CStringCopiesStopAt1023Characters) {
    std::string long_text(2000, 'q');
    string_value s = {long_text.data(), 1, 1, 2000, 2000};
    char* c = string_to_cstr(&s);
    EXPECT_EQ(strlen(c), 1023u);
    free(c);
    std::string wide("a\0b\0c\0", 6);
    array_object obj;
    // The elements are two bytes wide, and only the first byte of each reaches the C string.
    char* d = array_to_cstr(one_dim(wide, 1, 0, 2, 2, obj));
    EXPECT_STREQ(d, "abc");
    free(d);
}

class ImageAndValue : public CompositeValues {
protected:
    void SetUp() override {
        // The base sets up temporary memory first; its TearDown also frees the types and names
        // added here.
        CompositeValues::SetUp();
        add_name("integer", 263);
        add_name("real", 264);
        add_name("time", 265);
        add_name("colour", 500);
        add_name("red", 501);
        add_name("green", 502);
        FILE* f = tmpfile();
        // Only colour gets a type record, with red at position 0 and green at 1. The other three
        // types are known by name alone.
        std::string bytes = enum_type(500, {501, 502}) + end_of_types();
        fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
        image_reader in(f, "types.vx");
        read_simtypes(in);
        resolve_simtypes();
    }
    // The value borrows the text and has bounds 1 to its length.
    static string_value sv(const char* t) { return {t, 1, 1, int32_t(strlen(t)), int32_t(strlen(t))}; }
};

TEST_F(ImageAndValue, ImagesOfScalarsAndTime) {
    // The upper-case INTEGER must find the name that was added in lower case.
    string_value integer = sv("INTEGER"), time = sv("time"), colour = sv("colour");
    int32_t i = -42;
    string_value* s = _image_i(&integer, &i);
    EXPECT_EQ(string_value_text(s), "-42");
    EXPECT_EQ(s->left, 1);
    EXPECT_EQ(s->right, 3);
    free(s);
    uint64_t t = 1500;
    s = _image_i(&time, &t);
    // Time counts in femtoseconds, and the image keeps that unit instead of choosing a larger one.
    EXPECT_EQ(string_value_text(s), "1500 fs");
    free(s);
    uint8_t green = 1;
    s = _image_i(&colour, &green);
    EXPECT_EQ(string_value_text(s), "green");
    free(s);
}

TEST_F(ImageAndValue, ValuesOfScalarsAndTime) {
    string_value integer = sv("integer"), real = sv("real"), time = sv("time"), colour = sv("colour");
    // Blanks around the number are skipped.
    string_value text = sv(" 17 ");
    EXPECT_EQ(_value_i(&integer, &text), 17);
    text = sv("GREEN");
    EXPECT_EQ(_value_i(&colour, &text), 1);
    text = sv("2.5");
    EXPECT_DOUBLE_EQ(_value_f(&real, &text), 2.5);
    text = sv("3 ns");
    // 3 ns is 3 * 10^6 fs; the result is a double even for time.
    EXPECT_DOUBLE_EQ(_value_f(&time, &text), 3e6);
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(ImageAndValue, ValueOfTextThatIsNoValueIsReported) {
    string_value colour = sv("colour"), text = sv("blue");
    // 0 is also the position of red, so only the reported error tells a failure from a real value.
    EXPECT_EQ(_value_i(&colour, &text), 0);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_NE(hooks.errors[0].find("blue"), std::string::npos);
}

}  // namespace
