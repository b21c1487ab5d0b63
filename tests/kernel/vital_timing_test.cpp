// The VITAL timing routines called as generated code calls them: the
// checks' violations and report texts, glitch handling on an output, and
// the choice of a transition delay.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertions.h"
#include "capture_hooks.h"
#include "hierarchy.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "transactions.h"
#include "vital_timing.h"

namespace {

constexpr int64_t ns = 1000000;
constexpr int32_t warning = 1;
constexpr int32_t edge_rising = 0, edge_falling = 1;  // '/' and '\'

// A VHDL string argument.
struct vhdl_string {
    // The descriptor points into this object's own text, so a copy would still refer to the
    // original's characters; keep the object in place while its value is in use. For CLK the
    // numbers are 1, 1, 3, 3, and an empty string gives 1, 1, 0, 0.
    explicit vhdl_string(std::string t) : text(std::move(t)) {
        value = {text.data(), 1, 1, static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size())};
    }
    std::string text;
    string_value value;
    // Taking the address yields the descriptor rather than this wrapper, so a test can pass &clk
    // just as generated code passes a string argument.
    const string_value* operator&() const { return &value; }
};

// The routines read the current time, the options and the transaction queue from global state, so
// each test starts and ends with that state renewed. Printed reports and errors are caught by the
// hooks instead of going to the output.
class vital_test : public testing::Test {
protected:
    void SetUp() override {
        renew(sim_state().table);
        init_tmpmem();
        renew(sim_state().scheduler.transactions);
        sim_options().vital_checks_disabled = false;
        run_state().halt_flag = false;
    }
    void TearDown() override {
        renew(sim_state().scheduler.transactions);
        sim_options().vital_checks_disabled = false;
        // The test with failure severity leaves this flag set, and a halted design must not carry
        // over into the next test.
        run_state().halt_flag = false;
        run_state().kernel_state = kernel_abi::kStateReady;
    }
    // Fractions such as 10.5 are scaled before the conversion to an integer time, giving 10500000.
    void at_ns(double t) { set_current_time(static_cast<sim_time>(t * ns)); }

    capture_hooks hooks;
};

// One call of a check: the time, the test and reference values.
struct step {
    double time_ns;
    int32_t test, ref;
};

struct check_options {
    int32_t check_enabled = 1, x_on = 1, msg_on = 1;
};

// run() replays a list of steps through the check with one timing record, which is how the check
// learns when D and the clock last changed. The first step at 0 ns sets the starting levels.
class vital_setup_hold : public vital_test {
protected:
    // Runs the D flip-flop's setup/hold check over the steps; returns the
    // violation of the last call.
    int32_t run(const std::vector<step>& steps, int32_t transition = edge_rising, check_options o = {}) {
        // The record is fresh for each run but shared by its steps; clearing it between steps
        // would lose the earlier change times.
        vital_timing_data data = {};
        const int64_t zero = 0, setup = 2 * ns, hold = 1 * ns;
        vhdl_string d("D"), clk("CLK"), header("/top/ff");
        // The start value -1 is no expected result, so a call that fails to write the violation is
        // noticed.
        int32_t violation = -1;
        for (const step& s : steps) {
            // The time is moved first, because the check takes it as the moment of the change it
            // is about to see.
            at_ns(s.time_ns);
            _vital_SHC(&violation, &data, s.test, &d, &zero, s.ref, &clk, &zero, &setup, &setup, &hold, &hold,
                       o.check_enabled, transition, &header, o.x_on, o.msg_on, warning);
        }
        return violation;
    }
};

// D rises at 10 ns, the clock at 11 ns: 1 ns of the 2 ns setup time.
const std::vector<step> late_data = {{0, logic_0, logic_0}, {10, logic_1, logic_0}, {11, logic_1, logic_1}};
const char setup_violation[] =
    "Report warning: /top/ff SETUP High VIOLATION ON D WITH RESPECT TO CLK;\n"
    "  Expected := 2 ns; Observed := 1 ns; At : 11 ns";

TEST_F(vital_setup_hold, a_late_data_change_is_a_setup_violation) {
    EXPECT_EQ(run(late_data), logic_x);
    EXPECT_EQ(hooks.printed, std::vector<std::string>{setup_violation});
}

