// The analyzer's command line, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Analyzer, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";
const std::string usage = "usage: velmor [options] <source> [output]\n";
const std::string empty_design = "-- nothing but a comment\n\n";
const std::string design_with_unit = "-- a unit\nentity e is\n  port (p : in nosuch);\nend;\n";
const std::string unit_error = "Compiling entity e\n";  // then the error line

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}) {
    std::map<std::string, std::string> e = env;
    if (!e.count("OXBURY_REGISTRY")) e["OXBURY_REGISTRY"] = dir.at("no-registry.ini");
    return run_tool(tool_path("velmor"), args, dir.path(), e);
}

TEST(VelmorCommandLine, Table) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int exit_code;
        std::vector<std::string> outputs = {};  // files the run leaves besides the sources
    };
    const std::string long_name(1100, 'n');
    const Case cases[] = {
        {{}, usage, 1},
        {{"-x", "empty.vhd"}, banner + "Invalid option.\n", 1},
        {{"-8", "empty.vhd"}, banner + "Invalid option.\n", 1},
        {{"-", "empty.vhd"}, banner + "Invalid option.\n", 1},
        {{"-87"}, banner + usage, 1},
        {{"-87", "-Lx", "-n", "-v"}, banner + usage, 1},
        {{"nofile"}, banner + "C0142 : Cannot open source file nofile.vhd.\n", 1},
        {{"dir.d/nofile"}, banner + "C0142 : Cannot open source file dir.d/nofile.vhd.\n", 1},
        {{"empty.vhd"}, banner + "empty.vhd compiled successfully\n", 0, {"empty.an"}},
        {{"empty"}, banner + "empty compiled successfully\n", 0, {"empty.an"}},
        {{"-87x", "-nothing", "-verbose", "-vl", "-vlname", "empty"}, banner + "empty compiled successfully\n", 0, {"empty.an"}},
        {{"-Lnowhere", "-Lsub", "inner.vhd"}, banner + "inner.vhd compiled successfully\n", 0, {"inner.an"}},
        {{"-Lsub", "-Lnowhere", "inner.vhd"}, banner + "C0142 : Cannot open source file inner.vhd.\n", 1},
        {{"-OWorkLib.lib", "empty.vhd"}, banner + "empty.vhd compiled successfully\n", 0, {"WorkLib.lib", "empty.an"}},
        {{"empty.vhd", "-87"}, banner + "empty.vhd compiled successfully\n", 0, {"-87"}},
        // Only one source and one output: more arguments are refused.
        {{"empty.vhd", "x.an", "y.an"}, banner + usage, 1},
        {{"-Ow.lib", "empty.vhd", "x.an", "unit.vhd"}, banner + usage, 1},
        {{"unit.vhd"}, banner + unit_error + "unit.vhd(3): Error C0044 : nosuch is an undefined identifier\n 1 error(s)\n", 1},
        {{"-OWorkLib.lib", "unit.vhd"},
         banner + unit_error + "unit.vhd(3): Error C0044 : nosuch is an undefined identifier\n 1 error(s)\n", 1},
        // An output that names an existing source is refused, never truncated.
        {{"empty.vhd", "unit.vhd"}, banner + "C0145 : Cannot create object file DIR/unit.vhd.\n", 1},
        {{"empty.vhd", "empty.vhd"}, banner + "C0145 : Cannot create object file DIR/empty.vhd.\n", 1},
        {{"empty.vhd", "nodir/out.an"}, banner + "C0145 : Cannot create object file DIR/nodir/out.an.\n", 1},
        // Names longer than the analyzer's name buffers are refused.
        {{long_name}, banner + ("C0142 : Cannot open source file " + long_name).substr(0, 1023) + "\n", 1},
        {{"-O" + long_name, "empty.vhd"}, banner + "Invalid option.\n", 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("empty.vhd", empty_design);
        dir.write("unit.vhd", design_with_unit);
        dir.write("sub/inner.vhd", empty_design);
        RunResult r = velmor(dir, c.args);
        std::string expected = c.out;
        for (size_t p; (p = expected.find("DIR")) != std::string::npos;) expected.replace(p, 3, dir.path());
        std::string label;
        for (auto& a : c.args) label += a.substr(0, 40) + " ";
        EXPECT_EQ(r.out, expected) << label;
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        EXPECT_EQ(r.err, "") << label;
        // Sources are never touched, and a run leaves only its complete
        // outputs: no scratch file, nothing at all after a failure.
        EXPECT_EQ(dir.read("unit.vhd"), design_with_unit) << label;
        EXPECT_EQ(dir.read("empty.vhd"), empty_design) << label;
        std::vector<std::string> files = {"empty.vhd", "sub/inner.vhd", "unit.vhd"};
        files.insert(files.end(), c.outputs.begin(), c.outputs.end());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(dir.files(), files) << label;
        for (const std::string& out : c.outputs) {
            if (out == "WorkLib.lib") continue;
            EXPECT_EQ(dir.read(out).substr(0, 5), "\x0D\xA3\x04\x42\xD7") << label;
        }
    }
}

