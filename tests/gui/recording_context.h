// A drawing context that writes down what is drawn, one line of text per
// call, for the painters' tests. Text is 8 pixels a character.
#pragma once

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "draw_context.h"

// Each drawing call appends one formatted line to a shared list, so a test runs a painter against
// this object and then compares text instead of pixels. The list is never cleared here, so calls
// from several paints add up in the order they were made. Text measurement answers from a fixed
// width and leaves no line, which makes positions computed from it predictable.
class recording_context : public draw_context {
public:
    std::vector<std::string> calls;

    void set_pen(draw_pen pen) override { calls.push_back(std::string("pen ") + pen_name(pen)); }
    void set_brush(draw_brush brush) override {
        // A brush that is neither red nor black is written as background.
        calls.push_back(brush == draw_brush::red     ? "brush red"
                        : brush == draw_brush::black ? "brush black"
                                                     : "brush background");
    }
    void set_text_colour(draw_text_colour c) override {
        calls.push_back(std::string("colour ") +
                        (c == draw_text_colour::black ? "black" : c == draw_text_colour::red ? "red" : "blue"));
    }
    void line(int x1, int y1, int x2, int y2) override {
        calls.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                        std::to_string(y2));
    }
    void rectangle(int x, int y, int w, int h) override {
        calls.push_back("rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
    }
    void text(const std::string& s, int x, int y, int clip_right) override {
        // INT_MAX stands for no clipping and adds nothing. A limit of 90 gives "text clk 10 20
        // clip 90", without one the line ends after the 20.
        calls.push_back("text " + s + " " + std::to_string(x) + " " + std::to_string(y) +
                        (clip_right == INT_MAX ? "" : " clip " + std::to_string(clip_right)));
    }
    // Counts bytes, so "clk" is 24 wide and a multi-byte character counts once per byte.
    int text_width(const std::string& s) override { return 8 * static_cast<int>(s.size()); }
    int char_width() override { return 8; }

    // The calls that start with a prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // A call shorter than the prefix compares unequal and is left out; an empty prefix matches
        // every call.
        for (auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
    // Needs the whole line to be equal, unlike the prefix search above.
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Every call, a line each, for a failure's report.
    std::string joined() const {
        std::string text;
        for (const std::string& call : calls) text += call + "\n";
        return text;
    }

private:
    static const char* pen_name(draw_pen pen) {
        switch (pen) {
        case draw_pen::black: return "black";
        case draw_pen::white: return "white";
        case draw_pen::red: return "red";
        case draw_pen::green: return "green";
        case draw_pen::background: return "background";
        case draw_pen::light_grey: return "light grey";
        case draw_pen::dark_grey: return "dark grey";
        }
        // Reached for a value outside the listed pens, which is then recorded as "pen " with no
        // name.
        return "";
    }
};
