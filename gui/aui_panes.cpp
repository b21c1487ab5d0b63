/*
 * Shows the host's panes as panels that a wxAUI manager docks, floats or maximises. The map from
 * pane to panel is the shared state: create_child fills it, delete_child removes from it, and the
 * layout methods find their panel there. Changes to a pane's info reach the screen with the
 * manager's Update. Clicks and focus travel the other way, from the event filter and the panels to
 * the host.
 */
#include "aui_panes.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <vector>

#include "test_items.h"

pane_manager::pane_manager() {
    if (!items_reported()) return;
    Bind(wxEVT_AUI_RENDER, [this](wxAuiManagerEvent& event) {
        // The manager does its drawing in its own handler of this event; without Skip nothing
        // would be painted.
        event.Skip();
        report_buttons();
    });
}

void pane_manager::report_buttons() {
    if (!GetManagedWindow()) return;
    std::vector<list_item> buttons;
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
        const wxAuiDockUIPart& part = m_uiParts.Item(i);
        if (part.type != wxAuiDockUIPart::typePaneButton || !part.pane) continue;
        const std::string name = part.pane->name.utf8_string();
        std::string kind;
        if (part.button == wxAUI_BUTTON_CLOSE) kind = "close";
        else if (part.button == wxAUI_BUTTON_MAXIMIZE_RESTORE) kind = part.pane->IsMaximized() ? "restore" : "maximise";
        else continue;
        buttons.push_back({kind + ":" + name, "", part.rect.x, part.rect.y, part.rect.width, part.rect.height});
    }
    report_items(GetManagedWindow(), "pane buttons", buttons);
}

aui_pane_frames::aui_pane_frames(wxAuiManager& aui, wxWindow* area) : aui_(aui), area_(area) {
    // The filter list keeps a plain pointer to this object, which is why the destructor must take
    // it out.
    wxEvtHandler::AddFilter(this);
    // A maximised pane's restore button gives back the tiled layout: the
    // layout from before the maximising may be the panes' first, unarranged
    // one (a start in the maximised arrangement never tiled them). The
    // manager restores the pane after this event; the tiling follows.
    aui_.Bind(wxEVT_AUI_PANE_RESTORE, [this](wxAuiManagerEvent& event) {
        event.Skip();
        area_->CallAfter([this] { restored_to_tiles(); });
    });
}

void aui_pane_frames::restored_to_tiles() {
    if (host_) host_->set_arrangement(arrangement::tiled);
    tile_children();
}

aui_pane_frames::~aui_pane_frames() { wxEvtHandler::RemoveFilter(this); }

// Climbs from the window through its parents until one is a pane's panel; a null window gives
// null. The cast is sound because create_child only stores panes it got as non-const.
pane* aui_pane_frames::pane_holding(wxWindow* window) const {
    for (; window; window = window->GetParent())
        for (auto& [p, child] : children_)
            if (child == window) return const_cast<pane*>(p);
    return nullptr;
}

// Sees events before their handlers do, and returns Event_Skip so that they are still handled
// normally.
int aui_pane_frames::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (host_ && (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN)) {
        // Null when the event comes from something other than a window; pane_holding then finds
        // nothing, so `clicked` is valid inside the branch.
        auto* clicked = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (pane* p = pane_holding(clicked)) {
            host_->activate_pane(p);
            // The keys go where the user clicked.
            if (clicked->AcceptsFocus() && wxWindow::FindFocus() != clicked) clicked->SetFocus();
        }
    }
    return Event_Skip;
}

