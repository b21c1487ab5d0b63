// The simulator's Tcl command set end to end: the start script of a small
// design runs a table of commands with their expected results, asks for a
// reload and checks, in the fresh interpreter, that nothing of the first
// design is still honoured.
#include <gtest/gtest.h>

#include <string>

#include "ornvale_designs.h"

namespace {

TEST(OrnvaleCommands, EveryCommandGivesItsResultsAndErrors) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    const std::string fixtures = TESTS_SOURCE_DIR "/gui/commands/";
    // The table ends with File > Reload, chosen by a helper as a user would.
    dir.write("cmds.tcl", read_file(fixtures + "cmds.tcl") + start_helper("menu alt+f r"));
    build_design(dir, "cmds", read_file(fixtures + "cmds.vhd"));
    RunResult r = run_ornvale(dir, {"cmds.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out, "132 passed, 0 failed\nafter reload: 4 passed, 0 failed\n");
    // The transcript's error lines come in the order of the table's rows.
    std::string errors;
    for (const std::string& line : lines_of(r.err))
        if (line.rfind("Tcl: Error: ", 0) == 0) errors += line.substr(5) + "\n";
    EXPECT_EQ(errors,
              "Error: subvalue: element 4 is out of range: elements are counted from 0 at the left end, whatever "
              "the index range (0 to 3 here)\n"  // subvalue past the end
              "Error: nosuch not found\n"       // schedule of a missing signal
              "Error: Signal not found\n"       // lookup_signal
              "Error: Null signal descriptor\n"  // signal_value NULL
              "Error: Null signal descriptor\n"  // the methods of the object NULL
              "Error: nosuch not found\n"       // addwatch
              "Error: Simulator is busy\n"      // addtrace inside a callback during a run
              "Error: Null callback descriptor\n"
              "Error: Simulator is not running\n")
        << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
