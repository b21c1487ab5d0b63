#include <gtest/gtest.h>

#include <map>

#include "layout_settings.h"

namespace {

class map_store : public settings_store {
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
    std::optional<std::string> read(const std::string& key) override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& key, const std::string& value) override {
        values[key] = value;
        order.push_back(key);
    }
};

TEST(LayoutSettings, GeometryText) {
    EXPECT_EQ(parse_geometry("600x450+10+20"), (frame_geometry{600, 450, 10, 20}));
    EXPECT_EQ(parse_geometry("  1x2+-3+4  "), (frame_geometry{1, 2, -3, 4}));
    EXPECT_FALSE(parse_geometry("600x450+10"));
    EXPECT_FALSE(parse_geometry(""));
    EXPECT_FALSE(parse_geometry("wide"));
    EXPECT_EQ(format_geometry({600, 450, 10, 20}), "600x450+10+20");
    EXPECT_EQ(format_geometry({600, 450, -5, 0}), "600x450+-5+0");
    EXPECT_EQ(parse_geometry(format_geometry({7, 8, -9, 10})), (frame_geometry{7, 8, -9, 10}));
}

TEST(LayoutSettings, ModesAndTheirChildGeometries) {
    struct row {
        std::optional<std::string> mode_text;
        arrangement mode;
        bool children_read;
    };
    for (auto& r : std::vector<row>{{"normal", arrangement::normal, true},
                                    {"maximize", arrangement::maximised, false},
                                    {"tile", arrangement::tiled, false},
                                    {"Normal", arrangement::tiled, false},
                                    {std::nullopt, arrangement::tiled, false}}) {
        SCOPED_TRACE(r.mode_text.value_or("(missing)"));
        map_store store;
        if (r.mode_text) store.values["MDIMode"] = *r.mode_text;
        store.values["traceGeometry"] = "100x50+1+2";
        store.values["watchGeometry"] = "101x51+3+4";
        store.values["textioGeometry"] = "102x52+5+6";
        layout_read layout = read_layout(store);
        EXPECT_EQ(layout.mode, r.mode);
        EXPECT_EQ(layout.trace.has_value(), r.children_read);
        if (r.children_read) {
            EXPECT_EQ(*layout.trace, (frame_geometry{100, 50, 1, 2}));
            EXPECT_EQ(*layout.watch, (frame_geometry{101, 51, 3, 4}));
            EXPECT_EQ(*layout.textio, (frame_geometry{102, 52, 5, 6}));
        }
    }
}

TEST(LayoutSettings, MissingOrBadKeysKeepTheWindowsAsBuilt) {
    map_store store;
    store.values["geometry"] = "big";
    store.values["traceLayout"] = "wide";
    layout_read layout = read_layout(store);
    EXPECT_FALSE(layout.main);
    EXPECT_FALSE(layout.trace_layout);

    map_store empty;
    layout = read_layout(empty);
    EXPECT_FALSE(layout.main);
    EXPECT_EQ(layout.mode, arrangement::tiled);
    EXPECT_FALSE(layout.trace_layout);

    store.values["traceLayout"] = " 25";
    EXPECT_EQ(read_layout(store).trace_layout, 25);
}

TEST(LayoutSettings, WritesEveryKeyInOrder) {
    map_store store;
    layout_written layout;
    layout.main = {600, 450, 10, 10};
    layout.mode = arrangement::tiled;
    layout.trace = {1, 2, 3, 4};
    layout.watch = {5, 6, 7, 8};
    layout.textio = {9, 10, 11, 12};
    layout.trace_layout = 20;
    write_layout(store, layout);
    EXPECT_EQ(store.order, (std::vector<std::string>{"geometry", "MDIMode", "traceGeometry", "watchGeometry",
                                                     "textioGeometry", "traceLayout"}));
    EXPECT_EQ(store.values["geometry"], "600x450+10+10");
    EXPECT_EQ(store.values["MDIMode"], "tile");
    EXPECT_EQ(store.values["traceGeometry"], "1x2+3+4");
    EXPECT_EQ(store.values["textioGeometry"], "9x10+11+12");
    EXPECT_EQ(store.values["traceLayout"], "20");

    for (auto [mode, text] : {std::pair{arrangement::normal, "normal"}, {arrangement::maximised, "maximize"}}) {
        layout.mode = mode;
        write_layout(store, layout);
        EXPECT_EQ(store.values["MDIMode"], text);
    }
    map_store without_mode;
    layout.mode.reset();
    write_layout(without_mode, layout);
    EXPECT_FALSE(without_mode.values.count("MDIMode"));

    // What was written reads back.
    layout.mode = arrangement::normal;
    write_layout(store, layout);
    layout_read back = read_layout(store);
    EXPECT_EQ(*back.main, layout.main);
    EXPECT_EQ(back.mode, arrangement::normal);
    EXPECT_EQ(*back.watch, layout.watch);
    EXPECT_EQ(back.trace_layout, 20);
}

