/*
 * Shows an object's value tree in a scrolled canvas inside its own frame, and keeps a list of the
 * open frames. The canvas owns the tree; clicks expand or collapse its nodes, after which the
 * extents are recomputed and the canvas repainted. Each frame enters the list when constructed and
 * leaves it when destroyed, which lets all of them be refreshed or closed together.
 */
#include "inspector_frame.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

#include "dc_context.h"
#include "hierarchy_nodes.h"
#include "hierarchy_browser.h"
#include "window_placement.h"

namespace {

// The open inspectors, the most recently opened first.
std::vector<InspectorFrame*>& inspectors() {
    static std::vector<InspectorFrame*> frames;
    return frames;
}

}  // namespace

InspectorCanvas::InspectorCanvas(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "InspectorCanvas") {
    use_display_colours(this);
    SetScrollbars(1, 20, 1, 1, 0, 0);
    Bind(wxEVT_PAINT, &InspectorCanvas::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &InspectorCanvas::on_left_down, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // A size event can come before inspect has built a tree, and update_extents dereferences
        // it.
        if (root_) update_extents();
        event.Skip();
    });
}

list_metrics InspectorCanvas::metrics() {
    wxClientDC dc(this);
    dc.SetFont(display_font());
    return metrics_of(dc);
}

// Replaces, and so frees, any tree shown before. The object and its info must not be null.
void InspectorCanvas::inspect(const interface_t* object) {
    root_ = inspect_object(object);
    update_extents();
    Refresh();
}

void InspectorCanvas::update_extents() {
    const list_metrics m = metrics();
    const list_extents e = inspector_extents(*root_);
    if (e == extents_) return;
    extents_ = e;
    const wxSize client = GetClientSize();
    // The extra rows and columns let the last row scroll up to the top: a client 300 high with 16
    // pixel rows adds 300 / 16 - 1 = 17.
    const int visible_rows = std::max(0, client.y / m.char_height - 1);
    const int visible_columns = std::max(0, (client.x - 5) / m.char_width);
    int x = 0, y = 0;
    // Handed back to SetScrollbars, so that expanding a node does not throw the view back to the
    // start.
    GetViewStart(&x, &y);
    SetScrollbars(m.char_width, m.char_height, e.columns + visible_columns, e.rows + visible_rows, x, y);
}

void InspectorCanvas::on_paint(wxPaintEvent&) {
    paint_list_canvas(this, !root_, [this](draw_context& context, icon_painter& icons, const list_metrics& m) {
        paint_inspector(context, icons, *root_, m);
    });
}

void InspectorCanvas::on_left_down(wxMouseEvent& event) {
    if (!root_) return;
    // Rows are laid out in unscrolled coordinates, so the mouse position is converted first.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    if (!click_inspector(*root_, at.x, at.y, metrics())) return;
    update_extents();
    Refresh();
}

InspectorFrame::InspectorFrame(wxWindow* parent, const interface_t* object)
    : wxFrame(parent, wxID_ANY, "Inspector", wxDefaultPosition, wxSize(300, 300),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "Inspector frame") {
    canvas_ = new InspectorCanvas(this);
    inspectors().insert(inspectors().begin(), this);
    canvas_->inspect(object);
}

InspectorFrame::~InspectorFrame() {
    auto& frames = inspectors();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

void open_inspector(wxWindow* parent, const interface_t* object) {
    if (!object || !object->info) return;
    auto* frame = new InspectorFrame(parent, object);
    place_over(frame, parent);
    frame->Show();
}

void refresh_inspectors() {
    // A repaint is enough: the value texts are formatted from memory as they are drawn.
    for (InspectorFrame* frame : inspectors()) frame->canvas()->Refresh();
}

// Each destructor takes its frame off the list, which ends the loop; iterating over the list
// instead would have it change underneath.
void close_inspectors() {
    // Deleted at once: their trees point into the design being unloaded.
    while (!inspectors().empty()) delete inspectors().front();
}
