// The trace window's geometry, drawn into a recording: levels and edges,
// labelled boxes, crossings, the hatch before a trace began, the time axis,
// the name column, markers and the scroll bars.
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "display_types.h"
#include "history_index.h"
#include "recording_context.h"
#include "waveform_view.h"

namespace {

using namespace display_test;

constexpr uint64_t ns = 1000000;

// A 500-pixel area showing 1 us (2 ns a pixel) up to 300 ns: a time t ns is
// drawn at t / 2 + 6, the row's end at 156; row 0 has its centre at 10.
waveform_view view_to_300ns() {
    waveform_view v;
    v.client_width = 500;
    v.end_time = 300 * ns;
    return v;
}

display_list one_trace(std::unique_ptr<display_entry> e) {
    display_list list;
    list.push_back(std::move(e));
    return list;
}

TEST(Waveform, ABitDrawsLevelsWithARisingAndAFallingEdge) {
    types t;
    timed_history h({{0, {0}}, {100 * ns, {1}}, {200 * ns, {0}}});
    recording_context dc;
    draw_traces(dc, one_trace(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr)), view_to_300ns(),
                1000, 0);
    EXPECT_EQ(dc.starting("line"), (std::vector<std::string>{
                                       "line 6 18 56 18",    // '0' at c + 8
                                       "line 56 18 56 3",    // rising edge
                                       "line 56 3 106 3",    // '1' at c - 7
                                       "line 106 3 106 18",  // falling edge
                                       "line 106 18 156 18", // '0' to the end
                                   }));
    EXPECT_TRUE(dc.starting("text").empty());
}

TEST(Waveform, AStdLogicUThenOneIsABoxClosedByAVerticalLine) {
    types t;
    timed_history h({{0, {0}}, {100 * ns, {3}}});
    recording_context dc;
    draw_traces(dc, one_trace(make_display_entry(&h.head, "s", &t.std_logic, false, 0, nullptr)), view_to_300ns(),
                1000, 0);
    EXPECT_EQ(dc.starting("line"), (std::vector<std::string>{
                                       "line 6 3 8 3", "line 6 18 8 18",      // the box opens at the left edge
                                       "line 8 3 56 3", "line 8 18 56 18",    // its rails
                                       "line 56 18 56 3",                     // closed at the change
                                       "line 56 3 156 3",                     // then '1' to the end
                                   }));
    // The label shows the literal without its apostrophes, kept inside the box.
    EXPECT_EQ(dc.starting("text"), std::vector<std::string>{"text U 8 4 clip 56"});
}

TEST(Waveform, AnIntegerCrossesOverFourPixelsAndLabelsStayInTheirSegment) {
    types t;
    timed_history h({{0, word(5)}, {100 * ns, word(123456789)}, {120 * ns, word(7)}});
    recording_context dc;
    draw_traces(dc, one_trace(make_display_entry(&h.head, "n", &t.integer, false, 0, nullptr)), view_to_300ns(),
                1000, 0);
    // The crossing at 56: diagonals from 54 to 58, the next segment from 59.
    EXPECT_TRUE(dc.has("line 8 3 54 3"));
    EXPECT_TRUE(dc.has("line 54 3 58 18"));
    EXPECT_TRUE(dc.has("line 54 18 58 3"));
    EXPECT_TRUE(dc.has("line 59 3 64 3"));
    EXPECT_TRUE(dc.has("line 69 3 156 3"));
    // The long value does not fit its 7-pixel segment: it is left out, not
    // shown by its first digits.
    EXPECT_EQ(dc.starting("text"), (std::vector<std::string>{"text 5 8 4 clip 54", "text 7 69 3 clip 156"}));
    // Each new label's area is cleared first, no further than the right edge.
    EXPECT_TRUE(dc.has("rect 59 4 82 12"));
}

