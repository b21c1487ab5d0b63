// Long loops give back their temporaries each iteration: the design of the
// regress case loop_temporaries (100,000 iterations that each make
// temporaries, nested loops, `next`, a while loop) runs in this program, and
// the temporary arena's high-water mark shows that its memory stayed flat.
// The mark is the design's own use, the same on every kind of machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel_memory.h"
#include "line_image.h"
#include "run_tool.h"

namespace {

using namespace line_image;

class loop_temporaries_test : public line_image_test {};

TEST_F(loop_temporaries_test, the_arena_stays_within_a_few_blocks_however_long_the_loops_run) {
    const std::string name = "loop_temporaries";
    dir_.write(name + ".vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/regress/" + name + ".vhd"));
    const std::vector<std::vector<std::string>> steps = {
        {"velmor", name + ".vhd", name + ".an"},
        {"brisken", name + ".zq", name + ".an", name},
        {"tavex", name + ".zq", name + ".vx"},
    };
    for (const auto& s : steps) {
        const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir_.path());
        ASSERT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
    }
    ASSERT_EQ(load_bin(dir_.at(name + ".vx").c_str()), 1);
    init_kernel(nullptr, 0);
    ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    run_for(10 * ns);
    ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    // Both reports came: every loop ran to its end.
    ASSERT_EQ(hooks_.printed.size(), 2u);
    EXPECT_NE(hooks_.printed[1].find("acc = 4313353"), std::string::npos) << hooks_.printed[1];
    // Every iteration makes at least 32 bytes of temporaries: kept, the
    // first loop alone would hold 3 MB.
    EXPECT_LE(tmpmem_peak_bytes(), 4 * tmpmem_block_size);
}

}  // namespace
