/*
 * Shows the recorded traces in three child windows of TraceWin: a time axis, a scrolled waveform
 * area and a column of names. They share TraceWin's waveform_view, whose offsets, width and end
 * time WaveWin::sync_view derives from the scroll position before drawing or marking. Changes of
 * size or zoom go through update_view, which plans the scroll bars anew and then syncs and
 * repaints. Painters that read the histories run under the display lock, because the kernel thread
 * appends to them.
 */
#include "trace_window.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <climits>

#include "dc_context.h"
#include "kernel_abi.h"
#include "simulator.h"
#include "test_items.h"

// With no design loaded the waveforms end at 0. When the reached time is the time_never value it
// cannot serve as an end, and the current time is used.
sim_time display_end_time() {
    const simulator& sim = simulator::instance();
    if (!sim.loaded()) return 0;
    const sim_time reached = sim.reached_time();
    if (reached == time_never) return sim.now();
    // A step ended by the watchdog or by an exception never set the time it
    // reached, but recorded the waves up to the time it had come to: they
    // are drawn to there.
    const int32_t state = sim.state();
    if (state == kernel_abi::kStateHalted || state == kernel_abi::kStateDefunct) return std::max(reached, sim.now());
    return reached;
}

TicksWin::TicksWin(TraceWin* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxSize(100, axis_height), 0, "TicksWin"), owner_(owner) {
    use_display_colours(this);
    Bind(wxEVT_PAINT, &TicksWin::on_paint, this);
}

void TicksWin::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    begin_painting(dc);
    dc_context context(dc, window_background());
    // A copy, so that the axis can set its own offset and width without disturbing the shared
    // view.
    waveform_view view = owner_->view();
    view.h_offset = offset;
    // The width of the waveform area, not of this window, keeps the axis at the same scale as the
    // waves below it.
    view.client_width = owner_->waves()->GetClientSize().x;
    draw_time_axis(context, view, view.client_width, true, 0);
}

WaveWin::WaveWin(TraceWin* owner)
    : wxScrolledCanvas(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "WaveWin"),
      owner_(owner) {
    use_display_colours(this);
    // One vertical scroll unit is one row, so the vertical scroll position is the index of the
    // first trace in view; NamesWin relies on this.
    SetScrollbars(1, row_height, 1, 1, 0, 0);
    Bind(wxEVT_PAINT, &WaveWin::on_paint, this);
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                      wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                      wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &WaveWin::on_scroll, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        owner_->update_view(false, 1.0);
        event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, &WaveWin::on_mouse, this);
    Bind(wxEVT_RIGHT_DOWN, &WaveWin::on_mouse, this);
    Bind(wxEVT_LEFT_UP, &WaveWin::on_mouse, this);
    Bind(wxEVT_RIGHT_UP, &WaveWin::on_mouse, this);
}

// Scroll positions count units, the view counts pixels: position 3 with 80 pixels per unit gives
// an offset of 240. The axis does not scroll by itself, so it is handed the offset here and
// repainted only when that has changed.
void WaveWin::sync_view() {
    int ppu_x = 1, ppu_y = row_height, vx = 0, vy = 0;
    GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
    GetViewStart(&vx, &vy);
    waveform_view& view = owner_->view();
    view.h_offset = vx * ppu_x;
    view.v_offset = vy * ppu_y;
    view.client_width = GetClientSize().x;
    view.end_time = display_end_time();
    if (owner_->ticks()->offset != view.h_offset) {
        owner_->ticks()->offset = view.h_offset;
        owner_->ticks()->Refresh();
    }
}

void WaveWin::on_paint(wxPaintEvent&) {
    // The client width changes without a size event when a scroll bar comes
    // or goes: the scroll position, counted in pixels of the old width, is
    // set again for the new one so that the left edge keeps its time.
    const int width = GetClientSize().x;
    // The update is put off until this paint event is over, since it alters the scroll bars. It
    // records the width it planned for, so the requests stop once both widths agree. A planned
    // width of 0 means that nothing was planned yet.
    if (owner_->planned_width() > 0 && width != owner_->planned_width())
        CallAfter([this] { owner_->update_view(false, 1.0); });
    wxPaintDC dc(this);
    // Moves the DC's origin by the scroll position, so the painters draw in unscrolled
    // coordinates.
    DoPrepareDC(dc);
    begin_painting(dc);
    sync_view();
    dc_context context(dc, window_background());
    std::lock_guard<std::mutex> guard(displays().lock());
    draw_traces(context, displays().traces(), owner_->view(), 1000, 0);
    columns_painted_ += width;
    if (items_reported()) report_rows();
}

