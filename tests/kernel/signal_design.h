// A small design image of signals only, loaded and initialised through the
// kernel's own entry points: values change through stimulus transactions,
// so watches, traces, setup files and dump files are tested without any
// process code.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "capture_hooks.h"
#include "hierarchy.h"
#include "image_loader.h"
#include "image_writer.h"
#include "kernel_init.h"
#include "kernel_state.h"
#include "run_loop.h"
#include "scratch_dir.h"
#include "setup_file.h"
#include "watches.h"

namespace signal_design {

using namespace test_image;
using namespace image_format;

constexpr sim_time ns = 1000000;

// Where each signal's value lives in the image.
constexpr uint32_t clk_at = 0x300, data_at = 0x310, wide_at = 0x320, count_at = 0x340, level_at = 0x344,
                   x_at = 0x348, pair_at = 0x350, long_at = 0x360, hidden_at = 0x3A0;

inline object_record bit_vector(uint32_t name_id, int32_t left, int32_t right, uint32_t offset) {
    object_record r;
    r.name_id = name_id;
    r.flags = kClassBit | kFlagArray;
    r.direction = 0;
    r.left = left;
    r.right = right;
    r.value_word = offset + 1;
    r.type = array_type(126, {{0, right, left}}, scalar_type(kTypeBit, 132));
    return r;
}

inline object_record scalar(uint32_t name_id, uint32_t offset, uint8_t value_class, const std::string& type) {
    object_record r;
    r.name_id = name_id;
    r.flags = value_class;
    r.value_word = offset + 1;
    r.type = type;
    return r;
}

// top: clk (bit), data (bit_vector(3 downto 0)), wide (bit_vector(15
// downto 0)), count (integer), level (real), a generate block g(3) with x
// (integer), pair (an array of two integers), long (bit_vector(39 downto
// 0)), and a hidden object.
inline std::string design_hierarchy() {
    object_record pair;
    pair.name_id = 309;
    pair.flags = kClassInteger | kFlagArray;
    pair.left = 0;
    pair.right = 1;
    pair.value_word = pair_at + 1;
    pair.type = array_type(127, {{1, 0, 1}}, scalar_type(kTypeInteger, 263));
    // Siblings are written last first.
    const std::string children =
        object(scalar(308, hidden_at, kClassInteger, scalar_type(kTypeInteger, 263))) +
        object(bit_vector(310, 39, 0, long_at)) + object(pair) +
        block(306, object(scalar(307, x_at, kClassInteger, scalar_type(kTypeInteger, 263)))) +
        object(scalar(305, level_at, kClassReal, scalar_type(kTypeReal, 264))) +
        object(scalar(304, count_at, kClassInteger, scalar_type(kTypeInteger, 263))) +
        object(bit_vector(303, 15, 0, wide_at)) + object(bit_vector(302, 3, 0, data_at)) +
        object(scalar(301, clk_at, kClassBit, scalar_type(kTypeBit, 132)));
    return block(300, children);
}

// The image of that design: no processes, only the signals' storage.
inline image_writer design_image() {
    image_writer w;
    w.data_size = 0x800;
    w.put(0x1000, std::string{'\xC3'} + std::string(15, '\x90'));
    w.names = {{300, "top"},   {301, "clk"},  {302, "data"}, {303, "wide"},  {304, "count"},
               {305, "level"}, {306, "g(3)"}, {307, "x"},    {308, "unknown"}, {309, "pair"},
               {310, "long"},  {126, "bit_vector"}, {127, "pair_type"}, {132, "bit"},
               {263, "integer"}, {264, "real"}};
    w.hierarchy = design_hierarchy();
    return w;
}

class signal_design_test : public testing::Test {
protected:
    void SetUp() override { register_scheduler_imports(); }
    void TearDown() override {
        clear_kwatches();
        renew(sim_state().setup);
        unload_bin();
    }

    // Loads and initialises the design, applying a setup file when named.
    void start(const std::string& setup = "") {
        write_file(dir.at("top.vx"), w.bytes());
        ASSERT_EQ(load_bin(dir.at("top.vx").c_str()), 1);
        init_kernel(setup.empty() ? nullptr : dir.at(setup).c_str(), 0);
        ASSERT_TRUE(hooks.fatals.empty()) << hooks.fatals.front();
    }
    void run_for(sim_time duration) { run_kernel(&duration); }

    uint8_t* at(uint32_t offset) { return reinterpret_cast<uint8_t*>(image_base()) + offset; }
    interface_t* node(const char* path) { return lookup_path(path, nullptr); }

    ScratchDir dir;
    capture_hooks hooks;
    image_writer w = design_image();
};

}  // namespace signal_design
