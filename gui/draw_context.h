// What the waveform, axis, name and watch painters draw on: a few pens, two
// brushes, text colours, lines, filled rectangles and text. The windows
// give a device of the window library; the tests a recording.
#pragma once

#include <string>

enum class draw_pen { black, white, red, green, background, light_grey, dark_grey };
enum class draw_brush { background, red, black };
enum class draw_text_colour { black, red, blue };

class draw_context {
public:
    virtual ~draw_context() = default;
    virtual void set_pen(draw_pen pen) = 0;
    virtual void set_brush(draw_brush brush) = 0;
    virtual void set_text_colour(draw_text_colour colour) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Filled with the brush, outlined with the pen.
    virtual void rectangle(int x, int y, int width, int height) = 0;
    // Text with its top left at (x, y); nothing of it right of clip_right.
    virtual void text(const std::string& s, int x, int y, int clip_right) = 0;
    virtual int text_width(const std::string& s) = 0;
    virtual int char_width() = 0;
};
