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

std::optional<frame_geometry> read_geometry(settings_store& store, const std::string& key) {
    auto text = store.read(key);
    return text ? parse_geometry(*text) : std::nullopt;
}

}  // namespace

layout_read read_layout(settings_store& store) {
    layout_read layout;
    layout.main = read_geometry(store, "geometry");
    layout.mode = mode_from_text(store.read("MDIMode"));
    if (layout.mode == arrangement::normal) {
        layout.trace = read_geometry(store, "traceGeometry");
        layout.watch = read_geometry(store, "watchGeometry");
        layout.textio = read_geometry(store, "textioGeometry");
    }
    if (auto text = store.read("traceLayout")) {
        int chars;
        if (std::sscanf(text->c_str(), " %d", &chars) == 1) layout.trace_layout = chars;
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
