#include "waveform_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "simulator.h"

namespace {

constexpr double min_view_range = 10;
constexpr double max_view_range = 1e18;

// The label of a segment: "'X'" shows X.
std::string unquoted(const std::string& text) {
    if (text.empty() || text[0] != '\'') return text;
    std::string s = text.substr(1);
    if (!s.empty() && s.back() == '\'') s.pop_back();
    return s;
}

// Draws one row of the trace list, left to right: levels for the level
// kind's '0' and '1', labelled segments between two rails for every other
// value, a hatch where nothing was recorded yet.
class row_painter {
public:
    row_painter(draw_context& dc, const display_entry& entry, const waveform_view& view, int left, int right, int c)
        : dc_(dc), entry_(entry), left_(left), right_(right), c_(c), r_(view.fs_per_pixel()) {
        end_x_ = std::min<int64_t>(int64_t(time_to_x(view.end_time, r_)) + 6, right);
        start_x_ = left + (entry.kind == display_kind::level ? 0 : value_indent);
    }

    void draw() {
        dc_.set_pen(draw_pen::black);
        dc_.set_text_colour(draw_text_colour::black);
        history_index& index = entry_.index;
        index.update(entry_.history);
        if (index.size() == 0) return;
        const value_history* first = index.at(0);
        size_t next;
        if (x_of(first) > start_x_) {
            hatch(start_x_, x_of(first) + 6);
            next = 0;
        } else {
            next = first_right_of(start_x_);
            const value_history* begin = index.at(next - 1);
            if (entry_.kind == display_kind::level && !is_level(begin)) {
                next = first_right_of(start_x_ + value_indent);
                begin = index.at(next - 1);
            }
            transition(0, begin, true);
        }
        // Changes that fall on one pixel are one mark, drawn with the last
        // of them, found by searching from where the column before ended
        // (as many changes on as it held): a row costs its width in pixels,
        // however long its history and however dense its changes.
        size_t column_count = 1;
        while (next < index.size()) {
            const value_history* e = index.at(next);
            const int64_t x = x_of(e) + 6;
            if (x > end_x_) break;
            const size_t after = index.first_not_near(next + 1, column_count - 1,
                                                      [&](const value_history* f) { return x_of(f) + 6 == x; });
            column_count = after - next;
            const bool merged = after > next + 1;
            if (merged) e = index.at(after - 1);
            next = after;
            if (merged && entry_.kind == display_kind::level && level_mode_ && is_level(e)) {
                busy_column(static_cast<int>(x), e);
                continue;
            }
            flush_band();
            transition(static_cast<int>(x), e, false);
            // Levels that changed and changed back within the pixel: a
            // full-height line shows that the signal moved there.
            if (merged && entry_.kind == display_kind::level)
                dc_.line(static_cast<int>(x), c_ + 8, static_cast<int>(x), c_ - 7);
        }
        flush_band();
        if (last_x_ < end_x_) {
            if (entry_.kind == display_kind::level && level_mode_) {
                dc_.line(pen_x_, pen_y_, static_cast<int>(end_x_), pen_y_);
            } else {
                rails(segment_start_, static_cast<int>(end_x_));
                flush_label(static_cast<int>(end_x_));
            }
        }
        flush_label(static_cast<int>(end_x_));
    }

private:
    int64_t x_of(const value_history* e) const { return time_to_x(e->time, r_); }

    // The position of the first entry right of `limit`.
    size_t first_right_of(int64_t limit) const {
        return entry_.index.first_not(0, [&](const value_history* e) { return x_of(e) <= limit; });
    }

    bool is_level(const value_history* e) const {
        if (!e->value) return false;
        const uint32_t v = stored_scalar(entry_, e->value);
        return v == uint32_t(entry_.zero_index) || v == uint32_t(entry_.one_index);
    }

    void hatch(int64_t from, int64_t to) {
        dc_.set_pen(draw_pen::green);
        // Cells of 6 pixels ending exactly at `to`; only the visible ones.
        const int64_t first = to - 6 * ((to - from) / 6);
        const int64_t stop = std::min<int64_t>(to, int64_t(right_) + 6);
        for (int64_t a = first; a + 6 <= stop; a += 6) {
            const int x = static_cast<int>(a);
            dc_.line(x, c_ - 7, x + 6, c_ + 8);
            dc_.line(x, c_ + 8, x + 6, c_ - 7);
        }
        dc_.set_pen(draw_pen::black);
        level_mode_ = false;
        segment_start_ = static_cast<int>(std::min<int64_t>(to, INT_MAX / 2));
        last_x_ = to;
    }