TEST(LayoutSettings, NameColumnKeepsWholeCharacters) {
    EXPECT_EQ(width_in_characters(165, 8), 20);
    EXPECT_EQ(width_in_characters(167, 8), 20);
    EXPECT_EQ(width_in_characters(168, 8), 21);
    EXPECT_EQ(width_in_characters(100, 0), 0);
}

// Windows are kept whole on the screen (here 1280 x 1000 below a 24-pixel
// panel): a frame saved at +0+0 as tall as the screen, one saved off its
// edge, one larger than the screen.
TEST(LayoutSettings, WindowsAreKeptWithinTheScreen) {
    const frame_geometry screen{1280, 1000, 0, 24};
    struct row {
        frame_geometry window, fitted;
    };
    for (const row& r : std::vector<row>{
             {{600, 450, 10, 30}, {600, 450, 10, 30}},         // inside: unchanged
             {{1280, 1024, 0, 0}, {1280, 1000, 0, 24}},        // +0+0, the screen's height
             {{300, 300, 1200, 900}, {300, 300, 980, 724}},    // over the right and bottom edges
             {{300, 300, -50, -10}, {300, 300, 0, 24}},        // over the left and top edges
             {{2000, 1500, 100, 100}, {1280, 1000, 0, 24}},    // larger than the screen
         }) {
        SCOPED_TRACE(format_geometry(r.window));
        EXPECT_EQ(fit_within(r.window, screen), r.fitted);
    }
}

// A window manager that does not report its decorations: the frame it drew
// (here a 19-pixel title and a 2-pixel border) is what must fit; the window
// gives up what the decorations take and is asked for where the frame goes.
TEST(LayoutSettings, AFramedWindowIsFittedWithItsDecorations) {
    const frame_geometry screen{1280, 1024, 0, 0};
    struct row {
        frame_geometry window, framed, fitted;
    };
    for (const row& r : std::vector<row>{
             // Fits already: the frame stays where it is.
             {{600, 450, 12, 40}, {604, 473, 10, 19}, {600, 450, 10, 19}},
             // As tall as the screen, placed off its corner.
             {{1280, 1024, 52, 52}, {1284, 1047, 50, 31}, {1276, 1001, 0, 0}},
             // As tall as the screen at +0+0, the decorations on the screen
             // and the window's bottom off it.
             {{1280, 1024, 2, 21}, {1284, 1047, 0, 0}, {1276, 1001, 0, 0}},
             // No decorations: as fit_within.
             {{1400, 1100, -20, 0}, {1400, 1100, -20, 0}, {1280, 1024, 0, 0}},
         }) {
        SCOPED_TRACE(format_geometry(r.window) + " framed " + format_geometry(r.framed));
        EXPECT_EQ(fit_framed_within(r.window, r.framed, screen), r.fitted);
    }
}

}  // namespace

