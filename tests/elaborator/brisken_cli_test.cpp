// The elaborator's command line, run as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Elaborator, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";
const std::string usage = "usage: brisken [options] <output> <library/object filename> <entity> [architecture]\n";
// What a run prints once its object file is open and its output created,
// when the file holds nothing after its header.
std::string unreadable(const std::string& loaded, const std::string& path) {
    return "Design elaboration:\nloading " + loaded + "\n" + path + " : Error C0179 : Invalid object file.\n  " +
           path + ": damaged or written by another version\n" + path + " : Error Aborting compile.\n";
}
const std::string not_elaborated = unreadable("top.an", "top.an");
const std::string top87_unreadable = unreadable("top87.an", "top87.an");
// The same for a file that the analyzer wrote without units.
const std::string no_top_unit =
    "Design elaboration:\nloading design.an\nError C0187 : The architecture was not found.\n"
    "There were errors, elaboration failed.\n";

const std::string magic = std::string("\x0D\xA3\x04\x42\xD7", 5);
std::string object_header(char version, char mode) {
    return magic + version + mode + std::string("/src/top.vhd") + '\0';
}
const std::string object93 = object_header(9, 0x5D);
const std::string object87 = object_header(9, 0x57);
const std::string stale = "output of an earlier run\n";
// An empty file may be replaced by an output, and is left alone by a failed run.
const std::string empty_earlier_output = "";

RunResult brisken(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("brisken"), args, dir.path(), {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
}

// Every run below fails (the object files hold nothing after their
// header), so none may leave
// an output, and a stale one of the same name is removed; inputs are never
// touched. An invalid option ends the run before the output is known, so
// no file is removed then (the user's x.sdf below must survive).
TEST(BriskenCommandLine, Table) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{}, usage},
        {{"out.zq", "top"}, usage},
        {{"-87", "out.zq", "top"}, banner + usage},
        {{"-sdf", "out.zq", "top.an", "top"}, banner + usage},  // -sdf takes out.zq
        {{"out.zq", "top.an", "top", "-87"}, banner + not_elaborated},  // options come first
        {{"-8", "out.zq", "top", "top"}, banner + "Invalid option.\n"},
        {{"-8x", "out.zq", "top", "top"}, banner + "Invalid option.\n"},
        {{"-87junk", "out.zq", "top87", "top"}, banner + top87_unreadable},
        {{"-SDF", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-SDF", "x.sdf", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-x", "-y", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-sdfx", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-x", "out.zq", "top"}, banner + "Error C0189 : Invalid option.\n"},
        {{"-sdf", "-x", "-max", "-max", "-D", "-D0", "-Lsub", "-fs", "-fn", "-rr", "-ul", "-si", "-sr", "-oa",
          "-nrs", "-nss", "-O0", "-sim", "out.zq", "top", "top", "arch"},
         banner + not_elaborated},
        // Contradictions, levels that do not exist and arguments without a
        // place are refused before any file is opened.
        {{"-fn", "-fb", "-D0", "-D1", "out.zq", "top", "top"},
         banner + "Error C0189 : Invalid option -fb: -fn was given.\n"},
        {{"-D0", "-D1", "out.zq", "top", "top"}, banner + "Error C0189 : Invalid option -D1: -D0 was given.\n"},
        {{"-D9", "out.zq", "top", "top"},
         banner + "Error C0189 : Invalid option -D9: the unit detail is 0, 1 or 2.\n"},
        {{"out.zq", "top", "top", "arch", "extra"}, banner + usage},
        {{"out.zq", "missing", "top"}, banner + "Error C0142 : Can not open file missing.an.\n"},
        {{"out.zq", "missing.obj", "top"}, banner + "Error C0142 : Can not open file missing.obj.\n"},
        {{"out.zq", "top.an", "top"}, banner + not_elaborated},
        {{"out.zq", "top", "top", "rtl"}, banner + not_elaborated},
        {{"-Lsub", "out.zq", "inner", "top"}, banner + unreadable("inner.an", "sub/inner.an")},
        {{"out.zq", "inner", "top"}, banner + "Error C0142 : Can not open file inner.an.\n"},
        {{"nodir/out.zq", "top", "top"}, banner + "Error C0145 : Can not create output file nodir/out.zq.\n"},
        // Header checks: a counted error that names the file it opened,
        // and no "Can not open" after it.
        {{"out.zq", "notobject", "top"}, banner + "Error C0179 : Invalid object file.\n  notobject.an: not an object file\n"},
        {{"out.zq", "short", "top"}, banner + "Error C0179 : Invalid object file.\n  short.an: not an object file\n"},
        {{"out.zq", "unnamed", "top"},
         banner + "Error C0179 : Invalid object file.\n  unnamed.an: damaged or written by another version\n"},
        {{"out.zq", "oldversion", "top"},
         banner + "Error C0180 : Incompatible object file oldversion.an (recompile with new version).\n"},
        {{"-87", "out.zq", "top", "top"}, banner + "Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode.\n"},
        {{"-87", "out.zq", "top87", "top"}, banner + top87_unreadable},
        {{"out.zq", "top87", "top"}, banner + top87_unreadable},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("top.an", object93);
        dir.write("top87.an", object87);
        dir.write("sub/inner.an", object93);
        dir.write("notobject.an", "entity e is end;\n");
        dir.write("short.an", magic);
        dir.write("unnamed.an", magic + "\x09\x5D" + "no end");
        dir.write("oldversion.an", object_header(8, 0x5D));
        dir.write("out.zq", empty_earlier_output);
        dir.write("x.sdf", stale);
        RunResult r = brisken(dir, c.args);
        std::string label;
        for (auto& a : c.args) label += a + " ";
        EXPECT_EQ(r.out, c.out) << label;
        EXPECT_EQ(r.exit_code, 1) << label;
        EXPECT_EQ(r.err, "") << label;
        EXPECT_EQ(dir.read("top.an"), object93) << label;
        EXPECT_EQ(dir.read("out.zq"), empty_earlier_output) << label;
        EXPECT_EQ(dir.read("x.sdf"), stale) << label;
        std::vector<std::string> expected_files = {"notobject.an", "oldversion.an", "out.zq", "short.an",
                                                   "sub/inner.an", "top.an", "top87.an", "unnamed.an", "x.sdf"};
        EXPECT_EQ(dir.files(), expected_files) << label;
    }
}

