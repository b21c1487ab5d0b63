// The analyzer's files under misuse: sources and outputs that are not
// regular files, an index update that fails over an earlier object file, and
// several runs updating one index at once.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Analyzer, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";
const std::string entity_source = "entity e is\nend;\n";
const std::string magic = "\x0D\xA3\x04\x42\xD7";

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("velmor"), args, dir.path(), {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}}, "",
                    60);
}

std::string real_path(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

int32_t entry_count(const std::string& index) {
    if (index.size() < 4) return -1;
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | (uint8_t)index[i];
    return (int32_t)n;
}

// A directory is no design file, whether named with its extension or found
// by the default one.
TEST(VelmorFiles, ADirectoryAsSourceIsAnError) {
    for (const char* name : {"d.vhd", "d"}) {
        ScratchDir dir;
        dir.mkdir("d.vhd");
        RunResult r = velmor(dir, {name});
        EXPECT_EQ(r.out, banner + "C0142 : Cannot open source file d.vhd.\n") << name;
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_TRUE(dir.files().empty()) << name;
    }
}

// An output that is a directory, a device or a FIFO is refused at once: it
// is neither replaced nor written (a FIFO would block the run).
TEST(VelmorFiles, AnOutputThatIsNotARegularFileIsRefused) {
    struct Case {
        std::string what;
        std::string output;  // relative to the scratch directory, or absolute
    };
    const Case cases[] = {{"directory", "sub"}, {"device", "/dev/null"}, {"FIFO", "pipe"}};
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("e.vhd", entity_source);
        dir.mkdir("sub");
        ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0600), 0);
        std::string shown = c.output[0] == '/' ? c.output : real_path(dir.path()) + "/" + c.output;
        RunResult r = velmor(dir, {"e.vhd", c.output});
        EXPECT_EQ(abnormal_end(r), "") << c.what;
        EXPECT_EQ(r.out, banner + "C0145 : Cannot create object file " + shown + ".\n") << c.what;
        EXPECT_EQ(r.exit_code, 1) << c.what;
        struct stat st;
        ASSERT_EQ(stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.what;
        ASSERT_EQ(lstat(dir.at("pipe").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.what;
        EXPECT_EQ(dir.files(), std::vector<std::string>{"e.vhd"}) << c.what;
    }
}

// An index (-O) or a registry that is a FIFO or a device is never read: a
// FIFO would block the run, a device could feed it for ever. The index is
// refused naming it; a registry that is no file counts as none.
TEST(VelmorFiles, AnIndexOrRegistryThatIsNotARegularFileIsNotRead) {
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string registry;
        std::string message;  // "" for a run that succeeds
    };
    const Case cases[] = {
        {"FIFO index", {"-Opipe.lib", "e.vhd"}, "no-registry.ini", "pipe.lib: not a regular file\n"},
        {"device index", {"-O/dev/null", "e.vhd"}, "no-registry.ini", "/dev/null: not a regular file\n"},
        {"FIFO registry", {"e.vhd"}, "pipe.lib", ""},
        {"device registry", {"e.vhd"}, "/dev/zero", ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("e.vhd", entity_source);
        ASSERT_EQ(mkfifo(dir.at("pipe.lib").c_str(), 0600), 0);
        const std::string registry = c.registry[0] == '/' ? c.registry : dir.at(c.registry);
        RunResult r = run_tool(tool_path("velmor"), c.args, dir.path(), {{"OXBURY_REGISTRY", registry}}, "", 60);
        EXPECT_EQ(abnormal_end(r), "") << c.what;
        if (c.message.empty()) {
            EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
            EXPECT_TRUE(dir.exists("e.an")) << c.what;
        } else {
            EXPECT_EQ(r.exit_code, 1) << c.what;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
            EXPECT_EQ(dir.files(), std::vector<std::string>{"e.vhd"}) << c.what;  // no object file
        }
    }
}

// A symbolic link as output is followed: the file it names gets the object
// file and the link stays a link. A link to nothing is refused.
TEST(VelmorFiles, AnOutputLinkIsFollowed) {
    ScratchDir dir;
    dir.write("e.vhd", entity_source);
    dir.write("objects/e.an", "");
    ASSERT_EQ(symlink("objects/e.an", dir.at("link.an").c_str()), 0);
    ASSERT_EQ(symlink("objects/none.an", dir.at("dangling.an").c_str()), 0);

    RunResult r = velmor(dir, {"e.vhd", "link.an"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    struct stat st;
    ASSERT_EQ(lstat(dir.at("link.an").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("objects/e.an").substr(0, 5), magic);

    r = velmor(dir, {"e.vhd", "dangling.an"});
    EXPECT_EQ(r.out, banner + "C0145 : Cannot create object file " + real_path(dir.path()) + "/dangling.an.\n");
    EXPECT_EQ(r.exit_code, 1);
    // No temporary file is left beside the link or its target.
    unlink(dir.at("link.an").c_str());
    unlink(dir.at("dangling.an").c_str());
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"e.vhd", "objects/e.an"}));
}

// When the index cannot be updated, the earlier object file and the index
// stay as they were, and the message names the index and the cause.
TEST(VelmorFiles, AFailedIndexUpdateKeepsTheEarlierObjectFile) {
    struct Case {
        std::string what;
        std::string index_option;
        std::string cause_line;
        std::string error_line;
    };
    const std::string damaged_index("\x01\0\0\0/w/f.an\xA8" "f\0g\xA9" "E\r\n", 19);
    const Case cases[] = {
        {"not an index", "-Onotes.txt", "notes.txt: not a library index file", "e.vhd(4): Error reading library file"},
        // Read, its entries could not be written back: damage, not a disk
        // that refuses to write.
        {"index with a NUL in a name", "-Odamaged.lib", "damaged.lib: not a library index file",
         "e.vhd(4): Error reading library file"},
        {"index in a missing directory", "-Onodir/w.lib", "nodir/w.lib: No such file or directory",
         "e.vhd(4): Error writing library file"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("e.vhd", entity_source);
        dir.write("notes.txt", "my notes\n");
        dir.write("damaged.lib", damaged_index);
        ASSERT_EQ(velmor(dir, {"e.vhd"}).exit_code, 0);
        const std::string earlier = dir.read("e.an");
        dir.write("e.vhd", "entity e is\n  generic (g : integer := 1);\nend;\n");

        RunResult r = velmor(dir, {c.index_option, "e.vhd"});
        EXPECT_EQ(r.exit_code, 1) << c.what;
        std::vector<std::string> lines = lines_of(r.out);
        ASSERT_GE(lines.size(), 4u) << r.out;
        EXPECT_EQ(lines[3], c.cause_line) << c.what;
        EXPECT_EQ(lines[4], c.error_line) << c.what;
        EXPECT_EQ(dir.read("e.an"), earlier) << c.what;
        EXPECT_EQ(dir.read("notes.txt"), "my notes\n") << c.what;
        EXPECT_EQ(dir.read("damaged.lib"), damaged_index) << c.what;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"damaged.lib", "e.an", "e.vhd", "notes.txt"})) << c.what;
    }
}

// Runs started together on one index all get their entries in: the index
// is locked from reading to renaming.
TEST(VelmorFiles, ConcurrentIndexUpdatesKeepEveryEntry) {
    const int runs = 6;
    ScratchDir dir;
    for (int i = 0; i < runs; ++i)
        dir.write("u" + std::to_string(i) + ".vhd",
                  "entity e" + std::to_string(i) + " is\nend;\npackage p" + std::to_string(i) + " is\nend;\n");
    std::vector<RunResult> results(runs);
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i)
        threads.emplace_back([&, i] { results[i] = velmor(dir, {"-Owork.lib", "u" + std::to_string(i) + ".vhd"}); });
    for (std::thread& t : threads) t.join();
    for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.out << abnormal_end(r);
    const std::string index = dir.read("work.lib");
    EXPECT_EQ(entry_count(index), 2 * runs);
    EXPECT_FALSE(dir.exists("work.lib.lock"));
    for (int i = 0; i < runs; ++i) {
        EXPECT_NE(index.find("\xA8" "e" + std::to_string(i) + "\xA9" "E"), std::string::npos) << i;
        EXPECT_NE(index.find("\xA8" "p" + std::to_string(i) + "\xA9" "P"), std::string::npos) << i;
    }
}

}  // namespace