TEST(Waveform, AVectorShowsItsCompactText) {
    types t;
    timed_history h({{0, logic("00001111")}, {100 * ns, logic("0000111X")}});
    recording_context dc;
    draw_traces(dc, one_trace(make_display_entry(&h.head, "v", &t.slv8, false, 0, nullptr)), view_to_300ns(),
                1000, 0);
    EXPECT_EQ(dc.starting("text"),
              (std::vector<std::string>{"text 0F 8 4 clip 54", "text 0000111X 59 3 clip 156"}));
}

TEST(Waveform, ATraceThatBeganLateIsHatchedUntilItsFirstValue) {
    types t;
    timed_history h({{100 * ns, {1}}});
    recording_context dc;
    draw_traces(dc, one_trace(make_display_entry(&h.head, "late", &t.bit, false, 0, nullptr)), view_to_300ns(),
                1000, 0);
    std::vector<std::string> expected = {"pen green"};
    for (int a = 2; a + 6 <= 56; a += 6) {
        expected.push_back("line " + std::to_string(a) + " 3 " + std::to_string(a + 6) + " 18");
        expected.push_back("line " + std::to_string(a) + " 18 " + std::to_string(a + 6) + " 3");
    }
    expected.push_back("pen black");
    auto from = std::find(dc.calls.begin(), dc.calls.end(), "pen green");
    ASSERT_NE(from, dc.calls.end());
    EXPECT_EQ(std::vector<std::string>(from, from + expected.size()), expected);
    EXPECT_TRUE(dc.has("line 56 3 156 3"));
}

TEST(Waveform, RowsComeInListOrderAndScrolledOffRowsAreNotDrawn) {
    types t;
    timed_history a({{0, {1}}}), b({{0, {0}}});
    display_list list;
    list.push_back(make_display_entry(&a.head, "newest", &t.bit, false, 0, nullptr));
    list.push_back(make_display_entry(&b.head, "oldest", &t.bit, false, 0, nullptr));
    waveform_view v = view_to_300ns();
    recording_context dc;
    draw_traces(dc, list, v, 1000, 0);
    EXPECT_EQ(dc.starting("line"), (std::vector<std::string>{"line 6 3 156 3", "line 6 38 156 38"}));
    recording_context scrolled;
    v.v_offset = 20;
    draw_traces(scrolled, list, v, 1000, 0);
    EXPECT_EQ(scrolled.starting("line"), std::vector<std::string>{"line 6 38 156 38"});
}

TEST(Waveform, TheAxisOfOneMicrosecondOver500PixelsTicksEvery100ns) {
    waveform_view v;
    v.client_width = 500;
    recording_context dc;
    draw_time_axis(dc, v, 500, true, 0);
    auto ticks = dc.starting("line");
    ASSERT_GE(ticks.size(), 10u);
    EXPECT_EQ(ticks[0], "line 6 5 6 15");
    EXPECT_EQ(ticks[1], "line 56 5 56 15");
    EXPECT_EQ(ticks[9], "line 456 5 456 15");
    auto labels = dc.starting("text");
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "text 0ns 10 1 clip 500");
    EXPECT_EQ(labels[1], "text 100ns 60 1 clip 500");
    EXPECT_EQ(labels[2], "text 200ns 110 1 clip 500");
    // The raised frame.
    EXPECT_TRUE(dc.has("line 499 18 1 18"));

    // Labels far wider than the spacing go on every fifth tick.
    waveform_view narrow;
    narrow.client_width = 200;
    recording_context crowded;
    draw_time_axis(crowded, narrow, 200, false, 0);
    EXPECT_EQ(crowded.starting("line").size(), 10u);
    EXPECT_EQ(crowded.starting("text"),
              (std::vector<std::string>{"text 0ns 10 1 clip 200", "text 500ns 110 1 clip 200"}));

    // Scrolled by 100 pixels: the first tick is 200 ns at x 6.
    recording_context scrolled;
    v.h_offset = 100;
    draw_time_axis(scrolled, v, 500, false, 0);
    EXPECT_EQ(scrolled.starting("text")[0], "text 200ns 10 1 clip 500");
}

