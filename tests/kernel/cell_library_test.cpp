// Precompiled cell libraries: instances connect their ports to the
// hierarchy and load their own numbered library (built by the tests); the
// engine evaluates cells at their cell times, passes pin changes on with
// their delays, turns outputs into VHDL transactions, and stops at the
// kernel's next VHDL event.
#include "cell_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "composite_values.h"
#include "foreign_calls.h"
#include "hierarchy.h"
#include "kernel_state.h"
#include "line_image.h"
#include "setup_file.h"

namespace {

using namespace line_image;
using test_image::dword;

constexpr uint8_t L0 = 2, L1 = 3;  // std_logic '0' and '1'

// A design with a block top, the type std_logic, and a process that waits
// 10 ns, so the kernel's next VHDL event is at 10 ns.
class cell_design : public line_builder {
public:
    cell_design() {
        w_.names.push_back({600, "top"});
        w_.names.push_back({601, "std_logic"});
        w_.hierarchy = test_image::block(600, "");
        w_.types = test_image::enum_type(601, {'U', 'X', '0', '1'});
        process_start(10);
        wait_return(0);
    }
};

// An evaluation record with one output and one input, and room for the
// output's fan-out list.
struct record_block {
    explicit record_block(void* routine, std::vector<std::pair<cell_record*, int32_t>> fanout = {}) {
        memory.assign(sizeof(cell_record) + 4 * (1 + 2 * fanout.size()), 0);
        cell_record* r = get();
        r->evaluate = reinterpret_cast<cell_routine>(routine);
        r->arguments[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(pins));
        r->pins = pins;
        r->outputs = 1;
        r->delays = delays;
        r->scheduled = kNoCellTime;
        r->fanout[0] = static_cast<int32_t>(fanout.size());
        for (size_t k = 0; k < fanout.size(); ++k) {
            r->fanout[1 + 2 * k] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(fanout[k].first));
            r->fanout[2 + 2 * k] = fanout[k].second;
        }
        pins[0] = {L0, 0, 0, 0, kNoCellTime};
        pins[1] = {L0, 0, 0, 0, kNoCellTime};
    }
    cell_record* get() { return reinterpret_cast<cell_record*>(memory.data()); }
    std::vector<uint8_t> memory;
    cell_pin pins[2];
    uint32_t delays[4] = {100, 100, 300, 500};  // pin 1: first 300, second 500
};

class cell_library_test : public line_image_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        load(cell_design());
        dir_.write("qnl1.so", read_file(CELL_LIBRARY_1));
        dir_.write("qnl2.so", read_file(CELL_LIBRARY_2));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override {
        renew(sim_state().cells.engine);
        EXPECT_EQ(chdir(cwd_), 0);
        line_image_test::TearDown();
    }

    // Initialises an instance of library `number` in top with ports a and y.
    bool instance(int32_t number, uint8_t* ports, const char* path = "@:top:cell") {
        std::string text = path;
        std::vector<int32_t> words(2 + 4);
        array_object* a = reinterpret_cast<array_object*>(words.data());
        a->data = &text[0];
        a->descriptor = 2 | (1 << 8);
        a->dims[0] = {1, 1, static_cast<int32_t>(text.size()), static_cast<int32_t>(text.size())};
        const double scale = 1000.0;  // femtoseconds per cell time unit
        uint32_t halves[2];
        memcpy(halves, &scale, 8);
        return run_with_recovery_point(
            [&] { init_qn_sim(a, 2, halves[0], halves[1], number, "a\0y\0", ports); });
    }
    template <class T>
    T* library_data(int number, const char* name) {
        shared_library* l = load_shared_library(("qnl" + std::to_string(number) + ".dll").c_str());
        return l ? static_cast<T*>(library_symbol(l, name)) : nullptr;
    }

    char cwd_[4096];
    uint8_t ports_[2] = {};
};

