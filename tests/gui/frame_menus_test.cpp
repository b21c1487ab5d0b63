/*
 * Checks the frame's menus, tool bar and function keys as tables of ids, without opening a window.
 * A hooks object shapes what build_menus and build_tools return; a chosen id is then turned into a
 * sim_command, and command_hooks runs the callback set for that command. The main frame's own
 * tools take a shorter way, straight through tool_clicked. The remaining tests cover two helpers:
 * caller_registry, which calls named lists of callbacks, and fix_pixmap_colours, which rewrites
 * the colour table of an XPM image.
 */
#include <gtest/gtest.h>

#include "caller_registry.h"
#include "frame_menus.h"
#include "pixmap_colours.h"

namespace {

// Flattens a menu into one string so that a whole menu is compared at once, order and separators
// included: ids 24 and 18, a separator and 2 give "24 18 - 2".
std::string ids_of(const menu_table& menu) {
    std::string out;
    for (auto& item : menu.items) out += (out.empty() ? "" : " ") + (item.id == kSeparator ? std::string("-") : std::to_string(item.id));
    return out;
}

TEST(FrameMenus, EnvironmentFrameAlone) {
    // The plain hooks give the base menus, against which the additions of the main frame in the
    // next test can be read.
    env_frame_hooks hooks;
    auto menus = build_menus(hooks);
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(ids_of(menus[0]), "24 18 - 2");
    EXPECT_EQ(ids_of(menus[2]), "10 - 12 13");
    EXPECT_EQ(ids_of(menus[4]), "20");
}

TEST(FrameMenus, MainFrameHooksAddTheirItemsInPlace) {
    command_hooks commands;
    main_frame_hooks hooks(commands);
    auto menus = build_menus(hooks);
    // Compared with the plain frame, File gains 50, 51 and a separator in front, Debug gains 52
    // and 53 after 10, and Help gains 54 and a separator in front. The position matters as much as
    // the presence.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"&File", "50 51 - 24 18 - 2"},
        {"&Execution", "8 7 23 - 21 22 - 9"},
        {"&Debug", "10 52 53 - 12 13"},
        {"&Configuration", "5 6 - 14 15 - 25"},
        {"&Help", "54 - 20"},
    };
    ASSERT_EQ(menus.size(), expected.size());
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, expected[i].first);
        EXPECT_EQ(ids_of(menus[i]), expected[i].second);
    }
    // Labels and help texts as the user sees them, slips included.
    auto find = [&](int id) {
        for (auto& m : menus)
            for (auto& item : m.items)
                if (item.id == id) return item;
        // An unknown id yields an empty entry, so a missing item fails on its label and the loop
        // goes on to the other rows.
        return menu_entry{};
    };
    struct row {
        int id;
        const char* label;
        const char* help;
    };
    for (auto& r : std::vector<row>{{50, "&Open", "Open a binary"},
                                    {51, "&Reload", "Resets the current simulation"},
                                    {2, "E&xit", "Minimize KVR"},
                                    {7, "&Go (F5)", "Simulate for any give amount of time"},
                                    {9, "Run &forever", "Simulate until time'high"},
                                    {52, "Toggle &Breakpoint", "Set/remove a breakpoint on the cursor line"},
                                    {53, "Select &Source", "Select a source file to display"},
                                    {15, "&View interval", "Set the time interaval of the trace window"},
                                    {25, "T&cl Console", "Opens a Tcl command window"},
                                    {54, "&Help", "On-line help"},
                                    {20, "&About", "About Tessaron"}}) {
        EXPECT_EQ(find(r.id).label, r.label) << r.id;
        EXPECT_EQ(find(r.id).help, r.help) << r.id;
    }
}

