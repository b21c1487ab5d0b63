// Child frames as wxAUI panes: each pane of the host is a panel managed by
// the frame's AUI manager, with a caption of its name. Tiled means docked
// side by side over the child area; maximised is AUI's maximised pane;
// normal is floating at the child frames' own geometry.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/eventfilter.h>
#include <wx/panel.h>

#include <map>
#include <string>

#include "layout_settings.h"
#include "pane_host.h"

// The frame's AUI manager. For the window tests (test_items.h) it reports
// where it draws each pane's caption buttons, "close:NAME" and
// "maximise:NAME" or, on a maximised pane, "restore:NAME", each time it
// draws them: their place follows the theme's caption metrics.
class pane_manager : public wxAuiManager {
public:
    pane_manager();

private:
    void report_buttons();
};

// A mouse button pressed anywhere inside a pane's window makes that pane
// the active one, as a click into a child frame activates it.
class aui_pane_frames : public pane_frames, public wxEventFilter {
public:
    // `area` is the window the AUI manager lays the panes out in.
    aui_pane_frames(wxAuiManager& aui, wxWindow* area);
    ~aui_pane_frames() override;
    void set_host(pane_host* host) { host_ = host; }
    // The pane that tiling gives the larger share of the width.
    void set_wide_pane(const std::string& name) { wide_pane_ = name; }

    void create_child(pane& p) override;
    void delete_child(pane& p) override;
    void show_window(pane& p) override;
    void hide_window(pane& p) override;
    void activate_child(pane& p) override;
    void maximise_child(pane& p) override;
    void restore_child(pane& p) override;
    void tile_children() override;
    pane_placement placement_of(const pane& p) override;

    // The panel that parents whatever is put into the pane.
    wxPanel* child_of(const pane& p) const;
    // A child frame's place relative to the child area, and the reverse.
    frame_geometry geometry_of(const pane& p);
    void place_child(const pane& p, const frame_geometry& g);

    int FilterEvent(wxEvent& event) override;

private:
    // After a pane's restore button: the tiled arrangement.
    void restored_to_tiles();
    // The pane whose child holds `window`, or none.
    pane* pane_holding(wxWindow* window) const;

    wxAuiManager& aui_;
    wxWindow* area_;
    pane_host* host_ = nullptr;
    std::map<const pane*, wxPanel*> children_;
    std::string wide_pane_;
    int tiling_ = 0;  // each tiling docks into fresh rows, sized anew
};
