// The batch simulator with a setup file: stimulus files drive a design's
// signals, watches and traces record them, and the dump file holds the
// histories; errors in the setup make the exit status 1.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dump_reader.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "signal_design.h"

namespace {

const std::string banner = "Tessaron Batch Version 6.0";

class kv_setup_test : public testing::Test {
protected:
    void SetUp() override {
        dir_.write("shift.vx", signal_design::design_image().bytes());
        dir_.write("clk.txt", "10ns + 20ns x 1\n20ns + 20ns x 0\n");
        dir_.write("wide.txt", "50ns 4660\n120ns 65535\n");
        dir_.write("data.txt", "0 5\n100ns 10\n");
    }
    RunResult kv(const std::vector<std::string>& args) { return run_tool(tool_path("kv"), args, dir_.path()); }

    ScratchDir dir_;
};

TEST_F(kv_setup_test, a_dump_holds_the_traced_and_watched_histories) {
    dir_.write("shift.env",
               "~dump shift.dmp\n"
               "top.clk trace\n"
               "top.wide watch\n"
               "top.data trace\n"
               "top.clk clk.txt\n"
               "top.wide wide.txt\n"
               "top.data data.txt\n");
    const RunResult r = kv({"200ns", "shift.vx", "shift.env"});
    ASSERT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out, banner + "\n");
    EXPECT_EQ(r.exit_code, 0);
    const dump_contents d = read_dump(dir_.read("shift.dmp"));
    ASSERT_TRUE(d.well_formed);
    std::string clk = "top.clk: 0=0";
    for (int t = 10; t <= 200; t += 10) clk += " " + std::to_string(t) + "=" + std::to_string(t / 10 % 2);
    // A 4-bit vector traced as itself is 4 bytes wide: its entries hold the
    // element bytes, leftmost first (0101 is 0x01000100).
    EXPECT_EQ(dump_text(d), "end 200\n" + clk +
                                "\n"
                                "top.wide: 120=65535\n"
                                "top.data: 0=" + std::to_string(0x01000100) + " 100=" + std::to_string(0x00010001) + "\n");
}

TEST_F(kv_setup_test, setup_and_stimulus_errors_are_reported_and_make_the_exit_status_1) {
    dir_.write("bad.env",
               "~dump bad.dmp\n"
               "top.nothing trace\n"
               "top.clk trace\n"
               "top.clk missing.txt\n");
    const RunResult r = kv({"-q", "50ns", "shift.vx", "bad.env"});
    ASSERT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out,
              "Error S0024 : Invalid selected name.\n"
              "Error S0005 : Could not open trace file.\n");
    EXPECT_EQ(r.exit_code, 1);
    // What could be applied was: the dump is still written.
    EXPECT_EQ(dump_text(read_dump(dir_.read("bad.dmp"))), "end 50\ntop.clk: 0=0\n");
}

TEST_F(kv_setup_test, a_missing_setup_file_makes_the_exit_status_1) {
    const RunResult r = kv({"-q", "10ns", "shift.vx", "absent.env"});
    EXPECT_EQ(r.out, "Error S0005 : Could not open startup file.\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(kv_setup_test, a_dump_file_that_cannot_be_created_ends_the_run) {
    dir_.write("nodir.env", "~dump no/such/dir/x.dmp\ntop.clk trace\n");
    const RunResult r = kv({"-q", "10ns", "shift.vx", "nodir.env"});
    EXPECT_EQ(r.out, "S0005 : Could not open dump file.\n");
    EXPECT_EQ(r.exit_code, 1);
}

// A dump file that can be made but not filled (here a file size limit of
// one block, below the dump of 500 clock changes but above what kv prints;
// its signal ignored, as a full disk gives none) is reported as a write
// failure with its cause, and no part of it stays.
TEST_F(kv_setup_test, a_dump_file_that_cannot_be_written_ends_the_run) {
    dir_.write("full.env", "~dump full.dmp\ntop.clk trace\ntop.clk clk.txt\n");
    const RunResult r = run_tool("/bin/sh",
                                 {"-c", "ulimit -f 1 && trap '' XFSZ && exec \"$0\" -q 10us shift.vx full.env",
                                  tool_path("kv")},
                                 dir_.path());
    EXPECT_EQ(r.out, "S0009 : Error writing file full.dmp: File too large.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir_.exists("full.dmp"));
}

// The dump replaces only an empty file or an earlier dump, never a file the
// run reads (the image, the setup file, a stimulus file) nor anything else
// such as a source, also through a link; the name is the rest of the line.
TEST_F(kv_setup_test, a_dump_replaces_only_an_earlier_dump) {
    const std::string source = "entity top is\nend top;\n";
    dir_.write("top.vhd", source);
    ASSERT_EQ(symlink("top.vhd", dir_.at("link.dmp").c_str()), 0);
    dir_.write("blank.env", "~dump d u.dmp\ntop.clk trace\n");
    ASSERT_EQ(kv({"-q", "10ns", "shift.vx", "blank.env"}).exit_code, 0);
    ASSERT_TRUE(dir_.exists("d u.dmp"));
    EXPECT_FALSE(dir_.exists("d"));
    const std::string earlier = dir_.read("d u.dmp");
    struct Case {
        std::string name;
        bool replaced;
    };
    const Case cases[] = {
        {"shift.vx", false}, {"run.env", false}, {"clk.txt", false}, {"top.vhd", false},
        {"link.dmp", false}, {"d u.dmp", true},  {"empty.dmp", true},
    };
    for (const Case& c : cases) {
        dir_.write("empty.dmp", "");
        dir_.write("run.env", "~dump " + c.name + "  \ntop.clk trace\ntop.clk clk.txt\n");
        const std::string before = dir_.read(c.name);
        const RunResult r = kv({"-q", "50ns", "shift.vx", "run.env"});
        ASSERT_EQ(abnormal_end(r), "") << c.name;
        if (c.replaced) {
            EXPECT_EQ(r.exit_code, 0) << c.name << r.out;
            EXPECT_EQ(dump_text(read_dump(dir_.read(c.name))), "end 50\ntop.clk: 0=0 10=1 20=0 30=1 40=0 50=1\n")
                << c.name;
        } else {
            EXPECT_EQ(r.out, "S0005 : Could not open dump file.\n") << c.name;
            EXPECT_EQ(r.exit_code, 1) << c.name;
            EXPECT_EQ(dir_.read(c.name), before) << c.name;
        }
    }
    EXPECT_EQ(dir_.read("top.vhd"), source);
}

}  // namespace
