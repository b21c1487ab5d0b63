// The window layout kept from one run to the next in the settings file
// ".wxkvr", section "skvr". Values are text; a missing or unreadable key
// leaves the window as it was built.
#pragma once

#include <optional>
#include <string>

// Where the settings live: the program reads and writes them through this,
// the tests through a map.
class settings_store {
public:
    virtual ~settings_store() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual void write(const std::string& key, const std::string& value) = 0;
    // The line of the file that holds `key`, 0 when not known.
    virtual int line_of(const std::string& /*key*/) { return 0; }
};

struct frame_geometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool operator==(const frame_geometry& o) const {
        return width == o.width && height == o.height && x == o.x && y == o.y;
    }
};

// No window is wider or taller than this many pixels (the X server makes
// none larger), and none is placed further off. A larger number in the
// settings file is damage: handed to the window library it would overflow
// the sizes it works out (a name column of that many characters, too).
constexpr long long kLargestWindowExtent = 32767;

// The smallest main frame the settings give: one that still holds its menu
// bar, tool bar and status bar. In a smaller one the window library works
// out sizes below zero for what lies inside.
constexpr int kSmallestMainWidth = 200;
constexpr int kSmallestMainHeight = 150;

// "WxH+X+Y", blanks allowed around it; none when the text does not hold all
// four, or a number beyond kLargestWindowExtent either way.
std::optional<frame_geometry> parse_geometry(const std::string& text);
std::string format_geometry(const frame_geometry& g);

// A window placed within `screen` (the part of the screen that windows may
// use): no larger than it, moved in from any edge it crosses. A window
// kept from another screen, or saved with a size its decorations no longer
// fit, comes back whole.
frame_geometry fit_within(const frame_geometry& window, const frame_geometry& screen);

// The geometry to ask for a window, `bare` where it is without
// decorations, so that its frame on the screen, `framed` (what a window
// manager drew around it included), fits within `screen`. The position is
// that of the frame's corner, where a window manager places a window asked
// to be at it.
frame_geometry fit_framed_within(const frame_geometry& bare, const frame_geometry& framed,
                                 const frame_geometry& screen);

// Arrangements of the child frames.
enum class arrangement { normal = 0, maximised = 1, tiled = 2 };

// What the settings file says, as far as it says it.
struct layout_read {
    std::optional<frame_geometry> main;  // no smaller than kSmallestMain*
    arrangement mode = arrangement::tiled;  // a missing key tiles
    // Applied only when the mode is normal.
    std::optional<frame_geometry> trace, watch, textio;
    std::optional<int> trace_layout;  // name column width in characters
    // A value that is not what its key needs (a geometry that does not
    // parse, has no positive size or a number beyond kLargestWindowExtent,
    // a name column not a positive number of characters up to that) leaves
    // the window as built; the first such value is
    // named here, at its line of the file (0 when not known).
    std::string damage;
    int damage_line = 0;
};

// What the program writes when the main frame closes.
struct layout_written {
    frame_geometry main;
    std::optional<arrangement> mode;  // none writes no "MDIMode"
    frame_geometry trace, watch, textio;
    int trace_layout = 0;
};

layout_read read_layout(settings_store& store);
void write_layout(settings_store& store, const layout_written& layout);

// The name column width in whole characters of its font.
int width_in_characters(int pixels, int character_width);