// Each label names the time of its tick: the time at the tick's x (a time t
// is at t / r - offset + 6) is within a pixel of the label's value, for
// view ranges from 10 ns to 10 s scrolled up to 1 s, including the offsets
// of a run to 2 ms and of one cancelled at 45573990 ns.
TEST(Waveform, EveryAxisLabelNamesTheTimeOfItsTick) {
    const int width = 986;
    std::vector<double> ranges;
    for (double decade = 1e7; decade <= 1e16; decade *= 10)
        for (double m : {1.0, 2.0, 2.5, 4.0, 5.0, 7.0})
            if (decade * m <= 1e16) ranges.push_back(decade * m);
    const double offsets[] = {0, 123 * ns, 2000200 * ns - 400 * ns, 45573990 * ns - 1e9, 999999 * ns, 1e15};
    for (double range : ranges) {
        for (double left : offsets) {
            waveform_view v;
            v.view_range = range;
            v.client_width = width;
            const double r = range / width;
            v.h_offset = static_cast<int64_t>(left / r);
            SCOPED_TRACE(std::to_string(range) + " fs wide from " + std::to_string(left) + " fs");
            recording_context dc;
            draw_time_axis(dc, v, width, false, 0);
            int labels = 0;
            for (const std::string& call : dc.starting("text ")) {
                char text[64];
                int x = 0;
                ASSERT_EQ(sscanf(call.c_str(), "text %63s %d", text, &x), 2) << call;
                char* unit = nullptr;
                const double value = strtod(text, &unit);
                const std::string u = unit;
                const double scale = u == "fs" ? 1 : u == "ps" ? 1e3 : u == "ns" ? 1e6 : u == "us" ? 1e9
                                     : u == "ms" ? 1e12 : 1e15;
                // The tick is at the label's x - 10 + 6.
                const double tick_time = (x - 4 + 0.5 + double(v.h_offset) - 6) * r;
                EXPECT_NEAR(value * scale, tick_time, r) << call;
                EXPECT_TRUE(dc.has("line " + std::to_string(x - 4) + " 5 " + std::to_string(x - 4) + " 15")) << call;
                ++labels;
            }
            EXPECT_GE(labels, 2);
            EXPECT_GE(dc.starting("line").size(), 4u);
        }
    }
}

// Labels wider than the ticks are apart go on every second, fifth or tenth
// tick, evenly, half a character apart at least: 400 ns over 400 pixels ticks
// every 40 ns and labels 0, 80, 160, 240 and 320 ns.
TEST(Waveform, CrowdedAxisLabelsAreEvenlyThinnedAndNeverTouch) {
    waveform_view v;
    v.view_range = 400 * ns;
    v.client_width = 400;
    recording_context dc;
    draw_time_axis(dc, v, 400, false, 0);
    EXPECT_EQ(dc.starting("line").size(), 10u);
    EXPECT_EQ(dc.starting("text"),
              (std::vector<std::string>{"text 0ns 10 1 clip 400", "text 80ns 90 1 clip 400", "text 160ns 170 1 clip 400",
                                        "text 240ns 250 1 clip 400", "text 320ns 330 1 clip 400"}));
}

// A tick under a wide label does not run through its text: the labels are
// drawn after every tick, each on a box cleared to the background.
TEST(Waveform, AxisLabelsGoOverTheTicksOnAClearedBox) {
    waveform_view narrow;
    narrow.client_width = 200;
    recording_context dc;
    draw_time_axis(dc, narrow, 200, false, 0);
    size_t last_tick = 0, first_label = dc.calls.size();
    for (size_t k = 0; k < dc.calls.size(); ++k) {
        if (dc.calls[k].rfind("line", 0) == 0) last_tick = k;
        if (dc.calls[k].rfind("text", 0) == 0) first_label = std::min(first_label, k);
    }
    EXPECT_LT(last_tick, first_label);
    // "text 500ns 110 ...": five characters of 8 pixels from x 110.
    auto label = std::find(dc.calls.begin(), dc.calls.end(), "text 500ns 110 1 clip 200");
    ASSERT_NE(label, dc.calls.end());
    EXPECT_TRUE(std::find(dc.calls.begin(), label, "rect 109 1 42 16") != label);
}

