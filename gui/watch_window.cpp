/*
 * Shows the watch list in a scrolling canvas: reset_watch_rows fits the scroll area to the list,
 * and on_paint draws it under the displays' lock.
 */
#include "watch_window.h"

#include <wx/dcclient.h>

#include "dc_context.h"
#include "watch_view.h"

WatchWin::WatchWin(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxSize(292, 206), wxHSCROLL | wxVSCROLL, "WatchWin") {
    use_display_colours(this);
    SetScrollbars(10, 20, 1, 1, 0, 0);
    Bind(wxEVT_PAINT, &WatchWin::on_paint, this);
}

void WatchWin::reset_watch_rows() {
    const wxSize client = GetClientSize();
    // A 20-pixel unit covers a 17-pixel line: 30 watches get 600 pixels and need 510.
    SetScrollbars(10, 20, std::max(1, client.x / 10),
                  std::max(static_cast<int>(displays().watches().size()), client.y / 20), 0, 0);
    Refresh();
}

void WatchWin::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Shifts the origin by the scroll position, so draw_watches can count from the list's top.
    DoPrepareDC(dc);
    begin_painting(dc);
    dc_context context(dc, window_background());
    int width = 0, height = 0;
    GetVirtualSize(&width, &height);
    std::lock_guard<std::mutex> guard(displays().lock());
    draw_watches(context, displays().watches(), std::max(width, GetClientSize().x));
}
