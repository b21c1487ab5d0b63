/*
 * Builds and draws a tree of a value's parts, each node pairing a label with an address and a
 * type. Children exist only while a node is expanded: expand_node computes their addresses from
 * the record's fields or the array's dimensions, and collapse_node discards them. An array of
 * several dimensions gets one level of nodes per dimension. Painting and clicks both take their
 * positions from inspector_rows, and values are read from memory whenever their text is asked for.
 */
#include "inspector_tree.h"

#include <algorithm>
#include <climits>

#include "image_format.h"
#include "simulator.h"

using namespace image_format;

namespace {

simulator& sim() { return simulator::instance(); }

// high - low + 1 of a dimension, 0 when high is below low.
uint32_t dimension_length(const simtype_dimension& d) {
    // Widened before subtracting so that extreme bounds do not overflow. 7 and 0 give 8; a high of
    // 0 with a low of 1 gives 0.
    const int64_t n = int64_t(d.high) - d.low + 1;
    return n > 0 ? static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX)) : 0;
}

// The index of the i'th element of a dimension, counted from its left bound.
int64_t element_index(const simtype_dimension& d, uint32_t i) {
    // For bounds 7 and 0, element 0 is index 0 when `direction` is set and index 7 when it is not.
    return d.direction ? int64_t(d.low) + i : int64_t(d.high) - i;
}

// An element's name as VHDL writes it: "data(7)"; an element of a row of a
// two-dimensional array adds its index to the row's: "grid(1, 0)".
std::string element_name(const std::string& base, bool inner_dimension, int64_t index) {
    if (inner_dimension && !base.empty() && base.back() == ')')
        return base.substr(0, base.size() - 1) + ", " + std::to_string(index) + ")";
    return base + "(" + std::to_string(index) + ")";
}

// Elements below one index of dimension `dimension` (1-based).
uint64_t elements_below(const simtype_t* type, uint32_t dimension) {
    // For lengths 2, 3 and 4, dimension 1 gives 3 * 4 = 12 and dimension 3 gives 1, the empty
    // product.
    uint64_t n = 1;
    for (uint32_t i = dimension; i < type->dimension_count; ++i) n *= dimension_length(type->dimensions[i]);
    return n;
}

bool is_array_kind(const simtype_t* type) {
    return type->kind == kTypeConstrainedArray || type->kind == kTypeUnconstrainedArray;
}

void add_rows(inspector_node& node, int x, int& y, const list_metrics& m, std::vector<inspector_row>& rows) {
    rows.push_back({&node, x, y});
    y += m.char_height;
    if (!node.expandable() || !node.expanded) return;
    // Children start past their parent's icon slot, 8 + 11 = 19 pixels further right with 8 pixel
    // characters.
    const int child_x = x + m.char_width + kIconWidth;
    for (auto& child : node.children) add_rows(*child, child_x, y, m, rows);
}

int level_columns(const std::vector<std::unique_ptr<inspector_node>>& nodes) {
    int widest = 0, subtree = 0;
    for (const auto& n : nodes) {
        // The 1 is the space drawn between name and value.
        widest = std::max(widest, static_cast<int>(n->text.size() + 1 + inspector_value_text(*n).size()));
        if (n->expanded && !n->children.empty()) subtree = std::max(subtree, level_columns(n->children));
    }
    return widest + subtree;
}

}  // namespace

bool inspector_node::expandable() const {
    // Unconstrained arrays are left out although is_array_kind accepts them: they show a value but
    // do not open.
    return type && (type->kind == kTypeRecord || type->kind == kTypeConstrainedArray);
}

// `dimension` is 1-based and says which array dimension this node's children run over. The address
// is kept, not copied from, so the memory must outlive the node. A type that resolves to null
// leaves a node with only its label.
std::unique_ptr<inspector_node> make_inspector_node(const std::string& text, const void* address, simtype_t* type,
                                                    uint32_t dimension, uint32_t same_lists) {
    auto node = std::make_unique<inspector_node>();
    node->text = text;
    node->address = static_cast<const uint8_t*>(address);
    node->type = sim().resolve(type);
    node->dimension = dimension;
    node->same_lists = same_lists;
    if (!node->type) return node;
    // An array shows its elements' values only from its last dimension.
    const bool earlier_dimension = is_array_kind(node->type) && dimension != node->type->dimension_count;
    // Otherwise `shown` stays null and the value text is empty.
    if (!earlier_dimension)
        node->shown = make_display_entry(nullptr, text.c_str(), node->type, false, same_lists, nullptr);
    if (node->shown && node->shown->has(display_vector) && node->type->kind == kTypeConstrainedArray) {
        // Only the elements of the remaining dimensions belong to this node.
        node->shown->has_slice = true;
        // Zero because the node's address already points at its own row. In a 2 by 8 array a node
        // of dimension 2 gets a slice of 8 elements.
        node->shown->slice_offset = 0;
        node->shown->slice_length = static_cast<uint32_t>(
            std::min<uint64_t>(elements_below(node->type, dimension - 1), UINT32_MAX));
    }
    return node;
}