// An output that names the input object file, however it is spelt, is
// refused and the object file is left as it was.
TEST(BriskenCommandLine, OutputNamingTheObjectFileIsRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {{"top.an", "top", "top"}, "top.an"},
        {{"./top.an", "top.an", "top"}, "./top.an"},
        {{"-Llib", "lib/inner.an", "inner", "top"}, "lib/inner.an"},  // found along -L
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("top.an", object93);
        dir.write("lib/inner.an", object93);
        RunResult r = brisken(dir, c.args);
        EXPECT_EQ(r.out, banner + "Error C0145 : Can not create output file " + c.output + ".\n");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(dir.read("top.an"), object93);
        EXPECT_EQ(dir.read("lib/inner.an"), object93);
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"lib/inner.an", "top.an"}));
    }
}

// A rejected header leaves the object file alone even when the output
// names it.
TEST(BriskenCommandLine, RejectedObjectNamedAsOutputIsKept) {
    ScratchDir dir;
    dir.write("top.an", object93);
    RunResult r = brisken(dir, {"-87", "top.an", "top", "top"});
    EXPECT_EQ(r.out, banner + "Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode.\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(dir.read("top.an"), object93);
}

// Object files as the analyzer writes them: a VHDL-93 one is refused in
// VHDL-87 mode, a VHDL-87 one is read in either mode.
TEST(BriskenCommandLine, ObjectFilesOfTheAnalyzer) {
    struct Case {
        std::vector<std::string> analyzer_options;
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {{}, {}, banner + no_top_unit},
        {{}, {"-87"}, banner + "Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode.\n"},
        {{"-87"}, {}, banner + no_top_unit},
        {{"-87"}, {"-87"}, banner + no_top_unit},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("design.vhd", "-- no units\n");
        std::vector<std::string> analyze = c.analyzer_options;
        analyze.push_back("design.vhd");
        RunResult a = run_tool(tool_path("velmor"), analyze, dir.path(), {{"OXBURY_REGISTRY", dir.at("none.ini")}});
        ASSERT_EQ(a.exit_code, 0) << a.out;
        ASSERT_TRUE(dir.exists("design.an"));
        std::string object = dir.read("design.an");
        std::vector<std::string> args = c.options;
        for (const char* p : {"out.zq", "design", "top"}) args.push_back(p);
        RunResult r = brisken(dir, args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(dir.read("design.an"), object);
        EXPECT_FALSE(dir.exists("out.zq"));
    }
}

}  // namespace
