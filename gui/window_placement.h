// Where the program's own windows open: over the main frame, and whole on
// the screen that shows it.
#pragma once

#include <wx/toplevel.h>

#include <optional>

#include "layout_settings.h"

// The part of the screen showing `window` that windows may use (without
// panels and docks).
frame_geometry usable_screen_area(const wxWindow* window);

// Moves `window` so that its centre is over the centre of `frame`, then
// keeps it within the screen.
void place_over(wxTopLevelWindow* window, const wxWindow* frame);

// Sets `window` to `g`, shrunk and moved as needed to lie within the screen.
void set_geometry_on_screen(wxTopLevelWindow* window, const frame_geometry& g);

// The rectangle `window` takes on the screen with the decorations a window
// manager drew around it, as the windowing system finds it (from the
// window manager's frame window where the manager does not report its
// decorations); none when it cannot be found.
std::optional<frame_geometry> framed_geometry(const wxTopLevelWindow* window);

// True when a window manager manages the screen (one has asked the
// windowing system to hand it the top-level windows' placement).
bool window_manager_present();

// Keeps a frame within the screen, decorations included, once a window
// manager has framed it: a manager that does not report its decorations
// adds them around a window the window library fitted without them.
class frame_fitter {
public:
    // Called as the window moves or changes size after it was shown: moves
    // and shrinks it until its frame lies within the screen (a few tries).
    // True once that is settled; false while the window is not framed yet
    // or the window manager has still to carry out what was asked.
    bool fitted(wxTopLevelWindow* window);

private:
    std::optional<frame_geometry> asked_;  // the window's last asked geometry
    frame_geometry target_;                // where its frame was to go then
    frame_geometry framed_when_asked_;     // and where the frame was
    int tries_left_ = 3;
};
