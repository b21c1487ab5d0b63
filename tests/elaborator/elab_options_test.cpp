// The settings each option of the elaborator's command line leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elaborator.h"
#include "exit_cleanup.h"
#include "lib_search.h"
#include "messages.h"
#include "object_header.h"
#include "scratch_dir.h"

namespace {

// The defaults are the settings expected from a command line without options; the first case of
// EachOptionSetsItsSettings checks exactly that. Each case then changes only the fields its
// options should touch, so an option that also disturbs another setting fails the comparison.
struct Settings {
    int vhdl93 = 1, unit_detail = 2, unit_detail_auto = 1, delay_select = 2, opt_sdf = 0;
    std::string sdf_file, sdf_path;
    int fs = 0, fn = 0, fb = 0, rr = 0, ul = 0, si = 0, sr = 0, oa = 0, ss = 0, reduce_static = 1, optimize = 1;
    std::string library_path = "(none)";
    // A field added to the struct must be added here as well, or a wrong value in it passes
    // unnoticed, and to the output operator, or the failure text won't show it.
    bool operator==(const Settings& o) const {
        return vhdl93 == o.vhdl93 && unit_detail == o.unit_detail && unit_detail_auto == o.unit_detail_auto &&
               delay_select == o.delay_select && opt_sdf == o.opt_sdf && sdf_file == o.sdf_file &&
               sdf_path == o.sdf_path && fs == o.fs && fn == o.fn && fb == o.fb && rr == o.rr && ul == o.ul &&
               si == o.si && sr == o.sr && oa == o.oa && ss == o.ss && reduce_static == o.reduce_static &&
               optimize == o.optimize && library_path == o.library_path;
    }
};

// GoogleTest finds this operator by argument type and uses it to print both sides of a failed
// comparison; without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << "vhdl93=" << s.vhdl93 << " D=" << s.unit_detail << "/" << s.unit_detail_auto
              << " delay=" << s.delay_select << " sdf=" << s.opt_sdf << "[" << s.sdf_path << "|" << s.sdf_file
              << "] fs" << s.fs << " fn" << s.fn << " fb" << s.fb << " rr" << s.rr << " ul" << s.ul << " si"
              << s.si << " sr" << s.sr << " oa" << s.oa << " ss" << s.ss << " nrs" << s.reduce_static << " O"
              << s.optimize << " L=" << s.library_path;
}

// Takes a snapshot of the option globals. The strings are copied, so the result no longer depends
// on the argument vector that the search path option points into.
Settings current_settings() {
    Settings s;
    s.vhdl93 = vhdl93;
    s.unit_detail = unit_detail;
    s.unit_detail_auto = unit_detail_auto;
    s.delay_select = delay_select;
    s.opt_sdf = opt_sdf;
    s.sdf_file = sdf_file_name;
    s.sdf_path = sdf_instance_path;
    s.fs = opt_fs, s.fn = opt_fn, s.fb = opt_fb, s.rr = opt_rr, s.ul = opt_ul;
    s.si = opt_si, s.sr = opt_sr, s.oa = opt_oa, s.ss = opt_ss;
    s.reduce_static = reduce_static;
    s.optimize = optimize;
    // The option is a null pointer until -L is given, and a std::string can't be assigned from
    // null, so that state gets a text of its own, the same as the default in Settings.
    s.library_path = search_path_option ? search_path_option : "(none)";
    return s;
}

class ElabOptions : public ::testing::Test {
protected:
    // Writes an object file that holds a header and nothing more, which is enough for elab_options
    // to open it and take the source name from it. A failed ASSERT here makes GoogleTest skip the
    // test body.
    void SetUp() override {
        install_elab_variant();
        FILE* f = fopen(dir.at("top.an").c_str(), "wb");
        ASSERT_TRUE(f);
        vhdl93 = 0;  // a VHDL-87 object loads in either mode
        ASSERT_TRUE(write_object_header(f, "/src/top.vhd"));
        vhdl93 = 1;
        // The file must be closed before parse opens it again by name, as the header may still sit
        // in the stream's buffer.
        fclose(f);
    }
    // Runs elab_options on the arguments (kept alive for the search path
    // option, which points into them); returns its result and what it printed.
    int parse(std::vector<std::string>& args, std::string* printed) {
        // The settings are globals and a test parses many command lines in one process. Without
        // the reset, -87 in one case would still hold in the next.
        reset_elab_options();
        error_count = 0;
        std::vector<char*> argv;
        // elab_options takes writable character pointers, hence the non-const vector. The array
        // has no program name in front and no null at its end: entry 0 is the first real argument.
        // Changing args afterwards could leave the pointers dangling.
        for (std::string& a : args) argv.push_back(&a[0]);
        testing::internal::CaptureStdout();
        int ok = elab_options((int)argv.size(), argv.data());
        *printed = testing::internal::GetCapturedStdout();
        return ok;
    }
    ScratchDir dir;
};

// Expected in front of everything else, on accepted and refused command lines alike.
const char banner[] = "Korvane-QRX VHDL Elaborator, version 1.0\nCopyright (C) Oxbury. All rights reserved.\n";