TEST(FrameMenus, ToolsAndTheMainFrameTools) {
    command_hooks commands;
    env_frame_hooks plain;
    main_frame_hooks main(commands);
    // Does the work of ids_of for a bare list of entries, since the tools come without a menu
    // around them.
    auto ids = [](const std::vector<menu_entry>& tools) {
        std::string out;
        for (auto& t : tools) out += (out.empty() ? "" : " ") + (t.id == kSeparator ? std::string("-") : std::to_string(t.id));
        return out;
    };
    EXPECT_EQ(ids(build_tools(plain)), "9 - 5 - 6 10 11 12 - 7 8 - 13 14");
    auto tools = build_tools(main);
    // The main frame puts 50 in front and a separator with 3 at the end; what lies between is the
    // plain tool bar unchanged.
    EXPECT_EQ(ids(tools), "50 9 - 5 - 6 10 11 12 - 7 8 - 13 14 - 3");
    EXPECT_EQ(tools[0].help, "Open Executable");
    // Tool ids are numbered apart from menu ids: 9 is Print here but "Run forever" in the
    // Execution menu.
    EXPECT_EQ(tools[1].label, "Print");
    EXPECT_EQ(tools[1].help, "Print waveform display");
    EXPECT_EQ(tools.back().label, "Help");
}

TEST(FrameMenus, MainFrameToolsReachOnlyTheHook) {
    command_hooks commands;
    std::vector<std::string> ran;
    commands.set(sim_command::open_design, [&] { ran.push_back("open"); });
    commands.set(sim_command::help, [&] { ran.push_back("help"); });
    main_frame_hooks hooks(commands);
    EXPECT_TRUE(hooks.tool_clicked(50));
    EXPECT_TRUE(hooks.tool_clicked(3));
    // False tells the caller that the hook did not take the click, so the id is still to be
    // handled as an ordinary tool. Only 50 and 3 belong to the hook.
    EXPECT_FALSE(hooks.tool_clicked(9));
    EXPECT_EQ(ran, (std::vector<std::string>{"open", "help"}));
    sim_command c;
    // The two ways do not overlap: ids the hook handles have no entry in the tool table, so one
    // click cannot run its command twice.
    EXPECT_FALSE(tool_command(50, c));
    EXPECT_FALSE(tool_command(3, c));
    EXPECT_FALSE(env_frame_hooks().tool_clicked(50));
}

TEST(FrameMenus, CommandsOfMenusToolsAndKeys) {
    struct row {
        char source;  // m menu, t tool, k function key
        int id;
        bool runs;
        sim_command command;
    };
    // The same number means different things by source: 4 adds a trace watch as a tool but steps
    // as a function key, and step is 8 in the menus and 6 among the tools. Menu ids 11 and 17 have
    // commands although neither frame's expected menus list them.
    for (auto& r : std::vector<row>{{'m', 2, true, sim_command::exit},
                                    {'m', 8, true, sim_command::step},
                                    {'m', 11, true, sim_command::add_trace_watch},
                                    {'m', 17, true, sim_command::font},
                                    {'m', 54, true, sim_command::help},
                                    {'m', 3, false, {}},
                                    {'m', 16, false, {}},
                                    {'m', 19, false, {}},
                                    {'t', 4, true, sim_command::add_trace_watch},
                                    {'t', 6, true, sim_command::step},
                                    {'t', 13, true, sim_command::zoom_in},
                                    {'t', 99, false, {}},
                                    {'k', 4, true, sim_command::step},
                                    {'k', 5, true, sim_command::go},
                                    {'k', 7, true, sim_command::step_into},
                                    {'k', 8, true, sim_command::step_over},
                                    {'k', 6, false, {}},
                                    {'k', 1, false, {}}}) {
        SCOPED_TRACE(testing::Message() << r.source << r.id);
        sim_command c{};
        bool runs = r.source == 'm' ? menu_command(r.id, c) : r.source == 't' ? tool_command(r.id, c)
                                                                             : function_key_command(r.id, c);
        EXPECT_EQ(runs, r.runs);
        // The command is compared only when the lookup succeeded; on failure the content of c
        // carries no meaning.
        if (runs) {
            EXPECT_EQ(c, r.command);
        }
    }
}