void aui_pane_frames::create_child(pane& p) {
    auto* child = new wxPanel(area_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Child Frame");
    child->SetSizer(new wxBoxSizer(wxVERTICAL));
    children_[&p] = child;
    // The handler keeps a reference to the pane, which must therefore stay at its address as long
    // as the panel lives.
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
    // Maximising hides the other panes, so the layout is restored while the manager still knows
    // this one.
    if (aui_.GetPane(child).IsMaximized()) aui_.RestorePane(aui_.GetPane(child));
    aui_.DetachPane(child);
    children_.erase(&p);
    // Destroying the panel also destroys the windows still inside it; one that must outlive the
    // pane has to be moved out first.
    child->Destroy();
    aui_.Update();
}

void aui_pane_frames::show_window(pane& p) {
    wxPanel* child = child_of(p);
    auto* window = static_cast<wxWindow*>(p.window);
    if (!child || !window) return;
    // Both tests make a repeated call harmless: a sizer must not be given the same window twice.
    if (window->GetParent() != child) window->Reparent(child);
    if (!child->GetSizer()->GetItem(window)) child->GetSizer()->Add(window, 1, wxEXPAND);
    window->Show();
    // The panel's size has not changed, so no size event would lay out the new window.
    child->Layout();
    window->Refresh(false);
}

void aui_pane_frames::hide_window(pane& p) {
    if (p.window) static_cast<wxWindow*>(p.window)->Hide();
}

void aui_pane_frames::activate_child(pane& p) {
    auto* window = static_cast<wxWindow*>(p.window);
    if (window && window->AcceptsFocus()) window->SetFocus();
}

void aui_pane_frames::maximise_child(pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return;
    aui_.MaximizePane(aui_.GetPane(child));
    aui_.Update();
}

void aui_pane_frames::restore_child(pane& p) {
    wxPanel* child = child_of(p);
    // A pane that is not maximised is left alone, so a floating one is not pulled into the tiling.
    if (!child || !aui_.GetPane(child).IsMaximized()) return;
    aui_.RestorePane(aui_.GetPane(child));
    aui_.Update();
    // Back to the tiled layout, not to whatever the panes had before.
    tile_children();
}

void aui_pane_frames::tile_children() {
    if (!host_ || children_.empty()) return;
    aui_.RestoreMaximizedPane();
    // Oldest first, side by side. The wide pane (the waveforms) fills the
    // middle with half of the width; the panes made before it dock in
    // columns at its left, those made after it at its right, and share the
    // other half. Without a wide pane the newest fills the rest.
    std::vector<pane*> panes;
    // Inserting at the front reverses the host's order, which runs from newest to oldest.
    for (auto& p : host_->panes()) panes.insert(panes.begin(), p.get());
    const int n = static_cast<int>(panes.size());
    int middle = n - 1;
    for (int k = 0; k < n; ++k)
        if (panes[k]->name == wide_pane_) middle = k;
    const wxSize area = area_->GetClientSize();
    const int others = n - 1;
    const bool has_wide = panes[middle]->name == wide_pane_;
    // With 1200 pixels and three panes, one of them wide, the two others get 1200 / 2 / 2 = 300
    // each and the middle 600; without a wide pane each gets 400. A single pane takes the whole
    // width.
    const int column = others == 0 ? area.x : std::max(1, has_wide ? area.x / 2 / others : area.x / n);
    // AUI remembers the size of a dock row, so BestSize counts only in a row not used before. In
    // the first tiling of four panes with the third in the middle, the left ones get rows 16 and
    // 17 and the right one row 16; the next tiling starts at 32.
    ++tiling_;
    for (int k = 0; k < n; ++k) {
        wxAuiPaneInfo& info = aui_.GetPane(child_of(*panes[k]));
        // A pane without a panel is passed over, though it was counted in the widths.
        if (!info.IsOk()) continue;
        info.Dock().Show().Layer(0).Position(0);
        // Rows count from the frame's edge towards the middle.
        if (k == middle) info.Centre().Row(0);
        else if (k < middle) info.Left().Row(tiling_ * 16 + k);
        else info.Right().Row(tiling_ * 16 + (n - 1 - k));
        // The middle also takes what the division leaves over: of 1000 pixels with three others at
        // 166, it gets 502.
        info.BestSize(k == middle ? std::max(1, area.x - column * others) : column, std::max(1, area.y));
    }
    aui_.Update();
}

pane_placement aui_pane_frames::placement_of(const pane& p) {
    wxPanel* child = child_of(p);
    if (!child) return pane_placement::floating;
    wxAuiPaneInfo& info = aui_.GetPane(child);
    // Tested first, because a maximised pane keeps its docked or floating state underneath.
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
    // A floating panel sits inside its own frame, so the frame's screen place is used, made
    // relative to the area: a frame at x 500 over an area at x 420 gives 80.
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
    // AUI takes floating positions in screen coordinates, hence the conversion. Float also undocks
    // a docked pane.
    info.Float().FloatingPosition(area_->ClientToScreen(wxPoint(g.x, g.y))).FloatingSize(g.width, g.height);
    aui_.Update();
}
