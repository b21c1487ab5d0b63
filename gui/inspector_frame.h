// Value inspector windows: each shows the tree of one hierarchy object's
// current value. Any number may be open; they are redrawn after each run
// and closed before a design is unloaded.
#pragma once

#include <wx/frame.h>
#include <wx/scrolwin.h>

#include <memory>

#include "inspector_tree.h"

struct interface_t;

class InspectorCanvas : public wxScrolledCanvas {
public:
    explicit InspectorCanvas(wxWindow* parent);
    void inspect(const interface_t* object);
    // New scroll extents when they changed.
    void update_extents();

private:
    void on_paint(wxPaintEvent& event);
    void on_left_down(wxMouseEvent& event);
    list_metrics metrics();

    std::unique_ptr<inspector_node> root_;
    list_extents extents_{1, 1};
};

class InspectorFrame : public wxFrame {
public:
    InspectorFrame(wxWindow* parent, const interface_t* object);
    ~InspectorFrame() override;
    InspectorCanvas* canvas() { return canvas_; }

private:
    InspectorCanvas* canvas_;
};

void open_inspector(wxWindow* parent, const interface_t* object);
void refresh_inspectors();
void close_inspectors();
