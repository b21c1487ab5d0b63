// The interactive simulator running designs end to end: a VHDL design goes
// through the analyzer, the elaborator and the code generator, and ornvale
// loads the image under a virtual X server and runs it from its start script.
#include <gtest/gtest.h>

#include <string>

#include "ornvale_designs.h"

namespace {

// A process that loops without a wait once it has run for 10 ns.
const char* const spin_design =
    "entity spin is end spin;\n"
    "architecture a of spin is begin\n"
    "  process variable n : integer := 0; begin\n"
    "    wait for 10 ns;\n"
    "    report \"looping\";\n"
    "    loop n := (n + 1) mod 1000; end loop;\n"
    "  end process;\n"
    "end a;\n";

TEST(OrnvaleKernel, StartScriptRunsTheDesignAndReadsTheTime) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "top",
                 "entity top is end top;\n"
                 "architecture a of top is begin\n"
                 "  process begin\n"
                 "    report \"starting\";\n"
                 "    wait for 50 ns;\n"
                 "    report \"at fifty\";\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("top.tcl", "puts [get_time]\nputs [simfor 100ns]\nputs [simfor 1500ps]\nputs [get_time]\nexit 0\n");
    RunResult r = run_ornvale(dir, {"top.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out,
              // The first report comes from the initialisation, before the script.
              "(top.vhd:4) Report note: starting\n"
              "0 fs\n"
              "(top.vhd:6) Report note: at fifty\n"
              "100 ns\n"
              "101500 ps\n"
              "101500 ps\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(OrnvaleKernel, ARunawayProcessIsStoppedAndTheProgramGoesOn) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "spin", spin_design);
    dir.write("spin.tcl", "puts [simfor 100ns]\nputs \"after: [simfor 10ns]\"\nexit 3\n");
    RunResult r = run_ornvale(dir, {"spin.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    // The run is ended; the message names the statement of the loop that
    // was running (line 6, not the wait before it), and it is kept on
    // record as a failed assertion is: in the TextIO pane and the
    // transcript with its time; the status line says the run stopped for
    // an error. Further runs are refused, not hung.
    const std::string record = "Error Simulator terminated (not responding). Check for infinite loop at " +
                               dir.at("spin.vhd") + "(6). Time: 10 ns";
    EXPECT_EQ(r.out, "(spin.vhd:5) Report note: looping\n" + record + "\n10 ns\nafter: \n");
    EXPECT_NE(r.err.find("Tcl: " + record + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Tcl: Error: Simulation is halted\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Message: Simulator terminated (not responding).\nCheck for infinite loop at " +
                         dir.at("spin.vhd") + "(6)."),
              std::string::npos)
        << r.err;
    EXPECT_NE(dir.read("items.txt").find("Tessaron - spin\tstatus:0\tStopped by an error\t"), std::string::npos)
        << dir.read("items.txt");
    EXPECT_EQ(r.exit_code, 3) << r.err;
}

// Without a line table no source line can be named: the message says why,
// in a box titled "Message".
TEST(OrnvaleKernel, ARunawayProcessOfAnImageWithoutLineTableSaysSoInATitledBox) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "spin", spin_design, false);
    dir.write("spin.tcl", "simfor 100ns\nexit 3\n");
    RunResult r = run_ornvale(dir, {"spin.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_NE(r.err.find("Message: Simulator terminated (not responding).\nNo source line: the design image has no "
                         "line table.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.err;

    // The box itself, shown: a person closes it by its title.
    dir.write("spin.tcl", start_helper("in_window Message Return") + "simfor 100ns\nexit 3\n");
    r = run_ornvale(dir, {"spin.vx"}, {{"ORNVALE_TEST_MESSAGES", "0"}});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.err.find("ornvale_keys.sh"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.err;
}

// A failed assertion is kept on record as the batch simulator prints it,
// with its time: in the TextIO pane (standard output under the test
// variable) and in the console's transcript, besides its box.
TEST(OrnvaleKernel, AFailedAssertionIsPrintedWithItsTimeInTheTextIOPaneAndTheTranscript) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "fail",
                 "entity fail is end fail;\n"
                 "architecture a of fail is begin\n"
                 "  process begin\n"
                 "    wait for 2 ns;\n"
                 "    assert false report \"boom\" severity failure;\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("fail.tcl", "simfor 10ns\nexit 0\n");
    RunResult r = run_ornvale(dir, {"fail.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    const std::string line = "Error (fail.vhd:5) Assertion failure: boom. Time: 2 ns";
    EXPECT_EQ(r.out, line + "\n") << r.err;
    EXPECT_NE(r.err.find("Tcl: " + line + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Message: (fail.vhd:5) Assertion failure: boom\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// A failure halts at once: the statements after it never run, not even a
// loop without a wait, and the run after it says the design is halted.
TEST(OrnvaleKernel, AFailureHaltsBeforeALoopWithoutAWait) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "spinfail",
                 "entity spinfail is end spinfail;\n"
                 "architecture a of spinfail is\n"
                 "  signal one : integer := 0;\n"
                 "begin\n"
                 "  one <= 1 after 1 ns;\n"
                 "  process variable x : integer := 0; begin\n"
                 "    wait for 2 ns;\n"
                 "    assert one = 2 report \"boom\" severity failure;\n"
                 "    while one = 1 loop x := (x + 1) mod 1000; end loop;\n"
                 "    report \"after\";\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("spinfail.tcl", "puts [simfor 10ns]\nputs \"next: [simfor 10ns] [get_time]\"\nexit 5\n");
    RunResult r = run_ornvale(dir, {"spinfail.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out, "Error (spinfail.vhd:8) Assertion failure: boom. Time: 2 ns\n2 ns\nnext:  2 ns\n") << r.err;
    EXPECT_NE(r.err.find("Tcl: Error: Simulation is halted\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 5) << r.err;
}

// Reading through a null access halts the run with the checked error, its
// file and line; the Tcl script goes on and the window survives.
TEST(OrnvaleKernel, ANullAccessInTheDesignHaltsAtItsLineAndTheWindowSurvives) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "nul",
                 "entity nul is end nul;\n"
                 "architecture a of nul is\n"
                 "  type ip is access integer;\n"
                 "begin\n"
                 "  process variable p : ip; variable n : integer; begin\n"
                 "    wait for 10 ns;\n"
                 "    n := p.all;\n"
                 "    report \"not reached\";\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("nul.tcl", "puts [simfor 100ns]\nputs \"after: [simfor 10ns] [get_time]\"\nexit 4\n");
    RunResult r = run_ornvale(dir, {"nul.vx"});
    EXPECT_EQ(abnormal_end(r), "");
    const std::string halt = "S0012 : Simulation halted nul.vhd:7 Null access dereferenced";
    EXPECT_EQ(r.out, "Error " + halt + ". Time: 10 ns\n10 ns\nafter:  10 ns\n");
    EXPECT_NE(r.err.find("Tcl: Error: Simulation is halted\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Message: " + halt + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 4) << r.err;
}

TEST(OrnvaleKernel, TextTypedIntoTheInputDialogReachesTheDesign) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "echo",
                 "use std.textio.all;\n"
                 "entity echo is end echo;\n"
                 "architecture a of echo is begin\n"
                 "  process variable l, o : line; begin\n"
                 "    wait for 10 ns;\n"
                 "    readline(input, l);\n"
                 "    write(o, string'(\"got \"));\n"
                 "    write(o, l.all);\n"
                 "    writeline(output, o);\n"
                 "    wait;\n"
                 "  end process;\n"
                 "end a;\n");
    // The start script has a person answer the dialog while the run waits.
    dir.write("echo.tcl",
              start_helper("in_window 'TextIO Input' ctrl+a type:42 Return") + "puts [simfor 100ns]\nexit 0\n");
    RunResult r = run_ornvale(dir, {"echo.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.out, "42\ngot 42\n100 ns\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(OrnvaleKernel, ReloadRecoversFromARunawayProcess) {
    SKIP_WITHOUT_DISPLAY("xdotool");
    ScratchDir dir;
    build_design(dir, "spin", spin_design);
    // The first start script runs into the loop and asks for File > Reload;
    // the reloaded design sources it again, in a fresh interpreter.
    dir.write("spin.tcl",
              "if {[file exists reloaded]} {\n"
              "  puts \"fresh: [info exists first] [get_time] [simfor 5ns]\"\n"
              "  exit 0\n"
              "}\n"
              "close [open reloaded w]\n"
              "set first 1\n"
              "puts [simfor 100ns]\n" +
                  start_helper("menu alt+f r"));
    RunResult r = run_ornvale(dir, {"spin.vx"});
    EXPECT_EQ(abnormal_end(r), "") << r.err;
    EXPECT_EQ(r.out, "(spin.vhd:5) Report note: looping\nError Simulator terminated (not responding). Check for "
                     "infinite loop at " +
                         dir.at("spin.vhd") + "(6). Time: 10 ns\n10 ns\nfresh: 0 0 fs 5 ns\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
