// Elaborating whole designs with brisken, as a user runs it: the top unit
// chosen, the units loaded, the design written, and the failures that must
// leave no design file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utime.h>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Elaborator, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/fixtures/design/" + name);
}

class Elaborate : public ::testing::Test {
protected:
    ScratchDir dir;

    // Analyses the fixtures, in order, into the library indexed by work.lib.
    void analyse(const std::vector<std::string>& names) {
        for (const std::string& n : names) analyse_as(n, n);
    }
    // Analyses a fixture written under another source name.
    void analyse_as(const std::string& fixture_name, const std::string& source) {
        dir.write(source, fixture(fixture_name));
        RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", source}, dir.path());
        ASSERT_EQ(r.exit_code, 0) << source << "\n" << r.out;
    }
    RunResult brisken(const std::vector<std::string>& args) {
        return run_tool(tool_path("brisken"), args, dir.path());
    }
    std::string dump(const std::string& design_file) {
        RunResult r = run_tool(tool_path("zqdump"), {design_file}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        return r.out;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The progress lines of a run, without the banner.
std::string progress(const RunResult& r) {
    return r.out.compare(0, banner.size(), banner) == 0 ? r.out.substr(banner.size()) : r.out;
}

}  // namespace

// A design of two packages (p uses q) and a process calling a package
// function twice: the packages are loaded on demand, the function body is
// written once, and the units of the top file that the design does not use
// (a package, an entity and its architecture) are left out.
TEST_F(Elaborate, FlatDesignWithPackages) {
    analyse({"pkg_q.vhd", "pkg_p.vhd", "pkg_top.vhd"});
    dir.write("flat.zq", "");  // an empty file may be replaced
    RunResult r = brisken({"flat.zq", "pkg_top.an", "flat"});
    EXPECT_EQ(progress(r), "Design elaboration:\nloading pkg_top.an\nloading " + dir.at("pkg_p") + "\nloading " +
                               dir.at("pkg_q") + "\ndone\n");
    EXPECT_EQ(r.exit_code, 0);
    std::string text = dump("flat.zq");
    // p uses q: p's objects stand before q's in the global package, each
    // package's in its own list order.
    EXPECT_EQ(text.substr(0, text.find("code\n")),
              "unit architecture rtl\nunit entity flat\nunit package global\n"
              "  object p_start\n  object q_limit\n  object q_shared\n");
    std::vector<std::string> heads;
    for (const std::string& line : lines_of(text))
        if (!line.empty() && line[0] != ' ') heads.push_back(line);
    EXPECT_EQ(heads, (std::vector<std::string>{"unit architecture rtl", "unit entity flat", "unit package global",
                                               "code", "package global", "subprogram twice", "entity flat",
                                               "architecture rtl"}))
        << text;
    // TEXTIO's WRITE and WRITELINE need no body of their own.
    EXPECT_TRUE(contains(text, "procedure_call " + dir.at("pkg_top.vhd") + ":27 procedure=write")) << text;
    EXPECT_FALSE(contains(text, "unused")) << text;
    EXPECT_FALSE(contains(text, "spare")) << text;
}

// Which unit the command line names: the architecture given, the entity's
// most recently analysed architecture, an entity analysed into another
// object file, and the refusals. No refused run leaves an output.
TEST_F(Elaborate, TopUnitSelection) {
    analyse({"two_archs.vhd", "open_generic.vhd", "unbound_top_generate.vhd", "split_entity.vhd", "split_arch.vhd"});
    struct Case {
        std::vector<std::string> names;  // entity [architecture]
        std::string object_file;
        std::string progress;            // after "Design elaboration:" and "loading <object file>"
        std::string architecture;        // of the design written; empty when refused
    };
    const std::string not_found = "Error C0187 : The architecture was not found.\n";
    const std::string failed = "There were errors, elaboration failed.\n";
    const Case cases[] = {
        {{"pick", "first"}, "two_archs.an", "done\n", "first"},
        {{"pick"}, "two_archs.an", "done\n", "second"},
        // Names match in any case; the design takes the command line's spelling.
        {{"PICK", "Second"}, "two_archs.an", "done\n", "Second"},
        {{"pick", "third"}, "two_archs.an", not_found + failed, ""},
        {{"nothing"}, "two_archs.an", not_found + failed, ""},
        // A configuration names its architecture, not another one.
        {{"pick_cfg", "first"}, "two_archs.an", not_found + failed, ""},
        // A configuration as the top unit elaborates the architecture it configures.
        {{"pick_cfg"}, "two_archs.an", "done\n", "first"},
        {{"needs_width"}, "open_generic.an",
         "Error C0188 : The architecture has unbound generics or instantiations.\n" + failed, ""},
        // An unbound instance of the top in a generate that makes a block.
        {{"top_generate"}, "unbound_top_generate.an",
         "Error C0188 : The architecture has unbound generics or instantiations.\n" + failed, ""},
        {{"split"}, "split_arch.an", "loading " + dir.at("split_entity.an") + "\ndone\n", "rtl"},
        {{"split", "rtl"}, "split_arch.an", "loading " + dir.at("split_entity.an") + "\ndone\n", "rtl"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"top.zq", c.object_file};
        args.insert(args.end(), c.names.begin(), c.names.end());
        std::string label = c.names[0] + " " + (c.names.size() > 1 ? c.names[1] : "");
        // An empty file stands for an earlier output: a failed run leaves it
        // as it was, a run that succeeds replaces it.
        dir.write("top.zq", "");
        RunResult r = brisken(args);
        EXPECT_EQ(progress(r), "Design elaboration:\nloading " + c.object_file + "\n" + c.progress) << label;
        EXPECT_EQ(r.exit_code, c.architecture.empty() ? 1 : 0) << label;
        if (c.architecture.empty()) {
            EXPECT_EQ(dir.read("top.zq"), "") << label;
        } else {
            EXPECT_TRUE(contains(dump("top.zq"), "unit architecture " + c.architecture + "\n")) << label;
        }
    }
}

// The generic of the entity analysed into another file keeps its default
// and is folded as a constant into the delay.
TEST_F(Elaborate, TopGenericsAreConstants) {
    analyse({"split_entity.vhd", "split_arch.vhd"});
    RunResult r = brisken({"split.zq", "split_arch.an", "split"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(contains(dump("split.zq"), "@#3e+06]")) << dump("split.zq");
}

// A package re-analysed without the signal that its user drives, and made
// to look older than that user: the reference cannot be resolved, the run
// stops with the internal error, and the design file of the earlier run is
// left as it was.
TEST_F(Elaborate, UnresolvableExternalReference) {
    analyse_as("ext_pkg_v1.vhd", "ext_pkg.vhd");
    analyse({"ext_top.vhd"});
    RunResult good = brisken({"ext.zq", "ext_top.an", "ext_top"});
    ASSERT_EQ(good.exit_code, 0) << good.out;
    const std::string earlier = dir.read("ext.zq");
    analyse_as("ext_pkg_v2.vhd", "ext_pkg.vhd");
    struct utimbuf old_times = {1000000000, 1000000000};
    ASSERT_EQ(utime(dir.at("ext_pkg.an").c_str(), &old_times), 0);
    RunResult r = brisken({"ext.zq", "ext_top.an", "ext_top"});
    const std::string at = dir.at("ext_top.vhd") + "(8) : ";
    EXPECT_EQ(progress(r), "Design elaboration:\nloading ext_top.an\nloading " + dir.at("ext_pkg") + "\n" + at +
                               "Error C0179 : Invalid object file.\n  unresolved reference to " + dir.at("ext_pkg.an") +
                               ".shared_bit (damaged or written by another version)\n" + at + "Error Aborting compile.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("ext.zq"), earlier);
}

// The same package, newer than its user: the user must be analysed again.
TEST_F(Elaborate, PackageNewerThanItsUser) {
    analyse_as("ext_pkg_v1.vhd", "ext_pkg.vhd");
    analyse({"ext_top.vhd"});
    struct utimbuf old_times = {1000000000, 1000000000};
    ASSERT_EQ(utime(dir.at("ext_top.an").c_str(), &old_times), 0);
    RunResult r = brisken({"ext.zq", "ext_top.an", "ext_top"});
    EXPECT_EQ(progress(r), "Design elaboration:\nloading ext_top.an\nError C0186 : ext_top.an must be remade to be "
                           "consistent with " + dir.at("ext_pkg.an") + ".\nError Aborting compile.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("ext.zq"));
}

// A package analysed again after the body of its own file: the body must
// be analysed again too, as the time stamps show; analysed again it loads.
TEST_F(Elaborate, PackageBodyOlderThanItsPackage) {
    analyse({"body_pkg.vhd", "body_pkg_body.vhd", "body_user.vhd"});
    struct utimbuf old_times = {1000000000, 1000000000};
    ASSERT_EQ(utime(dir.at("body_pkg_body.an").c_str(), &old_times), 0);
    RunResult r = brisken({"user.zq", "body_user.an", "body_user"});
    EXPECT_EQ(progress(r), "Design elaboration:\nloading body_user.an\nloading " + dir.at("body_pkg") +
                               "\nError C0186 : " + dir.at("body_pkg_body") + " must be remade to be consistent with " +
                               dir.at("body_pkg.an") + ".\nError Aborting compile.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.exists("user.zq"));
    analyse({"body_pkg_body.vhd"});
    RunResult again = brisken({"user.zq", "body_user.an", "body_user"});
    EXPECT_EQ(again.exit_code, 0) << again.out;
}

// The example design on the IEEE library: the IEEE packages are loaded from
// the build's library, their declarations that the design's object files
// hold copies of are written once, as the loaded ones.
TEST_F(Elaborate, ExampleCounterOnTheIeeeLibrary) {
    for (const char* name : {"counter_pkg.vhd", "counter.vhd"}) {
        dir.write(name, read_file(std::string(TESTS_SOURCE_DIR) + "/../examples/" + name));
        RunResult a = run_tool(tool_path("velmor"), {"-Owork.lib", name}, dir.path());
        ASSERT_EQ(a.exit_code, 0) << a.out;
    }
    RunResult r = brisken({"counter.zq", "counter.an", "counter"});
    const std::string lib = std::string(SUITE_BUILD_DIR) + "/lib/";
    EXPECT_EQ(progress(r), "Design elaboration:\nloading counter.an\nloading " + lib + "stdlogic\nloading " + lib +
                               "numeric_std\nloading " + dir.at("counter_pkg") + "\ndone\n");
    ASSERT_EQ(r.exit_code, 0);
    std::string text = dump("counter.zq");
    EXPECT_TRUE(contains(text, "subprogram rising_edge\n")) << text;
    EXPECT_TRUE(contains(text, "process " + dir.at("counter.vhd") + ":16 process=<k43> sensitivity=[rst clk]")) << text;
}

// The options on the flat design: those whose steps this version has
// elaborate it; those that need later stages name what they need, exit 1
// and write nothing.
TEST_F(Elaborate, OptionsOnAFlatDesign) {
    analyse({"pkg_q.vhd", "pkg_p.vhd", "pkg_top.vhd"});
    struct Case {
        std::vector<std::string> options;
        std::string message;  // empty: the design is written
    };
    const Case cases[] = {
        {{"-D0"}, ""},
        {{"-D1"}, ""},
        {{"-nrs"}, ""},
        {{"-O0"}, ""},
        {{"-fn"}, ""},
        {{"-fb"}, ""},
        {{"-rr"}, ""},
        {{"-sr"}, ""},
        {{"-ul"}, ""},  // no loop to unroll
        {{"-sim"}, ""},
        {{"-fs"}, ""},
        {{"-ss"}, ""},
        {{"-si"}, ""},
        {{"-oa"}, ""},
        {{"-sdf", "x.sdf"}, "Error C0142 : Could not open SDF file.\n"},
        {{"-sdf", "u1.u2=x.sdf"}, "Error C0195 : SDF instance path u1.u2 not found.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"flat.zq", "pkg_top.an", "flat"}) args.push_back(a);
        std::string label = c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : "");
        RunResult r = brisken(args);
        EXPECT_EQ(r.exit_code, c.message.empty() ? 0 : 1) << label << "\n" << r.out;
        EXPECT_EQ(dir.exists("flat.zq"), c.message.empty()) << label;
        if (!c.message.empty()) {
            EXPECT_TRUE(contains(r.out, c.message)) << label << "\n" << r.out;
        }
        std::remove(dir.at("flat.zq").c_str());
    }
}

// A range whose bounds are static but do not fold to values stays a range
// of expressions.
TEST_F(Elaborate, RangeOfParameterAttributesStaysAnExpression) {
    analyse({"length_range.vhd"});
    RunResult r = brisken({"join.zq", "length_range.an", "joiner"});
    EXPECT_EQ(progress(r), "Design elaboration:\nloading length_range.an\ndone\n");
    EXPECT_EQ(r.exit_code, 0);
}
