// The trace-file and configuration writers: what they write, what they
// refuse, and that the kernel's readers give back what was saved.
#include "trace_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config_writer.h"
#include "display_types.h"
#include "hooks.h"
#include "kernel_state.h"
#include "signal_design.h"
#include "stimulus_file.h"

namespace {

std::string trace_text(const display_entry& e) { return trace_file_text(e); }

TEST(TraceWriter, LinesGiveTheTimeInNanosecondsAndTheStoredValue) {
    using namespace display_test;
    types t;
    // History times are in femtoseconds: 15000000 is written as 15ns and 2500000 as 2.5ns.
    timed_history bit({{0, {0}}, {15000000, {1}}});
    EXPECT_EQ(trace_text(*make_display_entry(&bit.head, "b", &t.bit, false, 0, nullptr)), "0ns 0\n15ns 1\n");
    timed_history n({{2500000, word(42)}});
    EXPECT_EQ(trace_text(*make_display_entry(&n.head, "n", &t.integer, false, 0, nullptr)), "2.5ns 42\n");
    timed_history v({{0, {0, 1, 0, 1}}});
    EXPECT_EQ(trace_text(*make_display_entry(&v.head, "v", &t.bv4, false, 0, nullptr)), "0ns 5\n");
    // A std_logic scalar as its literal's index, which the reader stores back.
    timed_history sl({{0, {3}}});
    // The std_logic literals begin 'U', 'X', '0', '1', so the stored 3 is '1' and the file holds
    // the position, not the character.
    EXPECT_EQ(trace_text(*make_display_entry(&sl.head, "s", &t.std_logic, false, 0, nullptr)), "0ns 3\n");
}

// Every kind of trace is written, each value as its text.
TEST(TraceWriter, EveryTraceKindIsWrittenAsItsValueText) {
    using namespace display_test;
    types t;
    timed_history slv({{0, logic("0101")}, {1000000, logic("01XZ")}});
    // A vector of only 0 and 1 is written in hexadecimal, 0101 as 5. One element of another kind
    // makes the whole value appear element by element, as in 01XZ.
    EXPECT_EQ(trace_text(*make_display_entry(&slv.head, "top.slv", &t.slv4, false, 0, nullptr)),
              "0ns 5\n1ns 01XZ\n");
    std::vector<uint8_t> bits(100, 1);
    bits[50] = 0;
    timed_history wide({{0, bits}});
    // A hundred bits make 25 hexadecimal digits. Element 50 falls in group 50 / 4 = 12 as its
    // third bit, so that group is 1101 and digit 12 becomes D.
    EXPECT_EQ(trace_text(*make_display_entry(&wide.head, "top.wide", &t.bit_vector, false, 0, nullptr)),
              "0ns " + std::string(25, 'F').replace(12, 1, "D") + "\n");
    timed_history sliced({{0, logic("01010011")}});
    // The slice counts elements from the left starting at 0: elements 4 to 7 of 01010011 are 0011,
    // written as 3.
    display_slice slice{4, 7};
    EXPECT_EQ(trace_text(*make_display_entry(&sliced.head, "top.s", &t.slv8, false, 0, &slice)), "0ns 3\n");
    // The eight bytes are a 64-bit count with the lowest byte first, so byte 4 weighs 2^32. The
    // value is written as the bare number of femtoseconds, while the time in front of it carries a
    // unit.
    std::vector<uint8_t> time_bytes(8, 0);
    time_bytes[0] = 0x40;
    time_bytes[4] = 1;  // 2^32 + 64 fs
    timed_history tm({{0, time_bytes}});
    EXPECT_EQ(trace_text(*make_display_entry(&tm.head, "top.t", &t.time, false, 0, nullptr)), "0ns 4294967360\n");

    display_list list;
    list.push_back(make_display_entry(&slv.head, "top.slv", &t.slv4, false, 0, nullptr));
    ScratchDir dir;
    EXPECT_EQ(save_trace_file(dir.at("slv.wav"), "top.slv", list).status, trace_save_status::written);
    EXPECT_EQ(dir.read("slv.wav"), "0ns 5\n1ns 01XZ\n");
    // Unknown or not creatable, no file is written.
    EXPECT_EQ(save_trace_file(dir.at("x.wav"), "top.SLV", list).status, trace_save_status::no_such_trace);
    // The name asked for differs from the listed one only in case, so lookup is case-sensitive. It
    // also has to fail before the file is opened, or an empty x.wav would be left behind.
    EXPECT_FALSE(dir.exists("x.wav"));
    trace_save_result r = save_trace_file(dir.at("missing/b.wav"), "top.slv", list);
    EXPECT_EQ(r.status, trace_save_status::cannot_create);
    EXPECT_EQ(r.message, "S0009 : Could not create trace file");
}

TEST(ConfigWriter, ViewRangesAreWrittenInTheUnitOfTheirDigits) {
    EXPECT_EQ(view_range_text(1e9), "1us");
    // The unit follows the length of the number, so the figure may be below 1: 200000000 fs is
    // 0.2us, not 200ns, and the six digits of 123456 fs become 0.123456ns.
    EXPECT_EQ(view_range_text(2e8), "0.2us");
    EXPECT_EQ(view_range_text(123456), "0.123456ns");
    EXPECT_EQ(view_range_text(976562.5), "0.9765625ns");
}

using namespace signal_design;

// The signal design with the interactive simulator's display hooks.
class writers_test : public signal_design_test {
protected:
    void SetUp() override {
        signal_design_test::SetUp();
        displays().clear();
        front_end_hooks table = {};
        // An error message from the kernel fails the running test at once, so the tests below need
        // no checks of their own for it.
        table.error = [](const char* text) { ADD_FAILURE() << text; };
        set_display_hooks(table);
        install_front_end_hooks(&table);
    }
    void TearDown() override {
        signal_design_test::TearDown();
        // The display list outlives a single test, so it is emptied here as well as in SetUp;
        // otherwise traces of one test would show up in the next.
        displays().clear();
    }

