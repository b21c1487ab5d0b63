// Long loops give back their temporaries each iteration: designs of the
// regress cases run in this program, and the temporary arena's high-water
// mark shows that their memory stayed flat. The mark is the design's own
// use, the same on every kind of machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel_memory.h"
#include "kernel_state.h"
#include "line_image.h"
#include "run_tool.h"

namespace {

using namespace line_image;

class loop_temporaries_test : public line_image_test {
protected:
    // Builds the entity `top` of the regress file `file`, loads and
    // initialises it.
    void build_and_load(const std::string& file, const std::string& top) {
        dir_.write(file + ".vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/regress/" + file + ".vhd"));
        const std::vector<std::vector<std::string>> steps = {
            {"velmor", file + ".vhd", file + ".an"},
            {"brisken", top + ".zq", file + ".an", top},
            {"tavex", top + ".zq", top + ".vx"},
        };
        for (const auto& s : steps) {
            const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir_.path());
            ASSERT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
        }
        ASSERT_EQ(load_bin(dir_.at(top + ".vx").c_str()), 1);
        init_kernel(nullptr, 0);
        ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    }
};

// The release routine as generated code reaches it, counting its calls and
// those that found nothing made since the mark.
int release_calls = 0;
int needless_releases = 0;
void counting_release(void* mark) {
    ++release_calls;
    if (sim_state().arena.position == mark) ++needless_releases;
    _tmprelease(mark);
}

// 100,000 iterations that each make temporaries, nested loops, `next`, a
// while loop.
TEST_F(loop_temporaries_test, the_arena_stays_within_a_few_blocks_however_long_the_loops_run) {
    const std::string name = "loop_temporaries";
    ASSERT_NO_FATAL_FAILURE(build_and_load(name, name));
    run_for(10 * ns);
    ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    // Both reports came: every loop ran to its end.
    ASSERT_EQ(hooks_.printed.size(), 2u);
    EXPECT_NE(hooks_.printed[1].find("acc = 4313353"), std::string::npos) << hooks_.printed[1];
    // Every iteration makes at least 32 bytes of temporaries: kept, the
    // first loop alone would hold 3 MB.
    EXPECT_LE(tmpmem_peak_bytes(), 4 * tmpmem_block_size);
}

// A loop of 10,000 iterations of which one in seven makes a temporary of
// over 100 bytes: the release is called after exactly those iterations,
// never for an iteration that made nothing, and still gives their memory
// back.
TEST_F(loop_temporaries_test, a_loop_calls_the_release_only_after_iterations_that_made_temporaries) {
    ASSERT_NO_FATAL_FAILURE(build_and_load("loop_releases", "loop_release_sometimes"));
    release_calls = needless_releases = 0;
    set_kernel_word(kernel_abi::kKtTmprelease,
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&counting_release)));
    run_for(2 * ns);
    ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
    ASSERT_EQ(hooks_.printed.size(), 1u);
    EXPECT_NE(hooks_.printed[0].find("turns = 1428"), std::string::npos) << hooks_.printed[0];
    // Each of the 1,428 iterations that rotated the text is followed by one
    // that starts with the release.
    EXPECT_EQ(release_calls, 1428);
    EXPECT_EQ(needless_releases, 0);
    // Kept, the rotations alone would hold 1428 * 100 bytes, 18 blocks.
    EXPECT_LE(tmpmem_peak_bytes(), 2 * tmpmem_block_size);
}

}  // namespace