TEST_F(cell_library_test, each_instance_uses_the_library_of_its_number) {
    ASSERT_TRUE(instance(1, ports_));
    EXPECT_NE(lookup_path("top.a", nullptr), nullptr);
    EXPECT_NE(lookup_path("top.y", nullptr), nullptr);
    using number_routine = int (*)();
    EXPECT_EQ(reinterpret_cast<number_routine>(cell_export("library_number"))(), 1);
    ASSERT_TRUE(instance(2, ports_));
    EXPECT_EQ(reinterpret_cast<number_routine>(cell_export("library_number"))(), 2);
    EXPECT_EQ(*library_data<int>(1, "init_calls"), 1);
    EXPECT_EQ(*library_data<int>(2, "init_calls"), 1);
    const double scale = 1000.0;
    uint32_t halves[2];
    memcpy(halves, &scale, 8);
    EXPECT_EQ(*library_data<uint32_t>(2, "init_scale_low"), halves[0]);
    EXPECT_EQ(*library_data<uint32_t>(2, "init_scale_high"), halves[1]);
    EXPECT_EQ(cell_export("no_such_export"), nullptr);
    EXPECT_TRUE(hooks_.fatals.empty());
}

TEST_F(cell_library_test, missing_libraries_and_paths_are_fatal) {
    EXPECT_FALSE(instance(7, ports_));
    ASSERT_EQ(hooks_.fatals.size(), 1u);
    EXPECT_EQ(hooks_.fatals[0], "S0032 : cannot open shared library qnl7");
    EXPECT_FALSE(instance(1, ports_, "@:nowhere:cell"));
    EXPECT_FALSE(instance(1, ports_, "@ab"));  // shorter than what is cut off
    ASSERT_EQ(hooks_.fatals.size(), 3u);
    EXPECT_EQ(hooks_.fatals[1], "S0001 : Internal error: load_qn_interface");
    EXPECT_EQ(hooks_.fatals[2], "S0001 : Internal error: load_qn_interface");
}

TEST_F(cell_library_test, the_engine_passes_changes_on_and_drives_the_vhdl_signal) {
    ASSERT_TRUE(instance(1, ports_));
    void* gate = cell_export("gate");
    int* evaluations = library_data<int>(1, "evaluations");
    // source -> inverter -> a record that drives the VHDL signal.
    int32_t signal = 0;
    record_block driver(gate);
    driver.get()->vhdl_signal = reinterpret_cast<uint8_t*>(&signal);
    record_block inverter(gate, {{driver.get(), 1}});
    const cell_pin source = {L1, 0, 0, 0, kNoCellTime};

    // The input becomes '1' after the smaller delay of a pin in state '0'...
    schedule_pin(&source, 0, inverter.get(), 1);
    EXPECT_EQ(inverter.get()->scheduled, 300u);
    EXPECT_EQ(cell_start(), 300);
    EXPECT_EQ(*evaluations, 0);
    const uint32_t start = 0;
    EXPECT_EQ(cell_run(&start), -1);
    EXPECT_EQ(*evaluations, 1);
    EXPECT_EQ(inverter.pins[0].value, L0);  // '1' inverted
    EXPECT_EQ(cell_engine_time(), 300u);
    EXPECT_EQ(*library_data<uint32_t>(1, "lib_now"), 300u);
    // ...and the inverter's output change reached no VHDL signal: it was
    // '0' already. A '0' on the input makes it '1', which becomes a
    // transaction 300 ps after the run's start.
    const cell_pin low = {L0, 0, 0, 0, kNoCellTime};
    schedule_pin(&low, 1000, inverter.get(), 1);
    const uint32_t from = 1000;
    EXPECT_EQ(cell_run(&from), -1);
    EXPECT_EQ(*evaluations, 2);
    EXPECT_EQ(inverter.pins[0].value, L1);
    run_for(1 * ns);
    EXPECT_EQ(signal, L1);
    // A routine that returned -1 is not evaluated again without a change.
    EXPECT_EQ(cell_run(&from), -1);
    EXPECT_EQ(*evaluations, 2);
}

TEST_F(cell_library_test, a_run_stops_before_the_next_vhdl_event) {
    ASSERT_TRUE(instance(2, ports_));
    int* evaluations = library_data<int>(2, "evaluations");
    record_block buffer(cell_export("gate"));
    // Source flags choose the delay: bit 1 set with low bits 2 is the second.
    const cell_pin rising = {L1, 0, 2, 0, kNoCellTime};
    buffer.delays[3] = 20000;  // beyond the process's wait at 10 ns
    schedule_pin(&rising, 0, buffer.get(), 1);
    const uint32_t start = 0;
    EXPECT_EQ(cell_run(&start), 20000);
    EXPECT_EQ(*evaluations, 0);
    // Unloading the design empties the engine: nothing is left to run.
    unload_bin();
    EXPECT_EQ(buffer.get()->scheduled, kNoCellTime);
    EXPECT_EQ(cell_run(&start), -1);
}

}  // namespace