TEST(Waveform, NarrowPanesAndAZeroViewRangeNeitherCrashNorHang) {
    types t;
    timed_history h({{0, {0}}, {5, {1}}, {uint64_t(1) << 62, {0}}});
    display_list list = one_trace(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr));
    waveform_view v;
    v.end_time = uint64_t(1) << 63;
    v.set_view_range(0);  // refused: the range stays
    EXPECT_EQ(v.view_range, initial_view_range);
    v.set_view_range(1e-3);
    EXPECT_EQ(v.view_range, 10);
    v.set_view_range(1e30);
    EXPECT_EQ(v.view_range, 1e18);
    for (int width : {0, 1, 5, 9, 10}) {
        for (double range : {10.0, 1e9, 1e18}) {
            SCOPED_TRACE(std::to_string(width) + " pixels, " + std::to_string(range) + " fs");
            v.client_width = width;
            v.view_range = range;
            v.h_offset = INT_MAX / 4;
            recording_context dc;
            draw_traces(dc, list, v, 1000, 0);
            draw_time_axis(dc, v, width, true, 0);
            scroll_setting s = plan_scroll(v, 5, true, 1.0, 0, 0, 1);
            EXPECT_GE(s.unit, 1);
            EXPECT_GE(s.h_units, 0);
            EXPECT_LE(int64_t(s.h_units) * s.unit, int64_t(INT_MAX));
            EXPECT_LT(dc.calls.size(), 5000u);
        }
    }
}

TEST(Waveform, ScrollBarsFollowTheEndOfTheRun) {
    waveform_view v;
    v.client_width = 500;  // units of 50 pixels, 2 ns a pixel
    v.end_time = 3000 * ns;  // 1500 pixels: 30 units
    scroll_setting at_end = plan_scroll(v, 100, true, 1.0, 0, 0, 7);
    EXPECT_EQ(at_end.unit, 50);
    EXPECT_EQ(at_end.h_units, 30);
    EXPECT_EQ(at_end.h_position, 20);
    EXPECT_EQ(at_end.v_units, 7);
    // Zooming in by two keeps the same time at the left.
    v.view_range = 5e8;
    scroll_setting zoomed = plan_scroll(v, 100, false, 2.0, 5, 0, 7);
    EXPECT_EQ(zoomed.h_units, 60);
    EXPECT_EQ(zoomed.h_position, 10);
}

TEST(Waveform, ZoomingStopsAtTenFemtosecondsAndAt1e17) {
    waveform_view v;
    EXPECT_EQ(zoom_view(v, true), 10.0);
    EXPECT_EQ(v.view_range, 1e8);
    EXPECT_EQ(zoom_view(v, false), 0.1);
    EXPECT_EQ(v.view_range, 1e9);
    v.view_range = 10;
    EXPECT_EQ(zoom_view(v, true), 0.0);
    EXPECT_EQ(v.view_range, 10);
    v.view_range = 1e17;
    EXPECT_EQ(zoom_view(v, false), 0.0);
    EXPECT_EQ(v.view_range, 1e17);
}