    void rails(int from, int to) {
        if (to <= from) return;
        dc_.line(from, c_ - 7, to, c_ - 7);
        dc_.line(from, c_ + 8, to, c_ + 8);
    }

    // The label of the segment that ends at `clip_right`.
    void flush_label(int clip_right) {
        if (!label_pending_) return;
        label_pending_ = false;
        // A value whose segment is too narrow for it is left out rather
        // than shown by its first digits; one that runs past the visible
        // area is cut at its edge.
        const bool cut_by_the_view = clip_right >= right_;
        // A segment with no room at all (changes on neighbouring pixels) is
        // not measured: a dense row measures one text a pixel, not two.
        if (!cut_by_the_view && (label_x_ >= clip_right || label_x_ + dc_.text_width(label_) > clip_right)) return;
        if (label_x_ < clip_right) dc_.text(label_, label_x_, label_y_, clip_right);
    }

    void set_label(const std::string& text, int x, int y) {
        label_ = unquoted(text);
        label_x_ = x;
        label_y_ = y;
        label_pending_ = true;
    }

    enum class form { cross, close, open };

    // Ends the segment at x and starts the next; with a label, the next
    // segment shows it. `width_text` is what the label area is cleared for.
    void segment(form f, int x, const std::string* label, const std::string& width_text) {
        flush_label(f == form::cross ? x - 2 : x);
        if (label && x + 3 < right_) {
            dc_.set_pen(draw_pen::background);
            dc_.set_brush(draw_brush::background);
            const int width = std::min(dc_.text_width(unquoted(width_text)) + 10, right_ - (x + 3));
            dc_.rectangle(x + 3, c_ - 6, width, 12);
            dc_.set_pen(draw_pen::black);
            dc_.set_text_colour(draw_text_colour::black);
        }
        switch (f) {
        case form::cross:
            rails(segment_start_, x - 2);
            dc_.line(x - 2, c_ - 7, x + 2, c_ + 8);
            dc_.line(x - 2, c_ + 8, x + 2, c_ - 7);
            segment_start_ = x + 3;
            break;
        case form::close:
            rails(segment_start_, x);
            dc_.line(x, c_ + 8, x, c_ - 7);
            segment_start_ = x;
            break;
        case form::open:
            dc_.line(x, c_ + 8, x, c_ - 7);
            segment_start_ = x;
            break;
        }
        if (label) set_label(*label, x + 3, c_ - 7);
    }

    void start_segment(const std::string& label) {
        const int begin = left_ + 6;
        rails(begin, begin + value_indent);
        set_label(label, begin + value_indent, c_ - 6);
        segment_start_ = begin + value_indent;
        last_x_ = segment_start_;
    }

    int level_y(bool one) const { return c_ - 7 + level_height * (one ? 0 : 1); }

    // A column in which a level signal changed more than once, from a
    // level to a level. Such columns side by side are one band of the row's
    // full height, drawn once: a zoom of a dense clock then draws a few
    // shapes, not several lines a pixel.
    void busy_column(int x, const value_history* e) {
        if (!band_ || x != band_to_ + 1) {
            flush_band();
            dc_.line(pen_x_, pen_y_, x, pen_y_);  // the level held up to the column
            band_ = true;
            band_from_ = x;
        }
        band_to_ = x;
        pen_x_ = x;
        pen_y_ = level_y(stored_scalar(entry_, e->value) == uint32_t(entry_.one_index));
        last_x_ = x;
    }

    void flush_band() {
        if (!band_) return;
        band_ = false;
        if (band_to_ == band_from_) {
            dc_.line(band_from_, c_ + 8, band_from_, c_ - 7);
            return;
        }
        dc_.set_brush(draw_brush::black);
        dc_.rectangle(band_from_, c_ - 7, band_to_ - band_from_ + 1, level_height + 1);
    }

