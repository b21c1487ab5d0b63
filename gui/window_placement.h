// Where the program's own windows open: over the main frame, and whole on
// the screen that shows it.
#pragma once

#include <wx/toplevel.h>

#include "layout_settings.h"

// The part of the screen showing `window` that windows may use (without
// panels and docks).
frame_geometry usable_screen_area(const wxWindow* window);

// Moves `window` so that its centre is over the centre of `frame`, then
// keeps it within the screen.
void place_over(wxTopLevelWindow* window, const wxWindow* frame);

// Sets `window` to `g`, shrunk and moved as needed to lie within the screen.
void set_geometry_on_screen(wxTopLevelWindow* window, const frame_geometry& g);
