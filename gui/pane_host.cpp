/*
 * Keeps the list of panes, the active pane and the arrangement in step with the child frames,
 * which it drives through frames_. The recorded mode can fall behind what the user does to the
 * frames; get_arrangement asks each frame for its placement and corrects both the mode and the
 * active pane. The other methods act on the recorded values as they stand.
 */
#include "pane_host.h"

#include <algorithm>

pane_host::~pane_host() { remove_all_panes(); }

pane* pane_host::create_pane(const std::string& name) {
    panes_.push_front(std::make_unique<pane>());
    // The list owns the pane through a pointer, so this address stays good while other panes come
    // and go, until remove_pane erases it.
    pane* p = panes_.front().get();
    p->name = name;
    frames_.create_child(*p);
    // A pane made while another fills the area (the console's Tk pane)
    // joins behind it: an empty pane must not cover the one being looked at.
    if (mode_ == arrangement::maximised && active_) {
        frames_.maximise_child(*active_);
        return p;
    }
    if (mode_ == arrangement::maximised) frames_.maximise_child(*p);
    if (mode_ == arrangement::tiled) frames_.tile_children();
    active_ = p;
    return p;
}

void pane_host::attach_pane(pane* p, void* window) {
    p->window = window;
    frames_.show_window(*p);
    if (!active_) active_ = p;
}

void pane_host::remove_pane(pane* p) {
    auto it = std::find_if(panes_.begin(), panes_.end(), [&](auto& q) { return q.get() == p; });
    if (it == panes_.end()) return;
    // The heir is chosen while the pane is still in the list, since its neighbours are found from
    // there. The list runs newest first, so the next pane is the one made just before it. The
    // change is only recorded; no child frame is activated.
    if (active_ == p) {
        auto next = std::next(it);
        if (next != panes_.end()) active_ = next->get();
        else if (it != panes_.begin()) active_ = std::prev(it)->get();
        else active_ = nullptr;
    }
    if (p->window) frames_.hide_window(*p);
    frames_.delete_child(*p);
    // This frees the pane, so `p` must not be used afterwards.
    panes_.erase(it);
}

void pane_host::remove_all_panes() {
    while (!panes_.empty()) remove_pane(panes_.front().get());
}

pane* pane_host::activate_pane(pane* p) {
    pane* previous = active_;
    if (p != active_) {
        active_ = p;
        frames_.activate_child(*p);
    }
    return previous;
}

pane* pane_host::find_pane(const std::string& name) const {
    for (auto& p : panes_)
        if (p->name == name) return p.get();
    return nullptr;
}

// Not a plain getter: it rewrites mode_, and active_ too when a pane is maximised. One docked pane
// alone counts as normal, since tiling takes at least two. Without panes the recorded mode stands.
arrangement pane_host::get_arrangement() {
    if (panes_.empty()) return mode_;
    // A maximised pane is the active one, whichever pane had the focus
    // before it was maximised (its maximise button takes no focus).
    auto maximised = std::find_if(panes_.begin(), panes_.end(), [&](auto& p) {
        return frames_.placement_of(*p) == pane_placement::maximised;
    });
    if (maximised != panes_.end()) {
        active_ = maximised->get();
        mode_ = arrangement::maximised;
    } else {
        bool all_docked = std::all_of(panes_.begin(), panes_.end(), [&](auto& p) {
            return frames_.placement_of(*p) == pane_placement::docked;
        });
        mode_ = all_docked && panes_.size() > 1 ? arrangement::tiled : arrangement::normal;
    }
    return mode_;
}

void pane_host::set_arrangement(arrangement mode) {
    if (mode == mode_) return;
    arrangement old = mode_;
    mode_ = mode;
    // The maximised pane is restored before the new mode is applied, because its siblings stay
    // hidden until then.
    if (old == arrangement::maximised && active_) frames_.restore_child(*active_);
    if (mode == arrangement::maximised && active_) frames_.maximise_child(*active_);
    if (mode == arrangement::tiled) frames_.tile_children();
}

void pane_host::set_child_area(const child_area& area) {
    area_ = area;
    if (mode_ == arrangement::tiled) frames_.tile_children();
}

void pane_host::refit_client_area() {
    if (mode_ == arrangement::tiled) frames_.tile_children();
}