// 2 ms of a 10 ns clock and of a count of its edges, 400000 and 200000
// changes, in 1000 pixels (2 us a pixel): changes on one pixel are one
// mark, so the drawing takes a few calls a pixel, not a few a change. The
// entries are found by searching, not by walking the history: a few reads
// a pixel whether the whole run is in view or 2 us of it in the middle, and
// a right click finds the change it snaps to as cheaply.
TEST(Waveform, ALongHistoryIsDrawnInCallsProportionalToTheWidth) {
    types t;
    constexpr uint64_t us = 1000 * ns;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> clock, count;
    for (uint64_t k = 0; k <= 400000; ++k) clock.push_back({k * 5 * ns, {uint8_t(k % 2)}});
    for (uint64_t k = 0; k <= 200000; ++k) count.push_back({k * 10 * ns, word(int32_t(k))});
    timed_history c(clock), n(count);
    display_list list;
    list.push_back(make_display_entry(&c.head, "clk", &t.bit, false, 0, nullptr));
    list.push_back(make_display_entry(&n.head, "n", &t.integer, false, 0, nullptr));
    waveform_view v;
    v.client_width = 1000;
    v.view_range = 2000 * us;
    v.end_time = 2000 * us;
    recording_context dc;
    draw_traces(dc, list, v, 1000, 0);
    EXPECT_LT(dc.calls.size(), 20u * 1000) << "calls for 1000 pixels";
    const history_index& index = list[0]->index;
    ASSERT_EQ(index.size(), 400001u);
    EXPECT_LT(index.reads(), 6u * 1000) << "reads for 1000 pixels";
    // Every pixel of the clock's row shows that it moved there: the busy
    // columns side by side are one band of the row's full height, from the
    // first column after the start to the right edge.
    EXPECT_TRUE(dc.has("rect 7 3 994 16")) << dc.joined();
    // Zoomed to 2 us in the middle, every change is drawn again.
    v.view_range = 2 * us;
    v.h_offset = 500000;  // 1 ms
    const size_t before = index.reads();
    recording_context zoomed;
    draw_traces(zoomed, list, v, 1000, 0);
    EXPECT_TRUE(zoomed.has("line 500008 18 500008 3")) << "the rising edge at 1 ms + 5 ns";
    EXPECT_LT(zoomed.calls.size(), 20u * 1000);
    EXPECT_LT(index.reads() - before, 2000u) << "reads for 2 us in the middle";
    const size_t before_click = index.reads();
    EXPECT_EQ(mark_time(zoomed, list, v, 500009, 5, true), 1);
    EXPECT_LT(index.reads() - before_click, 200u);
    ASSERT_EQ(v.markers.size(), 1u);
    EXPECT_EQ(v.markers[0].time, double(1000 * us + 5 * ns));
}

// The search from where an answer is expected finds what the search from
// the start finds, wherever the guess falls: below, at or beyond the
// answer, past the end, or nothing expected at all.
TEST(Waveform, TheSearchNearAnExpectedPlaceFindsTheSameEntry) {
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> changes;
    for (uint64_t k = 0; k < 60; ++k) changes.push_back({k * k / 7, {0}});
    timed_history h(changes);
    history_index index;
    index.update(&h.head);
    ASSERT_EQ(index.size(), 60u);
    for (uint64_t limit : {0, 1, 40, 41, 200, 505, 506, 1000}) {
        auto before = [&](const value_history* e) { return e->time < limit; };
        for (size_t from = 0; from <= 60; ++from) {
            const size_t expected = index.first_not(from, before);
            for (size_t count : {0, 1, 2, 5, 30, 59, 60, 100})
                EXPECT_EQ(index.first_not_near(from, count, before), expected)
                    << "limit " << limit << " from " << from << " count " << count;
        }
    }
}

// Many changes on one pixel: a click there snaps to the first of them, the
// one nearest on the left when the pixel is left of the pointer.
TEST(Waveform, AClickSnapsToTheFirstChangeOfTheNearestPixel) {
    types t;
    // 2 ns a pixel: changes at 100, 100.5 and 101 ns fall on pixel 56,
    // one at 110 ns on 61.
    timed_history h({{0, {0}}, {100 * ns, {1}}, {100 * ns + 500000, {0}}, {101 * ns, {1}}, {110 * ns, {0}}});
    display_list list = one_trace(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr));
    struct click {
        int x;
        double time;  // -1: no change near, the time under the pointer
    };
    const click clicks[] = {{57, 100.0 * ns}, {58, 100.0 * ns}, {59, 110.0 * ns}, {55, 100.0 * ns},
                            {52, 100.0 * ns}, {51, -1},         {62, 110.0 * ns}, {66, -1}};
    for (const click& k : clicks) {
        SCOPED_TRACE(k.x);
        waveform_view v = view_to_300ns();
        recording_context dc;
        mark_time(dc, list, v, k.x, 5, true);
        ASSERT_EQ(v.markers.size(), 1u);
        EXPECT_EQ(v.markers[0].time, k.time < 0 ? (k.x - 6) * 2.0 * ns : k.time);
    }
}

