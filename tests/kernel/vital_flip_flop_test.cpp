// A VITAL D flip-flop in a running simulation: its process calls the
// setup/hold check through the kernel table at every change of D or CLK,
// and stores X on a violation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assertions.h"
#include "design_fixture.h"
#include "kernel_state.h"
#include "vital_timing.h"

namespace design_test {
namespace {

// The fixture runs one clocked process inside the simulated kernel. The stimulus changes D and
// then CLK, each change wakes the process, the check compares the change times it keeps in its
// data record, and the resulting Q is copied to q_ for the tests.
class vital_flip_flop_test : public design_fixture {
protected:
    void SetUp() override {
        design_fixture::SetUp();
        // The entries must be registered before the table is bound, as the process fetches the
        // check's address from the table.
        register_vital_entries();
        bind_kernel_table(x86_code::pointer<uint32_t>(base()));
        sim_options().vital_checks_disabled = false;
    }
    void TearDown() override {
        sim_options().vital_checks_disabled = false;
        design_fixture::TearDown();
    }

    // D rises at 10 ns, CLK at 11 ns; the flip-flop asks for 2 ns of setup.
    void run_testbench() {
        // The process body captures nothing and runs several times, so its signals and timing data
        // are static. They also outlive a test, which is why they are all set again below.
        static int32_t d, clk, q, last_clk;
        static vital_timing_data data;
        static uint32_t on_inputs[3];
        d = clk = last_clk = logic_0;
        q = logic_u;
        data = {};
        on_inputs[0] = x86_code::address(&d);
        on_inputs[1] = x86_code::address(&clk);
        int32_t flip_flop = process(0, [] {
            static const std::string d_name = "D", clk_name = "CLK", header = "/tb/ff";
            static const string_value d_text = {d_name.data(), 1, 1, 1, 1};
            static const string_value clk_text = {clk_name.data(), 1, 1, 3, 3};
            static const string_value header_text = {header.data(), 1, 1, 6, 6};
            static const int64_t zero = 0, setup = 2 * ns, hold = 1 * ns;
            int32_t violation = logic_0;
            // A table word is a 32-bit address, widened here and called with the signature of
            // _vital_SHC.
            auto check = reinterpret_cast<decltype(&_vital_SHC)>(
                static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtVitalSHC)));
            check(&violation, &data, d, &d_text, &zero, clk, &clk_text, &zero, &setup, &setup, &hold, &hold, 1, 0,
                  &header_text, 1, 1, 1);
            // Q changes only on a rising clock, so last_clk must still hold the previous level
            // here and is updated afterwards.
            if (clk == logic_1 && last_clk == logic_0) q = violation == logic_x ? logic_x : d;
            last_clk = clk;
            wait_on(on_inputs);
        });
        // The process runs once with all inputs at 0 before the stimulus is scheduled, which gives
        // the check its starting levels.
        initialise({flip_flop, -1});
        assign_after(&d, logic_1, 10 * ns);
        assign_after(&clk, logic_1, 11 * ns);
        run_for(20 * ns);
        q_ = q;
    }

    int32_t q_ = -1;
};

// D changes at 10 ns and the clock at 11 ns, so 1 ns is observed where 2 ns are required.
TEST_F(vital_flip_flop_test, a_late_d_prints_the_setup_violation_and_q_becomes_x) {
    run_testbench();
    EXPECT_EQ(hooks_.printed, std::vector<std::string>{
                                  "Report warning: /tb/ff SETUP High VIOLATION ON D WITH RESPECT TO CLK;\n"
                                  "  Expected := 2 ns; Observed := 1 ns; At : 11 ns"});
    EXPECT_EQ(q_, logic_x);
}

TEST_F(vital_flip_flop_test, with_the_checks_disabled_nothing_is_printed_and_q_takes_d) {
    // The option is set after SetUp, which clears it, and before the process first runs.
    sim_options().vital_checks_disabled = true;
    run_testbench();
    EXPECT_TRUE(hooks_.printed.empty());
    EXPECT_EQ(q_, logic_1);
}

}  // namespace
}  // namespace design_test
