/*
 * Checks the wording of a design session: simulated times held in femtoseconds, the reason a
 * command is refused, and the names of the kernel's states. The functions under test take plain
 * values and return text, so the tables need only state numbers, not a running kernel.
 */
#include <gtest/gtest.h>

#include "design_session.h"
#include "kernel_abi.h"

namespace {

// A unit is used only if the time is a whole number of it: 1500000 fs is 1.5 ns, so the text falls
// back to 1500 ps. Zero is a multiple of any unit yet reads in fs.
TEST(DesignSession, TclTimeTextUsesTheLargestUnitThatDividesTheTime) {
    struct row {
        uint64_t fs;
        const char* text;
    };
    for (const row& r : std::vector<row>{{0, "0 fs"},
                                         {7, "7 fs"},
                                         {1500000, "1500 ps"},
                                         {100000000, "100 ns"},
                                         {1000000000, "1 us"},
                                         {20000000000000ull, "20 ms"},
                                         {3000000000000000ull, "3 sec"},
                                         {~uint64_t(0), "18446744073709551615 fs"}})
        EXPECT_EQ(tcl_time_text(r.fs), r.text) << r.fs;
}

// With false the number is ignored and the text has no trailing blank; with true the blank is part
// of it. Fractions are kept: 1500 fs is 0.0015 ns.
TEST(DesignSession, StatusTimeTextIsInNanoseconds) {
    EXPECT_EQ(status_time_text(false, 5), "Time: 0 ns");
    EXPECT_EQ(status_time_text(true, 100000000), "Time: 100 ns ");
    EXPECT_EQ(status_time_text(true, 1500), "Time: 0.0015 ns ");
}

TEST(DesignSession, RefusalsAndStatusFollowTheKernelState) {
    struct row {
        bool loaded;
        int32_t state;
        const char* refusal;
        const char* status;
    };
    // The refusal looks at the loaded flag before the state, while the status depends on the state
    // alone. Defunct is refused like halted, but its status reads Ready.
    for (const row& r : std::vector<row>{
             {false, kernel_abi::kStateReady, "No executable loaded.", "Ready"},
             {true, kernel_abi::kStateReady, "", "Ready"},
             {true, kernel_abi::kStateHalted, "Simulator is halted.", "Simulation Halted"},
             {true, kernel_abi::kStateDefunct, "Simulator is halted.", "Ready"},
             {true, kernel_abi::kStateComplete, "Simulation complete (no remaining events).", "Simulation Complete"},
             {true, kernel_abi::kStateRunning, "Simulator is already running.", "Ready"}}) {
        EXPECT_EQ(refusal_text(r.loaded, r.state), r.refusal) << r.state;
        EXPECT_STREQ(state_status_text(r.state), r.status) << r.state;
    }
}

TEST(DesignSession, StateTextsOfTheSignalAccessCommands) {
    struct row {
        bool loaded;
        bool busy;
        int32_t state;
        const char* text;
    };
    // Ready gives an empty text only with a design loaded and the busy flag clear. Running reads
    // as busy even without the flag, and the bare 3 gets the fallback text.
    for (const row& r : std::vector<row>{{false, false, kernel_abi::kStateReady, "Simulator is not loaded"},
                                         {true, true, kernel_abi::kStateReady, "Simulator is busy"},
                                         {true, false, kernel_abi::kStateRunning, "Simulator is busy"},
                                         {true, false, kernel_abi::kStateReady, ""},
                                         {true, false, kernel_abi::kStateHalted, "Simulation is halted"},
                                         {true, false, kernel_abi::kStateComplete, "Simulation is complete"},
                                         {true, false, kernel_abi::kStateDefunct, "Simulation is defunct"},
                                         {true, false, 3, "Unexpected error"}})
        EXPECT_EQ(state_text(r.loaded, r.busy, r.state), r.text) << r.state;
}

}  // namespace
