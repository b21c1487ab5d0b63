// The value inspector's tree without a window: values of vectors, records
// and arrays read at their addresses, the children they open into, where
// rows are drawn and what a click on an icon does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display_types.h"
#include "hierarchy.h"
#include "inspector_tree.h"
#include "recording_context.h"

namespace {

using namespace display_test;

// Stands in for the painter of the tree's icons and keeps the calls in drawing order, so a test
// can compare kind and position as plain strings. Any kind other than expanded is written as
// "collapsed".
class recording_icons : public icon_painter {
public:
    std::vector<std::string> calls;
    void icon(tree_icon which, int x, int y) override {
        calls.push_back(std::string(which == tree_icon::expanded ? "expanded " : "collapsed ") + std::to_string(x) +
                        " " + std::to_string(y));
    }
};

const list_metrics metrics{8, 16};

// Lists the direct children, not deeper levels, as "text=value". The value is read at the moment
// of the call, and a child without a one-row value leaves nothing after the "=".
std::vector<std::string> children_texts(const inspector_node& n) {
    std::vector<std::string> out;
    for (auto& c : n.children) out.push_back(c->text + "=" + inspector_value_text(*c));
    return out;
}

// Descriptors the shared table lacks: a record and arrays of other shapes.
struct more_types : types {
    // The descriptors point at one another and into this object (grid at grid_dims, rec at a), so
    // it must stay in place and outlive the nodes built from it.
    simtype_t grid{}, single{}, rec{};
    // Bounds 0 to 2 and 0 to 3: three rows of four elements, 12 cells in all.
    simtype_dimension grid_dims[2] = {{1, 0, 2}, {1, 0, 3}};
    simtype_dimension one{1, 0, 0};
    simtype_field a{}, r{}, b{};

