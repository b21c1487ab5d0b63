// The hierarchy browser's two lists without a window: where the block tree
// and the signal list draw their rows and icons, what a click at a pixel
// selects, opens or ticks, and the scroll extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hierarchy_view.h"
#include "recording_context.h"

namespace {

// Writes down the icons drawn, as "icon <kind> x y".
class recording_icons : public icon_painter {
public:
    std::vector<std::string> calls;
    void icon(tree_icon which, int x, int y) override {
        static const char* const names[] = {"expanded", "collapsed", "ticked", "empty"};
        calls.push_back(std::string("icon ") + names[static_cast<int>(which)] + " " + std::to_string(x) + " " +
                        std::to_string(y));
    }
};

const list_metrics metrics{8, 16};

select_block block(const std::string& name, std::vector<select_block> children = {}) {
    select_block b;
    b.name = name;
    b.children = std::move(children);
    return b;
}

// root: top (u1 (deep), u2), other
select_block sample_map() {
    select_block root = block("design", {block("top", {block("u1", {block("deep")}), block("u2")}), block("other")});
    root.expanded = true;
    return root;
}

std::vector<std::string> texts(const recording_context& c) { return c.starting("text "); }

TEST(BlockTree, RowsStartAtTenFiveAndExpandedChildrenAreIndentedByTwoCharacters) {
    select_block root = sample_map();
    recording_context c;
    recording_icons icons;
    paint_block_tree(c, icons, root, metrics);
    // The root is not drawn; a block with children shows its icon, the name after it.
    EXPECT_EQ(texts(c), (std::vector<std::string>{"text top 22 5", "text other 10 21"}));
    EXPECT_EQ(icons.calls, (std::vector<std::string>{"icon collapsed 10 5"}));

    root.children[0].expanded = true;
    recording_context c2;
    recording_icons icons2;
    paint_block_tree(c2, icons2, root, metrics);
    EXPECT_EQ(texts(c2),
              (std::vector<std::string>{"text top 22 5", "text u1 38 21", "text u2 26 37", "text other 10 53"}));
    EXPECT_EQ(icons2.calls, (std::vector<std::string>{"icon expanded 10 5", "icon collapsed 26 21"}));
}

TEST(BlockTree, ClicksOpenBlocksAtTheIconAndSelectThemAtTheName) {
    select_block root = sample_map();
    // On top's icon: it opens, nothing is selected.
    block_click open = click_block_tree(root, 12, 8, metrics);
    EXPECT_TRUE(open.changed);
    EXPECT_EQ(open.selected, nullptr);
    EXPECT_TRUE(root.children[0].expanded);
    // On u2's name (a row without children: anything right of its x).
    block_click pick = click_block_tree(root, 30, 40, metrics);
    ASSERT_NE(pick.selected, nullptr);
    EXPECT_EQ(pick.selected->name, "u2");
    EXPECT_TRUE(root.children[0].children[1].selected);
    // Again on it: already selected, nothing changes.
    EXPECT_FALSE(click_block_tree(root, 30, 40, metrics).changed);
    // Selecting another clears the first; the selected name is drawn blue.
    block_click other = click_block_tree(root, 40, 58, metrics);
    ASSERT_NE(other.selected, nullptr);
    EXPECT_EQ(other.selected->name, "other");
    EXPECT_FALSE(root.children[0].children[1].selected);
    recording_context c;
    recording_icons icons;
    paint_block_tree(c, icons, root, metrics);
    const auto& calls = c.calls;
    auto at = std::find(calls.begin(), calls.end(), "text other 10 53");
    ASSERT_NE(at, calls.end());
    EXPECT_EQ(*(at - 1), "colour blue");
    // Left of every row, or below the last, nothing happens.
    EXPECT_FALSE(click_block_tree(root, 0, 300, metrics).changed);
    // On top's icon again: it closes.
    click_block_tree(root, 10, 6, metrics);
    EXPECT_FALSE(root.children[0].expanded);
}

TEST(BlockTree, ExtentsCountTheWidestNamesAndTheDrawnRows) {
    select_block root = sample_map();
    EXPECT_EQ(block_tree_extents(root), (list_extents{5, 3}));  // "other", two rows + 1
    root.children[0].expanded = true;
    root.children[0].children[0].expanded = true;
    // "other" (5) + the widest name below top (2) + below u1 (4); six rows + 1.
    EXPECT_EQ(block_tree_extents(root), (list_extents{11, 6}));
}

std::vector<select_signal> sample_signals() {
    std::vector<select_signal> s(3);
    s[0].name = "clk";
    s[1].name = "count";
    s[1].marks[kTraceColumn] = true;
    s[2].name = "data";
    return s;
}

TEST(SignalList, EachRowShowsItsBoxesThenItsName) {
    std::vector<select_signal> signals = sample_signals();
    recording_context c;
    recording_icons icons;
    paint_signal_list(c, icons, signals, 2, metrics);
    EXPECT_EQ(texts(c), (std::vector<std::string>{"text clk 34 5", "text count 34 21", "text data 34 37"}));
    EXPECT_EQ(icons.calls[2], "icon empty 10 21");
    EXPECT_EQ(icons.calls[3], "icon ticked 22 21");
    // The selector's list has no boxes.
    recording_context plain;
    recording_icons none;
    paint_signal_list(plain, none, signals, 0, metrics);
    EXPECT_EQ(texts(plain).front(), "text clk 10 5");
    EXPECT_TRUE(none.calls.empty());
    // Rows are at least as high as a box.
    EXPECT_EQ(signal_row_height({8, 13}), 16);
    EXPECT_EQ(signal_row_height({8, 19}), 19);
}

TEST(SignalList, ClicksTickTheBoxUnderThemOrNameTheSignal) {
    std::vector<select_signal> signals = sample_signals();
    struct row {
        int x, y;
        bool left;
        int entry;  // -1: none
        int column;
        bool context;
    };
    for (const row& r : std::vector<row>{{15, 8, true, 0, kWatchColumn, false},
                                         {25, 24, true, 1, kTraceColumn, false},
                                         {60, 40, true, 2, -1, false},
                                         {60, 40, false, 2, -1, true},
                                         {60, 80, true, -1, -1, false}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        std::vector<select_signal> before = signals;
        signal_click click = click_signal_list(signals, 2, r.x, r.y, r.left, metrics);
        EXPECT_EQ(click.entry ? click.entry - signals.data() : -1, r.entry);
        EXPECT_EQ(click.column, r.column);
        EXPECT_EQ(click.context, r.context);
        for (size_t k = 0; k < signals.size(); ++k)
            for (int col : {kWatchColumn, kTraceColumn})
                EXPECT_EQ(signals[k].marks[col] != before[k].marks[col], int(k) == r.entry && col == r.column);
    }
    // In the selector a click on a box position names the signal.
    signal_click name = click_signal_list(signals, 0, 12, 8, true, metrics);
    EXPECT_EQ(name.entry, &signals[0]);
    EXPECT_EQ(name.column, -1);
}

TEST(SignalList, ExtentsFillAtLeastTheClientArea) {
    std::vector<select_signal> signals = sample_signals();
    EXPECT_EQ(signal_list_extents(signals, 2, 40, 30, metrics), (list_extents{9, 4}));  // "count" + 2 + 2
    EXPECT_EQ(signal_list_extents(signals, 2, 400, 300, metrics), (list_extents{51, 19}));
}

// A test finds an item by the rectangle the list reports for it: a click
// at its centre does what a click on that item does, whatever the font's
// size (rows 16 pixels apart here, 23 with a larger font, 13 with a
// smaller one).
TEST(ListItems, AClickAtTheCentreOfAReportedItemHitsThatItem) {
    for (const list_metrics m : {list_metrics{8, 16}, list_metrics{10, 23}, list_metrics{7, 13}, list_metrics{12, 30}}) {
        SCOPED_TRACE(std::to_string(m.char_width) + "x" + std::to_string(m.char_height));
        select_block root = sample_map();
        root.children[0].expanded = true;
        const std::vector<list_item> items = block_tree_items(root, m);
        std::vector<std::string> names;
        for (const list_item& item : items) names.push_back(item.name + "=" + item.state);
        EXPECT_EQ(names, (std::vector<std::string>{"expand:top=1", "block:top=0", "expand:top/u1=0", "block:top/u1=0",
                                                   "block:top/u2=0", "block:other=0"}));
        for (const list_item& item : items) {
            SCOPED_TRACE(item.name);
            select_block copy = root;
            const bool was_expanded = item.name == "expand:top";
            block_click click = click_block_tree(copy, item.x + item.width / 2, item.y + item.height / 2, m);
            if (item.name.rfind("expand:", 0) == 0) {
                const std::string path = item.name.substr(7);
                select_block& b = path == "top" ? copy.children[0] : copy.children[0].children[0];
                EXPECT_NE(b.expanded, path == "top" ? was_expanded : false);
                EXPECT_EQ(click.selected, nullptr);
            } else {
                ASSERT_NE(click.selected, nullptr);
                const std::string path = item.name.substr(6);
                EXPECT_EQ(click.selected->name, path.substr(path.rfind('/') + 1));
                // The reported state follows the selection.
                for (const list_item& again : block_tree_items(copy, m)) {
                    if (again.name == item.name) {
                        EXPECT_EQ(again.state, "1");
                    }
                }
            }
        }

        std::vector<select_signal> signals = sample_signals();
        const std::vector<list_item> rows = signal_list_items(signals, 2, m);
        ASSERT_EQ(rows.size(), signals.size() * 3);
        for (size_t k = 0; k < signals.size(); ++k)
            for (int part = 0; part < 3; ++part) {
                const list_item& item = rows[k * 3 + part];
                SCOPED_TRACE(item.name);
                std::vector<select_signal> copy = signals;
                signal_click click =
                    click_signal_list(copy, 2, item.x + item.width / 2, item.y + item.height / 2, true, m);
                EXPECT_EQ(click.entry, &copy[k]);
                EXPECT_EQ(click.column, part < 2 ? part : -1);
                if (part < 2) {
                    EXPECT_EQ(item.state, signals[k].marks[part] ? "1" : "0");
                    EXPECT_EQ(signal_list_items(copy, 2, m)[k * 3 + part].state, copy[k].marks[part] ? "1" : "0");
                    EXPECT_NE(copy[k].marks[part], signals[k].marks[part]);
                }
            }
        // The selector's list reports names only.
        EXPECT_EQ(signal_list_items(signals, 0, m).size(), signals.size());
    }
}

}  // namespace

// The browser's Close button sits at the right end of its panel, but never
// over the legend: at the default 300 pixels a wide button moves right of
// the legend's end rather than over "Watch".
TEST(BrowserFoot, TheCloseButtonKeepsClearOfTheLegend) {
    EXPECT_EQ(close_button_x(300, 60, 220), 234);
    EXPECT_EQ(close_button_x(300, 90, 220), 226);
    EXPECT_EQ(close_button_x(600, 90, 370), 504);
    EXPECT_EQ(close_button_x(300, 60, 0), 234);
    EXPECT_EQ(close_button_x(40, 60, 0), 0);
}