namespace {

// A value that its key cannot use is named with its line, and the window
// keeps its default there: sizes of zero or below, geometries that do not
// parse, a name column of no positive width. The other keys still apply.
TEST(LayoutSettings, ValuesThatCannotBeUsedAreNamedWithTheirLine) {
    struct row {
        std::string key, value, damage;
    };
    for (const row& r : std::vector<row>{
             {"geometry", "0x450+10+10", "geometry=0x450+10+10 is not a window geometry WIDTHxHEIGHT+X+Y with a positive size"},
             {"geometry", "600x-5+10+10", "geometry=600x-5+10+10 is not a window geometry WIDTHxHEIGHT+X+Y with a positive size"},
             {"geometry", "-600x-450+0+0", "geometry=-600x-450+0+0 is not a window geometry WIDTHxHEIGHT+X+Y with a positive size"},
             {"geometry", "big", "geometry=big is not a window geometry WIDTHxHEIGHT+X+Y with a positive size"},
             {"traceGeometry", "10x0+1+1", "traceGeometry=10x0+1+1 is not a window geometry WIDTHxHEIGHT+X+Y with a positive size"},
             {"traceLayout", "0", "traceLayout=0 is not a positive number of characters"},
             {"traceLayout", "-3", "traceLayout=-3 is not a positive number of characters"},
             {"traceLayout", "wide", "traceLayout=wide is not a positive number of characters"},
             // Numbers beyond any window, which the window library's sizes
             // would overflow.
             {"traceLayout", "2147483647", "traceLayout=2147483647 is not a number of characters up to 32767"},
             {"traceLayout", "268435456", "traceLayout=268435456 is not a number of characters up to 32767"},
             {"traceLayout", "99999999999", "traceLayout=99999999999 is not a number of characters up to 32767"},
             {"geometry", "32768x600+0+0", "geometry=32768x600+0+0 is not a window geometry with numbers from -32767 to 32767"},
             {"traceGeometry", "2147483647x2147483647+2147483647+2147483647",
              "traceGeometry=2147483647x2147483647+2147483647+2147483647 is not a window geometry with numbers from -32767 to "
              "32767"},
             {"traceGeometry", "99999999999x99999999999+0+0",
              "traceGeometry=99999999999x99999999999+0+0 is not a window geometry with numbers from -32767 to 32767"},
             {"traceGeometry", "1x1+-2147483648+0",
              "traceGeometry=1x1+-2147483648+0 is not a window geometry with numbers from -32767 to 32767"},
         }) {
        SCOPED_TRACE(r.key + "=" + r.value);
        struct lined_store : map_store {
            int line_of(const std::string& key) override { return key == "MDIMode" ? 2 : 7; }
        } store;
        store.values["MDIMode"] = "normal";
        store.values["watchGeometry"] = "101x51+3+4";
        store.values[r.key] = r.value;
        layout_read layout = read_layout(store);
        EXPECT_EQ(layout.damage, r.damage);
        EXPECT_EQ(layout.damage_line, 7);
        EXPECT_EQ(layout.watch, (frame_geometry{101, 51, 3, 4}));
        if (r.key == "geometry") EXPECT_FALSE(layout.main);
        if (r.key == "traceGeometry") EXPECT_FALSE(layout.trace);
        if (r.key == "traceLayout") EXPECT_FALSE(layout.trace_layout);
    }
    map_store sound;
    sound.values["geometry"] = "600x450+0+0";
    sound.values["traceLayout"] = "1";
    EXPECT_EQ(read_layout(sound).damage, "");
    // A main frame too small for its bars is made as large as that.
    for (const auto& [value, main] : std::vector<std::pair<std::string, frame_geometry>>{
             {"1x1+5+6", {200, 150, 5, 6}}, {"600x1+0+0", {600, 150, 0, 0}}, {"80x600+0+0", {200, 600, 0, 0}},
             {"200x150+0+0", {200, 150, 0, 0}}}) {
        map_store small;
        small.values["geometry"] = value;
        const layout_read read = read_layout(small);
        EXPECT_EQ(read.damage, "") << value;
        EXPECT_EQ(read.main, main) << value;
    }
    map_store largest;
    largest.values["geometry"] = "32767x32767+-32767+32767";
    largest.values["traceLayout"] = "32767";
    const layout_read read = read_layout(largest);
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.main, (frame_geometry{32767, 32767, -32767, 32767}));
    EXPECT_EQ(read.trace_layout, 32767);
}

}  // namespace