    void transition(int x, const value_history* e, bool first_call) {
        if (!e->value) return;
        if (entry_.kind == display_kind::level) {
            const uint32_t v = stored_scalar(entry_, e->value);
            if (is_level(e)) {
                const int y = level_y(v == uint32_t(entry_.one_index));
                if (first_call) {
                    pen_x_ = left_ + 6;
                } else if (level_mode_) {
                    dc_.line(pen_x_, pen_y_, x, pen_y_);
                    dc_.line(x, pen_y_, x, y);
                    pen_x_ = x;
                } else {
                    segment(form::close, x, nullptr, "");
                    pen_x_ = x;
                }
                pen_y_ = y;
                level_mode_ = true;
                last_x_ = first_call ? pen_x_ : x;
                return;
            }
            const std::string text = literal_text(entry_, v);
            if (first_call) {
                start_segment(text);
            } else if (level_mode_) {
                dc_.line(pen_x_, pen_y_, x, pen_y_);
                segment(form::open, x, &text, text);
            } else {
                segment(form::close, x, &text, text);
            }
            level_mode_ = false;
            if (!first_call) last_x_ = x;
            return;
        }
        std::string text, width_text;
        if (entry_.has(display_vector)) {
            vector_text v = format_vector_text(entry_, e->value);
            text = v.shown();
            width_text = v.full;
        } else {
            text = width_text = format_value(entry_, e->value);
        }
        if (first_call) {
            start_segment(text);
        } else {
            segment(form::cross, x, &text, width_text);
            last_x_ = x;
        }
    }

    draw_context& dc_;
    const display_entry& entry_;
    int left_, right_, c_;
    double r_;
    int64_t end_x_ = 0, start_x_ = 0, last_x_ = 0;
    int pen_x_ = 0, pen_y_ = 0;
    bool level_mode_ = false;
    bool band_ = false;  // busy columns from band_from_ to band_to_ not drawn yet
    int band_from_ = 0, band_to_ = 0;
    int segment_start_ = 0;
    bool label_pending_ = false;
    std::string label_;
    int label_x_ = 0, label_y_ = 0;
};

// The raised frame of the axis and of the names' header, 19 pixels high.
void raised_header_frame(draw_context& dc, int width) {
    dc.set_pen(draw_pen::white);
    dc.line(0, 18, 0, 0);
    dc.line(0, 0, width - 1, 0);
    dc.set_pen(draw_pen::black);
    dc.line(width - 1, 0, width - 1, 18);
    dc.line(width - 1, 18, 1, 18);
}

std::string format_text(const char* format, double value, const char* unit) {
    char text[64];
    snprintf(text, sizeof text, format, value, unit);
    return text;
}

// The entry of a row drawn nearest to x and less than 5 pixels from it, the
// first of equally near ones; null when there is none. Entries on one pixel
// are equally near: the candidates are the first at or right of x and the
// first of the pixel left of it.
const value_history* nearest_change(const display_entry& entry, double r, int x) {
    history_index& index = entry.index;
    index.update(entry.history);
    const auto drawn_x = [r](const value_history* e) { return int64_t(time_to_x(e->time, r)) + 6; };
    const size_t right = index.first_not(0, [&](const value_history* e) { return drawn_x(e) < x; });
    const value_history* nearest = nullptr;
    int64_t best = 5;
    if (right > 0) {
        const int64_t left_x = drawn_x(index.at(right - 1));
        const size_t first_of_pixel = index.first_not(0, [&](const value_history* e) { return drawn_x(e) < left_x; });
        const value_history* left = index.at(first_of_pixel);
        if (x - left_x < best) {
            best = x - left_x;
            nearest = left;
        }
    }
    if (right < index.size() && drawn_x(index.at(right)) - x < best) nearest = index.at(right);
    return nearest;
}

}  // namespace

void waveform_view::set_view_range(double femtoseconds) {
    if (!(femtoseconds > 0)) return;
    view_range = std::min(std::max(femtoseconds, min_view_range), max_view_range);
}

double zoom_view(waveform_view& view, bool in) {
    const double old = view.view_range;
    if (in && old > 10) view.view_range = old / 10;
    else if (!in && old < 1e17) view.view_range = old * 10;
    else return 0;
    return old / view.view_range;
}

double waveform_view::fs_per_pixel() const { return view_range / std::max(1, client_width); }

