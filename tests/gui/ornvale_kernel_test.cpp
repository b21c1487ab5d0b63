// The interactive simulator running designs end to end: a VHDL design goes
// through the analyzer, the elaborator and the code generator, and ornvale
// loads the image under a virtual X server and runs it from its start script.
#include <gtest/gtest.h>

#include <string>

#include "ornvale_designs.h"

namespace {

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
    RunResult r = run_ornvale(dir, "top.vx");
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out,
              // The first report comes from the initialisation, before the script.
              "(:top(a):4) Report note: starting\n"
              "0 fs\n"
              "(:top(a):6) Report note: at fifty\n"
              "100 ns\n"
              "101500 ps\n"
              "101500 ps\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(OrnvaleKernel, ARunawayProcessIsStoppedAndTheProgramGoesOn) {
    SKIP_WITHOUT_DISPLAY();
    ScratchDir dir;
    build_design(dir, "spin",
                 "entity spin is end spin;\n"
                 "architecture a of spin is begin\n"
                 "  process variable n : integer := 0; begin\n"
                 "    wait for 10 ns;\n"
                 "    report \"looping\";\n"
                 "    loop n := (n + 1) mod 1000; end loop;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("spin.tcl", "puts [simfor 100ns]\nputs \"after: [simfor 10ns]\"\nexit 3\n");
    RunResult r = run_ornvale(dir, "spin.vx");
    EXPECT_EQ(abnormal_end(r), "");
    // The run is ended; the message names where the process was resumed (its
    // wait); further runs are refused, not hung.
    EXPECT_EQ(r.out, "(:spin(a):5) Report note: looping\n10 ns\nError: Simulation is complete\nafter: \n");
    EXPECT_NE(r.err.find("Message: Simulator terminated (not responding).\nCheck for infinite loop at " +
                         dir.at("spin.vhd") + "(4)."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.exit_code, 3) << r.err;
}

}  // namespace
