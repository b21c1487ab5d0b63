// The value inspector's tree: the current value of one hierarchy object,
// a record expanding into its fields and an array into its elements (one
// level per dimension), every node showing its name and value. Values are
// read from the loaded image whenever the tree is painted. Free of the
// window library: the inspector's canvas gives a drawing context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display_entry.h"
#include "draw_context.h"
#include "hierarchy_view.h"

struct interface_t;
struct simtype_t;

struct inspector_node {
    std::string text;
    bool expanded = false;
    uint32_t same_lists = 0;
    uint32_t dimension = 1;  // which dimension of an array type the node stands for
    const uint8_t* address = nullptr;
    simtype_t* type = nullptr;  // resolved
    // How the value is shown; null when it has no text (records, arrays of
    // non-scalar elements, types without a text form).
    std::unique_ptr<display_entry> shown;
    std::vector<std::unique_ptr<inspector_node>> children;

    // Records and arrays open into children.
    bool expandable() const;
};

// The root node of an object: its name (without a trailing " +"), value,
// type and related-lists flag from its information; not expanded.
std::unique_ptr<inspector_node> inspect_object(const interface_t* object);
// A node of a value at an address (the tests' and the children's way).
std::unique_ptr<inspector_node> make_inspector_node(const std::string& text, const void* address, simtype_t* type,
                                                    uint32_t dimension, uint32_t same_lists);

// The value as the inspector shows it: a vector's elements over the
// node's remaining dimensions, a scalar's text, "" for none.
std::string inspector_value_text(const inspector_node& node);

// Builds the children (fields or elements); collapsing frees them.
void expand_node(inspector_node& node);
void collapse_node(inspector_node& node);

// A drawn row: the node and its position.
struct inspector_row {
    inspector_node* node;
    int x;
    int y;
};
// Rows from (0, 2), one character high; children at their parent's text.
std::vector<inspector_row> inspector_rows(inspector_node& root, const list_metrics& metrics);
void paint_inspector(draw_context& context, icon_painter& icons, inspector_node& root, const list_metrics& metrics);
// A left click on the icon of a record or array row toggles it; true when
// the tree changed.
bool click_inspector(inspector_node& root, int x, int y, const list_metrics& metrics);
// Columns: the widest text at each level plus the widest expanded subtree;
// rows: the drawn rows + 1.
list_extents inspector_extents(inspector_node& root);
