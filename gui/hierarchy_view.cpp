/*
 * Turns a tree of blocks and a list of signals into rows, paints them, finds what a click hits and
 * sizes the scroll area. For the tree, painting, clicks, test items and the row count all go
 * through block_rows, so they agree on the order and place of each row. The signal functions share
 * no row list: each steps down from kTop by signal_row_height. Clicks change the expansion,
 * selection and marks in the caller's data, and the next paint reads them there.
 */
#include "hierarchy_view.h"

#include <algorithm>

namespace {

constexpr int kLeft = 10;
constexpr int kTop = 5;
// One pixel separates neighbouring icons, so a slot is 12 wide.
constexpr int kSlotWidth = kIconWidth + 1;

// Walks depth first, with y shared by reference so that rows below a subtree continue under it.
// With 8 x 16 characters a top block sits at (10, 5) and its first child at (26, 21).
void add_rows(std::vector<select_block>& blocks, int x, int& y, int depth, const list_metrics& m,
              std::vector<block_row>& rows) {
    for (select_block& b : blocks) {
        rows.push_back({&b, x, y, depth});
        y += m.char_height;
        if (b.expanded) add_rows(b.children, x + 2 * m.char_width, y, depth + 1, m, rows);
    }
}

// The drawn width of a name in the lists' fixed-pitch font.
int text_width(const std::string& text, const list_metrics& m) {
    // The floor of 1 keeps the rectangle of an empty name from having no width.
    return std::max(1, static_cast<int>(text.size()) * m.char_width);
}

// Descends into collapsed blocks too, so a selection hidden from view is also cleared.
void clear_selection(select_block& block) {
    block.selected = false;
    for (select_block& b : block.children) clear_selection(b);
}

// The widest name and the widest subtree may belong to different siblings: names of 3 and 4
// characters, with a 2 character child under the first, give 4 + 2 = 6.
int level_columns(const std::vector<select_block>& blocks) {
    int widest = 0, subtree = 0;
    for (const select_block& b : blocks) {
        widest = std::max(widest, static_cast<int>(b.name.size()));
        if (b.expanded && !b.children.empty()) subtree = std::max(subtree, level_columns(b.children));
    }
    return widest + subtree;
}

}  // namespace

std::vector<block_row> block_rows(select_block& root, const list_metrics& metrics) {
    std::vector<block_row> rows;
    int y = kTop;
    add_rows(root.children, kLeft, y, 0, metrics, rows);
    return rows;
}

std::vector<list_item> block_tree_items(select_block& root, const list_metrics& metrics) {
    std::vector<list_item> items;
    std::vector<std::string> path;
    for (const block_row& row : block_rows(root, metrics)) {
        // Cuts the path back to this row's ancestors, which drawing order has already put there:
        // after "top/cpu/alu", a row "ram" at depth 1 keeps "top" and becomes "top/ram".
        path.resize(row.depth);
        path.push_back(row.block->name);
        std::string joined;
        for (const std::string& name : path) joined += (joined.empty() ? "" : "/") + name;
        int x = row.x;
        if (!row.block->children.empty()) {
            // Narrower than the icon, to match the x range that click_block_tree takes as a
            // toggle; its centre does not select the block.
            items.push_back({"expand:" + joined, row.block->expanded ? "1" : "0", row.x, row.y, metrics.char_width,
                             metrics.char_height});
            x += kIconWidth + 1;
        }
        items.push_back({"block:" + joined, row.block->selected ? "1" : "0", x, row.y,
                         text_width(row.block->name, metrics), metrics.char_height});
    }
    return items;
}

void paint_block_tree(draw_context& context, icon_painter& icons, select_block& root, const list_metrics& metrics) {
    for (const block_row& row : block_rows(root, metrics)) {
        int x = row.x;
        if (!row.block->children.empty()) {
            icons.icon(row.block->expanded ? tree_icon::expanded : tree_icon::collapsed, x, row.y);
            x += kIconWidth + 1;
        }
        context.set_text_colour(row.block->selected ? draw_text_colour::blue : draw_text_colour::black);
        context.text(row.block->name, x, row.y, INT_MAX);
    }
}

