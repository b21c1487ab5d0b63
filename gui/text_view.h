// The scrolling line list of the simulator's text windows, drawn from a
// text_view_model.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <array>

#include "text_view_model.h"

class TextView : public wxScrolledCanvas {
public:
    TextView(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name);

    text_view_model& model() { return model_; }

    void add_line(const std::string& text, bool refresh);
    void add_text(const std::string& buffer, bool refresh);
    void clear_lines();
    void goto_line(int n) { model_.goto_line(n); }
    int current_line_number() const { return model_.current_line_number(); }
    void show_current_line();
    void set_line_background(unsigned colour_index);
    void set_marker(int marker, bool on);
    void set_colour(int index, const wxColour& colour);
    void set_marker_pixmap(int marker, const wxBitmap& pixmap);
    void set_background(const wxBrush& brush, const wxColour& colour);
    void update_scroll_bars(bool refresh = true);
    // After lines were added to the model directly: the scroll range takes
    // them in and the view moves to the last line.
    void show_last_line();
    void show_caret(bool show);
    // After the display font changed: measures it again and redraws.
    void font_changed();

private:
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_mouse(wxMouseEvent& event);
    bool current_line_in_view() const;
    void measure_client();
    void measure_font();

    text_view_model model_;
    std::array<wxBitmap, 4> marker_pixmaps_;
    double char_width_ = 8, char_height_ = 16;
    bool caret_shown_ = false;
};

// The TextIO window: a text view for the lines a design prints.
class TextIOWin : public TextView {
public:
    TextIOWin(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : TextView(parent, pos, size, "TextIOWin") {}
};

// The 12-point fixed-pitch font of the text views, the display font of the
// trace and watch windows; the font command replaces it.
const wxFont& text_view_font();
void set_text_view_font(const wxFont& font);
