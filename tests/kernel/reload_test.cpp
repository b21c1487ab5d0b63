// Loading one design after another in one program: the first leaves a
// watch, a breakpoint with its process stopped there, pending waits and an
// open file behind; the next design starts as in a fresh program (time 0,
// none of them, the same output), and the first one's file is complete on
// disk. A restart of the same design keeps the user's watch and breakpoint
// but runs the design over from its start.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_objects.h"
#include "kernel_state.h"
#include "line_image.h"
#include "run_tool.h"
#include "setup_file.h"
#include "source_lines.h"
#include "watches.h"

namespace {

using namespace line_image;

// The line of tests/kernel/fixtures/reload_writer.vhd that assigns the count,
// after the line for this round has been written.
constexpr int kAssignLine = 17;

class reload_test : public line_image_test {
protected:
    void SetUp() override {
        line_image_test::SetUp();
        // The writer opens its file by a relative name: it lands in the scratch folder.
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home_ = here;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        compile("reload_writer", "writer");
        compile("reload_counter", "counter");
    }
    void TearDown() override {
        line_image_test::TearDown();
        EXPECT_EQ(chdir(home_.c_str()), 0);
    }

    void compile(const std::string& name, const std::string& entity) {
        dir_.write(name + ".vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/kernel/fixtures/" + name + ".vhd"));
        const std::vector<std::vector<std::string>> steps = {
            {"velmor", name + ".vhd"},
            {"brisken", name + ".zq", name + ".an", entity},
            {"tavex", "-g", name + ".zq", name + ".vx"},
        };
        for (const auto& s : steps) {
            const RunResult r = run_tool(tool_path(s[0]), {s.begin() + 1, s.end()}, dir_.path());
            ASSERT_EQ(r.exit_code, 0) << s[0] << ": " << r.out << r.err;
        }
    }

    void start(const std::string& name, int restart) {
        hooks_.printed.clear();
        ASSERT_EQ(load_bin(dir_.at(name + ".vx").c_str()), 1);
        init_kernel(nullptr, restart);
        ASSERT_TRUE(hooks_.fatals.empty()) << hooks_.fatals.front();
        ASSERT_EQ(run_state().kernel_state, kernel_abi::kStateReady);
    }

    // The writer's assignment line as the source view names it.
    std::string assign_position() const {
        int count = 0;
        const char** files = source_file_list(&count);
        std::string file = count == 1 ? files[0] : "";
        free(files);
        return file + ":" + std::to_string(kAssignLine);
    }

    // Watches the writer's count and stops it at its assignment. Its first
    // round ran in the initialisation: it stops at 1 ns, in its second
    // round, with two lines written to its open file.
    std::string stop_the_writer_in_its_second_round() {
        EXPECT_EQ(add_kwatch(lookup_path("count", nullptr), 1), 1);
        const std::string breakpoint = add(assign_position().c_str());
        EXPECT_EQ(breakpoint, assign_position());
        run_for(100 * ns);
        EXPECT_TRUE(stopped_at_breakpoint());
        EXPECT_EQ(current_time(), 1 * ns);
        return breakpoint;
    }

    // What the design printed from its initialisation on.
    std::vector<std::string> run_to_end() {
        run_for(100 * ns);
        EXPECT_TRUE(hooks_.errors.empty());
        return hooks_.printed;
    }

    static int open_file_records() {
        int n = 0;
        for (const file_record* r = sim_state().files.file_table; r; r = r->next) ++n;
        return n;
    }

    std::string home_;
};

TEST_F(reload_test, a_new_design_starts_clean_after_one_with_watches_breakpoints_and_an_open_file) {
    start("reload_counter", 0);
    const std::vector<std::string> fresh = run_to_end();
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_NE(fresh[0].find("s=0 at 0 fs"), std::string::npos) << fresh[0];
    EXPECT_NE(fresh[3].find("s=3 at 3000000 fs"), std::string::npos) << fresh[3];
    unload_bin();

    start("reload_writer", 0);
    const std::string breakpoint = stop_the_writer_in_its_second_round();
    ASSERT_NE(watch_list(), nullptr);
    EXPECT_EQ(open_file_records(), 3);  // standard input, standard output, the writer's

    unload_bin();
    // The writer's file was closed with its design: all it wrote is on disk.
    EXPECT_EQ(dir_.read("writer_out.txt"), "1\n2\n");

    start("reload_counter", 0);
    EXPECT_EQ(current_time(), 0u);
    EXPECT_EQ(run_state().reached_time, 0u);
    EXPECT_FALSE(run_state().halt_flag);
    EXPECT_EQ(watch_list(), nullptr);
    EXPECT_FALSE(stopped_at_breakpoint());
    EXPECT_FALSE(find_breakpoint(breakpoint.c_str()));
    EXPECT_TRUE(follow_breakpoint_list().empty());
    EXPECT_EQ(open_file_records(), 2);
    EXPECT_EQ(sim_state().files.last_id, 2);
    EXPECT_EQ(run_to_end(), fresh);
}

TEST_F(reload_test, a_restart_keeps_the_users_watch_breakpoint_and_options_and_runs_the_design_over) {
    start("reload_writer", 0);
    const std::string breakpoint = stop_the_writer_in_its_second_round();
    sim_options().severity_threshold = 2;

    unload_bin();
    start("reload_writer", 1);
    EXPECT_EQ(current_time(), 0u);
    EXPECT_FALSE(stopped_at_breakpoint());
    ASSERT_NE(watch_list(), nullptr);
    EXPECT_STREQ(watch_list()->name, "count");
    EXPECT_EQ(watch_list()->next, nullptr);
    EXPECT_TRUE(find_breakpoint(breakpoint.c_str()));
    EXPECT_EQ(sim_options().severity_threshold, 2);
    EXPECT_EQ(open_file_records(), 3);

    // The same stops again, from the start: the file starts over too.
    run_for(100 * ns);
    EXPECT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(current_time(), 1 * ns);
    run_for(100 * ns);
    EXPECT_TRUE(stopped_at_breakpoint());
    EXPECT_EQ(current_time(), 2 * ns);
    unload_bin();
    EXPECT_EQ(dir_.read("writer_out.txt"), "1\n2\n3\n");
    sim_options().severity_threshold = 0;
}

}  // namespace