block_click click_block_tree(select_block& root, int x, int y, const list_metrics& metrics) {
    block_click click;
    select_block* select = nullptr;
    select_block* toggle = nullptr;
    for (const block_row& row : block_rows(root, metrics)) {
        // Bands reach 2 pixels past the text on both sides and so overlap: with 16 pixel rows at 5
        // and 21, y from 19 to 23 falls in both.
        if (y < row.y - 2 || y > row.y + metrics.char_height + 2) continue;
        const bool parent = !row.block->children.empty();
        // When bands overlap, the last matching row wins.
        if (x > row.x + (parent ? metrics.char_width : 0)) select = row.block;
        if (parent && x >= row.x - 2 && x <= row.x + metrics.char_width) toggle = row.block;
    }
    // Applied after the loop, so that overlapping bands flip at most one block.
    if (toggle) {
        toggle->expanded = !toggle->expanded;
        click.changed = true;
    }
    // A click on the block already selected leaves click.selected null. Clearing the whole tree
    // first keeps at most one block selected.
    if (select && !select->selected) {
        clear_selection(root);
        select->selected = true;
        click.selected = select;
        click.changed = true;
    }
    return click;
}

list_extents block_tree_extents(select_block& root) {
    // Only the number of rows matters here, and that does not depend on the font.
    list_metrics one_by_one{1, 1};
    return {level_columns(root.children), static_cast<int>(block_rows(root, one_by_one).size()) + 1};
}

int signal_row_height(const list_metrics& metrics) { return std::max(metrics.char_height, kIconHeight); }

void paint_signal_list(draw_context& context, icon_painter& icons, const std::vector<select_signal>& entries,
                       int columns, const list_metrics& metrics) {
    context.set_text_colour(draw_text_colour::black);
    int y = kTop;
    for (const select_signal& entry : entries) {
        int x = kLeft;
        for (int i = 0; i < columns; ++i, x += kSlotWidth)
            icons.icon(entry.marks[i] ? tree_icon::ticked : tree_icon::empty_box, x, y);
        context.text(entry.name, x, y, INT_MAX);
        y += signal_row_height(metrics);
    }
}

// Unlike in the block tree, the first matching row wins where bands overlap. The returned entry
// points into `entries`, so it holds only until that vector is resized. `columns` must not exceed
// the marks an entry has.
signal_click click_signal_list(std::vector<select_signal>& entries, int columns, int x, int y, bool left,
                               const list_metrics& metrics) {
    signal_click click;
    const int height = signal_row_height(metrics);
    for (size_t k = 0; k < entries.size(); ++k) {
        const int top = kTop + static_cast<int>(k) * height;
        if (y < top - 2 || y > top + height + 2) continue;
        click.entry = &entries[k];
        break;
    }
    if (!click.entry) return click;
    // A right click reports the row wherever it lands and flips nothing.
    if (!left) {
        click.context = true;
        return click;
    }
    for (int i = 0; i < columns; ++i) {
        // With two columns the limits are 22 and 34: x = 15 flips mark 0, x = 25 flips mark 1, and
        // x = 34 is on the name.
        if (kLeft + (i + 1) * kSlotWidth > x) {
            click.entry->marks[i] = !click.entry->marks[i];
            click.column = i;
            break;
        }
    }
    return click;
}

std::vector<list_item> signal_list_items(const std::vector<select_signal>& entries, int columns,
                                         const list_metrics& metrics) {
    static const char* const kColumnNames[] = {"watch:", "trace:"};
    std::vector<list_item> items;
    const int height = signal_row_height(metrics);
    int y = kTop;
    for (const select_signal& entry : entries) {
        int x = kLeft;
        for (int i = 0; i < columns && i < 2; ++i, x += kSlotWidth)
            items.push_back({kColumnNames[i] + entry.name, entry.marks[i] ? "1" : "0", x, y, kIconWidth, height});
        items.push_back({"signal:" + entry.name, "", x, y, text_width(entry.name, metrics), height});
        y += height;
    }
    return items;
}

list_extents signal_list_extents(const std::vector<select_signal>& entries, int columns, int client_width,
                                 int client_height, const list_metrics& metrics) {
    size_t longest = 0;
    for (const select_signal& e : entries) longest = std::max(longest, e.name.size());
    list_extents e;
    // With a longest name of 10, two columns and a client 300 wide at 8 per character, this is
    // max(14, 38) = 38.
    e.columns = std::max(static_cast<int>(longest) + columns + 2, client_width / std::max(1, metrics.char_width) + 1);
    e.rows = std::max(static_cast<int>(entries.size()) + 1, client_height / signal_row_height(metrics) + 1);
    return e;
}

// For a button of 80 in a width of 300 the right-aligned x is 214; a legend ending at 250 pushes
// it to 256. A panel too narrow for the button gives 0.
int close_button_x(int width, int button_width, int legend_end) {
    const int right_aligned = width - button_width - 6;
    return std::max(std::max(0, right_aligned), legend_end > 0 ? legend_end + 6 : 0);
}