std::unique_ptr<inspector_node> inspect_object(const interface_t* object) {
    std::string text = object->path_name ? object->path_name : "";
    // A trailing '+' goes together with the character before it.
    if (!text.empty() && text.back() == '+') text.resize(text.size() >= 2 ? text.size() - 2 : 0);
    const object_info_t* info = object->info;
    return make_inspector_node(text, reinterpret_cast<const void*>(info->value_address), info->type, 1,
                               info->related1 == info->related2 ? 1 : 0);
}

std::string inspector_value_text(const inspector_node& node) {
    if (!node.shown || !node.address) return "";
    if (node.shown->has(display_vector)) return format_vector_text(*node.shown, node.address).full;
    return format_value(*node.shown, node.address);
}

// Replaces any children, so expanding twice does not duplicate them. The new nodes are one level
// deep.
void expand_node(inspector_node& node) {
    node.children.clear();
    node.expanded = true;
    simtype_t* type = node.type;
    if (!type) return;
    if (type->kind == kTypeRecord) {
        const uint8_t* at = node.address;
        for (simtype_field* f = type->fields; f; f = f->next) {
            node.children.push_back(make_inspector_node(sim().name_of(f->name_id), at, f->type, 1, node.same_lists));
            // Fields lie one after another without gaps: sizes 4 and 1 put the third field at
            // offset 5.
            at += sim().value_size(f->type, nullptr);
        }
        return;
    }
    // Also keeps the index dimension - 1 inside the type's dimensions.
    if (type->kind != kTypeConstrainedArray || node.dimension < 1 || node.dimension > type->dimension_count) return;
    const uint32_t n = dimension_length(type->dimensions[node.dimension - 1]);
    const uint64_t per = elements_below(type, node.dimension);
    const uint64_t element_size = sim().value_size(type->element, nullptr);
    // Elements are labelled with the last part of the path only: "top.u1.data" gives "data(7)".
    const size_t dot = node.text.rfind('.');
    const std::string base = dot == std::string::npos ? node.text : node.text.substr(dot + 1);
    const bool last = node.dimension == type->dimension_count;
    const simtype_dimension& d = type->dimensions[node.dimension - 1];
    for (uint32_t i = 0; i < n; ++i) {
        // Counted in elements, not bytes: in a 2 by 3 array of 4 byte elements, row 1 starts at
        // element 3, byte 12.
        const uint64_t offset = i * per;
        const std::string text = element_name(base, node.dimension > 1, element_index(d, i));
        const uint8_t* at = node.address + offset * element_size;
        // Before the last dimension a child keeps the array type and moves to the next dimension;
        // at the last it takes the element type and starts again at dimension 1.
        node.children.push_back(last ? make_inspector_node(text, at, type->element, 1, node.same_lists)
                                     : make_inspector_node(text, at, type, node.dimension + 1, node.same_lists));
    }
}

// Frees the whole subtree, so expansions further down are forgotten and pointers to those nodes
// become invalid.
void collapse_node(inspector_node& node) {
    node.children.clear();
    node.expanded = false;
}

std::vector<inspector_row> inspector_rows(inspector_node& root, const list_metrics& metrics) {
    std::vector<inspector_row> rows;
    int y = 2;
    add_rows(root, 0, y, metrics, rows);
    return rows;
}

void paint_inspector(draw_context& context, icon_painter& icons, inspector_node& root, const list_metrics& metrics) {
    for (const inspector_row& row : inspector_rows(root, metrics)) {
        inspector_node& node = *row.node;
        int x = row.x;
        bool value = true;
        if (node.expandable()) {
            icons.icon(node.expanded ? tree_icon::expanded : tree_icon::collapsed, x, row.y);
            x += metrics.char_width + kIconWidth;
            // Records never show a value of their own, and an open array leaves its values to its
            // children.
            value = !node.expanded && is_array_kind(node.type);
        }
        context.set_text_colour(draw_text_colour::blue);
        context.text(node.text, x, row.y, INT_MAX);
        if (!value) continue;
        context.set_text_colour(draw_text_colour::black);
        context.text(inspector_value_text(node), x + context.text_width(node.text) + metrics.char_width, row.y,
                     INT_MAX);
    }
}

bool click_inspector(inspector_node& root, int x, int y, const list_metrics& metrics) {
    for (const inspector_row& row : inspector_rows(root, metrics)) {
        // Rows without an icon are passed over, so they cannot take a click from a neighbour whose
        // band overlaps theirs.
        if (!row.node->expandable()) continue;
        if (x < row.x - 2 || x > row.x + metrics.char_width) continue;
        if (y < row.y - 2 || y > row.y + metrics.char_height + 2) continue;
        if (row.node->expanded) collapse_node(*row.node);
        else expand_node(*row.node);
        // Leaves at once: collapsing may have freed nodes that later rows still point to.
        return true;
    }
    return false;
}

list_extents inspector_extents(inspector_node& root) {
    list_metrics one_by_one{1, 1};
    // The root is a level of its own.
    const int widest = static_cast<int>(root.text.size() + 1 + inspector_value_text(root).size());
    const int below = root.expanded ? level_columns(root.children) : 0;
    // Only the row count is used, so the font size does not matter.
    return {widest + below, static_cast<int>(inspector_rows(root, one_by_one).size()) + 1};
}
