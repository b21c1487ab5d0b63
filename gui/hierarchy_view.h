// What the hierarchy browser's two lists draw and where their clicks land:
// the tree of blocks on the left and the signals of the selected block on
// the right, each with its watch and trace boxes. Free of the window
// library: the browser's canvases give a drawing context and an icon painter.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "draw_context.h"
#include "selection_map.h"

// The pixmaps of the lists are 11 x 16.
constexpr int kIconWidth = 11;
constexpr int kIconHeight = 16;

enum class tree_icon { expanded, collapsed, ticked, empty_box };

class icon_painter {
public:
    virtual ~icon_painter() = default;
    virtual void icon(tree_icon which, int x, int y) = 0;
};

// Character size of a list's font, in pixels.
struct list_metrics {
    int char_width = 8;
    int char_height = 16;
};

// Scroll extents in characters (columns) and rows.
struct list_extents {
    int columns = 0;
    int rows = 0;
    bool operator==(const list_extents& o) const { return columns == o.columns && rows == o.rows; }
    bool operator!=(const list_extents& o) const { return !(*this == o); }
};

// A drawn row of the block tree: the block, where its icon or name starts
// and the top of its text.
struct block_row {
    select_block* block;
    int x;
    int y;
    int depth;  // 0 for the root's children
};

// The rows in drawing order: the root's children from (10, 5), one row a
// character high, the children of an expanded block two characters further
// right after it.
std::vector<block_row> block_rows(select_block& root, const list_metrics& metrics);
void paint_block_tree(draw_context& context, icon_painter& icons, select_block& root, const list_metrics& metrics);

// What a left click in the block tree did.
struct block_click {
    select_block* selected = nullptr;  // newly selected: its signals are shown
    bool changed = false;              // a selection or an expansion changed
};
block_click click_block_tree(select_block& root, int x, int y, const list_metrics& metrics);
// Columns: the widest name at each level plus the widest expanded subtree
// below it; rows: the drawn rows + 1.
list_extents block_tree_extents(select_block& root);

// Rows of the signal list: the larger of the character and the box height.
int signal_row_height(const list_metrics& metrics);
// `columns` is 2 in the selection browser (watch, trace) and 0 in the
// signal selector.
void paint_signal_list(draw_context& context, icon_painter& icons, const std::vector<select_signal>& entries,
                       int columns, const list_metrics& metrics);

// What a click in the signal list hit. A left click on a box has flipped
// its mark; `column` is -1 for a click on the name.
struct signal_click {
    select_signal* entry = nullptr;
    int column = -1;
    bool context = false;  // the right button
};
signal_click click_signal_list(std::vector<select_signal>& entries, int columns, int x, int y, bool left,
                               const list_metrics& metrics);
// At least the client area: (client width / character width + 1) columns
// and (client height / row height + 1) rows.
// x of the browser's "Close" button in a foot panel `width` wide: at the
// right end, 6 pixels in, but never over the legend that ends at
// `legend_end` (0 for none).
int close_button_x(int width, int button_width, int legend_end);

// Where an item of a list is drawn, for tests that click it: a name, the
// state shown ("1" or "0" for a box, "" for a name) and a rectangle in the
// list's unscrolled coordinates whose centre a click hits.
struct list_item {
    std::string name;
    std::string state;
    int x, y, width, height;
};
// "block:PATH", the path the names from the first drawn level down joined
// by "/", the rectangle its name's; "expand:PATH" for the icon of a block
// with child blocks.
std::vector<list_item> block_tree_items(select_block& root, const list_metrics& metrics);
// "signal:NAME" for the name, "watch:NAME" and "trace:NAME" for the boxes
// (with their marks as the state).
std::vector<list_item> signal_list_items(const std::vector<select_signal>& entries, int columns,
                                         const list_metrics& metrics);

list_extents signal_list_extents(const std::vector<select_signal>& entries, int columns, int client_width,
                                 int client_height, const list_metrics& metrics);
