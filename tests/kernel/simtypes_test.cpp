/*
 * Checks how type descriptions from an image are read, resolved and then used to measure, print
 * and parse raw values. Each test builds a description as bytes, reads it through an image_reader
 * and gets a simtype_t, which it passes on with a pointer to the value's memory. Names must be in
 * the name table before literals or identifiers can be printed or matched. Damaged input ends in a
 * fatal error, caught at a recovery point and compared by its message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "capture_hooks.h"
#include "image_reader.h"
#include "image_writer.h"
#include "kernel_abi.h"
#include "name_table.h"
#include "simtypes.h"

using namespace test_image;
using namespace image_format;

namespace {

constexpr uint32_t integer_id = 263, bit_id = 132;

// The type list and the name table are shared by the whole process, so TearDown empties both and
// no test sees another's types. Tests never free a simtype_t themselves.
class SimTypes : public testing::Test {
protected:
    capture_hooks hooks;

    void SetUp() override {
        add_name("integer", integer_id);
        add_name("bit", bit_id);
        add_name("boolean", 131);
        add_name("a", 400);
        add_name("b", 401);
    }
    void TearDown() override {
        free_simtypes();
        clear_name_table();
    }
    // Reads top-level descriptions as the kernel's initialisation does.
    void read_top(const std::string& descriptions) {
        // The end marker stops read_simtypes, which reads a list; read_one needs none because it
        // takes a single description.
        image_reader in(file_holding(descriptions + end_of_types()), "types.vx");
        read_simtypes(in);
        resolve_simtypes();
    }
    // Reads one description as the loader does for a hierarchy object.
    simtype_t* read_one(const std::string& description) {
        image_reader in(file_holding(description), "types.vx");
        simtype_t* t = read_simtype(in);
        // Resolving waits until reading is done, since a description may name a type that comes
        // later.
        resolve_simtypes();
        return t;
    }
    // Gives the text of the fatal error. If the description is accepted, the check fails and the
    // text stays empty.
    std::string fatal_reading(const std::string& description) {
        std::string message;
        EXPECT_FALSE(run_with_recovery_point([&] { read_one(description); }, &message));
        return message;
    }
};

std::string integer_type() { return scalar_type(kTypeInteger, integer_id); }
std::string bit_type() { return scalar_type(kTypeBit, bit_id); }

// Fields lie side by side without padding: four bytes for the integer 5, lowest byte first, then
// one byte for each bit, 6 in all. An array inside a record prints in braces but stands without
// them as an element, and an index past the last field gives an empty text.
TEST_F(SimTypes, RecordFieldsComeInDeclarationOrderAndPrintNested) {
    // record a: integer; b: bit_vector(0 to 1); end record
    simtype_t* t = read_one(record_type(500, {{400, integer_type()}, {401, array_type(126, {{1, 0, 1}}, bit_type())}}));
    ASSERT_EQ(t->kind, kTypeRecord);
    ASSERT_NE(t->fields, nullptr);
    EXPECT_EQ(t->fields->name_id, 400u);
    EXPECT_EQ(t->fields->next->name_id, 401u);
    const uint8_t value[] = {5, 0, 0, 0, 1, 0};
    EXPECT_EQ(value_size(t, value), 6u);
    EXPECT_STREQ(value_image(t, value), "5,{'1','0'}");
    EXPECT_STREQ(element_image(t, value, 1), "'1','0'");
    EXPECT_STREQ(element_image(t, value, 0), "5");
    EXPECT_STREQ(element_image(t, value, 2), "");
}

// 300 positions do not fit in one byte, so the value takes four; three literals take one. The size
// depends on the type alone, hence the null value. Identifiers match in any case, and a failed
// match leaves the position as it was.
TEST_F(SimTypes, EnumerationOf300LiteralsTakesFourBytes) {
    std::vector<uint32_t> literals;
    for (uint32_t i = 0; i < 300; ++i) {
        add_name(("l" + std::to_string(i)).c_str(), 1000 + i);
        literals.push_back(1000 + i);
    }
    simtype_t* big = read_one(enum_type(600, literals));
    EXPECT_EQ(value_size(big, nullptr), 4u);
    uint32_t position = 299;
    EXPECT_STREQ(value_image(big, &position), "l299");
    position = 300;  // past the literals: shown, never read past the list
    EXPECT_STREQ(value_image(big, &position), "300");
    EXPECT_TRUE(text_to_value(big, "L7", &position));
    EXPECT_EQ(position, 7u);
    EXPECT_FALSE(text_to_value(big, "nope", &position));
    EXPECT_EQ(position, 7u);

    simtype_t* small = read_one(enum_type(601, {1000, 1001, 1002}));
    EXPECT_EQ(value_size(small, nullptr), 1u);
    uint8_t byte_value = 2;
    EXPECT_STREQ(value_image(small, &byte_value), "l2");
    // The caller owns both the list and its texts, so each text is freed before the list. A null
    // pointer ends the list, and a type that is not an enumeration gives null instead.
    char** texts = enum_literals(small);
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts[0], "l0");
    EXPECT_STREQ(texts[2], "l2");
    EXPECT_EQ(texts[3], nullptr);
    for (char** p = texts; *p; ++p) free(*p);
    free(texts);
    EXPECT_EQ(enum_literals(read_one(integer_type())), nullptr);
}

// Each dimension is a direction flag, a low and a high bound, and holds high - low + 1 elements:
// {1, 1, 0} has none and {0, 0, 2} has 3, so the matrix has 2 * 3 = 6 integers, or 24 bytes. The
// bounds are part of the type, so no value is needed.
TEST_F(SimTypes, ArrayCountsAndSizes) {
    simtype_t* null_array = read_one(array_type(126, {{1, 1, 0}}, integer_type()));
    EXPECT_EQ(element_count(null_array, nullptr), 0u);
    EXPECT_EQ(value_size(null_array, nullptr), 0u);
    EXPECT_STREQ(value_image(null_array, nullptr), "");
    EXPECT_EQ(element_count(read_one(array_type(126, {{1, 0, 0}}, integer_type())), nullptr), 1u);
    simtype_t* matrix = read_one(array_type(126, {{1, 0, 1}, {0, 0, 2}}, integer_type()));
    EXPECT_EQ(element_count(matrix, nullptr), 6u);
    EXPECT_EQ(value_size(matrix, nullptr), 24u);
    EXPECT_TRUE(is_array_type(matrix));
    EXPECT_FALSE(is_array_type(read_one(integer_type())));
}

// Here the bounds come with the value: the header holds the data pointer and, last in each
// dimension, the length. The value passed is the header's address, not the data's.
TEST_F(SimTypes, UnconstrainedArraysAndStringsGoThroughTheHeader) {
    char text[] = "hello";
    kernel_abi::_uvect_t header = {text, {{1, 1, 5, 5}}};
    simtype_t* string = read_one(scalar_type(kTypeString, 269));
    EXPECT_STREQ(value_image(string, &header), "hello");
    EXPECT_EQ(value_size(string, &header), 5u);
    EXPECT_EQ(array_data(string, &header), text);
    int32_t numbers[] = {3, -4};
    kernel_abi::_uvect_t vector = {numbers, {{1, 0, 1, 2}}};
    simtype_t* unconstrained = read_one(unconstrained_type(126, 1, integer_type()));
    EXPECT_EQ(element_count(unconstrained, &vector), 2u);
    EXPECT_EQ(value_size(unconstrained, &vector), 8u);
    EXPECT_STREQ(value_image(unconstrained, &vector), "3,-4");
}

// The value is itself a pointer, so value_image gets the address of that pointer.
TEST_F(SimTypes, AccessValuesPrintNullOrTheDesignatedValue) {
    simtype_t* access = read_one(access_type(126, integer_type()));
    int32_t designated = 7;
    int32_t* pointer = nullptr;
    EXPECT_STREQ(value_image(access, &pointer), "NULL");
    pointer = &designated;
    EXPECT_STREQ(value_image(access, &pointer), "7");
    EXPECT_EQ(value_size(access, nullptr), 4u);
}

// A time prints as its signed count of femtoseconds, with no unit.
TEST_F(SimTypes, ScalarTexts) {
    uint8_t bit = 1;
    simtype_t* b = read_one(bit_type());
    EXPECT_STREQ(value_image(b, &bit), "'1'");
    EXPECT_STREQ(scalar_image(b, &bit), "'1'");
    int64_t t = 1500000;
    EXPECT_STREQ(value_image(read_one(scalar_type(kTypeTime, 265)), &t), "1500000");
    t = -25;
    EXPECT_STREQ(value_image(read_one(scalar_type(kTypeTime, 265)), &t), "-25");
    float r = 2.5f;
    EXPECT_STREQ(value_image(read_one(scalar_type(kTypeReal, 264)), &r), "2.500000");
    uint8_t yes = 1;
    EXPECT_STREQ(value_image(read_one(scalar_type(kTypeBoolean, 131)), &yes), "true");
    char c = 'x';
    EXPECT_STREQ(value_image(read_one(scalar_type(kTypeCharacter, 133)), &c), "'x'");
}

struct text_case {
    uint8_t kind;
    const char* text;
    bool ok;
    int64_t expected;  // the value read back, when ok
};

TEST_F(SimTypes, TextToValueRefusesWhatIsNotAValue) {
    const text_case cases[] = {
        {kTypeBoolean, "TRUE", true, 1},   {kTypeBoolean, "false", true, 0},  {kTypeBoolean, "tru", false, 0},
        {kTypeBit, "'1'", true, 1},        {kTypeBit, "'7'", false, 0},       {kTypeBit, "1", false, 0},
        {kTypeCharacter, "'q'", true, 'q'}, {kTypeCharacter, "q", false, 0},   {kTypeInteger, " 42 ", true, 42},
        {kTypeInteger, "-7", true, -7},    {kTypeInteger, "4x", false, 0},    {kTypeInteger, "99999999999", false, 0},
        {kTypeInteger, "", false, 0},      {kTypeTime, "10 ns", true, 10000000},
        {kTypeTime, "10 NS", true, 10000000},  // unit names are identifiers: any case
    };
    for (const text_case& c : cases) {
        simtype_t* t = read_one(scalar_type(c.kind));
        // The pattern shows whether a refused text wrote anything.
        int64_t value = 0x5555;
        EXPECT_EQ(text_to_value(t, c.text, &value), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(value, 0x5555) << c.text;
            continue;
        }
        // Only the bytes of the type are written: TRUE turns 0x5555 into 0x5501, so the value is
        // narrowed to its own width before it is compared.
        int64_t got = c.kind == kTypeTime        ? value
                      : c.kind == kTypeInteger   ? int64_t(int32_t(value))
                                                 : int64_t(uint8_t(value));
        EXPECT_EQ(got, c.expected) << c.text;
    }
    float r = 0;
    EXPECT_TRUE(text_to_value(read_one(scalar_type(kTypeReal)), "1.5", &r));
    EXPECT_FLOAT_EQ(r, 1.5f);
}

// The literal ids are 134 plus the character code. 'X' and 'x' are separate literals at positions
// 1 and 2, so case counts here, unlike for identifiers.
TEST_F(SimTypes, CharacterLiteralsOfEnumerationsMatchExactly) {
    add_name("U", 700);
    simtype_t* logic = read_one(enum_type(701, {134 + 'U', 134 + 'X', 134 + 'x'}));
    uint8_t v = 0;
    EXPECT_TRUE(text_to_value(logic, "'x'", &v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(text_to_value(logic, "'X'", &v));
    EXPECT_EQ(v, 1);
}

// A reference and a derived type both lead to the enumeration of type 800, so value 1 prints as
// its second literal, b.
TEST_F(SimTypes, ReferencesAndDerivedTypesResolve) {
    add_name("state", 800);
    add_name("small", 801);
    read_top(enum_type(800, {400, 401}) + derived_type(801, 800));
    simtype_t* by_unit = read_one(reference_type(800, 0));
    EXPECT_EQ(resolve_simtype(by_unit)->kind, kTypeEnumeration);
    EXPECT_EQ(resolve_simtype(find_simtype(801, 0, true))->kind, kTypeEnumeration);
    uint8_t v = 1;
    EXPECT_STREQ(value_image(by_unit, &v), "b");
    // The integer type is found although no description of it was read. The last argument decides
    // what a missing type does: false gives null, true is fatal.
    simtype_t* standard = find_simtype(integer_id, 5, false);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->kind, kTypeInteger);
    EXPECT_EQ(find_simtype(999, 0, false), nullptr);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([] { find_simtype(999, 0, true); }, &message));
    EXPECT_EQ(message, "S0005 : Internal error : find_simtype");
}

// 900 derives from 901 and 901 from 900, so following the bases would never reach a real type.
TEST_F(SimTypes, TypesInACycleEndInAnErrorNotAHang) {
    add_name("loop", 900);
    add_name("back", 901);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([&] { read_top(derived_type(900, 901) + derived_type(901, 900)); }, &message));
    EXPECT_EQ(message, "S0011 : types.vx is not a executable VHDL program (damaged or written by another version)");
}

TEST_F(SimTypes, APhysicalTypeDerivedFromItselfHoldsIntegers) {
    // type distance is range 0 to 1e9 units mm; ... : its units refer to the
    // type itself, and a subtype of it resolves the same way.
    add_name("distance", 910);
    add_name("short_distance", 911);
    // A type that names itself as its base is accepted, unlike the loop of two types above, and
    // 911 reaches integer through it.
    read_top(derived_type(910, 910) + derived_type(911, 910));
    for (uint32_t id : {910u, 911u}) {
        simtype_t* t = find_simtype(id, 0, true);
        ASSERT_EQ(resolve_simtype(t)->kind, kTypeInteger) << id;
        const int32_t v = 1500;
        EXPECT_EQ(value_size(t, &v), 4u);
        EXPECT_STREQ(value_image(t, &v), "1500");
    }
}

TEST_F(SimTypes, CorruptDescriptionsAreRefused) {
    const std::string damaged = "S0011 : types.vx is not a executable VHDL program (damaged or written by another version)";
    EXPECT_EQ(fatal_reading(type_header(9, 126)), damaged);
    EXPECT_EQ(fatal_reading(type_header(kTypeConstrainedArray, 126) + dword(0)), damaged);
    EXPECT_EQ(fatal_reading(type_header(kTypeConstrainedArray, 126) + dword(100000)),
              damaged);
    EXPECT_EQ(fatal_reading(enum_type(601, {1000, 1001}).substr(0, 20)), damaged);
    // Each access type is left open for the next to fill, so this is one type nested 2000 deep,
    // refused although the innermost is a plain integer.
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += access_type(126, "");
    EXPECT_EQ(fatal_reading(deep + integer_type()), damaged);
}

}  // namespace