TEST(FrameMenus, EmptyHooksDoNothing) {
    command_hooks commands;
    // Running a command with no callback is harmless and returns false, so a caller can tell it
    // from one that ran.
    EXPECT_FALSE(commands.run(sim_command::go));
    int ran = 0;
    commands.set(sim_command::go, [&] { ++ran; });
    EXPECT_TRUE(commands.run(sim_command::go));
    EXPECT_EQ(ran, 1);
}

TEST(CallerRegistry, NewestCallbackRunsFirst) {
    std::vector<std::string> failures;
    // Failures go to this callback, which only records them here, so a test can carry on after an
    // error meant to be fatal.
    caller_registry registry([&](const char* text) { failures.push_back(text); });
    std::vector<std::string> ran;
    registry.add_caller("KVR.StopedHere", [&](const std::string& t) { ran.push_back("old " + t); return 0; });
    // Returning 1 does not end the chain: the older callback still runs after this one.
    registry.add_caller("KVR.StopedHere", [&](const std::string& t) { ran.push_back("new " + t); return 1; });
    int index = registry.register_caller("KVR.StopedHere");
    // Adding a callback had already created the key, so registering it again returns the existing
    // index, 0, and makes no second key.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(registry.register_caller("kvr.stopedhere"), 1);  // case counts
    registry.call_callers(index, "top.vhd 12");
    // Only indexes 0 and 1 exist now. Numbers outside that range, negative ones too, are passed
    // over without a callback or a failure.
    registry.call_callers(7, "ignored");
    registry.call_callers(-1, "ignored");
    EXPECT_EQ(ran, (std::vector<std::string>{"new top.vhd 12", "old top.vhd 12"}));
    EXPECT_TRUE(failures.empty());
}

TEST(CallerRegistry, KeyBeyondTheLimitIsFatal) {
    std::vector<std::string> failures;
    caller_registry registry([&](const char* text) { failures.push_back(text); });
    // Indexes are handed out in order from 0, so this fills the table exactly, and the last free
    // place is still accepted without a failure.
    for (int i = 0; i < caller_registry::kMaxKeys; ++i) EXPECT_EQ(registry.register_caller("k" + std::to_string(i)), i);
    EXPECT_TRUE(failures.empty());
    // A known key is still found in a full table; only a new one needs a place. Adding a callback
    // under a new name therefore reports the failure, and does so once.
    EXPECT_EQ(registry.register_caller("k0"), 0);
    registry.add_caller("one too many", [](const std::string&) { return 0; });
    EXPECT_EQ(failures, (std::vector<std::string>{"register_caller: too many keys"}));
}

TEST(PixmapColours, GreyBecomesTheBackground) {
    // The header gives width 4, height 1, 4 colours and 1 character per pixel, so the next four
    // lines are colours and the last one is pixels. The grey matches in either letter case, but
    // c0c0c1 is one step off and stays, as does None.
    std::vector<std::string> xpm = {"4 1 4 1", "  c #c0c0c0", ". c #C0C0C0", "x c #c0c0c1", "o c None", "  .x"};
    // The component 0x0a checks that each one is written with two digits: d60a1f, not d6a1f.
    auto fixed = fix_pixmap_colours(xpm, rgb{0xd6, 0x0a, 0x1f});
    EXPECT_EQ(fixed, (std::vector<std::string>{"4 1 4 1", "  c #d60a1f", ". c #d60a1f", "x c #c0c0c1", "o c None",
                                               "  .x"}));
    EXPECT_EQ(xpm[1], "  c #c0c0c0");  // the built-in text stays
    // Pixel lines are never colour lines, even when they look like one.
    std::vector<std::string> short_table = {"1 1 1 1", "a c #000000", "a c #c0c0c0"};
    EXPECT_EQ(fix_pixmap_colours(short_table, rgb{1, 1, 1})[2], "a c #c0c0c0");
    // A header without the expected numbers gives no colour count, so the text is returned as it
    // came.
    EXPECT_EQ(fix_pixmap_colours({"garbage"}, rgb{}), (std::vector<std::string>{"garbage"}));
}

}  // namespace
