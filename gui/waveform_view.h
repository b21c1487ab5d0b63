// The trace window's drawing, free of the window library: the waveform rows
// of the trace list against simulated time, the time axis, the column of
// names, the time markers and the scroll bars' geometry. Coordinates of the
// waveform area are scrolled (virtual) ones: a row's centre is at
// 10 + 20 × its index, a time t at t / (femtoseconds per pixel) + 6.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw_context.h"
#include "sim_time_value.h"
#include "trace_model.h"

constexpr int row_height = 20;
constexpr int level_height = 15;
constexpr int value_indent = 2;
constexpr int axis_height = 20;
constexpr double initial_view_range = 1e9;  // 1 us

// A marker holds the simulated time it was set at, so that it stays there
// whatever the zoom or scroll position; y is the height its label was set
// at, the label the time as it was named then.
struct time_marker {
    double time;  // femtoseconds
    int y;
    std::string label;
};

struct waveform_view {
    double view_range = initial_view_range;  // femtoseconds across the visible width
    sim_time end_time = 0;                   // the last time drawn: the time reached
    int64_t h_offset = 0;                    // horizontal scroll offset, pixels
    int v_offset = 0;                        // vertical scroll offset, pixels
    int client_width = 0;                    // visible width of the waveform area
    int top = 0;
    std::vector<time_marker> markers;  // newest first

    // Sets the view range; a value that is not a positive number is
    // ignored, others are kept within 10 fs and 1e18 fs.
    void set_view_range(double femtoseconds);
    double fs_per_pixel() const;
};

// Zooming in divides the view range by 10 (while it is above 10 fs), zooming
// out multiplies it by 10 (while it is below 1e17 fs). Returns the old range
// over the new one for the scroll position, or 0 when the range stays.
double zoom_view(waveform_view& view, bool in);

// x of a time at r femtoseconds per pixel, at most 4294967295.
uint32_t time_to_x(sim_time t, double r);

// Draws the rows of the trace list that the vertical scroll offset leaves
// visible (at most max_rows), then the markers.
void draw_traces(draw_context& dc, const display_list& traces, const waveform_view& view, int max_rows,
                 int y_offset);
// The time axis: ticks `spacing` femtoseconds apart from `first`, the
// first multiple of the step at or after the left edge's time, labelled in
// `unit` (10^exponent femtoseconds, `scale`), which divides every tick time.
struct axis_plan {
    double r = 0;                // femtoseconds per pixel; 0: nothing to draw
    int64_t first = 0;           // femtoseconds
    int64_t spacing = 0;         // femtoseconds; 0 when below 10 fs
    int64_t spacing_tenths = 0;  // the spacing in tenths of a femtosecond below 10 fs
    time_unit unit{"fs", 0};
    int64_t scale = 1;
    int64_t tick_time(int k) const;
};
axis_plan plan_time_axis(double view_range, int64_t h_offset, int width);
void draw_time_axis(draw_context& dc, const waveform_view& view, int width, bool frame, int x_offset);
// The name column: a header, then the names from the skip'th trace on.
void draw_names(draw_context& dc, const display_list& traces, int width, int height, int skip);

// A click at (x, y) of the waveform area: the time there, or of the nearest
// change of the row within 5 pixels, as a red line and label. With keep the
// marker is kept, or removed when one is within 2 pixels; returns 0 when a
// marker was removed, else 1.
int mark_time(draw_context& dc, const display_list& traces, waveform_view& view, int x, int y, bool keep);
// Removes the marker drawn within 2 pixels of where one at `time` would be
// (0), or adds one (1).
int toggle_marker(waveform_view& view, double time, int y, const std::string& label);

// x of a marker at r femtoseconds per pixel, as a change at its time is drawn.
int64_t marker_x(const time_marker& m, double r);

// Where the markers' labels go: right of each line, or left of it where the
// right would pass `right`; a label that would cover one already placed
// moves down a line until it is clear. In the order of the markers given.
struct label_place {
    int x;
    int y;
};
std::vector<label_place> place_marker_labels(draw_context& dc, const std::vector<time_marker>& markers, double r,
                                             int left, int right);

// The waveform area's scroll bars.
struct scroll_setting {
    int unit;      // pixels per horizontal unit
    int h_units;
    int v_units;   // rows of 20 pixels
    int h_position;
    int v_position;
};
scroll_setting plan_scroll(const waveform_view& view, int client_height, bool to_end, double scale,
                           double h_position, int v_position, int trace_count);

// The name column width, in characters, after a drag of its edge to line_x
// (screen x; minimum is the leftmost place the line may take).
int name_columns_after_drag(int line_x, int minimum, int char_width);
