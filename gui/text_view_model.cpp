/*
 * Keeps the lines of a text view with their colours and markers and works out which part of them
 * to show, without touching a window. current_ is a line number from 1, or 0 when there are no
 * lines; top_ is the number of lines above the view. New lines pass through add_line, which drops
 * the oldest beyond the limit and, with auto-scroll, moves the current line and the view to the
 * end.
 */
#include "text_view_model.h"

#include <algorithm>

namespace {
const rgb kLightGrey{192, 192, 192};
const rgb kBlack{0, 0, 0};
}  // namespace

text_view_model::text_view_model() {
    colours_[0] = kLightGrey;
    colours_[1] = kBlack;
}

void text_view_model::add_line(const std::string& text) {
    lines_.push_back(text_line{kNewLineAttributes, text});
    if (lines_.size() == 1) current_ = 1;
    longest_ = std::max(longest_, static_cast<int>(text.size()));
    if (line_limit_ >= 0) {
        while (static_cast<int>(lines_.size()) > line_limit_) {
            lines_.pop_front();
            // The removed first line was current: the new first one is.
            // With a limit of 0 nothing is left to be current.
            current_ = std::max(current_ - 1, lines_.empty() ? 0 : 1);
        }
    }
    if (auto_scroll_) {
        goto_line(line_count());
        show_current_line();
    }
}

int text_view_model::add_text(const std::string& buffer) {
    int added = 0;
    size_t start = 0;
    // A newline at the end adds an empty last line: "a\nb" and "a\n" both add two lines and return
    // 2.
    for (size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1, ++added)
        add_line(buffer.substr(start, nl - start));
    add_line(buffer.substr(start));
    return added + 1;
}

void text_view_model::clear() {
    lines_.clear();
    current_ = 0;
    longest_ = 0;
    caret_row_ = caret_column_ = 0;
    top_ = 0;
}

void text_view_model::goto_line(int n) {
    if (n >= 1 && n <= line_count()) current_ = n;
}

bool text_view_model::set_line_background(unsigned colour_index) {
    if (current_ == 0) return false;
    unsigned& a = lines_[current_ - 1].attributes;
    // Bits 12 to 15 hold the background: index 3 is stored as 0x3000, and 18 wraps to 2.
    a = (a & ~0xF000u) | ((colour_index & 15) << 12);
    return true;
}

bool text_view_model::set_marker(int marker, bool on) {
    if (current_ == 0 || marker < 0 || marker > 3) return false;
    unsigned& a = lines_[current_ - 1].attributes;
    // Markers 0 to 3 are bits 4 to 7, the values 16 to 128.
    unsigned bit = 16u << marker;
    a = on ? (a | bit) : (a & ~bit);
    return true;
}

bool text_view_model::set_colour(int index, rgb colour) {
    if (index < 1 || index > 15) return false;
    colours_[index] = colour;
    return true;
}

void text_view_model::set_client_size(int width, int height, double character_width, double character_height) {
    // A font without size would divide by zero: nothing fits then.
    rows_ = character_height > 0 ? static_cast<int>(height / character_height) - 1 : 0;
    columns_ = character_width > 0 ? static_cast<int>((width - 5) / character_width) : 0;
}

void text_view_model::show_current_line() {
    int c = current_, rows = rows_, top = top_;
    int new_top;
    if (top < c) {
        if (c < top + rows) return;
        int below = rows / 3 + c;
        new_top = (line_count() + 1 < below ? line_count() + 1 : below - 1) - rows;
    } else {
        new_top = c > 1 ? c - 2 : c - 1;
    }
    // A view taller than its lines has nothing above line 1 to show.
    top_ = std::max(new_top, 0);
}

void text_view_model::place_caret_at(int x, int y, double character_width, double character_height) {
    if (character_width <= 0 || character_height <= 0) return;
    caret_row_ = static_cast<int>(y / character_height);
    caret_column_ = static_cast<int>(x / character_width);
}

std::vector<int> marker_offsets(unsigned attributes, const std::array<int, 4>& pixmap_widths) {
    std::vector<int> offsets;
    int x = 0;
    for (int m = 0; m < 4; ++m) {
        // A marker without a pixmap takes no room: widths 10, 0 and 8 with markers 0 to 2 set give
        // offsets 0 and 11.
        if (!has_marker(attributes, m) || pixmap_widths[m] <= 0) continue;
        offsets.push_back(x);
        x += pixmap_widths[m] + 1;
    }
    return offsets;
}
