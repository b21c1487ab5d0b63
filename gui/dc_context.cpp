#include "dc_context.h"

#include <wx/settings.h>

#include <climits>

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
    dc_.SetBrush(brush == draw_brush::red ? *wxRED_BRUSH : wxBrush(background_));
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
    if (clip_right == INT_MAX) {
        dc_.DrawText(text, x, y);
        return;
    }
    if (clip_right <= x) return;
    wxDCClipper clip(dc_, wxRect(x, y, clip_right - x, dc_.GetCharHeight() + 2));
    dc_.DrawText(text, x, y);
}

int dc_context::text_width(const std::string& s) { return dc_.GetTextExtent(wxString::FromUTF8(s)).GetWidth(); }

int dc_context::char_width() { return dc_.GetCharWidth(); }