// Runs with the display lock held by on_paint, so it must not take it. The rows start at the first
// one in view: an offset of three rows begins with trace 3 at y = 0.
void WaveWin::report_rows() {
    const wxSize client = GetClientSize();
    const waveform_view& view = owner_->view();
    std::vector<list_item> items = {{"waves:WaveWin", std::to_string(columns_painted_), 0, 0, client.x, client.y}};
    const display_list& traces = displays().traces();
    int below = 0;  // where the rows in view end
    for (size_t i = static_cast<size_t>(view.v_offset / row_height); i < traces.size(); ++i) {
        const int y = static_cast<int>(i) * row_height - view.v_offset;
        if (y >= client.y) break;
        items.push_back({"row:" + traces[i]->name, std::to_string(traces[i]->index.reads()), 0, y, client.x,
                         row_height});
        below = y + row_height;
    }
    // The waves area below the last row, where a click falls on no row.
    if (below < client.y) items.push_back({"waves:below_rows", "", 0, below, client.x, client.y - below});
    report_items(this, "rows", items);
}

void WaveWin::on_scroll(wxScrollWinEvent& event) {
    // Skipping lets the base class carry out the scroll. The new position can be read only after
    // that, hence the deferred call. The names are repainted because they follow the vertical
    // position.
    event.Skip();
    CallAfter([this] {
        sync_view();
        owner_->names()->Refresh();
        Refresh();
    });
}

void WaveWin::on_mouse(wxMouseEvent& event) {
    const bool left = event.LeftDown(), right = event.RightDown();
    // Neither button went down, so this is a release: a temporary mark is removed by repainting
    // the area without it.
    if (!left && !right) {
        if (temporary_mark_) {
            temporary_mark_ = false;
            Refresh();
        }
        return;
    }
    sync_view();
    wxClientDC dc(this);
    DoPrepareDC(dc);
    dc.SetFont(display_font());
    dc_context context(dc, window_background());
    // Mouse positions are relative to the window, while the prepared DC and the view use
    // unscrolled coordinates.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    std::lock_guard<std::mutex> guard(displays().lock());
    // The last argument tells a right click, whose marker is kept, from a left click, whose mark
    // lasts until a button is released.
    mark_time(context, displays().traces(), owner_->view(), at.x, at.y, right);
    if (left) temporary_mark_ = true;
    // A kept marker's label may have to stand clear of its neighbours':
    // the whole area is drawn again with all of them.
    if (right) Refresh();
}

NamesWin::NamesWin(TraceWin* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "NamesWin"), owner_(owner) {
    use_display_colours(this);
    Bind(wxEVT_PAINT, &NamesWin::on_paint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
        Bind(type, &NamesWin::on_mouse, this);
}

void NamesWin::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    begin_painting(dc);
    dc_context context(dc, window_background());
    int vx = 0, vy = 0;
    owner_->waves()->GetViewStart(&vx, &vy);
    const wxSize size = GetClientSize();
    std::lock_guard<std::mutex> guard(displays().lock());
    // The vertical scroll position is passed as it stands, because it already counts rows.
    draw_names(context, displays().traces(), size.x, size.y, vy);
}

bool NamesWin::in_zone(int x) const {
    const int width = GetClientSize().x;
    // The grip is four pixels wide: in a window 100 pixels wide, x from 95 to 98.
    return width - 6 < x && x < width - 1;
}

void NamesWin::on_mouse(wxMouseEvent& event) {
    const int x = event.GetX();
    // During a drag the resize cursor stays even when the pointer leaves the grip.
    const bool resize = dragging_ || in_zone(x);
    if (resize != resize_cursor_) {
        resize_cursor_ = resize;
        SetCursor(resize ? wxCursor(wxCURSOR_SIZEWE) : *wxSTANDARD_CURSOR);
    }
    if (event.LeftDown() && in_zone(x)) {
        // With the mouse captured, the release reaches this window even when the pointer is over
        // the waveforms by then.
        CaptureMouse();
        dragging_ = true;
    } else if (event.LeftUp() && dragging_) {
        if (HasCapture()) ReleaseMouse();
        dragging_ = false;
        // The line may go from 2 pixels to the right end of the waveform area.
        const int maximum = GetClientSize().x + owner_->waves()->GetClientSize().x - 2;
        // With 100 pixels of names and 200 of waveforms the line is held between 2 and 298. The
        // column changes only here, on release, and not while the mouse moves.
        const int line = std::min(std::max(x, 2), maximum);
        owner_->set_name_column(name_columns_after_drag(line, 2, GetCharWidth()));
    }
}

