// The watch window in the "Watch" pane: the current value of every watch.
#pragma once

#include <wx/scrolwin.h>

class WatchWin : public wxScrolledCanvas {
public:
    explicit WatchWin(wxWindow* parent);
    // After watches were added or removed.
    void reset_watch_rows();

private:
    void on_paint(wxPaintEvent& event);
};
