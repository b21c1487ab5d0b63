// The elaborator's output under misuse: it replaces only an elaborated design
// file of an earlier run (or an empty file), never a file the user wrote,
// and a failed run leaves whatever was there before.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Elaborator, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";
const std::string top_source =
    "entity top is\n  port (a : in bit; b : out bit);\nend;\n"
    "architecture rtl of top is\nbegin\n  b <= a;\nend;\n";
const std::string other_source = "package other is\n  constant k : integer := 3;\nend;\n";

class BriskenOutput : public testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override {
        dir.write("top.vhd", top_source);
        dir.write("other.vhd", other_source);
        for (const char* source : {"top.vhd", "other.vhd"}) {
            RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", source}, dir.path(),
                                   {{"OXBURY_REGISTRY", dir.at("none.ini")}});
            ASSERT_EQ(r.exit_code, 0) << r.out;
        }
        ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0600), 0);
    }

    RunResult brisken(const std::vector<std::string>& args) {
        return run_tool(tool_path("brisken"), args, dir.path(), {{"OXBURY_REGISTRY", dir.at("none.ini")}}, "", 60);
    }
};

// Each of these names something that is not an elaborated design file:
// the run is refused before anything is written, and the file is kept.
TEST_F(BriskenOutput, AFileThatIsNotADesignFileIsNeverReplaced) {
    dir.write("notes.zq", "my notes\n");
    const std::vector<std::string> names = {"top.vhd", "work.lib", "other.an", "notes.zq", "sub", "pipe", "/dev/null"};
    dir.mkdir("sub");
    for (const std::string& name : names) {
        std::vector<std::string> files_before = dir.files();
        std::vector<std::string> contents;
        for (const std::string& f : files_before) contents.push_back(dir.read(f));
        RunResult r = brisken({name, "top", "top", "rtl"});
        EXPECT_EQ(abnormal_end(r), "") << name;
        EXPECT_EQ(r.out, banner + "Error C0145 : Can not create output file " + name + ".\n") << name;
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_EQ(dir.files(), files_before) << name;
        for (size_t i = 0; i < files_before.size(); ++i) EXPECT_EQ(dir.read(files_before[i]), contents[i]) << name;
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// An earlier design file is replaced by a run that succeeds, kept as it was
// by one that fails, and reached through a symbolic link.
TEST_F(BriskenOutput, AnEarlierDesignFileIsReplacedOnlyOnSuccess) {
    RunResult r = brisken({"out.zq", "top", "top", "rtl"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string design = dir.read("out.zq");
    ASSERT_FALSE(design.empty());

    r = brisken({"out.zq", "top", "top", "nosuch"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(dir.read("out.zq"), design);

    r = brisken({"out.zq", "top", "top", "rtl"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(dir.read("out.zq"), design);

    ASSERT_EQ(symlink("out.zq", dir.at("link.zq").c_str()), 0);
    r = brisken({"link.zq", "top", "top", "rtl"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    struct stat st;
    ASSERT_EQ(lstat(dir.at("link.zq").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("out.zq"), design);
    unlink(dir.at("link.zq").c_str());
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"other.an", "other.vhd", "out.zq", "top.an", "top.vhd",
                                                     "work.lib"}));
}

// An object file name that finds a directory or a FIFO is not an object
// file: the run ends with the usual message instead of reading nothing or
// waiting for a writer.
TEST_F(BriskenOutput, AnObjectFileThatIsNotARegularFileIsNotFound) {
    dir.mkdir("folder.an");
    ASSERT_EQ(mkfifo(dir.at("fifo.an").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        RunResult r = brisken({"out.zq", name, "top"});
        EXPECT_EQ(abnormal_end(r), "") << name;
        EXPECT_EQ(r.out, banner + "Error C0142 : Can not open file " + name + ".an.\n") << name;
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_FALSE(dir.exists("out.zq")) << name;
    }
}

}  // namespace
