#include "aui_panes.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <vector>

void aui_pane_frames::create_child(pane& p) {
    auto* child = new wxPanel(area_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Child Frame");
    child->SetSizer(new wxBoxSizer(wxVERTICAL));
    children_[&p] = child;
    child->Bind(wxEVT_CHILD_FOCUS, [this, &p](wxChildFocusEvent& event) {
        if (host_) host_->child_focused(&p);
        event.Skip();
    });
    // A new pane docks at the left of the others until it is arranged.
    int docked = static_cast<int>(children_.size());
    aui_.AddPane(child, wxAuiPaneInfo()
                            .Name(wxString::FromUTF8(p.name))
                            .Caption(wxString::FromUTF8(p.name))
                            .Left()
                            .Layer(0)
                            .Row(docked)
                            .BestSize(200, 200)
                            .CloseButton(true)
                            .MaximizeButton(true));
    aui_.Update();
}

void aui_pane_frames::delete_child(pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return;
    if (aui_.GetPane(child).IsMaximized()) aui_.RestorePane(aui_.GetPane(child));
    aui_.DetachPane(child);
    children_.erase(&p);
    child->Destroy();
    aui_.Update();
}

void aui_pane_frames::show_window(pane& p) {
    wxPanel* child = child_of(p);
    auto* window = static_cast<wxWindow*>(p.window);
    if (!child || !window) return;
    if (window->GetParent() != child) window->Reparent(child);
    if (!child->GetSizer()->GetItem(window)) child->GetSizer()->Add(window, 1, wxEXPAND);
    window->Show();
    child->Layout();
    window->Refresh(false);
}

void aui_pane_frames::hide_window(pane& p) {
    if (p.window) static_cast<wxWindow*>(p.window)->Hide();
}

void aui_pane_frames::activate_child(pane& p) {
    if (p.window) static_cast<wxWindow*>(p.window)->SetFocus();
}

void aui_pane_frames::maximise_child(pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return;
    aui_.MaximizePane(aui_.GetPane(child));
    aui_.Update();
}

void aui_pane_frames::restore_child(pane& p) {
    wxPanel* child = child_of(p);
    if (!child || !aui_.GetPane(child).IsMaximized()) return;
    aui_.RestorePane(aui_.GetPane(child));
    aui_.Update();
}

void aui_pane_frames::tile_children() {
    if (!host_ || children_.empty()) return;
    aui_.RestoreMaximizedPane();
    // Oldest first: the first panes dock in columns from the left, the last
    // fills the rest, so the columns share the width equally.
    std::vector<pane*> panes;
    for (auto& p : host_->panes()) panes.insert(panes.begin(), p.get());
    int n = static_cast<int>(panes.size());
    wxSize area = area_->GetClientSize();
    int column = std::max(1, area.x / n);
    ++tiling_;
    for (int k = 0; k < n; ++k) {
        wxAuiPaneInfo& info = aui_.GetPane(child_of(*panes[k]));
        if (!info.IsOk()) continue;
        info.Dock().Show();
        if (k == n - 1) info.Centre().Layer(0).Row(0).Position(0);
        else info.Left().Layer(0).Row(tiling_ * 16 + k).Position(0);
        info.BestSize(column, std::max(1, area.y));
    }
    aui_.Update();
}

pane_placement aui_pane_frames::placement_of(const pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return pane_placement::floating;
    wxAuiPaneInfo& info = aui_.GetPane(child);
    if (info.IsMaximized()) return pane_placement::maximised;
    return info.IsFloating() ? pane_placement::floating : pane_placement::docked;
}

wxPanel* aui_pane_frames::child_of(const pane& p) const {
    auto it = children_.find(&p);
    return it == children_.end() ? nullptr : it->second;
}

frame_geometry aui_pane_frames::geometry_of(const pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return {};
    wxAuiPaneInfo& info = aui_.GetPane(child);
    wxRect r = child->GetRect();
    if (info.IsFloating() && info.frame) {
        r = info.frame->GetScreenRect();
        wxPoint origin = area_->GetScreenPosition();
        r.x -= origin.x;
        r.y -= origin.y;
    }
    return {r.width, r.height, r.x, r.y};
}

void aui_pane_frames::place_child(const pane& p, const frame_geometry& g) {
    wxPanel* child = child_of(p);
    if (!child) return;
    wxAuiPaneInfo& info = aui_.GetPane(child);
    info.Float().FloatingPosition(area_->ClientToScreen(wxPoint(g.x, g.y))).FloatingSize(g.width, g.height);
    aui_.Update();
}