    more_types() {
        grid.kind = kTypeConstrainedArray;
        grid.dimension_count = 2;
        grid.dimensions = grid_dims;
        grid.element = &integer;
        array(single, one, bit);
        // The numbers tie a name to its field: 910 to 912 here must match the first value of a, r
        // and b below.
        add_name("a", 910);
        add_name("r", 911);
        add_name("b", 912);
        // The fields form a linked list, a to r to b, ended by the null pointer in b. The order of
        // these links is the order in which the record's children appear.
        a = {910, &integer, &integer, &r};
        r = {911, &real, &real, &b};
        b = {912, &bit, &bit, nullptr};
        rec.kind = kTypeRecord;
        rec.fields = &a;
    }
};

TEST(InspectorTree, AVectorShowsItsValueInOneRowAndOpensIntoItsElements) {
    types t;
    // One byte per element, holding 0 or 1 for '0' or '1'. The first byte belongs to the leftmost
    // index, so v4(3) is value[0] and v4(0) is value[3].
    const uint8_t value[4] = {0, 1, 0, 1};
    auto root = make_inspector_node("top.v4", value, &t.bv4, 1, 0);
    EXPECT_EQ(inspector_value_text(*root), "0101");
    EXPECT_TRUE(root->expandable());
    expand_node(*root);
    // A child's text takes the last part of the path, "v4" from "top.v4", and adds the index.
    EXPECT_EQ(children_texts(*root), (std::vector<std::string>{"v4(3)='0'", "v4(2)='1'", "v4(1)='0'", "v4(0)='1'"}));
    EXPECT_FALSE(root->children[0]->expandable());
    // std_logic elements show their literals' inner characters.
    std::vector<uint8_t> logic_value = logic("01XZ");
    auto slv = make_inspector_node("top.s", logic_value.data(), &t.slv4, 1, 0);
    EXPECT_EQ(inspector_value_text(*slv), "01XZ");
}

TEST(InspectorTree, ATwoDimensionalArrayOpensIntoRowsAndEachRowIntoItsElements) {
    more_types t;
    int32_t cells[12];
    // Each cell's value tells its position: row 1 starts at cell 1 * 4 + 0 = 4, so grid(1, 0) must
    // read 104.
    for (int i = 0; i < 12; ++i) cells[i] = 100 + i;
    auto root = make_inspector_node("top.grid", cells, &t.grid, 1, 0);
    EXPECT_EQ(inspector_value_text(*root), "");  // integer elements have no vector text
    expand_node(*root);
    EXPECT_EQ(children_texts(*root), (std::vector<std::string>{"grid(0)=", "grid(1)=", "grid(2)="}));
    inspector_node& row = *root->children[1];
    // A row is still the same array with its first index fixed; opening it runs through the second
    // dimension.
    EXPECT_EQ(row.dimension, 2u);
    expand_node(row);
    EXPECT_EQ(children_texts(row),
              (std::vector<std::string>{"grid(1, 0)=104", "grid(1, 1)=105", "grid(1, 2)=106", "grid(1, 3)=107"}));
}

TEST(InspectorTree, ARecordOpensIntoItsFieldsInOrder) {
    more_types t;
    // The fields lie without gaps: the integer at offset 0, the real at 4 and the bit at 8, 9
    // bytes in all.
    uint8_t bytes[9] = {};
    const int32_t a = -7;
    const float r = 2.5f;
    memcpy(bytes, &a, 4);
    memcpy(bytes + 4, &r, 4);
    bytes[8] = 1;
    auto root = make_inspector_node("top.rec", bytes, &t.rec, 1, 0);
    EXPECT_EQ(inspector_value_text(*root), "");
    expand_node(*root);
    EXPECT_EQ(children_texts(*root), (std::vector<std::string>{"a=-7", "r=2.500000", "b='1'"}));
}

TEST(InspectorTree, AnArrayOfOneElementOpensIntoIndexZero) {
    more_types t;
    const uint8_t value[1] = {1};
    auto root = make_inspector_node("top.one", value, &t.single, 1, 0);
    expand_node(*root);
    EXPECT_EQ(children_texts(*root), (std::vector<std::string>{"one(0)='1'"}));
}

TEST(InspectorTree, ValuesAreReadAgainAtEveryPaint) {
    types t;
    uint8_t value[4] = {0, 0, 0, 0};
    auto root = make_inspector_node("top.v4", value, &t.bv4, 1, 0);
    EXPECT_EQ(inspector_value_text(*root), "0000");
    // The node keeps the address, not a copy, so the memory must outlive it. The last byte is
    // v4(0), hence the last character changes.
    value[3] = 1;
    EXPECT_EQ(inspector_value_text(*root), "0001");
}

TEST(InspectorTree, RowsIconsAndTextsArePlacedByCharacterWidths) {
    types t;
    const uint8_t value[4] = {0, 1, 0, 1};
    auto root = make_inspector_node("top.v4", value, &t.bv4, 1, 0);
    recording_context c;
    recording_icons icons;
    paint_inspector(c, icons, *root, metrics);
    // A collapsed array: icon, name in blue after it, value in black.
    EXPECT_EQ(icons.calls, (std::vector<std::string>{"collapsed 0 2"}));
    // The name starts at x 19; its 6 characters of 8 pixels and one blank put the value at 19 + 48
    // + 8 = 75.
    EXPECT_EQ(c.starting("text "), (std::vector<std::string>{"text top.v4 19 2", "text 0101 75 2"}));
    // Width in characters: 6 for the name, 1 blank, 4 for the value. Height: one row plus one.
    EXPECT_EQ(inspector_extents(*root), (list_extents{11, 2}));

    // A click on the icon opens it: the elements follow at the text's x.
    EXPECT_TRUE(click_inspector(*root, 1, 4, metrics));
    recording_context open;
    recording_icons open_icons;
    paint_inspector(open, open_icons, *root, metrics);
    EXPECT_EQ(open_icons.calls, (std::vector<std::string>{"expanded 0 2"}));
    const std::vector<std::string> texts = open.starting("text ");
    // One text for the root's name, then a name and a value for each of the four elements: 1 + 4 *
    // 2.
    ASSERT_EQ(texts.size(), 9u);  // an open array shows no value of its own
    EXPECT_EQ(texts[1], "text v4(3) 19 18");
    EXPECT_EQ(texts[2], "text '0' 67 18");
    // 20 is the root's 11 plus 9 for an element row such as "v4(3) '0'" (5 + 1 + 3); five rows
    // plus one give 6.
    EXPECT_EQ(inspector_extents(*root), (list_extents{20, 6}));
    // Elsewhere nothing happens; on the icon again it closes.
    EXPECT_FALSE(click_inspector(*root, 40, 4, metrics));
    // The icon's hit area reaches a little past its drawn corner at 0, 2, so a click slightly to
    // the left and above still counts.
    EXPECT_TRUE(click_inspector(*root, -2, 0, metrics));
    EXPECT_FALSE(root->expanded);
    EXPECT_TRUE(root->children.empty());
}

TEST(InspectorTree, CollapsingAndOpeningAgainBuildsAFreshSubtree) {
    more_types t;
    int32_t cells[12] = {};
    auto root = make_inspector_node("top.grid", cells, &t.grid, 1, 0);
    expand_node(*root);
    // Opens a grandchild level first, so that there is an inner state the collapse has to forget.
    expand_node(*root->children[0]);
    collapse_node(*root);
    expand_node(*root);
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_FALSE(root->children[0]->expanded);
    EXPECT_TRUE(root->children[0]->children.empty());
}

TEST(InspectorTree, TheRootOfAnObjectTakesItsNameAddressAndLists) {
    types t;
    uint8_t value[4] = {1, 1, 0, 0};
    int32_t list[1] = {0};
    object_info_t info{};
    info.value_address = reinterpret_cast<uintptr_t>(value);
    info.type = &t.bv4;
    // Both pointers name the same list, which is what same_lists reports as 1 below.
    info.related1 = info.related2 = list;
    // The row's text ends before the blank, so "top.x +" becomes "top.x". The string is not const
    // because path_name is given a pointer to its characters.
    std::string name = "top.x +";
    interface_t object{};
    object.path_name = &name[0];
    object.kind = interface_object;
    object.info = &info;
    auto root = inspect_object(&object);
    EXPECT_EQ(root->text, "top.x");
    EXPECT_EQ(root->same_lists, 1u);
    EXPECT_EQ(inspector_value_text(*root), "1100");
    EXPECT_FALSE(root->expanded);
}

}  // namespace
