#include "window_placement.h"

#include <wx/display.h>

frame_geometry usable_screen_area(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    return {area.width, area.height, area.x, area.y};
}

void place_over(wxTopLevelWindow* window, const wxWindow* frame) {
    const wxRect r = window->GetRect();
    frame_geometry g{r.width, r.height, r.x, r.y};
    if (frame) {
        const wxRect over = frame->GetScreenRect();
        g.x = over.x + (over.width - r.width) / 2;
        g.y = over.y + (over.height - r.height) / 2;
    }
    set_geometry_on_screen(window, g);
}

void set_geometry_on_screen(wxTopLevelWindow* window, const frame_geometry& g) {
    const frame_geometry fitted = fit_within(g, usable_screen_area(window));
    window->SetSize(fitted.x, fitted.y, fitted.width, fitted.height);
}
