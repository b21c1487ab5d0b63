#include "layout_settings.h"

#include <algorithm>
#include <cstdio>

std::optional<frame_geometry> parse_geometry(const std::string& text) {
    frame_geometry g;
    if (std::sscanf(text.c_str(), " %dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y) != 4) return std::nullopt;
    return g;
}

std::string format_geometry(const frame_geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

namespace {

arrangement mode_from_text(const std::optional<std::string>& text) {
    if (text && *text == "normal") return arrangement::normal;
    if (text && *text == "maximize") return arrangement::maximised;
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
    if (!layout.damage.empty()) return;
    layout.damage = key + "=" + value + " is not " + needed;
    layout.damage_line = store.line_of(key);
}

std::optional<frame_geometry> read_geometry(settings_store& store, const std::string& key, layout_read& layout) {
    auto text = store.read(key);
    if (!text) return std::nullopt;
    auto g = parse_geometry(*text);
    if (g && g->width > 0 && g->height > 0) return g;
    note_damage(layout, store, key, *text, "a window geometry WIDTHxHEIGHT+X+Y with a positive size");
    return std::nullopt;
}

}  // namespace

layout_read read_layout(settings_store& store) {
    layout_read layout;
    layout.main = read_geometry(store, "geometry", layout);
    layout.mode = mode_from_text(store.read("MDIMode"));
    if (layout.mode == arrangement::normal) {
        layout.trace = read_geometry(store, "traceGeometry", layout);
        layout.watch = read_geometry(store, "watchGeometry", layout);
        layout.textio = read_geometry(store, "textioGeometry", layout);
    }
    if (auto text = store.read("traceLayout")) {
        int chars;
        if (std::sscanf(text->c_str(), " %d", &chars) == 1 && chars > 0) layout.trace_layout = chars;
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
    fitted.width = std::max(1, std::min(window.width, screen.width));
    fitted.height = std::max(1, std::min(window.height, screen.height));
    fitted.x = std::max(screen.x, std::min(window.x, screen.x + screen.width - fitted.width));
    fitted.y = std::max(screen.y, std::min(window.y, screen.y + screen.height - fitted.height));
    return fitted;
}