uint32_t time_to_x(sim_time t, double r) {
    if (!(r > 0)) return 0;
    const double x = static_cast<double>(t) / r;
    return x >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(x);
}

void draw_traces(draw_context& dc, const display_list& traces, const waveform_view& view, int max_rows,
                 int y_offset) {
    const int left = view.h_offset;
    const int right = view.h_offset + view.client_width;
    const int first_row = view.v_offset / row_height;
    int i = 0;
    for (const auto& entry : traces) {
        if (i >= first_row && i < first_row + max_rows) {
            const int c = view.top + y_offset + 10 + row_height * i;
            row_painter(dc, *entry, view, left, right, c).draw();
        }
        ++i;
    }
    dc.set_pen(draw_pen::red);
    dc.set_brush(draw_brush::red);
    dc.set_text_colour(draw_text_colour::red);
    const int bottom = view.top + y_offset + row_height * static_cast<int>(traces.size());
    const double r = view.fs_per_pixel();
    const std::vector<label_place> places = place_marker_labels(dc, view.markers, r, left, right);
    for (size_t i = 0; i < view.markers.size(); ++i) {
        const int64_t x = marker_x(view.markers[i], r);
        if (x < left || x > right) continue;
        dc.text(view.markers[i].label, places[i].x, places[i].y, INT_MAX);
        dc.line(static_cast<int>(x), view.top + y_offset, static_cast<int>(x), bottom);
    }
}

int64_t marker_x(const time_marker& m, double r) {
    if (!(r > 0)) return 6;
    // The small allowance keeps a time taken from a column at that column
    // despite the rounding of the product and the quotient.
    const double x = std::floor(m.time / r + 1e-6);
    return static_cast<int64_t>(std::min(x, double(INT_MAX / 2))) + 6;
}

std::vector<label_place> place_marker_labels(draw_context& dc, const std::vector<time_marker>& markers, double r,
                                             int left, int right) {
    // A label line as high as a row: the display font fits it.
    constexpr int label_height = row_height, gap = 4;
    std::vector<label_place> places(markers.size(), label_place{0, 0});
    std::vector<size_t> order;
    for (size_t i = 0; i < markers.size(); ++i) {
        const int64_t x = marker_x(markers[i], r);
        if (x >= left && x <= right) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return markers[a].time < markers[b].time; });
    struct box {
        int x0, x1, y0, y1;
    };
    std::vector<box> placed;
    for (size_t i : order) {
        const int x = static_cast<int>(marker_x(markers[i], r));
        const int w = dc.text_width(markers[i].label);
        int lx = x + 20;
        if (lx + w > right) lx = std::max(left, x - gap - w);
        int y = markers[i].y;
        for (bool moved = true; moved;) {
            moved = false;
            for (const box& b : placed) {
                if (lx < b.x1 + gap && b.x0 < lx + w + gap && y < b.y1 && b.y0 < y + label_height) {
                    y = b.y1;
                    moved = true;
                }
            }
        }
        placed.push_back({lx, lx + w, y, y + label_height});
        places[i] = {lx, y};
    }
    return places;
}

axis_plan plan_time_axis(double view_range, int64_t h_offset, int width) {
    axis_plan a;
    if (!(width > 0 && view_range > 0)) return a;
    a.r = view_range / width;
    // The power of ten below the range's own, counted without log10, whose
    // rounding at exact powers of ten would pick the wrong one.
    int p = 0;
    for (double d = 10; d <= view_range && p < 18; d *= 10) ++p;
    const int e = std::max(0, p - 1);
    int64_t step = 1;
    for (int i = 0; i < e; ++i) step *= 10;
    const int64_t n = static_cast<int64_t>(std::floor(view_range / double(step)));
    // The spacing is n steps over ten: whole femtoseconds from a step of
    // 10 fs on, so that ticks and labels are counted exactly.
    a.spacing_tenths = n * step;
    a.spacing = step >= 10 ? n * step / 10 : 0;
    const double left = std::max(0.0, double(h_offset) * a.r);
    a.first = static_cast<int64_t>(std::floor(left / double(step))) * step;
    const int64_t spacing = a.spacing > 0 ? a.spacing : std::max<int64_t>(1, a.spacing_tenths / 10);
    int zeros = 0;
    for (int64_t s = spacing; s > 0 && s % 10 == 0 && zeros < 18; s /= 10) ++zeros;
    if (a.spacing == 0 && a.spacing_tenths % 10 != 0) zeros = 0;
    a.unit = zeros > 14 ? time_unit{"sec", 15}
             : zeros > 11 ? time_unit{"ms", 12}
             : zeros > 8  ? time_unit{"us", 9}
             : zeros > 5  ? time_unit{"ns", 6}
             : zeros > 2  ? time_unit{"ps", 3}
                          : time_unit{"fs", 0};
    a.scale = 1;
    for (int i = 0; i < a.unit.exponent; ++i) a.scale *= 10;
    return a;
}