TEST_F(ElabOptions, EachOptionSetsItsSettings) {
    struct Case {
        std::vector<std::string> options;
        // A plain function pointer, so the lambdas in the table can't capture anything; they edit
        // the default Settings handed to them.
        void (*expect)(Settings&);
    };
    // Some rows pin down less obvious rules. -D without a digit means 0, and repeating -D is fine
    // while the values agree. The argument after -sdf is taken as it stands, even when it looks
    // like an option, and is split at its first equals sign: a.b=c=d.sdf gives path a.b and file
    // c=d.sdf, while =x.sdf gives an empty path. -sim sets both fs and fn, and -si sets sr too.
    const Case cases[] = {
        {{}, [](Settings&) {}},
        {{"-87"}, [](Settings& s) { s.vhdl93 = 0; }},
        {{"-87xyz"}, [](Settings& s) { s.vhdl93 = 0; }},
        {{"-D0"}, [](Settings& s) { s.unit_detail = 0, s.unit_detail_auto = 0; }},
        {{"-D1"}, [](Settings& s) { s.unit_detail = 1, s.unit_detail_auto = 0; }},
        {{"-D2"}, [](Settings& s) { s.unit_detail = 2, s.unit_detail_auto = 0; }},
        {{"-D1", "-D1"}, [](Settings& s) { s.unit_detail = 1, s.unit_detail_auto = 0; }},
        {{"-D", "-D0"}, [](Settings& s) { s.unit_detail = 0, s.unit_detail_auto = 0; }},
        {{"-D"}, [](Settings& s) { s.unit_detail = 0, s.unit_detail_auto = 0; }},
        {{"-Lone;two"}, [](Settings& s) { s.library_path = "one;two"; }},
        {{"-Lfirst", "-Lsecond"}, [](Settings& s) { s.library_path = "second"; }},
        {{"-sdf", "chip.sdf"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_file = "chip.sdf"; }},
        {{"-sdf", "top/u1=chip.sdf"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_path = "top/u1", s.sdf_file = "chip.sdf"; }},
        {{"-sdf", "a.b=c=d.sdf"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_path = "a.b", s.sdf_file = "c=d.sdf"; }},
        {{"-sdf", "=x.sdf"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_file = "x.sdf"; }},
        {{"-sdf", "-x"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_file = "-x"; }},
        {{"-sdf", "-max"}, [](Settings& s) { s.opt_sdf = 1, s.sdf_file = "-max"; }},
        {{"-min"}, [](Settings& s) { s.delay_select = 1; }},
        {{"-avg"}, [](Settings& s) { s.delay_select = 2; }},
        {{"-max"}, [](Settings& s) { s.delay_select = 3; }},
        {{"-max", "-max"}, [](Settings& s) { s.delay_select = 3; }},
        {{"-sim"}, [](Settings& s) { s.fs = 1, s.fn = 1; }},
        {{"-fs"}, [](Settings& s) { s.fs = 1; }},
        {{"-fn"}, [](Settings& s) { s.fn = 1; }},
        {{"-fb"}, [](Settings& s) { s.fb = 1; }},
        {{"-sim", "-fn"}, [](Settings& s) { s.fs = 1, s.fn = 1; }},
        {{"-rr"}, [](Settings& s) { s.rr = 1; }},
        {{"-ul"}, [](Settings& s) { s.ul = 1; }},
        {{"-si"}, [](Settings& s) { s.si = 1, s.sr = 1; }},
        {{"-sr"}, [](Settings& s) { s.sr = 1; }},
        {{"-oa"}, [](Settings& s) { s.oa = 1; }},
        {{"-nrs"}, [](Settings& s) { s.reduce_static = 0; }},
        {{"-ss"}, [](Settings& s) { s.ss = 1; }},
        {{"-nss"}, [](Settings& s) { s.ss = 0; }},
        {{"-ss", "-ss"}, [](Settings& s) { s.ss = 1; }},
        // Of -ss and -nss, and of -min, -avg and -max, the last one wins.
        {{"-ss", "-nss"}, [](Settings& s) { s.ss = 0; }},
        {{"-nss", "-ss"}, [](Settings& s) { s.ss = 1; }},
        {{"-min", "-max"}, [](Settings& s) { s.delay_select = 3; }},
        {{"-max", "-avg"}, [](Settings& s) { s.delay_select = 2; }},
        {{"-O0"}, [](Settings& s) { s.optimize = 0; }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        // The positional arguments follow the options. The entity also becomes a path here, which
        // does no harm because this test doesn't look at the entity name.
        for (const char* p : {"out.zq", "top.an", "top"}) args.push_back(dir.at(p));
        std::string printed;
        std::string label;
        for (auto& o : c.options) label += o + " ";
        EXPECT_EQ(parse(args, &printed), 1) << label;
        EXPECT_EQ(printed, banner) << label;
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(current_settings(), expected) << label;
        // This name comes from the header written in SetUp, so it shows that the object file was
        // really read.
        EXPECT_EQ(source_file_name, "/src/top.vhd") << label;
        // Closes the streams this case opened, before the next case opens the same files.
        elab_cleanup();
    }
}

// Options that contradict each other or ask for what does not exist, and
// more arguments than the command line has places for, are refused before
// any file is opened.
TEST_F(ElabOptions, ContradictionsAndExtraArgumentsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string tail[] = {"out.zq", "top.an", "top"};
    // The message names the later option as the invalid one and the earlier one as the reason. The
    // digits after -D are judged as a whole: 12abc is refused although it starts with 1, and
    // 99999999999 is refused although it doesn't fit 32 bits.
    const Case cases[] = {
        {{"-fn", "-fb"}, "Error C0189 : Invalid option -fb: -fn was given."},
        {{"-sim", "-fb"}, "Error C0189 : Invalid option -fb: -sim was given."},
        {{"-D0", "-D1"}, "Error C0189 : Invalid option -D1: -D0 was given."},
        {{"-D9"}, "Error C0189 : Invalid option -D9: the unit detail is 0, 1 or 2."},
        {{"-D12abc"}, "Error C0189 : Invalid option -D12abc: the unit detail is 0, 1 or 2."},
        {{"-D-1"}, "Error C0189 : Invalid option -D-1: the unit detail is 0, 1 or 2."},
        {{"-D99999999999"}, "Error C0189 : Invalid option -D99999999999: the unit detail is 0, 1 or 2."},
        {{"out.zq", "top.an", "top", "rtl", "extra"},
         "usage: brisken [options] <output> <library/object filename> <entity> [architecture]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Rows with one or two arguments hold options only and get the three positional arguments
        // added, so -fn -fb becomes five arguments. The last row brings its own. A new row with
        // three or more options would have to list the positional arguments itself.
        if (args.size() < 3) args.insert(args.end(), std::begin(tail), std::end(tail));
        // A dot marks a file name to be moved into the scratch directory; options and unit names
        // in the table must therefore contain none.
        for (std::string& a : args)
            if (a.find(".") != std::string::npos) a = dir.at(a);
        std::string printed;
        EXPECT_EQ(parse(args, &printed), 0) << c.message;
        EXPECT_EQ(printed, banner + c.message + "\n");
        elab_cleanup();
    }
    // No out.zq after any of the cases: the refusal came before the output was created.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"top.an"}));
}

TEST_F(ElabOptions, PositionalArguments) {
    struct Case {
        std::vector<std::string> tail;  // after output and object file
        std::string entity;
        bool has_architecture;
        std::string architecture;
    };
    const Case cases[] = {
        {{"top"}, "top", false, ""},
        {{"top", "rtl"}, "top", true, "rtl"},
    };
    for (const Case& c : cases) {
        // The object file is given without its extension. The argument is kept as typed, while the
        // name that is opened gets .an added, matching the file from SetUp.
        std::vector<std::string> args = {"-min", dir.at("out.zq"), dir.at("top")};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        std::string printed;
        EXPECT_EQ(parse(args, &printed), 1);
        EXPECT_EQ(output_name, dir.at("out.zq"));
        EXPECT_EQ(object_file_argument, dir.at("top"));
        EXPECT_EQ(object_file_name, dir.at("top.an"));
        EXPECT_EQ(top_entity_name, c.entity);
        // The flag tells an architecture that was left out from one that was named; the name alone
        // is empty in the first case.
        EXPECT_EQ(has_architecture_name, c.has_architecture);
        EXPECT_EQ(top_architecture_name, c.architecture);
        EXPECT_TRUE(object_file_stream != nullptr);
        EXPECT_TRUE(design_output.stream != nullptr);
        elab_cleanup();
        EXPECT_TRUE(object_file_stream == nullptr);
        EXPECT_TRUE(design_output.stream == nullptr);
    }
    // The output is created beside its final name and appears only when
    // committed; a run that ends early leaves nothing.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"top.an"}));
}

// A fatal error after the output was created leaves no output of this run;
// a file of that name from before the run (here an empty one, which the run
// may replace) stays as it was.
TEST_F(ElabOptions, FatalErrorLeavesNoOutput) {
    FILE* earlier = fopen(dir.at("out.zq").c_str(), "wb");
    ASSERT_TRUE(earlier);
    fclose(earlier);
    std::vector<std::string> args = {dir.at("out.zq"), dir.at("top"), "top"};
    std::string printed;
    ASSERT_EQ(parse(args, &printed), 1);
    testing::internal::CaptureStdout();
    // fatal_error doesn't return, so the step's 0 is never the result; run_or_clean_up calls
    // elab_cleanup and gives 1 instead.
    int code = run_or_clean_up(
        [] {
            fatal_error("C0034 : Internal error in scan");
            return 0;
        },
        elab_cleanup);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, "Error C0034 : Internal error in scan.\nError Aborting compile.\n");
    EXPECT_EQ(elab_exit_code(), 1);
    // The temporary output that parse opened is gone, and the earlier out.zq is still there.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"out.zq", "top.an"}));
    EXPECT_EQ(dir.read("out.zq"), "");
}

}  // namespace