TEST(Waveform, RightClicksWithinTwoPixelsAddAndRemoveOneMarker) {
    types t;
    timed_history h({{0, {0}}, {100 * ns, {1}}});
    display_list list = one_trace(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr));
    waveform_view v = view_to_300ns();
    recording_context dc;
    // Near the change at 56: the marker snaps to it and names its time.
    EXPECT_EQ(mark_time(dc, list, v, 58, 5, true), 1);
    ASSERT_EQ(v.markers.size(), 1u);
    EXPECT_EQ(marker_x(v.markers[0], v.fs_per_pixel()), 56);
    EXPECT_EQ(v.markers[0].time, 100.0 * ns);
    EXPECT_EQ(v.markers[0].label, "100ns");
    EXPECT_TRUE(dc.has("line 56 0 56 20"));
    EXPECT_EQ(mark_time(dc, list, v, 57, 5, true), 0);
    EXPECT_TRUE(v.markers.empty());
    // Away from any change: the time under the pointer.
    EXPECT_EQ(mark_time(dc, list, v, 306, 30, true), 1);
    EXPECT_EQ(v.markers[0].label, "600ns");
    recording_context drawn;
    draw_traces(drawn, list, v, 1000, 0);
    EXPECT_TRUE(drawn.has("text 600ns 326 30"));
    EXPECT_TRUE(drawn.has("line 306 0 306 20"));
    // A left click marks without keeping.
    EXPECT_EQ(mark_time(dc, list, v, 200, 5, false), 1);
    EXPECT_EQ(v.markers.size(), 1u);
}

// A marker holds its time: zoomed in tenfold, the marker set at 100 ns
// stands where 100 ns is drawn now, and one set away from any change at its
// time under the pointer; a click within 2 pixels of where it is drawn now
// removes it.
TEST(Waveform, MarkersStayAtTheirTimeWhenTheViewIsZoomed) {
    types t;
    timed_history h({{0, {0}}, {100 * ns, {1}}});
    display_list list = one_trace(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr));
    waveform_view v = view_to_300ns();
    recording_context dc;
    mark_time(dc, list, v, 57, 5, true);   // the change at 100 ns
    mark_time(dc, list, v, 106, 30, true); // 200 ns, no change near
    ASSERT_EQ(v.markers.size(), 2u);
    EXPECT_EQ(v.markers[0].label, "200ns");
    ASSERT_GT(zoom_view(v, true), 0);  // 0.2 ns a pixel
    v.h_offset = 400;                  // 80 ns to 180 ns
    recording_context zoomed;
    draw_traces(zoomed, list, v, 1000, 0);
    EXPECT_TRUE(zoomed.has("line 506 0 506 20")) << "100 ns at 100 / 0.2 + 6";
    EXPECT_FALSE(zoomed.has("line 56 0 56 20"));
    v.h_offset = 800;  // 160 ns to 260 ns
    v.end_time = 300 * ns;
    recording_context scrolled;
    draw_traces(scrolled, list, v, 1000, 0);
    EXPECT_TRUE(scrolled.has("line 1006 0 1006 20")) << "200 ns";
    EXPECT_EQ(toggle_marker(v, 200.0 * ns + 0.4 * ns, 30, "x"), 0);  // 2 pixels on
    EXPECT_EQ(v.markers.size(), 1u);
}