int64_t axis_plan::tick_time(int k) const {
    if (spacing > 0) return first + k * spacing;
    // Below 100 fs a spacing may be a fraction of a femtosecond.
    return first + static_cast<int64_t>(std::floor(k * (spacing_tenths / 10.0)));
}

void draw_time_axis(draw_context& dc, const waveform_view& view, int width, bool frame, int x_offset) {
    const axis_plan a = plan_time_axis(view.view_range, view.h_offset, width);
    if (a.r > 0) {
        dc.set_pen(draw_pen::black);
        dc.set_text_colour(draw_text_colour::black);
        // Each tick is counted from the first, so that a spacing too small
        // to change a large time cannot stall the walk; a width's worth of
        // ticks is the most there can be. Each is labelled with its own time
        // in whole units, which the unit divides.
        struct tick {
            int x;
            int k;
            std::string label;
        };
        std::vector<tick> ticks;
        int widest = 0;
        for (int k = 0; k <= width + 1; ++k) {
            const int64_t t = a.tick_time(k);
            const double xd = double(t) / a.r - double(view.h_offset) + x_offset;
            if (!(xd - x_offset + 6 < width)) break;
            const int x = static_cast<int>(std::floor(xd));
            if (x < 0) continue;
            dc.line(x + 6, 5, x + 6, 15);
            std::string text = std::to_string(t / a.scale) + a.unit.name;
            widest = std::max(widest, dc.text_width(text));
            ticks.push_back({x, k, std::move(text)});
        }
        // Where labels are wider than the ticks are apart, every second,
        // fifth, tenth... tick is labelled, the same ones whatever the scroll
        // position: those whose time is a multiple of that many spacings.
        const double tick_pixels = (a.spacing > 0 ? double(a.spacing) : a.spacing_tenths / 10.0) / a.r;
        const int gap = std::max(2, dc.char_width() / 2);
        int64_t every = 1;
        for (int64_t m = 1; m < (int64_t(1) << 60); m *= 10) {
            if (m * tick_pixels >= widest + gap) { every = m; break; }
            if (2 * m * tick_pixels >= widest + gap) { every = 2 * m; break; }
            if (5 * m * tick_pixels >= widest + gap) { every = 5 * m; break; }
        }
        // The labels go over the ticks, each on a cleared box, so that a tick
        // that falls inside a wide label does not run through its text.
        for (const tick& t : ticks) {
            const int64_t index = a.spacing > 0 ? a.tick_time(t.k) / a.spacing
                                                : std::llround(a.tick_time(t.k) * 10.0 / a.spacing_tenths);
            if (index % every != 0) continue;
            const int x = t.x + 10;
            const int w = dc.text_width(t.label);
            if (!(x + w - x_offset < width)) continue;
            dc.set_pen(draw_pen::background);
            dc.set_brush(draw_brush::background);
            dc.rectangle(x - 1, 1, std::min(w + 2, x_offset + width - x + 1), 16);
            dc.set_pen(draw_pen::black);
            dc.text(t.label, x, 1, x_offset + width);
        }
    }
    if (frame) raised_header_frame(dc, width);
}

