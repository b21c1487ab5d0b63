/*
 * Turns the window layout into settings text and back, and moves or shrinks geometries to suit a
 * screen. read_layout asks the store for its keys one after another; a value that fails its check
 * leaves its field unset and goes to note_damage, which keeps the first complaint, so the order of
 * the reads decides which one is reported. write_layout stores geometries through format_geometry
 * in the form that parse_geometry takes apart. The two fit functions work on numbers alone and
 * touch no store.
 */
#include "layout_settings.h"

#include <algorithm>
#include <cstdio>

namespace {

// The four numbers of "WxH+X+Y", read wider than an int so that a number
// too large for one is seen as such.
bool geometry_numbers(const std::string& text, long long n[4]) {
    // The plus signs are literal and a number may carry its own sign, so "800x600+10+-20" gives
    // 800, 600, 10 and -20, while "800x600-10+20" stops after two numbers and fails.
    return std::sscanf(text.c_str(), " %lldx%lld+%lld+%lld", &n[0], &n[1], &n[2], &n[3]) == 4;
}

bool within_any_window(long long n) { return n >= -kLargestWindowExtent && n <= kLargestWindowExtent; }

}  // namespace

std::optional<frame_geometry> parse_geometry(const std::string& text) {
    long long n[4];
    if (!geometry_numbers(text, n)) return std::nullopt;
    // The range is checked before the casts, so none of them can change a value. A zero or
    // negative size passes here; read_geometry turns it down.
    for (long long v : n)
        if (!within_any_window(v)) return std::nullopt;
    return frame_geometry{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                          static_cast<int>(n[3])};
}

// A negative offset keeps its sign behind the plus: x = -5 gives "800x600+-5+0", which
// parse_geometry reads back as -5.
std::string format_geometry(const frame_geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

namespace {

arrangement mode_from_text(const std::optional<std::string>& text) {
    if (text && *text == "normal") return arrangement::normal;
    if (text && *text == "maximize") return arrangement::maximised;
    // "tile" needs no test of its own: it ends here together with a missing key and any unknown
    // word.
    return arrangement::tiled;
}

const char* mode_text(arrangement mode) {
    switch (mode) {
    case arrangement::normal: return "normal";
    case arrangement::maximised: return "maximize";
    case arrangement::tiled: return "tile";
    }
    return nullptr;
}

void note_damage(layout_read& layout, settings_store& store, const std::string& key, const std::string& value,
                 const std::string& needed) {
    // An empty text means no damage so far. The message built below is never empty, so a later
    // call cannot replace it.
    if (!layout.damage.empty()) return;
    layout.damage = key + "=" + value + " is not " + needed;
    layout.damage_line = store.line_of(key);
}

std::optional<frame_geometry> read_geometry(settings_store& store, const std::string& key, layout_read& layout) {
    auto text = store.read(key);
    // A missing key is not damage: the window just has no stored geometry.
    if (!text) return std::nullopt;
    auto g = parse_geometry(*text);
    if (g && g->width > 0 && g->height > 0) return g;
    // The numbers are read again only to choose the message. "40000x600+0+0" has a positive size
    // but failed the range check, so the limits are named; "0x600+0+0" parsed and gets the message
    // about a positive size.
    long long n[4];
    if (!g && geometry_numbers(*text, n) && n[0] > 0 && n[1] > 0)
        note_damage(layout, store, key, *text,
                    "a window geometry with numbers from -" + std::to_string(kLargestWindowExtent) + " to " +
                        std::to_string(kLargestWindowExtent));
    else
        note_damage(layout, store, key, *text, "a window geometry WIDTHxHEIGHT+X+Y with a positive size");
    return std::nullopt;
}

}  // namespace

layout_read read_layout(settings_store& store) {
    layout_read layout;
    layout.main = read_geometry(store, "geometry", layout);
    // Only the main frame is raised to a minimum, each side by itself: 100x400 becomes 200x400,
    // and the position stays as read.
    if (layout.main) {
        layout.main->width = std::max(layout.main->width, kSmallestMainWidth);
        layout.main->height = std::max(layout.main->height, kSmallestMainHeight);
    }
    layout.mode = mode_from_text(store.read("MDIMode"));
    // In the other modes these keys are not even read, so a bad value in them goes unreported.
    if (layout.mode == arrangement::normal) {
        layout.trace = read_geometry(store, "traceGeometry", layout);
        layout.watch = read_geometry(store, "watchGeometry", layout);
        layout.textio = read_geometry(store, "textioGeometry", layout);
    }
    if (auto text = store.read("traceLayout")) {
        long long chars;
        // `chars` has a value only when the scan succeeded, so each test below looks at `number`
        // first. 40000 gets the message with the limit; 0, -3 or "abc" the one about a positive
        // number.
        const bool number = std::sscanf(text->c_str(), " %lld", &chars) == 1;
        if (number && chars > 0 && chars <= kLargestWindowExtent) layout.trace_layout = static_cast<int>(chars);
        else if (number && chars > 0)
            note_damage(layout, store, "traceLayout", *text,
                        "a number of characters up to " + std::to_string(kLargestWindowExtent));
        else note_damage(layout, store, "traceLayout", *text, "a positive number of characters");
    }
    return layout;
}

void write_layout(settings_store& store, const layout_written& layout) {
    store.write("geometry", format_geometry(layout.main));
    if (layout.mode) store.write("MDIMode", mode_text(*layout.mode));
    store.write("traceGeometry", format_geometry(layout.trace));
    store.write("watchGeometry", format_geometry(layout.watch));
    store.write("textioGeometry", format_geometry(layout.textio));
    store.write("traceLayout", std::to_string(layout.trace_layout));
}

int width_in_characters(int pixels, int character_width) {
    // A font that reports no width would divide by zero.
    return character_width > 0 ? pixels / character_width : 0;
}

frame_geometry fit_within(const frame_geometry& window, const frame_geometry& screen) {
    frame_geometry fitted = window;
    // The size comes first because the position limits use it. On a 1000x800 screen at 0,0 a
    // 400x300 window at 800,-50 keeps its size; x is cut to 1000 - 400 = 600 and y is raised to 0.
    fitted.width = std::max(1, std::min(window.width, screen.width));
    fitted.height = std::max(1, std::min(window.height, screen.height));
    fitted.x = std::max(screen.x, std::min(window.x, screen.x + screen.width - fitted.width));
    fitted.y = std::max(screen.y, std::min(window.y, screen.y + screen.height - fitted.height));
    return fitted;
}

frame_geometry fit_framed_within(const frame_geometry& bare, const frame_geometry& framed,
                                 const frame_geometry& screen) {
    // What the frame adds stays; the window takes what is left.
    const int extra_width = framed.width - bare.width, extra_height = framed.height - bare.height;
    const frame_geometry frame = fit_within(framed, screen);
    // With a bare window of 800x600, a frame of 810x630 and a screen of 800x600, the frame shrinks
    // to 800x600 and the window gets 790x570. The lower limit of 1 holds when the decorations
    // alone would use up the space.
    return {std::max(1, frame.width - extra_width), std::max(1, frame.height - extra_height), frame.x, frame.y};
}