// The data settles 3 ns before the edge, more than the 2 ns required, and H counts as a high level
// on the way.
TEST_F(vital_setup_hold, a_data_change_in_time_is_none) {
    EXPECT_EQ(run({{0, logic_0, logic_0}, {8, logic_h, logic_0}, {11, logic_h, logic_1}}), logic_0);
    EXPECT_TRUE(hooks.printed.empty());
}

// The clock rises at 10 ns and D falls at 10.5 ns, so D was held for 0.5 ns of the required 1 ns.
// The violation is found by the call for the data change, not by the one at the clock edge.
TEST_F(vital_setup_hold, a_data_change_right_after_the_edge_is_a_hold_violation) {
    EXPECT_EQ(run({{0, logic_1, logic_0}, {10, logic_1, logic_1}, {10.5, logic_0, logic_1}}), logic_x);
    EXPECT_EQ(hooks.printed, std::vector<std::string>{
                                 "Report warning: /top/ff HOLD  Low VIOLATION ON D WITH RESPECT TO CLK;\n"
                                 "  Expected := 1 ns; Observed := 0.5 ns; At : 10.5 ns"});
}

TEST_F(vital_setup_hold, options_table) {
    struct option_case {
        const char* name;
        check_options options;
        bool disabled;
        int32_t violation;
        bool message;
    };
    // The X result and the message are switched separately, while leaving the check off or
    // disabling all checks suppresses both.
    const option_case cases[] = {
        {"all on", {1, 1, 1}, false, logic_x, true},
        {"X off: a message, no X", {1, 0, 1}, false, logic_0, true},
        {"messages off: X, no message", {1, 1, 0}, false, logic_x, false},
        {"check not enabled", {0, 1, 1}, false, logic_0, false},
        {"checks disabled for the run", {1, 1, 1}, true, logic_0, false},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.printed.clear();
        sim_options().vital_checks_disabled = c.disabled;
        EXPECT_EQ(run(late_data, edge_rising, c.options), c.violation);
        EXPECT_EQ(hooks.printed.size(), c.message ? 1u : 0u);
    }
}

// The same late data is harmless here: the clock only rises, and the check is asked for falling
// edges.
TEST_F(vital_setup_hold, only_the_chosen_reference_edge_checks) {
    EXPECT_EQ(run(late_data, edge_falling), logic_0);
    EXPECT_TRUE(hooks.printed.empty());
}

// Severity 3 goes to the error hook rather than to the printed reports and sets the halt flag. The
// hold limits are zero, so setup is the one limit that can fail.
TEST_F(vital_setup_hold, a_failure_severity_halts_the_design) {
    vital_timing_data data = {};
    const int64_t zero = 0, setup = 2 * ns;
    vhdl_string d("D"), clk("CLK"), header("");
    int32_t violation;
    for (const step& s : late_data) {
        at_ns(s.time_ns);
        _vital_SHC(&violation, &data, s.test, &d, &zero, s.ref, &clk, &zero, &setup, &setup, &zero, &zero, 1,
                   edge_rising, &header, 1, 1, 3);
    }
    EXPECT_TRUE(run_state().halt_flag);
    // The assertion guards the access to the first element below, which would be invalid for an
    // empty list.
    ASSERT_EQ(hooks.errors.size(), 1u);
    // A match found at position 0 means the text starts with this prefix. The two spaces after the
    // colon come from the empty header.
    EXPECT_EQ(hooks.errors[0].rfind("Report failure:  SETUP High VIOLATION ON D", 0), 0u);
}

// The test signal is a reset. Its release is checked against the clock edge on both sides: too
// shortly before it is a recovery violation, too shortly after it a removal violation.
class vital_recovery_removal : public vital_test {
protected:
    int32_t run(const std::vector<step>& steps, int32_t active_low) {
        vital_timing_data data = {};
        const int64_t zero = 0, recovery = 2 * ns, removal = 1 * ns;
        vhdl_string rst("RST"), clk("CLK"), header("/top/ff");
        int32_t violation = -1;
        for (const step& s : steps) {
            at_ns(s.time_ns);
            _vital_RRC(&violation, &data, s.test, &rst, &zero, s.ref, &clk, &zero, &recovery, &removal, active_low,
                       1, edge_rising, &header, 1, 1, warning);
        }
        return violation;
    }
};

