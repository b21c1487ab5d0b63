// A design image of signals only for the hierarchy browser's tests, loaded
// and initialised through the kernel's own entry points: a bit, vectors of
// 8 and 4 bits, a record, a two-dimensional integer array, a block "sub"
// with an integer and a block "unknown" that the browser never shows.
#pragma once

#include <string>

#include "signal_design.h"

namespace browse_design {

using namespace test_image;
using namespace image_format;

// Where each signal's value lives in the image.
constexpr uint32_t clk_at = 0x300, v8_at = 0x310, v4_at = 0x320, rec_at = 0x330, grid_at = 0x340, s_at = 0x360,
                   hidden_at = 0x364;

using signal_design::bit_vector;
using signal_design::scalar;

inline std::string integer_type() { return scalar_type(kTypeInteger, 263); }

// The record: a (integer), r (real), b (bit).
inline std::string record_of_three() {
    return record_type(410, {{411, integer_type()}, {412, scalar_type(kTypeReal, 264)}, {413, scalar_type(kTypeBit, 132)}});
}

// grid: two rows of three integers, shown by the hierarchy as six elements.
inline object_record grid() {
    object_record r;
    r.name_id = 406;
    r.flags = kClassInteger | kFlagArray;
    r.direction = 1;
    r.left = 0;
    r.right = 5;
    r.value_word = grid_at + 1;
    r.type = array_type(414, {{1, 0, 1}, {1, 0, 2}}, integer_type());
    return r;
}

inline image_writer design_image() {
    image_writer w;
    w.data_size = 0x800;
    w.put(0x1000, std::string{'\xC3'} + std::string(15, '\x90'));
    w.names = {{400, "top"},    {401, "clk"},       {402, "v8"},     {403, "v4"},      {404, "rec"},
               {405, "sub"},    {406, "grid"},      {407, "s"},      {408, "unknown"}, {409, "hidden"},
               {410, "rec_t"},  {411, "a"},         {412, "r"},      {413, "b"},       {414, "grid_t"},
               {126, "bit_vector"}, {132, "bit"}, {263, "integer"}, {264, "real"}};
    // Siblings are written last first.
    const std::string children =
        block(408, object(scalar(409, hidden_at, kClassInteger, integer_type()))) +
        block(405, object(scalar(407, s_at, kClassInteger, integer_type()))) + object(grid()) +
        object(scalar(404, rec_at, kClassOther, record_of_three())) + object(bit_vector(403, 3, 0, v4_at)) +
        object(bit_vector(402, 7, 0, v8_at)) + object(scalar(401, clk_at, kClassBit, scalar_type(kTypeBit, 132)));
    w.hierarchy = block(400, children);
    return w;
}

// The signal design's fixture with this design's image.
class browse_design_test : public signal_design::signal_design_test {
protected:
    void start() {
        w = design_image();
        signal_design_test::start();
    }
};

}  // namespace browse_design
