// Display entries: which objects are shown and how their values read, and
// the two lists the kernel's display hooks fill.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "name_table.h"
#include "simtypes.h"
#include "trace_model.h"
#include "watches.h"

using namespace image_format;

namespace {

// Hand-made type descriptors of the kinds a design image holds.
struct types {
    simtype_t bit{}, boolean{}, character{}, integer{}, real{}, time{}, std_logic{}, colour{}, record{};
    simtype_t bit_vector{}, slv8{}, slv4{}, slv6{}, slv1024{}, int_array{};
    simtype_dimension d8{0, 0, 7}, d4{0, 0, 3}, d6{0, 0, 5}, d1024{0, 0, 1023}, d100{0, 0, 99};
    std::vector<uint32_t> logic_ids, colour_ids;

    types() {
        bit.kind = kTypeBit;
        bit.flags = simtype_one_byte;
        boolean.kind = kTypeBoolean;
        boolean.flags = simtype_one_byte;
        character.kind = kTypeCharacter;
        character.flags = simtype_one_byte;
        integer.kind = kTypeInteger;
        real.kind = kTypeReal;
        time.kind = kTypeTime;
        record.kind = kTypeRecord;
        for (char c : std::string("UX01ZWLH-")) logic_ids.push_back(kFirstCharacterNameId + uint32_t(c));
        std_logic.kind = kTypeEnumeration;
        std_logic.flags = simtype_one_byte;
        std_logic.literals = logic_ids.data();
        std_logic.literal_count = uint32_t(logic_ids.size());
        add_name("red", 900);
        add_name("green", 901);
        colour_ids = {900, 901};
        colour.kind = kTypeEnumeration;
        colour.flags = simtype_one_byte;
        colour.literals = colour_ids.data();
        colour.literal_count = 2;
        array(slv8, d8, std_logic);
        array(slv4, d4, std_logic);
        array(slv6, d6, std_logic);
        array(slv1024, d1024, std_logic);
        array(bit_vector, d100, bit);
        array(int_array, d4, integer);
    }
    ~types() { clear_name_table(); }
    static void array(simtype_t& t, simtype_dimension& d, simtype_t& element) {
        t.kind = kTypeConstrainedArray;
        t.dimension_count = 1;
        t.dimensions = &d;
        t.element = &element;
        t.resolved_element = &element;
    }
};

// A history holding one value.
struct one_value {
    value_history head{}, first{};
    std::vector<uint8_t> bytes;
    explicit one_value(std::vector<uint8_t> v) : bytes(std::move(v)) {
        head.next = &first;
        first.value = bytes.data();
    }
};

// std_logic elements from their characters.
std::vector<uint8_t> logic(const std::string& text) {
    std::vector<uint8_t> v;
    for (char c : text) v.push_back(uint8_t(std::string("UX01ZWLH-").find(c)));
    return v;
}

std::vector<uint8_t> word(uint32_t v) {
    std::vector<uint8_t> b(4);
    memcpy(b.data(), &v, 4);
    return b;
}

TEST(DisplayEntry, ValuesReadAsTheirKindSays) {
    types t;
    float half = 2.5f;
    std::vector<uint8_t> real_bytes(4);
    memcpy(real_bytes.data(), &half, 4);
    std::vector<uint8_t> time_bytes(8);
    uint64_t fs = 2500000;
    memcpy(time_bytes.data(), &fs, 8);
    struct row {
        const char* what;
        simtype_t* type;
        bool hex;
        std::vector<uint8_t> value;
        display_kind kind;
        std::string text;
    };
    const std::vector<row> rows = {
        {"bit", &t.bit, false, {1}, display_kind::level, "'1'"},
        {"boolean false", &t.boolean, false, {0}, display_kind::literal, "F"},
        {"boolean true", &t.boolean, false, {1}, display_kind::literal, "T"},
        {"printable character", &t.character, false, {'a'}, display_kind::character, "'a'"},
        {"unprintable character", &t.character, false, {7}, display_kind::character, "7"},
        {"std_logic", &t.std_logic, false, {1}, display_kind::level, "'X'"},
        {"plain enumeration", &t.colour, false, {1}, display_kind::literal, "green"},
        {"integer", &t.integer, false, word(uint32_t(-42)), display_kind::integer, "-42"},
        {"real", &t.real, false, real_bytes, display_kind::real, "2.500000"},
        {"time in ns", &t.time, false, time_bytes, display_kind::time, "2.5"},
        {"slv 0101XXXX", &t.slv8, false, logic("0101XXXX"), display_kind::literal, "5X"},
        {"slv 01X1, a mixed group", &t.slv4, false, logic("01X1"), display_kind::literal, "01X1"},
        {"six 1s: the short group first", &t.slv6, false, logic("111111"), display_kind::literal, "3F"},
        {"00001111", &t.slv8, false, logic("00001111"), display_kind::literal, "0F"},
        {"0000111X", &t.slv8, false, logic("0000111X"), display_kind::literal, "0000111X"},
        {"a group of one literal", &t.slv8, false, logic("ZZZZ0001"), display_kind::literal, "Z1"},
        {"a group that only ends in that literal", &t.slv8, false, logic("XXXX0XXX"), display_kind::literal,
         "XXXX0XXX"},
        {"hex view", &t.slv8, true, word(0xA5), display_kind::integer, "a5"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        one_value history(r.value);
        auto e = make_display_entry(&history.head, "top.s", r.type, r.hex, 0, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, r.kind);
        EXPECT_EQ(format_value(*e, history.first.value), r.text);
    }
}

TEST(DisplayEntry, LongVectorsAreNeverCompactAndNeverCut) {
    types t;
    std::vector<uint8_t> ones(1024, 3);
    one_value history(ones);
    auto e = make_display_entry(&history.head, "top.wide", &t.slv1024, false, 0, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->has(display_compact_hex));
    EXPECT_EQ(format_value(*e, history.first.value), std::string(1024, '1'));

    // A 100-element vector with a mixed group shows every element.
    std::vector<uint8_t> bits(100, 1);
    bits[50] = 0;
    one_value hundred(bits);
    auto b = make_display_entry(&hundred.head, "top.b", &t.bit_vector, false, 0, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->has(display_compact_hex));
    EXPECT_EQ(format_value(*b, hundred.first.value), std::string(25, 'F').replace(12, 1, "D"));
}

TEST(DisplayEntry, ASliceShowsItsElementsOnly) {
    types t;
    one_value history(logic("01010011"));
    display_slice slice{4, 7};
    auto e = make_display_entry(&history.head, "top.s", &t.slv8, false, 0, &slice);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(format_value(*e, history.first.value), "3");
    // A slice reaching past the value is cut to it.
    display_slice past{6, 20};
    auto p = make_display_entry(&history.head, "top.s", &t.slv8, false, 0, &past);
    EXPECT_EQ(format_vector_text(*p, history.first.value).full, "11");
}

TEST(DisplayModel, ListsKeepTheNewestFirstAndRefuseWhatCannotBeShown) {
    types t;
    display_model model;
    one_value a({0}), b({0}), c({0}), ints(std::vector<uint8_t>(16)), rec({0});
    EXPECT_EQ(model.add(&a.head, "a", &t.bit, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&b.head, "b", &t.bit, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&c.head, "c", &t.bit, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&ints.head, "ints", &t.int_array, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&rec.head, "rec", &t.record, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(model.trace_names(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(model.watches().empty());

    EXPECT_EQ(model.remove(&b.head), 1);
    EXPECT_EQ(model.trace_names(), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(model.remove(&b.head), 0);
    EXPECT_EQ(model.remove(&rec.head), 0);
}

TEST(DisplayModel, RemovingADisplayClearsItsSelectionMark) {
    types t;
    display_model model;
    char path[] = "top.clk";
    interface_t clk{};
    clk.path_name = path;
    one_value traced({0}), watched({0});
    model.select_mark(&clk, 0);
    model.add(&traced.head, "top.clk", &t.bit, 0, 1, 0, nullptr);
    model.select_mark(&clk, 1);
    model.add(&watched.head, "top.clk", &t.bit, 0, 0, 0, nullptr);
    ASSERT_TRUE(model.marked(&clk, 0));
    ASSERT_TRUE(model.marked(&clk, 1));
    model.remove(&traced.head);
    EXPECT_FALSE(model.marked(&clk, 0));
    EXPECT_TRUE(model.marked(&clk, 1));
}

TEST(DisplayModel, TheKernelsHooksFillTheListsOfTheProgram) {
    types t;
    front_end_hooks hooks = {};
    set_display_hooks(hooks);
    install_front_end_hooks(&hooks);
    one_value v({1});
    sim_display_add(&v.head, "top.w", &t.bit, 0, 0, 0, nullptr);
    ASSERT_EQ(displays().watches().size(), 1u);
    EXPECT_EQ(displays().watches()[0]->name, "top.w");
    sim_display_remove(&v.head);
    EXPECT_TRUE(displays().watches().empty());
    install_front_end_hooks(nullptr);
}

TEST(DisplayModel, RangeUnitsGoByTheDigitsOfTheSpan) {
    const std::vector<std::pair<double, std::string>> rows = {
        {0, "fs"}, {999, "ps"}, {99, "fs"}, {1e6, "ns"}, {1e9, "us"}, {1e12, "ms"}, {1e15, "sec"}, {1e20, "sec"}};
    for (auto& [fs, unit] : rows) EXPECT_EQ(range_unit(fs).name, unit) << fs;
}

}  // namespace