TEST_F(vital_recovery_removal, classification_table) {
    struct rr_case {
        const char* name;
        std::vector<step> steps;
        int32_t active_low;
        std::string message;
    };
    // Going active is never reported in these cases: in the last one the active-low reset falls 1
    // ns before the edge, yet the result is 0. With an active-high reset the same fall is the
    // release and counts as a recovery violation.
    const rr_case cases[] = {
        {"active low: released 1 ns before the edge",
         {{0, logic_0, logic_0}, {10, logic_1, logic_0}, {11, logic_1, logic_1}}, 1,
         "Report warning: /top/ff RECOVERY High VIOLATION ON RST WITH RESPECT TO CLK;\n"
         "  Expected := 2 ns; Observed := 1 ns; At : 11 ns"},
        {"active low: released 0.5 ns after the edge",
         {{0, logic_0, logic_0}, {10, logic_0, logic_1}, {10.5, logic_1, logic_1}}, 1,
         "Report warning: /top/ff REMOVAL High VIOLATION ON RST WITH RESPECT TO CLK;\n"
         "  Expected := 1 ns; Observed := 0.5 ns; At : 10.5 ns"},
        {"active high: released 1 ns before the edge",
         {{0, logic_1, logic_0}, {10, logic_0, logic_0}, {11, logic_0, logic_1}}, 0,
         "Report warning: /top/ff RECOVERY  Low VIOLATION ON RST WITH RESPECT TO CLK;\n"
         "  Expected := 2 ns; Observed := 1 ns; At : 11 ns"},
        {"active low: asserting near the edge is no violation",
         {{0, logic_1, logic_0}, {10, logic_0, logic_0}, {11, logic_0, logic_1}}, 1, ""},
    };
    for (const rr_case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.printed.clear();
        const int32_t violation = run(c.steps, c.active_low);
        // An empty message in a case stands for no violation, so both the X and the report must be
        // absent.
        EXPECT_EQ(violation, c.message.empty() ? logic_0 : logic_x);
        EXPECT_EQ(hooks.printed, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

class vital_period_pulse : public vital_test {
protected:
    // One clock waveform is replayed edge by edge with a shared record, and the result of each
    // call is collected rather than just the last.
    std::vector<int32_t> run(const std::vector<std::pair<double, int32_t>>& edges) {
        vital_period_data data = {};
        const int64_t zero = 0, period = 10 * ns, width = 4 * ns;
        vhdl_string clk("CLK"), header("/top/ff");
        std::vector<int32_t> violations;
        for (const auto& e : edges) {
            at_ns(e.first);
            int32_t violation = -1;
            _vital_PPC(&violation, &data, e.second, &clk, &zero, &period, &width, &width, 1, &header, 1, 1, warning);
            violations.push_back(violation);
        }
        return violations;
    }
};

TEST_F(vital_period_pulse, a_short_high_pulse_and_a_short_period) {
    // The high pulse from 10 to 12 ns lasts 2 ns of the required 4. The next rise at 18 ns comes 8
    // ns after the one at 10 ns, short of the 10 ns period, though the low phase of 6 ns is long
    // enough. The last fall ends a high phase of 12 ns and passes.
    const auto v = run({{0, logic_0}, {10, logic_1}, {12, logic_0}, {18, logic_1}, {30, logic_0}});
    EXPECT_EQ(v, (std::vector<int32_t>{logic_0, logic_0, logic_x, logic_x, logic_0}));
    EXPECT_EQ(hooks.printed, (std::vector<std::string>{
                                 "Report warning: /top/ff PULSE WIDTH High VIOLATION ON CLK;\n"
                                 "  Expected := 4 ns; Observed := 2 ns; At : 12 ns",
                                 "Report warning: /top/ff PERIOD High VIOLATION ON CLK;\n"
                                 "  Expected := 10 ns; Observed := 8 ns; At : 18 ns"}));
}

// One output signal is driven through the glitch routine. The queue shows what it scheduled, while
// the data record carries the last scheduled value and time from one call to the next.
class vital_glitch : public vital_test {
protected:
    void SetUp() override {
        vital_test::SetUp();
        // The signal and its driver are the same byte, so a value that falls due is directly
        // visible in value.
        out.address = out.driver = &value;
        out.sinfo = nullptr;
        out.baseflag = out.address2 = reinterpret_cast<void*>(~uintptr_t(0));
        out.t_depends = empty_related_list();
        out.requirements = 0;
    }
    // Schedules v after delay_ns at now_ns.
    void call(double now_ns, uint8_t v, double delay_ns, int32_t mode, int32_t x_on = 1, int32_t msg_on = 1) {
        at_ns(now_ns);
        const int64_t delay = static_cast<int64_t>(delay_ns * ns);
        vhdl_string name("Q");
        _vital_glitch(&out, &data, &name, &v, &delay, mode, x_on, msg_on, warning);
    }
    // Pending values as "time:char".
    std::vector<std::string> pending() {
        std::vector<std::string> out_list;
        // There is a single driver in these tests, so the whole queue belongs to it and needs no
        // filter.
        for (transaction_record* r = first_transaction(); r; r = r->list_next)
            out_list.push_back(std::to_string(time_of(r) / ns) + ":" + std_ulogic_chars[r->value[0]]);
        return out_list;
    }

    uint8_t value = logic_0;
    kernel_abi::_sd_t out = {};
    vital_glitch_data data = {};
};

TEST_F(vital_glitch, modes_table) {
    const std::string message =
        "Report warning: VitalGlitch: GLITCH Detected on port Q ; Preempted Future Value := 1 @ 5ns; "
        "Newly Scheduled Value := 0 @ 7ns;";
    struct glitch_case {
        const char* name;
        int32_t mode, x_on, msg_on;
        std::vector<std::string> pending;
        bool reported;
    };
    // The first call makes 1 due at 5 ns, and the second, at 2 ns, makes 0 due at 7 ns before the
    // 1 has appeared. The modes differ in what becomes of the 1: replaced by X at 5 ns, replaced
    // by X at once at 2 ns, rejected without X, or left in place by transport.
    const glitch_case cases[] = {
        {"on event: X at the preempted time", glitch_on_event, 1, 1, {"5:X", "7:0"}, true},
        {"on detect: X at once", glitch_on_detect, 1, 1, {"2:X", "7:0"}, true},
        {"no X: the new value rejects the old", glitch_on_event, 0, 1, {"7:0"}, true},
        {"no message", glitch_on_event, 1, 0, {"5:X", "7:0"}, false},
        {"inertial", glitch_inertial, 1, 1, {"7:0"}, false},
        {"transport", glitch_transport, 1, 1, {"5:1", "7:0"}, false},
    };
    for (const glitch_case& c : cases) {
        SCOPED_TRACE(c.name);
        renew(sim_state().scheduler.transactions);
        // The record must be cleared together with the queue, or the first call would be compared
        // with a value from the previous mode.
        data = {};
        hooks.printed.clear();
        call(0, logic_1, 5, c.mode, c.x_on, c.msg_on);
        call(2, logic_0, 5, c.mode, c.x_on, c.msg_on);
        EXPECT_EQ(pending(), c.pending);
        EXPECT_EQ(hooks.printed, c.reported ? std::vector<std::string>{message} : std::vector<std::string>{});
        // Whatever the mode does with the old value, the record must end with the newest one,
        // since the next call is judged against it.
        EXPECT_EQ(data.scheduled_value, logic_0);
        EXPECT_EQ(load_time(data.scheduled_time), sim_time(7 * ns));
    }
}

TEST_F(vital_glitch, an_earlier_value_or_the_same_value_is_no_glitch) {
    call(0, logic_1, 5, glitch_on_event);
    // The new value overtakes the pending one, which is dropped before it could show, so neither
    // an X nor a report is due.
    call(1, logic_0, 2, glitch_on_event);  // due at 3, before the pending 5
    EXPECT_EQ(pending(), (std::vector<std::string>{"3:0"}));
    EXPECT_TRUE(hooks.printed.empty());
    renew(sim_state().scheduler.transactions);
    data = {};
    call(0, logic_1, 5, glitch_on_event);
    call(1, logic_1, 2, glitch_on_event);  // the same value sooner: due at 3
    EXPECT_EQ(pending(), (std::vector<std::string>{"3:1"}));
    EXPECT_TRUE(hooks.printed.empty());
}

// The call must leave the queue empty and still print a warning that names the output.
TEST_F(vital_glitch, a_negative_delay_schedules_nothing) {
    call(0, logic_1, -1, glitch_on_event);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(hooks.printed, std::vector<std::string>{
                                 "Report warning: VitalGlitch: Negative delay. New output value not scheduled. "
                                 "Output signal is: Q"});
}

TEST_F(vital_glitch, the_output_changes_when_its_value_falls_due) {
    call(0, logic_1, 5, glitch_on_event);
    // The routine only schedules; the byte changes once the time has reached 5 ns and the due
    // records are applied.
    at_ns(5);
    apply_due_transactions();
    EXPECT_EQ(value, logic_1);
}

TEST(vital_calc_delay, delay_table) {
    renew(sim_state().table);
    // Some results are computed rather than picked from the caller's array, and those need
    // temporary memory.
    init_tmpmem();
    // The values are the positions plus one, so an expected number also tells which delay was
    // chosen.
    const int64_t pair[2] = {1, 2};                 // tr01, tr10
    const int64_t six[6] = {1, 2, 3, 4, 5, 6};      // tr01, tr10, tr0z, trz1, tr1z, trz0
    struct delay_case {
        int32_t new_value, old_value, kind;
        int64_t expected;
        int direct;  // index into the delays, or -1 for a computed temporary
    };
    // A change from 0 to Z with six delays returns the address of the third entry, 3. From 0 to X
    // it gives 1, the smaller of tr01 and tr0z, and from X to 0 it gives 6, the larger of tr10 and
    // trz0; both of these come back in a temporary.
    const delay_case cases[] = {
        {logic_0, logic_1, 2, 2, 1},  {logic_l, logic_x, 2, 2, 1},  {logic_h, logic_0, 2, 1, 0},
        {logic_z, logic_0, 2, 1, 0},  {logic_z, logic_1, 2, 2, 1},  {logic_z, logic_x, 2, 2, -1},
        {logic_x, logic_l, 2, 1, 0},  {logic_x, logic_h, 2, 2, 1},  {logic_x, logic_z, 2, 1, -1},
        {logic_u, logic_u, 2, 2, -1},
        {logic_0, logic_0, 6, 2, 1},  {logic_1, logic_0, 6, 1, 0},  {logic_z, logic_0, 6, 3, 2},
        {logic_x, logic_0, 6, 1, -1}, {logic_0, logic_h, 6, 2, 1},  {logic_z, logic_1, 6, 5, 4},
        {logic_w, logic_1, 6, 2, -1}, {logic_l, logic_z, 6, 6, 5},  {logic_1, logic_z, 6, 4, 3},
        {logic_z, logic_z, 6, 5, -1}, {logic_x, logic_z, 6, 4, -1}, {logic_0, logic_x, 6, 6, -1},
        {logic_1, logic_dash, 6, 4, -1}, {logic_z, logic_w, 6, 5, -1}, {logic_u, logic_u, 6, 2, -1},
    };
    for (const delay_case& c : cases) {
        SCOPED_TRACE(std::string(1, std_ulogic_chars[c.old_value]) + "->" + std_ulogic_chars[c.new_value] +
                     " kind " + std::to_string(c.kind));
        const int64_t* delays = c.kind == 2 ? pair : six;
        const int64_t* got = _vital_CD(c.new_value, c.old_value, delays, c.kind);
        EXPECT_EQ(*got, c.expected);
        if (c.direct >= 0)
            EXPECT_EQ(got, delays + c.direct);
        else
            EXPECT_TRUE(got < delays || got >= delays + 6);
    }
}

TEST(vital_entries, the_kernel_table_words_lead_to_the_routines) {
    register_vital_entries();
    uint32_t table[64] = {};
    bind_kernel_table(table);
    // The constants are byte offsets into a table of 32-bit words, hence the division by 4. Each
    // word holds the routine's address cut to 32 bits.
    EXPECT_EQ(table[kernel_abi::kKtVitalSHC / 4], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&_vital_SHC)));
    EXPECT_EQ(table[kernel_abi::kKtVitalCD / 4], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&_vital_CD)));
    EXPECT_EQ(table[kernel_abi::kKtVitalGlitch / 4],
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&_vital_glitch)));
    // The kernel was bound to a local array that ends with this test, so its table state is
    // renewed before returning.
    renew(sim_state().table);
}

}  // namespace
