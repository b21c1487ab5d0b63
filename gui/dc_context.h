// The drawing context of the painters on a device of the window library.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

#include "draw_context.h"

class dc_context : public draw_context {
public:
    // `background` is the windows' background colour (the menu colour).
    dc_context(wxDC& dc, const wxColour& background);

    void set_pen(draw_pen pen) override;
    void set_brush(draw_brush brush) override;
    void set_text_colour(draw_text_colour colour) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x, int y, int width, int height) override;
    void text(const std::string& s, int x, int y, int clip_right) override;
    int text_width(const std::string& s) override;
    int char_width() override;

private:
    // How far the device's text origin lies above the top of the cell the
    // painters place text by.
    int extra_ascent();
    wxDC& dc_;
    wxColour background_;
};

// The colour behind the trace, names and watch windows.
wxColour window_background();
// The display font: 12-point fixed pitch.
const wxFont& display_font();
// A window that paints all of itself in the background colour and the
// display font.
void use_display_colours(wxWindow* window);
// Clears the device to the background colour and selects the display font.
void begin_painting(wxDC& dc);
