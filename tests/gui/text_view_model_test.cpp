/*
 * Checks the state behind a scrolling text view without a window: lines are added, the current
 * line, markers, colours, caret or size are set, and the results are read back through accessors.
 * Lines are numbered from 1, and a current line of 0 means there is none, whereas the top position
 * counts the lines above the view and so starts at 0. The scrolling and drawing tests set the
 * client size first, because the number of visible rows is derived from it. No test shares a view
 * with another, but several make a sequence of calls on one view where each expectation depends on
 * the calls before it.
 */
#include <gtest/gtest.h>

#include "text_view_model.h"

namespace {

std::vector<std::string> texts(const text_view_model& view) {
    std::vector<std::string> out;
    for (int n = 1; n <= view.line_count(); ++n) out.push_back(view.line(n).text);
    return out;
}

// Each newline closes one line and opens the next, so n newlines give n + 1 lines. "a\nb\n"
// therefore ends in an empty third line, and an empty buffer still adds one empty line.
TEST(TextViewModel, AddTextSplitsAtEachNewline) {
    struct row {
        std::string buffer;
        std::vector<std::string> lines;
    };
    for (auto& r : std::vector<row>{{"a\nb\n", {"a", "b", ""}},
                                    {"a\nb", {"a", "b"}},
                                    {"", {""}},
                                    {"\n\n", {"", "", ""}},
                                    {"one line", {"one line"}}}) {
        SCOPED_TRACE(r.buffer);
        text_view_model view;
        EXPECT_EQ(view.add_text(r.buffer), static_cast<int>(r.lines.size()));
        EXPECT_EQ(texts(view), r.lines);
    }
}

TEST(TextViewModel, LineLimitKeepsTheNewestLines) {
    text_view_model view;
    view.set_line_limit(50);
    for (int i = 1; i <= 50; ++i) view.add_line("line " + std::to_string(i));
    EXPECT_EQ(view.line_count(), 50);
    EXPECT_EQ(view.line(1).text, "line 1");
    view.add_line("line 51");
    EXPECT_EQ(view.line_count(), 50);
    EXPECT_EQ(view.line(1).text, "line 2");
    EXPECT_EQ(view.line(50).text, "line 51");
}

TEST(TextViewModel, CurrentLineFollowsRemovals) {
    struct row {
        int limit;
        int current_before;
        int lines_added;
        int current_after;
    };
    // The current line was the removed first line: the new first is current;
    // otherwise the current number moves down with its line.
    for (auto& r : std::vector<row>{{3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 2}, {3, 3, 2, 1}, {0, 1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << r.limit << " " << r.current_before << " " << r.lines_added);
        text_view_model view;
        // The row with limit 0 has to get its three lines in first, so it starts with -1 and
        // switches to 0 afterwards. Adding "z" must then leave no current line, which reads as 0.
        view.set_line_limit(r.limit == 0 ? -1 : r.limit);
        for (int i = 0; i < 3; ++i) view.add_line("x");
        // This has to follow the adding of lines, because goto_line ignores a number beyond the
        // last line. In the row {3, 3, 2, 1} two removals then take the current line from 3 to 2
        // to 1.
        view.goto_line(r.current_before);
        if (r.limit == 0) view.set_line_limit(0);
        for (int i = 0; i < r.lines_added; ++i) view.add_line("y");
        if (r.limit == 0) view.add_line("z");
        EXPECT_EQ(view.current_line_number(), r.current_after);
    }
}

TEST(TextViewModel, GotoLineIgnoresNumbersOutOfRange) {
    text_view_model view;
    view.goto_line(1);
    EXPECT_EQ(view.current_line_number(), 0);
    for (int i = 0; i < 5; ++i) view.add_line("x");
    EXPECT_EQ(view.current_line_number(), 1);
    // One view goes through all the pairs in order: 0, 6 and -1 expect 3 only because the first
    // pair moved there. Reordering the pairs changes the expected numbers.
    for (auto [n, expected] : std::vector<std::pair<int, int>>{{3, 3}, {0, 3}, {6, 3}, {-1, 3}, {5, 5}, {1, 1}}) {
        view.goto_line(n);
        EXPECT_EQ(view.current_line_number(), expected) << n;
    }
}

TEST(TextViewModel, MarkersAndBackgroundChangeOnlyTheirBits) {
    text_view_model view;
    EXPECT_FALSE(view.set_marker(0, true));  // no line yet
    view.add_line("a");
    view.add_line("b");
    view.goto_line(2);
    EXPECT_TRUE(view.set_marker(0, true));
    EXPECT_TRUE(view.set_marker(2, true));
    EXPECT_FALSE(view.set_marker(4, true));
    EXPECT_FALSE(view.set_marker(-1, true));
    // The attribute word packs several fields: 256 is foreground index 1 starting at bit 8, marker
    // n is 16 << n, and the background index starts at bit 12. Markers 0 and 2 on a new line give
    // 256 + 16 + 64 = 336; background 2 adds 8192, and clearing marker 0 takes away just 16.
    EXPECT_EQ(view.line(2).attributes, 256u | 16u | 64u);
    EXPECT_TRUE(view.set_line_background(2));
    EXPECT_EQ(view.line(2).attributes, 256u | 16u | 64u | (2u << 12));
    EXPECT_TRUE(view.set_marker(0, false));
    EXPECT_EQ(view.line(2).attributes, 256u | 64u | (2u << 12));
    EXPECT_EQ(view.line(1).attributes, kNewLineAttributes);
    EXPECT_EQ(foreground_index(view.line(2).attributes), 1u);
    EXPECT_EQ(background_index(view.line(2).attributes), 2u);
}

TEST(TextViewModel, MarkerPixmapsSitSideBySideOnePixelApart) {
    unsigned markers_0_and_2 = 256 | 16 | 64;
    EXPECT_EQ(marker_offsets(markers_0_and_2, {10, 10, 12, 12}), (std::vector<int>{0, 11}));
    // Widths are indexed by marker number, so marker 0's width of 5 is not used here. Marker 1
    // starts at 0, marker 2 at 7 + 1 = 8, and marker 3 at 8 + 9 + 1 = 18.
    EXPECT_EQ(marker_offsets(256 | 32 | 64 | 128, {5, 7, 9, 11}), (std::vector<int>{0, 8, 18}));
    // A marker without a pixmap draws nothing and takes no room.
    EXPECT_EQ(marker_offsets(markers_0_and_2, {0, 10, 12, 12}), (std::vector<int>{0}));
    EXPECT_TRUE(marker_offsets(256, {10, 10, 10, 10}).empty());
}

TEST(TextViewModel, ColourZeroChangesOnlyThroughTheBackground) {
    text_view_model view;
    // The extra parentheses around rgb{...} are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(*view.colour(0), (rgb{192, 192, 192}));
    EXPECT_EQ(*view.colour(1), (rgb{0, 0, 0}));
    // An index that has not been given a colour yields an empty result, so it must be tested
    // before it is dereferenced.
    EXPECT_FALSE(view.colour(2));
    EXPECT_FALSE(view.set_colour(0, rgb{1, 2, 3}));
    EXPECT_FALSE(view.set_colour(16, rgb{1, 2, 3}));
    EXPECT_EQ(*view.colour(0), (rgb{192, 192, 192}));
    EXPECT_TRUE(view.set_colour(15, rgb{1, 2, 3}));
    EXPECT_EQ(*view.colour(15), (rgb{1, 2, 3}));
    view.set_background(rgb{9, 9, 9});
    EXPECT_EQ(*view.colour(0), (rgb{9, 9, 9}));
}

TEST(TextViewModel, VisibleRowsAndColumns) {
    text_view_model view;
    view.set_client_size(805, 330, 8, 16);
    EXPECT_EQ(view.visible_rows(), 19);  // 330 / 16 = 20, less one
    EXPECT_EQ(view.visible_columns(), 100);
    // A character size of zero must give zero rows and columns instead of a division by zero.
    view.set_client_size(805, 330, 0, 0);
    EXPECT_EQ(view.visible_rows(), 0);
    EXPECT_EQ(view.visible_columns(), 0);
}

TEST(TextViewModel, ShowCurrentLineScrollRule) {
    struct row {
        int lines, rows, top, current, new_top;
    };
    for (auto& r : std::vector<row>{
             {100, 20, 0, 10, 0},    // in view: nothing moves
             {100, 20, 0, 30, 15},   // below: rows/3 + c - 1 - rows
             {100, 20, 50, 40, 38},  // above: two lines over it
             {100, 20, 50, 1, 0},    // the first line
             {30, 20, 0, 30, 11},    // near the end: lines + 1 - rows
             {5, 20, 3, 2, 0}}) {    // never above line 1
        SCOPED_TRACE(testing::Message() << r.lines << " " << r.rows << " " << r.top << " " << r.current);
        text_view_model view;
        for (int i = 0; i < r.lines; ++i) view.add_line("x");
        // One row more than wanted is requested because visible_rows takes one off: 21 * 10 pixels
        // at height 10 give 20 rows.
        view.set_client_size(100, (r.rows + 1) * 10, 5, 10);
        ASSERT_EQ(view.visible_rows(), r.rows);
        view.set_top(r.top);
        view.goto_line(r.current);
        view.show_current_line();
        EXPECT_EQ(view.top(), r.new_top);
    }
}

TEST(TextViewModel, AutoScrollBringsEachNewLineIntoView) {
    text_view_model view;
    view.set_auto_scroll(true);
    view.set_client_size(100, 110, 5, 10);  // 10 rows
    for (int i = 1; i <= 40; ++i) {
        view.add_line("x");
        EXPECT_EQ(view.current_line_number(), i);
        // Since top counts the lines above the view, line i is visible when top < i <= top + rows.
        // Auto scroll also makes each added line the current one; without it the current line
        // stays where it was.
        EXPECT_GT(i, view.top());
        EXPECT_LE(i, view.top() + view.visible_rows());
    }
}

TEST(TextViewModel, ClearAndCaret) {
    text_view_model view;
    view.add_line("a long line");
    view.set_caret(3, 4);
    EXPECT_EQ(view.caret_row(), 3);
    EXPECT_EQ(view.caret_column(), 4);
    // Pixels become cells by integer division plus one: 17 / 8 = 2 gives column 3, and 33 / 16 = 2
    // gives row 3.
    view.place_caret_at(17, 33, 8, 16);
    EXPECT_EQ(view.caret_row(), 3);
    EXPECT_EQ(view.caret_column(), 3);
    view.clear();
    EXPECT_EQ(view.line_count(), 0);
    EXPECT_EQ(view.current_line_number(), 0);
    EXPECT_EQ(view.longest_length(), 0);
    EXPECT_EQ(view.caret_row(), 1);
    view.add_line(std::string(100000, 'x'));
    EXPECT_EQ(view.longest_length(), 100000);
}

}  // namespace

// A redraw draws the lines in view and the one cut by the bottom edge: as
// many at line 1990 of 2,000 lines as at the top of a short text.
TEST(TextViewModel, ARedrawDrawsTheLinesInViewWhateverTheirNumber) {
    text_view_model model;
    model.set_client_size(400, 170, 8, 17);  // 9 rows
    for (int i = 0; i < 2000; ++i) model.add_line("line");
    struct view {
        int first, last;
    };
    for (const view& v : {view{0, 11}, view{1000, 1011}, view{1989, 2000}, view{1999, 2000}, view{2000, 2000}})
        EXPECT_EQ(model.last_line_to_draw(v.first), v.last) << v.first;
    text_view_model few;
    few.set_client_size(400, 170, 8, 17);
    few.add_line("one");
    EXPECT_EQ(few.last_line_to_draw(0), 1);
}