void draw_names(draw_context& dc, const display_list& traces, int width, int height, int skip) {
    const int f = dc.char_width();
    dc.set_pen(draw_pen::background);
    dc.set_brush(draw_brush::background);
    dc.rectangle(0, 0, width, 19);
    dc.set_pen(draw_pen::black);
    int k = 0;
    for (size_t i = std::max(0, skip); i < traces.size(); ++i, ++k) {
        const int y = 23 + row_height * k;
        if (!(y + 17 < height - 3)) break;
        dc.set_text_colour(draw_text_colour::black);
        std::string name = traces[i]->name;
        bool shortened = false;
        while (!name.empty() && width - 2 * f - dc.text_width(name) < 4) {
            name.erase(0, 1);
            shortened = true;
        }
        const int tw = dc.text_width(name);
        if (shortened) dc.text("~", width - tw - 3 * f, y, width);
        dc.text(name, width - tw - 2 * f, y, width);
    }
    dc.set_text_colour(draw_text_colour::black);
    dc.text("Signal", 3, 3, width);
    raised_header_frame(dc, width);
    dc.set_pen(draw_pen::dark_grey);
    dc.line(width - 3, 23, width - 3, height - 3);
    dc.set_pen(draw_pen::light_grey);
    dc.line(width - 4, 23, width - 4, height - 3);
}

int toggle_marker(waveform_view& view, double time, int y, const std::string& label) {
    const double r = view.fs_per_pixel();
    const int64_t x = marker_x(time_marker{time, y, label}, r);
    for (auto it = view.markers.begin(); it != view.markers.end(); ++it) {
        if (std::llabs(marker_x(*it, r) - x) <= 2) {
            view.markers.erase(it);
            return 0;
        }
    }
    view.markers.insert(view.markers.begin(), time_marker{time, y, label});
    return 1;
}

int mark_time(draw_context& dc, const display_list& traces, waveform_view& view, int x, int y, bool keep) {
    dc.set_pen(draw_pen::red);
    dc.set_brush(draw_brush::red);
    dc.set_text_colour(draw_text_colour::red);
    const double r = view.fs_per_pixel();
    const int row = (y - view.top) / row_height;
    const value_history* nearest = nullptr;
    if (y >= view.top && row < static_cast<int>(traces.size()) && traces[row]->history)
        nearest = nearest_change(*traces[row], r, x);
    const time_unit unit = range_unit(view.view_range * 0.01);
    const int count = static_cast<int>(traces.size());
    std::string label;
    double time;
    int bottom;
    if (nearest) {
        x = static_cast<int>(time_to_x(nearest->time, r)) + 6;
        time = double(nearest->time);
        label = std::string(simulator::time_unit_text(nearest->time, unit.exponent)) + unit.name;
        bottom = view.top + row_height * count;
    } else {
        time = std::max(0, x - 6) * r;
        double t = time;
        for (int i = 0; i < unit.exponent; ++i) t *= 0.1;
        label = format_text("%.6g%s", t, unit.name);
        bottom = view.top + row_height * count - 5;
    }
    if (keep && toggle_marker(view, time, y, label) == 0) return 0;
    dc.text(label, x + 20, y, INT_MAX);
    dc.line(x, 0, x, bottom);
    return 1;
}

scroll_setting plan_scroll(const waveform_view& view, int client_height, bool to_end, double scale,
                           double h_position, int v_position, int trace_count) {
    scroll_setting s{};
    const int width = std::max(0, view.client_width);
    // A pane narrower than 10 pixels still scrolls by whole pixels.
    s.unit = std::max(1, width / 10);
    int64_t end_units = time_to_x(view.end_time, view.fs_per_pixel()) / s.unit;
    // The scrolled area stays within what the window library's coordinates hold.
    end_units = std::min<int64_t>(end_units, (INT_MAX / 2) / s.unit);
    int64_t position;
    if (to_end) {
        position = std::max<int64_t>(0, end_units - 10);
    } else {
        const double scaled = h_position * scale;
        position = scaled > 0 ? static_cast<int64_t>(std::min(scaled, double(INT_MAX / 2))) : 0;
        if (end_units < position + 10) position = std::max<int64_t>(0, end_units - 10);
    }
    s.h_units = static_cast<int>(std::max<int64_t>(end_units, width / s.unit));
    s.v_units = std::max(trace_count, std::max(0, client_height) / row_height);
    s.h_position = static_cast<int>(std::min<int64_t>(position, s.h_units));
    s.v_position = v_position;
    return s;
}

int name_columns_after_drag(int line_x, int minimum, int char_width) {
    if (char_width <= 0) return 2;
    return std::max(2, (line_x - minimum + 2) / char_width);
}
