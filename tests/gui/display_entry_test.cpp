// Display entries: which objects are shown and how their values read, and
// the two lists the kernel's display hooks fill.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display_types.h"
#include "hierarchy.h"
#include "hooks.h"
#include "trace_model.h"
#include "watches.h"

namespace {

using namespace display_test;

TEST(DisplayEntry, ValuesReadAsTheirKindSays) {
    // Must outlive the loop: its destructor clears the name table, from which "green" is read.
    types t;
    float half = 2.5f;
    std::vector<uint8_t> real_bytes(4);
    memcpy(real_bytes.data(), &half, 4);
    std::vector<uint8_t> time_bytes(8);
    // 2500000 fs is 2.5 ns; the expected text carries the number without its unit.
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
    // A vector is read in groups of four elements counted from the right, so six 1s split into 11
    // and 1111 and give 3F. A group becomes one character if it is all 0s and 1s (0101 is 5) or
    // repeats one literal (XXXX is X). One mixed group, such as 01X1 or 0XXX, makes the whole
    // vector print element by element. The hex view takes a 32-bit word instead and prints it in
    // lower case.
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

TEST(DisplayEntry, APortOfAnAcceleratedCellShowsNineLevelsInWords) {
    // With no type descriptor the value is a 32-bit word holding a position in UX01ZWLH-: 2 is
    // '0', 3 is '1' and 4 is 'Z'. That is why the entry must not carry the byte flag.
    one_value one(word(3)), high_z(word(4));
    auto e = make_display_entry(&one.head, "u1.q", nullptr, false, 0, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, display_kind::level);
    EXPECT_EQ(e->zero_index, 2);
    EXPECT_EQ(e->one_index, 3);
    EXPECT_FALSE(e->has(display_byte_values));
    EXPECT_EQ(format_value(*e, one.first.value), "'1'");
    // The entry was made from the other history: formatting uses the value it is given, not one
    // tied to the entry.
    EXPECT_EQ(format_value(*e, high_z.first.value), "'Z'");
}

TEST(DisplayEntry, LongVectorsAreNeverCompactAndNeverCut) {
    types t;
    // Position 3 of the std_logic literals is '1'. At 1024 elements the compact flag stays off, so
    // the text has one character for each element even though all groups would fit a hex digit.
    std::vector<uint8_t> ones(1024, 3);
    one_value history(ones);
    auto e = make_display_entry(&history.head, "top.wide", &t.slv1024, false, 0, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->has(display_compact_hex));
    EXPECT_EQ(format_value(*e, history.first.value), std::string(1024, '1'));

    // A 100-element vector with a mixed group shows every element.
    std::vector<uint8_t> bits(100, 1);
    // Element 50 lies in group 50 / 4 = 12, at its third place, so that group reads 1101, which is
    // D. The other 24 groups stay F.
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
    // Both bounds are included and count from the leftmost element, 0: elements 4 to 7 of 01010011
    // are 0011, shown as 3.
    display_slice slice{4, 7};
    auto e = make_display_entry(&history.head, "top.s", &t.slv8, false, 0, &slice);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(format_value(*e, history.first.value), "3");
    // A slice reaching past the value is cut to it.
    display_slice past{6, 20};
    auto p = make_display_entry(&history.head, "top.s", &t.slv8, false, 0, &past);
    // Only elements 6 and 7 exist within 6 to 20. The full text is checked because it keeps the
    // elements apart, where the compact form would turn 11 into one digit.
    EXPECT_EQ(format_vector_text(*p, history.first.value).full, "11");
}

TEST(DisplayModel, ListsKeepTheNewestFirstAndRefuseWhatCannotBeShown) {
    types t;
    display_model model;
    // The integer array has four elements of four bytes, hence the 16 bytes.
    one_value a({0}), b({0}), c({0}), ints(std::vector<uint8_t>(16)), rec({0});
    EXPECT_EQ(model.add(&a.head, "a", &t.bit, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&b.head, "b", &t.bit, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&c.head, "c", &t.bit, 0, 1, 0, nullptr), 1);
    // Adding an array of integers or a record also returns 1, so the result does not tell whether
    // an entry was made. The lists below show that neither got in.
    EXPECT_EQ(model.add(&ints.head, "ints", &t.int_array, 0, 1, 0, nullptr), 1);
    EXPECT_EQ(model.add(&rec.head, "rec", &t.record, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(model.trace_names(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(model.watches().empty());

    EXPECT_EQ(model.remove(&b.head), 1);
    EXPECT_EQ(model.trace_names(), (std::vector<std::string>{"c", "a"}));
    // Entries are found by their history head. A head already removed, or one that was never
    // listed, gives 0 and leaves the lists alone.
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
    // The list numbers run opposite to the add flag: mark 0 belongs to the trace list, which add
    // fills when its fifth argument is 1, and mark 1 to the watch list, filled when it is 0.
    model.select_mark(&clk, 0);
    model.add(&traced.head, "top.clk", &t.bit, 0, 1, 0, nullptr);
    model.select_mark(&clk, 1);
    model.add(&watched.head, "top.clk", &t.bit, 0, 0, 0, nullptr);
    ASSERT_TRUE(model.marked(&clk, 0));
    ASSERT_TRUE(model.marked(&clk, 1));
    // Both entries have the same name, so the name alone cannot choose the mark: the list the
    // entry came from decides, and the watch mark has to survive.
    model.remove(&traced.head);
    EXPECT_FALSE(model.marked(&clk, 0));
    EXPECT_TRUE(model.marked(&clk, 1));
}

TEST(DisplayModel, MarksAreKeptByNameNotByTheHierarchyNode) {
    // A reload frees the hierarchy while the marks stay: removing a display
    // afterwards must not read the old node, and clears the mark by name.
    types t;
    display_model model;
    char path[] = "top.clk";
    interface_t clk{};
    clk.path_name = path;
    one_value traced({0});
    model.select_mark(&clk, 0);
    model.add(&traced.head, "top.clk", &t.bit, 0, 1, 0, nullptr);
    // Both names are seven characters long, so the copy fills the buffer exactly, terminator
    // included.
    memcpy(path, "top.new", sizeof path);  // the node's memory reused
    model.remove(&traced.head);
    EXPECT_FALSE(model.marked(&clk, 0));
    // Restoring the name is the real check. Had the removal looked up the name in the node, it
    // would have cleared "top.new" and left the mark of "top.clk" set, which the line above cannot
    // show.
    memcpy(path, "top.clk", sizeof path);
    EXPECT_FALSE(model.marked(&clk, 0));
}

TEST(DisplayModel, TheKernelsHooksFillTheListsOfTheProgram) {
    types t;
    front_end_hooks hooks = {};
    // The table is filled first and then installed; from there sim_display_add reaches the one
    // model that displays() returns. That model outlives the test, so the entry is removed again
    // below.
    set_display_hooks(hooks);
    install_front_end_hooks(&hooks);
    one_value v({1});
    sim_display_add(&v.head, "top.w", &t.bit, 0, 0, 0, nullptr);
    ASSERT_EQ(displays().watches().size(), 1u);
    EXPECT_EQ(displays().watches()[0]->name, "top.w");
    sim_display_remove(&v.head);
    EXPECT_TRUE(displays().watches().empty());
    // The table is a local of this test, so it is uninstalled before it goes out of scope.
    install_front_end_hooks(nullptr);
}

TEST(DisplayModel, RangeUnitsGoByTheDigitsOfTheSpan) {
    // The span 99 has two digits and stays in fs, while 999 has three and already reads in ps.
    // Zero gives fs, and spans beyond 1e15 stay in sec, the largest unit.
    const std::vector<std::pair<double, std::string>> rows = {
        {0, "fs"}, {999, "ps"}, {99, "fs"}, {1e6, "ns"}, {1e9, "us"}, {1e12, "ms"}, {1e15, "sec"}, {1e20, "sec"}};
    for (auto& [fs, unit] : rows) EXPECT_EQ(range_unit(fs).name, unit) << fs;
}

}  // namespace
