// The watch window's lines, drawn into a recording.
#include <gtest/gtest.h>

#include "display_types.h"
#include "recording_context.h"
#include "watch_view.h"

namespace {

using namespace display_test;

TEST(WatchView, WithoutWatchesNothingIsWritten) {
    // starting("text") picks out the recorded text calls; other drawing calls would not fail this
    // test.
    recording_context dc;
    draw_watches(dc, display_list{}, 300);
    EXPECT_TRUE(dc.starting("text").empty());
}

TEST(WatchView, ThreeWatchesShowNewestFirst17PixelsApart) {
    types t;
    // The fourth value, d, is added only after the drawing, so the recording holds three lines.
    one_value a({1}), b(word(42)), c(logic("00001111")), d(logic("0000111X"));
    display_model model;
    model.add(&a.head, "top.a", &t.bit, 0, 0, 0, nullptr);
    model.add(&b.head, "top.b", &t.integer, 0, 0, 0, nullptr);
    model.add(&c.head, "top.c", &t.slv8, 0, 0, 0, nullptr);
    recording_context dc;
    draw_watches(dc, model.watches(), 300);
    // The newest watch is at the top, and each older one is 17 pixels lower: 0, 17, 34. The clip
    // figure is the width passed to draw_watches, and 00001111 is shown as hexadecimal 0F.
    EXPECT_EQ(dc.starting("text"), (std::vector<std::string>{"text top.c=0F 5 0 clip 300", "text top.b=42 5 17 clip 300",
                                                             "text top.a='1' 5 34 clip 300"}));
    EXPECT_TRUE(dc.has("colour blue"));
    // A vector with an X in its group shows every element.
    model.add(&d.head, "top.d", &t.slv8, 0, 0, 0, nullptr);
    // Index 0 is the watch just added, since the list is newest first.
    EXPECT_EQ(watch_line(*model.watches()[0]), "top.d=0000111X");
}

}  // namespace