TEST(VelmorCommandLine, ErrorsNameTheSourceWhereItWasFound) {
    ScratchDir dir;
    dir.write("lib/unit.vhd", design_with_unit);
    RunResult r = velmor(dir, {"-L" + dir.at("lib"), "unit"});
    EXPECT_EQ(r.out, banner + unit_error + dir.at("lib") + "/unit.vhd(3): Error C0044 : nosuch is an undefined identifier\n"
                                           " 1 error(s)\n");
    EXPECT_EQ(r.exit_code, 1);
}

// An integer literal cannot hold a fraction: a negative exponent in one is an
// error with the file and line, and no object file is written; after a
// point the same exponent is a real literal as it should be.
TEST(VelmorLiterals, NegativeExponentOnlyAfterAPoint) {
    const std::string source =
        "entity lit is\nend;\narchitecture a of lit is\nbegin\n"
        "  process begin\n    report integer'image(%s);\n    wait;\n  end process;\nend;\n";
    struct Case {
        const char* literal;
        bool accepted;
    };
    for (const Case& c : {Case{"1E-5", false}, Case{"25e-1", false}, Case{"1E5", true}, Case{"integer(1.0E-5)", true}}) {
        ScratchDir dir;
        std::string text = source;
        text.replace(text.find("%s"), 2, c.literal);
        dir.write("lit.vhd", text);
        RunResult r = velmor(dir, {"lit.vhd"});
        EXPECT_EQ(r.exit_code, c.accepted ? 0 : 1) << c.literal << "\n" << r.out;
        EXPECT_EQ(r.out.find("lit.vhd(6): Error C0240 : Negative exponent in integer literal\n") != std::string::npos,
                  !c.accepted)
            << c.literal << "\n" << r.out;
        EXPECT_EQ(dir.exists("lit.an"), c.accepted) << c.literal;
    }
}

// The source is looked for as named, then along -L, else along the registry
// value LibraryPath, then in lib/ under the registry value InstallPath.
TEST(VelmorLibrarySearch, OptionOverRegistryPathOverInstallPath) {
    struct Case {
        std::string section;      // registry section holding the values
        std::string option;       // -L option, or empty
        std::string expect_from;  // directory whose unit.vhd is found, or "" for none
    };
    const std::string primary = "Software\\Oxbury\\Korvane-QRX", fallback = "Software\\Oxbury\\Quarnel";
    const Case cases[] = {
        {primary, "", "reg"},
        {fallback, "", "reg"},
        {primary, "-LoptA;optB", "optB"},
        {primary, "-Lnone", "inst/lib"},
        {"Software\\Other", "", ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        for (std::string d : {"reg", "optB", "inst/lib"}) dir.write(d + "/unit.vhd", design_with_unit);
        dir.mkdir("optA");
        std::string values = "LibraryPath=" + dir.at("reg") + "\nInstallPath=" + dir.at("inst") + "\n";
        if (c.section == fallback) values = "LibraryPath=" + dir.at("reg") + "\n";
        dir.write("registry.ini", "[" + c.section + "]\n" + values);
        std::vector<std::string> args;
        if (!c.option.empty()) args.push_back(c.option);
        args.push_back("unit");
        RunResult r = velmor(dir, args, {{"OXBURY_REGISTRY", dir.at("registry.ini")}});
        std::string expected =
            c.expect_from.empty()
                ? banner + "C0142 : Cannot open source file unit.vhd.\n"
                : banner + unit_error + (c.expect_from == "optB" ? "optB" : dir.at(c.expect_from)) +
                      "/unit.vhd(3): Error C0044 : nosuch is an undefined identifier\n 1 error(s)\n";
        EXPECT_EQ(r.out, expected) << c.section << " " << c.option;
        EXPECT_EQ(r.exit_code, 1);
    }
}

}  // namespace
