// The trace window in the "Trace" pane: the time axis across the top, the
// scrollable waveform area below it and the column of signal names on the
// left, whose width the user drags. What is drawn comes from the painters
// of waveform_view.h; the windows give them devices, sizes and offsets.
#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "waveform_view.h"

class TraceWin;

class TicksWin : public wxWindow {
public:
    explicit TicksWin(TraceWin* owner);
    int64_t offset = 0;  // the waveform area's horizontal scroll offset

private:
    void on_paint(wxPaintEvent& event);
    TraceWin* owner_;
};

class WaveWin : public wxScrolledCanvas {
public:
    explicit WaveWin(TraceWin* owner);
    // The view's offsets and width from the scroll position and client size.
    void sync_view();

private:
    void on_paint(wxPaintEvent& event);
    void on_scroll(wxScrollWinEvent& event);
    void on_mouse(wxMouseEvent& event);
    // For tests: the area as "waves:WaveWin", its state the pixel columns
    // painted so far; each row in view as "row:NAME", its state the
    // entries of its history read so far (what drawing it has cost).
    void report_rows();
    TraceWin* owner_;
    bool temporary_mark_ = false;
    long long columns_painted_ = 0;
};

class NamesWin : public wxWindow {
public:
    explicit NamesWin(TraceWin* owner);

private:
    void on_paint(wxPaintEvent& event);
    void on_mouse(wxMouseEvent& event);
    bool in_zone(int x) const;
    TraceWin* owner_;
    bool dragging_ = false;
    bool resize_cursor_ = false;
};

class TraceWin : public wxPanel {
public:
    TraceWin(wxWindow* parent, int name_columns);

    waveform_view& view() { return view_; }
    int name_columns() const { return name_columns_; }
    void set_name_column(int columns);
    // Scroll bars for the time reached (to the end after a run; scale is the
    // old view range over the new one after a zoom).
    void update_view(bool to_end, double scale);
    // Zooms in (by 10) or out, keeping the time at the left edge.
    void zoom(bool in);
    // After traces were added or removed.
    void reset_rows();
    void refresh_all();

    TicksWin* ticks() { return ticks_; }
    WaveWin* waves() { return waves_; }
    NamesWin* names() { return names_; }
    // The waveform area's width the scroll bars were last set for.
    int planned_width() const { return planned_width_; }

private:
    void lay_out();
    waveform_view view_;
    int planned_width_ = 0;
    int name_columns_;
    TicksWin* ticks_;
    WaveWin* waves_;
    NamesWin* names_;
};

// The time the waveforms end at: the time the kernel reached.
sim_time display_end_time();
