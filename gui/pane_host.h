// The bookkeeping of the environment frame's panes: one child frame and one
// window each, the active pane and the arrangement of the child frames. What
// the window system does for a pane goes through `pane_frames`, so that the
// host's rules can be tested without a display.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "layout_settings.h"

struct pane {
    std::string name;
    void* window = nullptr;  // none until attached
};

// How a child frame sits in the frame, as the window system reports it.
enum class pane_placement { floating, docked, maximised };

// The window-system side of the host: child frames for panes.
class pane_frames {
public:
    virtual ~pane_frames() = default;
    virtual void create_child(pane& p) = 0;
    virtual void delete_child(pane& p) = 0;
    // The window fills its child frame and is shown (attach) or hidden.
    virtual void show_window(pane& p) = 0;
    virtual void hide_window(pane& p) = 0;
    virtual void activate_child(pane& p) = 0;
    // Every other child is hidden until the panes are restored or tiled.
    virtual void maximise_child(pane& p) = 0;
    virtual void restore_child(pane& p) = 0;
    // Lays every child frame out side by side over the child area.
    virtual void tile_children() = 0;
    virtual pane_placement placement_of(const pane& p) = 0;
};

struct child_area {
    int left = 0, top = 0, width = 0, height = 0;
};

class pane_host {
public:
    explicit pane_host(pane_frames& frames) : frames_(frames) {}
    ~pane_host();
    pane_host(const pane_host&) = delete;
    pane_host& operator=(const pane_host&) = delete;

    // A new pane at the head of the list; it becomes the active pane
    // (recorded only). A tiled arrangement tiles again. In the maximised
    // arrangement the first pane is maximised; a later one stays hidden
    // behind the maximised pane, which is maximised again and stays the
    // active one.
    pane* create_pane(const std::string& name);
    void attach_pane(pane* p, void* window);
    // An active pane passes the activity to the next pane, else the previous.
    void remove_pane(pane* p);
    void remove_all_panes();
    // Returns the previously active pane.
    pane* activate_pane(pane* p);
    // The child frame of `p` got the focus.
    void child_focused(pane* p) { active_ = p; }
    pane* active_pane() const { return active_; }
    pane* find_pane(const std::string& name) const;
    const std::list<std::unique_ptr<pane>>& panes() const { return panes_; }

    // Determined from the child frames when there are panes.
    arrangement get_arrangement();
    void set_arrangement(arrangement mode);
    void set_child_area(const child_area& area);
    const child_area& area() const { return area_; }
    void refit_client_area();

    // The user's close box on a child frame: always refused.
    bool may_close_child(const pane*) const { return false; }

private:
    pane_frames& frames_;
    std::list<std::unique_ptr<pane>> panes_;  // newest first
    pane* active_ = nullptr;
    arrangement mode_ = arrangement::normal;
    child_area area_;
};
