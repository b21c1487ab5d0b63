// shelvar under misuse: inputs that are not regular files, and updates of
// one index by several programs at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner = "VHDL library utility v1.1\n";

RunResult run(const ScratchDir& dir, const std::string& program, const std::vector<std::string>& args) {
    return run_tool(tool_path(program), args, dir.path(),
                    {{"VHDLPATH", ""}, {"OXBURY_REGISTRY", dir.at("no-registry.ini")}}, "", 60);
}

int32_t entry_count(const std::string& index) {
    if (index.size() < 4) return -1;
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | (uint8_t)index[i];
    return (int32_t)n;
}

// A FIFO or a directory named as the object file or the index ends the run
// with a message; nothing waits for a writer and nothing is replaced.
TEST(ShelvarMisuse, InputsThatAreNotRegularFiles) {
    ScratchDir dir;
    dir.write("cpu.vhd", "entity cpu is\nend;\n");
    ASSERT_EQ(run(dir, "velmor", {"cpu.vhd"}).exit_code, 0);
    ASSERT_EQ(mkfifo(dir.at("fifo.an").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.at("fifo.lib").c_str(), 0600), 0);
    dir.mkdir("folder.lib");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"work", "fifo"}, banner + "Could not open object file fifo.\n"},
        {{"fifo", "cpu"}, banner + "Updating fifo.lib...\nfifo.lib: not a regular file\nError reading library file.\n"},
        {{"folder", "cpu"},
         banner + "Updating folder.lib...\nfolder.lib: not a regular file\nError reading library file.\n"},
    };
    for (const Case& c : cases) {
        RunResult r = run(dir, "shelvar", c.args);
        EXPECT_EQ(abnormal_end(r), "") << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        struct stat st;
        ASSERT_EQ(stat(dir.at("fifo.lib").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_FALSE(dir.exists("work.lib"));
    }
}

// shelvar and velmor -O started together on one index: every run's
// entries are in the index at the end.
TEST(ShelvarMisuse, ConcurrentUpdatesKeepEveryEntry) {
    const int pairs = 4;
    ScratchDir dir;
    for (int i = 0; i < pairs; ++i) {
        std::string n = std::to_string(i);
        dir.write("a" + n + ".vhd", "entity ea" + n + " is\nend;\n");
        dir.write("b" + n + ".vhd", "entity eb" + n + " is\nend;\n");
        ASSERT_EQ(run(dir, "velmor", {"b" + n + ".vhd"}).exit_code, 0);
    }
    std::vector<RunResult> results(2 * pairs);
    std::vector<std::thread> threads;
    for (int i = 0; i < pairs; ++i) {
        std::string n = std::to_string(i);
        threads.emplace_back([&, i, n] { results[2 * i] = run(dir, "velmor", {"-Owork.lib", "a" + n + ".vhd"}); });
        threads.emplace_back([&, i, n] { results[2 * i + 1] = run(dir, "shelvar", {"work", "b" + n}); });
    }
    for (std::thread& t : threads) t.join();
    for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.out << abnormal_end(r);
    const std::string index = dir.read("work.lib");
    EXPECT_EQ(entry_count(index), 2 * pairs);
    for (int i = 0; i < pairs; ++i)
        for (const char* prefix : {"ea", "eb"})
            EXPECT_NE(index.find("\xA8" + std::string(prefix) + std::to_string(i) + "\xA9" "E"), std::string::npos)
                << prefix << i;
}

}  // namespace
