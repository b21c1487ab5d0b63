#include "dc_context.h"

#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "text_view.h"

wxColour window_background() { return wxSystemSettings::GetColour(wxSYS_COLOUR_MENU); }

const wxFont& display_font() { return text_view_font(); }

void use_display_colours(wxWindow* window) {
    window->SetBackgroundColour(window_background());
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->SetFont(display_font());
}

void begin_painting(wxDC& dc) {
    dc.SetBackground(wxBrush(window_background()));
    dc.Clear();
    dc.SetFont(display_font());
}

dc_context::dc_context(wxDC& dc, const wxColour& background) : dc_(dc), background_(background) {
    dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void dc_context::set_pen(draw_pen pen) {
    switch (pen) {
    case draw_pen::black: dc_.SetPen(*wxBLACK_PEN); break;
    case draw_pen::white: dc_.SetPen(*wxWHITE_PEN); break;
    case draw_pen::red: dc_.SetPen(*wxRED_PEN); break;
    case draw_pen::green: dc_.SetPen(*wxGREEN_PEN); break;
    case draw_pen::background: dc_.SetPen(wxPen(background_, 1)); break;
    case draw_pen::light_grey: dc_.SetPen(wxPen(wxColour(232, 232, 232), 1)); break;
    case draw_pen::dark_grey: dc_.SetPen(wxPen(wxColour(121, 121, 121), 1)); break;
    }
}

void dc_context::set_brush(draw_brush brush) {
    dc_.SetBrush(brush == draw_brush::red     ? *wxRED_BRUSH
                 : brush == draw_brush::black ? *wxBLACK_BRUSH
                                              : wxBrush(background_));
}

void dc_context::set_text_colour(draw_text_colour colour) {
    dc_.SetTextForeground(colour == draw_text_colour::red ? *wxRED : colour == draw_text_colour::blue ? *wxBLUE : *wxBLACK);
}

void dc_context::line(int x1, int y1, int x2, int y2) {
    dc_.DrawLine(x1, y1, x2, y2);
    // The device leaves out a line's last point; the painters count it in.
    dc_.DrawPoint(x2, y2);
}

void dc_context::rectangle(int x, int y, int width, int height) {
    if (width > 0 && height > 0) dc_.DrawRectangle(x, y, width, height);
}

void dc_context::text(const std::string& s, int x, int y, int clip_right) {
    const wxString text = wxString::FromUTF8(s);
    // The painters place text by the top of its character cell as a font
    // of its point size fills it: capitals and digits begin just below y.
    // The device's text origin is the top of a line box whose ascent holds
    // extra room above the capitals; without taking it off, text sits a few
    // pixels low, on the lower rail of a row and through the line under the
    // name column's header.
    const int top = y - extra_ascent();
    if (clip_right == INT_MAX) {
        dc_.DrawText(text, x, top);
        return;
    }
    if (clip_right <= x) return;
    wxDCClipper clip(dc_, wxRect(x, top, clip_right - x, dc_.GetCharHeight() + 2));
    dc_.DrawText(text, x, top);
}

int dc_context::extra_ascent() {
    const wxFont font = dc_.GetFont();
    // The pixel size of the point size on a 96-dots-per-inch screen; the
    // window library's pixel size is the line height here.
    const int pixels = font.IsOk() ? static_cast<int>(std::lround(font.GetFractionalPointSize() * 96.0 / 72.0)) : 0;
    if (pixels <= 0) return 0;
    const wxFontMetrics m = dc_.GetFontMetrics();
    // A cell's baseline is four fifths of the font's pixel size below its top.
    return std::max(0, m.ascent - static_cast<int>(std::lround(pixels * 0.8)));
}

int dc_context::text_width(const std::string& s) { return dc_.GetTextExtent(wxString::FromUTF8(s)).GetWidth(); }

int dc_context::char_width() { return dc_.GetCharWidth(); }