// Labels stand right of their line unless that passes the right edge, and
// move down clear of a neighbour's label.
TEST(Waveform, MarkerLabelsNeitherCollideNorPassTheRightEdge) {
    waveform_view v = view_to_300ns();  // 2 ns a pixel, 500 pixels
    recording_context dc;
    v.markers = {{100.0 * ns, 30, "100ns"}, {104.0 * ns, 30, "104ns"}, {980.0 * ns, 30, "980ns"}};
    const std::vector<label_place> at = place_marker_labels(dc, v.markers, v.fs_per_pixel(), 0, 500);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0].x, 76);  // 56 + 20
    EXPECT_EQ(at[0].y, 30);
    EXPECT_EQ(at[1].x, 78);  // 58 + 20: over the first label, so one line down
    EXPECT_EQ(at[1].y, 50);
    EXPECT_EQ(at[2].x, 496 - 4 - 40);  // at 496, its 40 pixels left of the line
    EXPECT_EQ(at[2].y, 30);
}

TEST(Waveform, LongNamesAreShortenedFromTheirBeginning) {
    types t;
    timed_history a({{0, {0}}}), b({{0, {0}}});
    display_list list;
    list.push_back(make_display_entry(&a.head, "top.clk", &t.bit, false, 0, nullptr));
    list.push_back(make_display_entry(&b.head, "top.some_very_long_name", &t.bit, false, 0, nullptr));
    recording_context dc;
    // 120 pixels, 8 a character: names up to 12 characters fit.
    draw_names(dc, list, 120, 200, 0);
    EXPECT_EQ(dc.starting("text"), (std::vector<std::string>{"text top.clk 48 23 clip 120",
                                                             "text ~ 0 43 clip 120",
                                                             "text ry_long_name 8 43 clip 120",
                                                             "text Signal 3 3 clip 120"}));
    EXPECT_TRUE(dc.has("line 117 23 117 197"));
    // Skipping the first row moves the second up.
    recording_context skipped;
    draw_names(skipped, list, 120, 200, 1);
    EXPECT_EQ(skipped.starting("text")[1], "text ry_long_name 8 23 clip 120");
}

TEST(Waveform, DraggingTheNameColumnKeepsAtLeastTwoCharacters) {
    EXPECT_EQ(name_columns_after_drag(100, 102, 8), 2);
    EXPECT_EQ(name_columns_after_drag(260, 102, 8), 20);
    EXPECT_EQ(name_columns_after_drag(260, 102, 0), 2);
}

// 2 ms of a 10 ns clock (400,000 changes) at full width costs about
// what a quiet row costs: the busy columns are one band, so the number of
// shapes drawn does not grow with the row's density, and the entries read
// stay a few a pixel.
TEST(Waveform, ADenseClockRowDrawsAsFewShapesAsAQuietOne) {
    types t;
    constexpr uint64_t ms = 1000 * 1000 * ns;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> dense, quiet;
    for (uint64_t k = 0; k <= 400000; ++k) dense.push_back({k * 5 * ns, {uint8_t(k % 2)}});
    for (uint64_t k = 0; k <= 10; ++k) quiet.push_back({k * ms / 5, {uint8_t(k % 2)}});
    timed_history d(dense), q(quiet);
    auto calls_of = [&](timed_history& h, size_t* reads) {
        display_list list;
        list.push_back(make_display_entry(&h.head, "clk", &t.bit, false, 0, nullptr));
        waveform_view v;
        v.client_width = 1000;
        v.view_range = 2 * ms;
        v.end_time = 2 * ms;
        recording_context dc;
        draw_traces(dc, list, v, 1000, 0);
        *reads = list[0]->index.reads();
        return dc.calls.size();
    };
    size_t dense_reads = 0, quiet_reads = 0;
    const size_t dense_calls = calls_of(d, &dense_reads);
    const size_t quiet_calls = calls_of(q, &quiet_reads);
    EXPECT_LE(dense_calls, quiet_calls + 10) << "dense " << dense_calls << ", quiet " << quiet_calls;
    EXPECT_LT(dense_reads, 6u * 1000) << "reads for 1000 pixels";
}

}  // namespace
