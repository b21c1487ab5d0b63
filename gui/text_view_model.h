// The lines of a text view and the arithmetic of showing them: what the
// TextIO window, the Tcl transcript and the source view keep, without the
// window that draws it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Attribute word of a line: bits 4 to 7 markers 0 to 3, bits 8 to 11 the
// foreground colour index, bits 12 to 15 the background colour index.
constexpr unsigned kNewLineAttributes = 256;  // foreground 1, background 0

inline unsigned foreground_index(unsigned attributes) { return (attributes >> 8) & 15; }
inline unsigned background_index(unsigned attributes) { return (attributes >> 12) & 15; }
inline bool has_marker(unsigned attributes, int marker) { return attributes & (16u << marker); }

struct rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

struct text_line {
    unsigned attributes = kNewLineAttributes;
    std::string text;
};

class text_view_model {
public:
    text_view_model();

    // -1 keeps every line; otherwise the oldest lines go beyond the limit.
    void set_line_limit(int limit) { line_limit_ = limit; }
    void set_auto_scroll(bool on) { auto_scroll_ = on; }
    bool auto_scroll() const { return auto_scroll_; }

    // Appends a line; with auto-scroll it becomes current and is scrolled to.
    void add_line(const std::string& text);
    // Adds every line of the buffer; the rest after the last newline
    // (possibly empty) is a line too. Returns the number of lines added.
    int add_text(const std::string& buffer);
    void clear();

    // Makes line n (1-based) current; out of range does nothing.
    void goto_line(int n);
    int current_line_number() const { return current_; }
    int line_count() const { return static_cast<int>(lines_.size()); }
    int longest_length() const { return longest_; }
    const text_line& line(int n) const { return lines_[n - 1]; }  // 1-based

    // Changes to the current line; false when nothing changed (no line, or
    // a number out of range).
    bool set_line_background(unsigned colour_index);
    bool set_marker(int marker, bool on);

    // The colour table: entry 0 the background (light grey), entry 1 black.
    const std::optional<rgb>& colour(int index) const { return colours_[index]; }
    bool set_colour(int index, rgb colour);  // 1 to 15 only
    void set_background(rgb colour) { colours_[0] = colour; }

    // The visible part: rows and columns that fit the client area, and the
    // first line in view (vertical scroll position, 0 = line 1).
    void set_client_size(int width, int height, double character_width, double character_height);
    int visible_rows() const { return rows_; }
    int visible_columns() const { return columns_; }
    int top() const { return top_; }
    void set_top(int top) { top_ = top; }
    // Scrolls so that the current line is in view.
    void show_current_line();
    // The last line a redraw draws when `first` lines are above the view:
    // those in view and the one cut by its bottom edge, whatever the number
    // of lines.
    int last_line_to_draw(int first) const { return std::max(first, std::min(line_count(), first + rows_ + 2)); }

    // Caret, 1-based; from a mouse position in pixels.
    void set_caret(int row, int column) { caret_row_ = row - 1, caret_column_ = column - 1; }
    int caret_row() const { return caret_row_ + 1; }
    int caret_column() const { return caret_column_ + 1; }
    void place_caret_at(int x, int y, double character_width, double character_height);

private:
    std::deque<text_line> lines_;
    int current_ = 0;  // 1-based, 0 with no lines
    int longest_ = 0;
    int line_limit_ = -1;
    bool auto_scroll_ = false;
    std::array<std::optional<rgb>, 16> colours_;
    int rows_ = 0, columns_ = 0, top_ = 0;
    int caret_row_ = 0, caret_column_ = 0;
};

// Left edges, relative to the line's start, of the marker pixmaps a line
// shows: markers 0 to 3 in order, each set one that has a pixmap (width
// above 0) drawn one pixel after the one before.
std::vector<int> marker_offsets(unsigned attributes, const std::array<int, 4>& pixmap_widths);