TraceWin::TraceWin(wxWindow* parent, int name_columns)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(292, 206), wxTAB_TRAVERSAL, "TraceWin"),
      name_columns_(name_columns) {
    // The font comes before the layout, which multiplies its character width by the number of
    // columns.
    SetFont(display_font());
    ticks_ = new TicksWin(this);
    waves_ = new WaveWin(this);
    names_ = new NamesWin(this);
    // Bound after the children exist, because lay_out uses all three pointers.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        lay_out();
        event.Skip();
    });
    lay_out();
}

void TraceWin::lay_out() {
    const wxSize size = GetClientSize();
    // The names never take more than the whole width: 20 columns of 8 pixels want 160, but a panel
    // of 120 gives 120. The other sizes are held at 0 or above when the panel is smaller than the
    // axis or the column.
    const int x = std::min(size.x, GetCharWidth() * name_columns_);
    ticks_->SetSize(x, 0, std::max(0, size.x - x), axis_height);
    names_->SetSize(0, 0, x, size.y);
    waves_->SetSize(x, axis_height, std::max(0, size.x - x), std::max(0, size.y - axis_height));
}

void TraceWin::set_name_column(int columns) {
    name_columns_ = std::max(2, columns);
    lay_out();
    refresh_all();
}

// Does nothing without a loaded design. The order matters: the old scroll position is read first,
// then the bars are set, and sync_view last takes the offsets from the new position.
void TraceWin::update_view(bool to_end, double scale) {
    if (!simulator::instance().loaded()) return;
    int vx = 0, vy = 0, ppu_x = 1, ppu_y = row_height;
    waves_->GetViewStart(&vx, &vy);
    waves_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
    const int width = waves_->GetClientSize().x;
    view_.client_width = width;
    view_.end_time = display_end_time();
    // The position in units of the new width: the pixels scrolled at the
    // width last planned for, stretched to this width, so that the time at
    // the left edge stays (a time t is at t × width / view range).
    double position = vx;
    if (planned_width_ > 0 && width > 0 && ppu_x > 0) {
        // The position is counted in tenths of the width, at least one pixel each. Position 3 of
        // 80 pixels at width 800 is 240 pixels; at width 400 that becomes 120, or 3 units of 40.
        const int unit = std::max(1, width / 10);
        position = double(vx) * ppu_x * (double(width) / planned_width_) / unit;
    }
    // Stored only now, because the conversion above needs the previous width.
    planned_width_ = width;
    const scroll_setting s = plan_scroll(view_, waves_->GetClientSize().y, to_end, scale, position, vy,
                                         static_cast<int>(displays().traces().size()));
    waves_->SetScrollbars(s.unit, row_height, s.h_units, s.v_units, s.h_position, s.v_position);
    waves_->sync_view();
    refresh_all();
}

void TraceWin::zoom(bool in) {
    const double scale = zoom_view(view_, in);
    // A scale of 0 from zoom_view means there is nothing to update.
    if (scale != 0) update_view(false, scale);
}

void TraceWin::reset_rows() {
    int ppu_x = 1, ppu_y = row_height;
    waves_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
    // At least 1, because the range and the width are divided by it below.
    ppu_x = std::max(1, ppu_x);
    const wxSize client = waves_->GetClientSize();
    int range_x = 0, range_y = 0;
    waves_->GetVirtualSize(&range_x, &range_y);
    // Keeps the horizontal unit and range but returns to the top left corner. The vertical range
    // is the number of traces, or the rows that fit the window if those are more.
    waves_->SetScrollbars(ppu_x, row_height, std::max(range_x / ppu_x, client.x / ppu_x),
                          std::max(static_cast<int>(displays().traces().size()), client.y / row_height), 0, 0);
    waves_->sync_view();
    refresh_all();
}

void TraceWin::refresh_all() {
    ticks_->Refresh();
    waves_->Refresh();
    names_->Refresh();
}
