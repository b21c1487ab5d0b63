/*
 * Draws a text_view_model in a scrolled window and keeps the two in step. The model decides which
 * line is current and where the view should start; the window's scroll position is copied into the
 * model before such a decision, and the window then scrolls to the answer. Font and client size
 * are measured here and give the model its rows and columns, so the font has to be measured first.
 * Scroll positions count the lines above the view, while line numbers start at 1.
 */
#include "text_view.h"

#include <wx/caret.h>
#include <wx/dcclient.h>

#include "test_items.h"

namespace {
wxColour to_wx(const rgb& c) { return wxColour(c.red, c.green, c.blue); }
}  // namespace

namespace {
wxFont& font_in_use() {
    // Created at the first use and not at program start, because a wxFont needs the toolkit to be
    // running.
    static wxFont font(wxFontInfo(12).Family(wxFONTFAMILY_MODERN));
    return font;
}
}  // namespace

const wxFont& text_view_font() { return font_in_use(); }

// Open views keep their old measurements until font_changed() is called on them.
void set_text_view_font(const wxFont& font) { font_in_use() = font; }

TextView::TextView(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxScrolledCanvas(parent, wxID_ANY, pos, size, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, name) {
    SetBackgroundColour(*wxLIGHT_GREY);
    // The caret's height and the model's row count depend on the character size, so this comes
    // before both.
    measure_font();
    auto* caret = new wxCaret(this, 2, std::max(1, static_cast<int>(char_height_) - 2));
    // The window owns the caret from here on and deletes it.
    SetCaret(caret);
    measure_client();
    Bind(wxEVT_PAINT, &TextView::on_paint, this);
    Bind(wxEVT_SIZE, &TextView::on_size, this);
    Bind(wxEVT_LEFT_DOWN, &TextView::on_mouse, this);
    update_scroll_bars(false);
}

void TextView::measure_font() {
    SetFont(text_view_font());
    wxClientDC dc(this);
    dc.SetFont(text_view_font());
    char_height_ = dc.GetCharHeight();
    char_width_ = dc.GetCharWidth();
}

void TextView::font_changed() {
    measure_font();
    if (GetCaret()) GetCaret()->SetSize(2, std::max(1, static_cast<int>(char_height_) - 2));
    measure_client();
    update_scroll_bars();
}

void TextView::measure_client() {
    wxSize client = GetClientSize();
    model_.set_client_size(client.x, client.y, char_width_, char_height_);
}

void TextView::add_line(const std::string& text, bool refresh) {
    // The user may have moved the scroll bar since the last call, and no handler here tells the
    // model, so its top is taken from the window first.
    model_.set_top(GetViewStart().y);
    model_.add_line(text);
    // The range must take in the new line before Scroll is called, or the view would stop at the
    // old end. Without refresh and auto-scroll the range stays as it was until
    // update_scroll_bars() is called.
    if (refresh || model_.auto_scroll()) update_scroll_bars();
    if (model_.auto_scroll()) Scroll(-1, model_.top());
}

void TextView::add_text(const std::string& buffer, bool refresh) {
    model_.set_top(GetViewStart().y);
    model_.add_text(buffer);
    if (refresh || model_.auto_scroll()) update_scroll_bars();
    if (model_.auto_scroll()) Scroll(-1, model_.top());
}

void TextView::clear_lines() {
    model_.clear();
    SetScrollbars(std::max(1, static_cast<int>(char_width_)), std::max(1, static_cast<int>(char_height_)),
                  model_.visible_columns(), model_.visible_rows(), 0, 0);
    Refresh();
}

void TextView::show_last_line() {
    model_.set_top(GetViewStart().y);
    model_.goto_line(model_.line_count());
    model_.show_current_line();
    update_scroll_bars();
    Scroll(-1, model_.top());
}

void TextView::show_current_line() {
    model_.set_top(GetViewStart().y);
    model_.show_current_line();
    Scroll(-1, model_.top());
}

bool TextView::current_line_in_view() const {
    int top = GetViewStart().y;
    int c = model_.current_line_number();
    return c > top && c <= top + model_.visible_rows() + 1;
}

void TextView::set_line_background(unsigned colour_index) {
    if (model_.set_line_background(colour_index) && current_line_in_view()) Refresh();
}

void TextView::set_marker(int marker, bool on) {
    if (model_.set_marker(marker, on) && current_line_in_view()) Refresh();
}

void TextView::set_colour(int index, const wxColour& colour) {
    if (model_.set_colour(index, rgb{colour.Red(), colour.Green(), colour.Blue()})) Refresh();
}

void TextView::set_marker_pixmap(int marker, const wxBitmap& pixmap) {
    if (marker < 0 || marker > 3) return;
    marker_pixmaps_[marker] = pixmap;
    Refresh();
}

void TextView::set_background(const wxBrush& brush, const wxColour& colour) {
    model_.set_background(rgb{colour.Red(), colour.Green(), colour.Blue()});
    SetBackgroundColour(brush.GetColour());
    Refresh();
}

void TextView::update_scroll_bars(bool refresh) {
    int x, y;
    GetViewStart(&x, &y);
    // The range exceeds the text by one view, so 100 lines with 20 visible rows give 120 and the
    // last line can be scrolled up to the top. Units stay at 1 or more, since 0 would turn
    // scrolling off. Passing x and y back keeps the position.
    SetScrollbars(std::max(1, static_cast<int>(char_width_)), std::max(1, static_cast<int>(char_height_)),
                  model_.longest_length() + model_.visible_columns(), model_.line_count() + model_.visible_rows(), x,
                  y, !refresh);
    if (refresh) Refresh();
}

void TextView::show_caret(bool show) {
    // wxCaret counts its Show calls, so a repeated one would need as many calls to undo.
    if (show == caret_shown_) return;
    caret_shown_ = show;
    GetCaret()->Show(show);
}

void TextView::on_paint(wxPaintEvent&) {
    // A test finds the view's area by its window name ("text:TextIOWin").
    if (items_reported()) {
        const wxSize client = GetClientSize();
        report_items(this, "text " + GetName().utf8_string(),
                     {{"text:" + GetName().utf8_string(), "", 0, 0, client.x, client.y}});
    }
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    // The whole area is painted: a window shown for the first time has no
    // earlier contents to keep.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(text_view_font());
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const int first = GetViewStart().y;  // lines above the view
    std::array<int, 4> widths;
    for (int m = 0; m < 4; ++m) widths[m] = marker_pixmaps_[m].IsOk() ? marker_pixmaps_[m].GetWidth() : 0;
    for (int n = first + 1, last = model_.last_line_to_draw(first); n <= last; ++n) {
        int y = static_cast<int>((n - 1) * char_height_);
        const text_line& line = model_.line(n);
        const auto& fg = model_.colour(foreground_index(line.attributes));
        const auto& bg = model_.colour(background_index(line.attributes));
        dc.SetTextForeground(fg ? to_wx(*fg) : *wxBLACK);
        dc.SetTextBackground(bg ? to_wx(*bg) : GetBackgroundColour());
        dc.DrawText(wxString::FromUTF8(line.text), 0, y);
        std::vector<int> offsets = marker_offsets(line.attributes, widths);
        // offsets has entries only for markers that are set and have a pixmap, so the loop must
        // skip by the same test as marker_offsets; k counts the drawn ones, m all four.
        size_t k = 0;
        for (int m = 0; m < 4 && k < offsets.size(); ++m) {
            if (!has_marker(line.attributes, m) || widths[m] <= 0) continue;
            const wxBitmap& pixmap = marker_pixmaps_[m];
            dc.DrawBitmap(pixmap, offsets[k++], y + (static_cast<int>(char_height_) - pixmap.GetHeight()) / 2, true);
        }
    }
}

void TextView::on_size(wxSizeEvent& event) {
    measure_client();
    update_scroll_bars(false);
    event.Skip();
}

void TextView::on_mouse(wxMouseEvent& event) {
    if (caret_shown_) {
        wxPoint p = CalcUnscrolledPosition(event.GetPosition());
        model_.place_caret_at(p.x, p.y, char_width_, char_height_);
        GetCaret()->Move(static_cast<int>((model_.caret_column() - 1) * char_width_),
                         static_cast<int>((model_.caret_row() - 1) * char_height_));
    }
    event.Skip();
}
