// The rules of the design and simulation commands that need no window.
#include <gtest/gtest.h>

#include "frame_menus.h"
#include "sim_commands_model.h"

namespace {

TEST(SimCommands, DuringARunOnlyCommandsThatLeaveTheDesignAloneMayRun) {
    for (sim_command c : {sim_command::zoom_in, sim_command::zoom_out, sim_command::help, sim_command::tcl_console})
        EXPECT_TRUE(allowed_during_run(c)) << static_cast<int>(c);
    for (sim_command c :
         {sim_command::open_design, sim_command::reload, sim_command::replay, sim_command::toggle_breakpoint,
          sim_command::step, sim_command::go, sim_command::step_into, sim_command::step_over,
          sim_command::run_forever, sim_command::load_configuration, sim_command::save_configuration,
          sim_command::load_trace, sim_command::save_trace, sim_command::print, sim_command::copy_to_clipboard,
          sim_command::add_trace_watch, sim_command::select_source, sim_command::time_step,
          sim_command::view_interval, sim_command::font, sim_command::about})
        EXPECT_FALSE(allowed_during_run(c)) << static_cast<int>(c);
}

// The gate of the command hooks: what it refuses does not run, and the
// caller learns that nothing ran.
TEST(SimCommands, TheGateKeepsRefusedCommandsFromRunning) {
    command_hooks commands;
    bool busy = true;
    std::vector<sim_command> refused;
    commands.set_gate([&](sim_command c) {
        if (!busy || allowed_during_run(c)) return true;
        refused.push_back(c);
        return false;
    });
    int reloads = 0, zooms = 0;
    commands.set(sim_command::reload, [&] { ++reloads; });
    commands.set(sim_command::zoom_in, [&] { ++zooms; });
    EXPECT_FALSE(commands.run(sim_command::reload));
    EXPECT_TRUE(commands.run(sim_command::zoom_in));
    busy = false;
    EXPECT_TRUE(commands.run(sim_command::reload));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(refused, std::vector<sim_command>{sim_command::reload});
    // A command without a hook is not asked about.
    EXPECT_FALSE(commands.run(sim_command::go));
    EXPECT_EQ(refused.size(), 1u);
}

TEST(SimCommands, ReplayRunsUpToTheTimeReachedBefore) {
    EXPECT_EQ(replay_duration(500000000, 0), 500000000u);
    EXPECT_EQ(replay_duration(500000000, 100000000), 400000000u);  // a start script ran 100 ns
    EXPECT_EQ(replay_duration(100000000, 300000000), 0u);
    EXPECT_EQ(replay_duration(0, 0), 0u);
}

TEST(SimCommands, AViewRangeOfZeroIsRefusedOthersScaleTheView) {
    waveform_view view;
    EXPECT_EQ(change_view_range(view, 0), 0);
    EXPECT_EQ(view.view_range, 1e9);
    EXPECT_EQ(change_view_range(view, 2e9), 0.5);
    EXPECT_EQ(view.view_range, 2e9);
    // Kept within the window's limits, the scale follows what was kept.
    EXPECT_EQ(change_view_range(view, 1), 2e9 / 10);
    EXPECT_EQ(view.view_range, 10);
}

TEST(SimCommands, TheStopPositionForTheCallbacks) {
    EXPECT_EQ(stop_position_text("/d/top.vhd:12"), "/d/top.vhd 12");
    EXPECT_EQ(stop_position_text("c:/d/top.vhd:-7"), "c:/d/top.vhd -7");
    EXPECT_EQ(stop_position_text("error:-1"), "");
}

}  // namespace
