// The console's command history: Up and Down through the commands run,
// with the text being typed kept for Down past the newest.
#include <gtest/gtest.h>

#include "command_history.h"

namespace {

TEST(CommandHistory, UpAndDownWalkTheCommandsAndKeepTheDraft) {
    command_history h;
    EXPECT_EQ(h.up("typed"), "typed");  // nothing run yet
    EXPECT_EQ(h.down("typed"), "typed");
    h.add("set a 1");
    h.add("set b 2");
    h.add("set b 2");  // the same again is kept once
    h.add("");         // an empty line is not kept
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.up("draft"), "set b 2");
    EXPECT_EQ(h.up("set b 2"), "set a 1");
    EXPECT_EQ(h.up("set a 1"), "set a 1");  // the oldest stays
    EXPECT_EQ(h.down("set a 1"), "set b 2");
    EXPECT_EQ(h.down("set b 2"), "draft");  // past the newest: what was typed
    EXPECT_EQ(h.down("draft"), "draft");
    // Running a command starts from the newest again.
    EXPECT_EQ(h.up(""), "set b 2");
    h.add("set a 1");
    EXPECT_EQ(h.up(""), "set a 1");
    EXPECT_EQ(h.up("set a 1"), "set b 2");
}

TEST(CommandHistory, KeepsTheNewestCommands) {
    command_history h;
    for (size_t i = 0; i < command_history::kept + 5; ++i) h.add("c" + std::to_string(i));
    EXPECT_EQ(h.size(), command_history::kept);
    std::string shown;
    for (size_t i = 0; i < command_history::kept + 3; ++i) shown = h.up(shown);
    EXPECT_EQ(shown, "c5");
}

}  // namespace