    // Every trace's history as "name: time=value ..." lines, oldest first.
    static std::vector<std::string> histories() {
        std::vector<std::string> out;
        for (auto& e : displays().traces()) {
            // The walk starts at next because the first node is only the list's head and holds no
            // recorded value.
            std::string line = e->name + ":";
            for (const value_history* h = e->history->next; h; h = h->next)
                line += " " + std::to_string(h->time) + "=" + format_value(*e, h->value);
            out.push_back(line);
        }
        return out;
    }
    // Every call reuses the same file name, so a text has to be read before the next call
    // overwrites it.
    void stimulate(const char* signal, const std::string& text) {
        dir.write("stimulus.txt", text);
        read_trace_file(dir.at("stimulus.txt").c_str(), node(signal));
    }
    // The second argument of add_kwatch selects the kind of display: 0 adds a trace and 1 a watch.
    // top.wide is traced through its hex view, yet the trace carries the plain signal name.
    void trace_all() {
        add_kwatch(node("top.clk"), 0);
        add_kwatch(node("top.count"), 0);
        add_kwatch(node("top.level"), 0);
        add_kwatch(hex_view_of(node("top.wide")), 0);
    }
};

TEST_F(writers_test, SavedTracesReadBackAsTheSameHistories) {
    start();
    trace_all();
    stimulate("top.clk", "10ns 1\n25ns 0\n");
    stimulate("top.count", "5ns 42\n7ns -3\n2500000 7\n");
    stimulate("top.level", "3ns 2.5\n4ns 1.5e-7\n");
    stimulate("top.wide", "6ns 43981\n9ns 65535\n");
    run_for(50 * ns);
    const std::vector<std::string> recorded = histories();
    ASSERT_EQ(recorded.size(), 4u);
    // Traces are listed newest first, so top.wide, added last, is entry 0. The decimal stimuli
    // 43981 and 65535 are abcd and ffff in hexadecimal; the value at time 0 is the signal's
    // initial one.
    EXPECT_EQ(recorded[0], "top.wide: 0=0 6000000=abcd 9000000=ffff");
    const std::vector<std::string> names = {"top.clk", "top.count", "top.level", "top.wide"};
    for (auto& name : names)
        ASSERT_EQ(save_trace_file(dir.at(name + ".wav"), name, displays().traces()).status,
                  trace_save_status::written)
            << name;
    std::ifstream clk(dir.at("top.clk.wav"));
    std::stringstream clk_text;
    clk_text << clk.rdbuf();
    EXPECT_EQ(clk_text.str(), "0ns 0\n10ns 1\n25ns 0\n");

    // A fresh run driven by the saved files records the same values.
    clear_kwatches();
    // The design is unloaded and started again so that the second run begins from initial values
    // at time 0. The traces must be added in the same order and the run must have the same length,
    // because the histories are compared entry by entry.
    unload_bin();
    start();
    trace_all();
    for (auto& name : names) read_trace_file(dir.at(name + ".wav").c_str(), node(name.c_str()));
    run_for(50 * ns);
    EXPECT_EQ(histories(), recorded);
}

TEST_F(writers_test, ASavedConfigurationLoadsTheSameStepViewTracesAndWatches) {
    start();
    add_kwatch(node("top.clk"), 0);
    add_kwatch(hex_view_of(node("top.wide")), 0);
    add_kwatch(node("top.count"), 0);
    add_kwatch(node("top.count"), 1);
    // The file lists displays in the order they were added, traces before watches, although the
    // display list itself is newest first. Loading it line by line thus rebuilds the same order.
    // The hex view is kept as a suffix on the name.
    EXPECT_EQ(configuration_text(100 * ns, 1e9, displays()),
              "100ns step\n1us view\ntop.clk trace\ntop.wide.hex trace\ntop.count trace\ntop.count watch\n");
    ASSERT_TRUE(save_configuration(dir.at("saved.env"), 250 * ns, 2e8, displays()));
    const std::vector<std::string> traces = displays().trace_names();
    // The flags are copied out because clearing the displays below removes the entry. Index 1 is
    // top.wide, the middle of the three traces.
    const std::string hex_flags = std::to_string(displays().traces()[1]->flags);

    clear_kwatches();
    ASSERT_TRUE(displays().traces().empty());
    ASSERT_TRUE(displays().watches().empty());
    // Step and view are zeroed so that the values checked below can only come from the saved file.
    sim_options().run_step = 0;
    sim_state().setup.view_interval = 0;
    read_startup_file(dir.at("saved.env").c_str(), 0);
    EXPECT_EQ(sim_options().run_step, 250 * ns);
    EXPECT_EQ(sim_state().setup.view_interval, 2e8);
    EXPECT_EQ(displays().trace_names(), traces);
    // The trace name does not tell whether the hex view came back, so the flags are compared too.
    EXPECT_EQ(std::to_string(displays().traces()[1]->flags), hex_flags);
    ASSERT_EQ(displays().watches().size(), 1u);
    EXPECT_EQ(displays().watches()[0]->name, "top.count");
    // The marks of the lines read are set.
    EXPECT_TRUE(displays().marked(node("top.count"), 1));
}

}  // namespace
