// Back-annotation of SDF files with brisken -sdf: the values that reach the
// VITAL generics of a small design (read back with zqdump), the generic
// names, the selection of minimum, typical and maximum values, and the
// messages that fail a run or only warn.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner =
    "Korvane-QRX VHDL Elaborator, version 1.0\n"
    "Copyright (C) Oxbury. All rights reserved.\n";

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/elaborator/sdf_fixtures/" + name);
}

// A delay file around the given cells, with an optional TIMESCALE.
std::string delay_file(const std::string& cells, const std::string& timescale = "") {
    std::string text = "(DELAYFILE\n (SDFVERSION \"3.0\")\n";
    if (!timescale.empty()) text += " (TIMESCALE " + timescale + ")\n";
    return text + cells + "\n)\n";
}

std::string cell(const std::string& instance, const std::string& entries) {
    return " (CELL (CELLTYPE \"X\") (INSTANCE " + instance + ")\n  " + entries + ")";
}

class SdfAnnotation : public ::testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override {
        for (const char* source : {"vital_types.vhd", "chip.vhd"}) {
            dir.write(source, fixture(source));
            RunResult r = run_tool(tool_path("velmor"), {"-Owork.lib", source}, dir.path());
            ASSERT_EQ(r.exit_code, 0) << r.out;
        }
    }

    // Runs brisken with -sdf <target>=chip.sdf holding the text.
    RunResult elaborate(const std::string& sdf, const std::vector<std::string>& options = {},
                        const std::string& target = "u_chip=chip.sdf") {
        dir.write("chip.sdf", sdf);
        // A failed run leaves an earlier design file as it was: start
        // without one, so that a design file found afterwards is this run's.
        std::remove(dir.at("chip.zq").c_str());
        std::vector<std::string> args = {"-sdf", target};
        args.insert(args.end(), options.begin(), options.end());
        for (const char* a : {"chip.zq", "chip.an", "chip"}) args.push_back(a);
        return run_tool(tool_path("brisken"), args, dir.path());
    }

    // The actuals of a block's generic map in the elaborated design.
    std::string generics(const std::string& block) {
        RunResult r = run_tool(tool_path("zqdump"), {"chip.zq"}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        for (const std::string& line : lines_of(r.out)) {
            size_t at = line.find(" block=" + block + " ");
            size_t list = line.find("generics=");
            if (at != std::string::npos && list != std::string::npos) return line.substr(list + 9);
        }
        return "no block " + block;
    }
};

std::string progress(const RunResult& r) {
    return r.out.compare(0, banner.size(), banner) == 0 ? r.out.substr(banner.size()) : r.out;
}

}  // namespace

// A file with every kind of delay and check the generics can take, under
// -max: the values by the naming rules, the warnings for a generic of
// another type, a missing generic and a missing instance, and u3, which
// shares the constant that u1 and u2 name, keeping it.
TEST_F(SdfAnnotation, NamingRulesAndValues) {
    std::string sdf = "(DELAYFILE\n"
                      " (SDFVERSION \"3.0\")\n"
                      " (DESIGN \"chip\")\n"
                      " (TIMESCALE 1ns)\n"
                      " (CELL (CELLTYPE \"DFF\") (INSTANCE u1)\n"
                      "  (DELAY (ABSOLUTE\n"
                      "    (IOPATH A Y (3) (4))\n"
                      "    (IOPATH (posedge CLK) Q (1:2:3) (4:5:6))\n"
                      "    (COND A==1'b1 (IOPATH B Y (1)))\n"
                      "    (COND (A&B) (IOPATH C Y (2)))\n"
                      "    (IOPATH B Q (1) (2) (3))\n"
                      "    (INTERCONNECT u0/Y u1/A (0.5) (0.25))\n"
                      "    (IOPATH DBUS[1] Q (1) (2))\n"
                      "    (IOPATH DBUS[3:2] Q (7))\n"
                      "    (IOPATH A Q (1))\n"
                      "    (IOPATH A Z (1))))\n"
                      "  (TIMINGCHECK\n"
                      "    (SETUPHOLD D (posedge CLK) (1) (2))\n"
                      "    (WIDTH (negedge CLK) (5))\n"
                      "    (PERIOD (posedge CLK) (2.6))))\n"
                      " (CELL (CELLTYPE \"X\") (INSTANCE u2) (DELAY (ABSOLUTE (IOPATH A Y (8) (9)))))\n"
                      " (CELL (CELLTYPE \"X\") (INSTANCE u9) (DELAY (ABSOLUTE (IOPATH A Y (8) (9)))))\n"
                      ")\n";
    RunResult r = elaborate(sdf, {"-max"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(progress(r), "Design elaboration:\nloading chip.an\nloading " + dir.at("vital_types") +
                               "\nReading chip.sdf...\n\n"
                               "Warning C0010 : SDF generic tpd_A_Q has non-VITAL type.\n"
                               "Warning C0009 : SDF generic tpd_a_Z not found.\n"
                               "Warning C0194: SDF instance u9 not found.\n"
                               "SDF design \"chip\" loaded.\ndone\n");
    // In declaration order: tpd_A_Y, tpd_CLK_Q_posedge, tpd_B_Y_A_EQ_1,
    // tpd_C_Y_OP_A_ANB_B_CP, tpd_B_Q (three values fill six slots), tipd_A,
    // tsetup_ and thold_D_CLK_noedge_posedge, tpw_CLK_negedge,
    // tperiod_CLK_posedge (rounded to whole femtoseconds), tpd_DBUS_Q
    // (DBUS is 3 downto 0: DBUS[1] is element 2, DBUS[3:2] elements 0 and
    // 1), tpd_A_Q.
    EXPECT_EQ(generics("u1"),
              "[#(3e+06,4e+06) #(3e+06,6e+06) #1e+06 #2e+06 #(1e+06,2e+06,3e+06,1e+06,3e+06,2e+06) "
              "#(500000,250000) #1e+06 #2e+06 #5e+06 #2.6e+06 #(7e+06,7e+06,7e+06,7e+06,1e+06,2e+06,0,0) open]");
    EXPECT_EQ(generics("u2"), "[#(8e+06,9e+06) open]");
    EXPECT_EQ(generics("u3"), "[shared_delay]");
}

// The value of u2's tpd_X_Y (a TIME generic whose default is 7 ns) by the
// TIMESCALE, the value's form and the selection.
TEST_F(SdfAnnotation, TimescaleAndSelection) {
    struct Case {
        std::string timescale;
        std::string entries;
        std::vector<std::string> options;
        std::string value;
    };
    const std::string path = "(IOPATH X Y ";
    const Case cases[] = {
        {"", "(ABSOLUTE " + path + "(2)))", {}, "#2"},
        {"1ns", "(ABSOLUTE " + path + "(2)))", {}, "#2e+06"},
        {"100 ps", "(ABSOLUTE " + path + "(2)))", {}, "#200000"},
        {"1us", "(ABSOLUTE " + path + "(2)))", {}, "#2e+09"},
        {"1ns", "(ABSOLUTE " + path + "(1:2:3)))", {"-min"}, "#1e+06"},
        {"1ns", "(ABSOLUTE " + path + "(1:2:3)))", {}, "#2e+06"},
        {"1ns", "(ABSOLUTE " + path + "(1:2:3)))", {"-max"}, "#3e+06"},
        {"1ns", "(ABSOLUTE " + path + "(1:2:3)))", {"-max", "-avg"}, "#2e+06"},
        {"1ns", "(ABSOLUTE " + path + "(::3)))", {}, "#7e+06"},
        {"1ns", "(ABSOLUTE " + path + "()))", {}, "#7e+06"},
        {"1ns", "(ABSOLUTE " + path + "(-2)))", {}, "#-2e+06"},
        {"", "(ABSOLUTE " + path + "(2.6)))", {}, "#3"},
        {"", "(ABSOLUTE " + path + "(2))) (INCREMENT " + path + "(3)))", {}, "#5"},
        {"1ns", "(INCREMENT " + path + "(1)))", {}, "#8e+06"},
    };
    for (const Case& c : cases) {
        std::string label = c.timescale + " " + c.entries;
        RunResult r = elaborate(delay_file(cell("u2", "(DELAY " + c.entries + ")"), c.timescale), c.options);
        ASSERT_EQ(r.exit_code, 0) << label << "\n" << r.out;
        EXPECT_EQ(generics("u2"), "[shared_delay " + c.value + "]") << label;
    }

    // A value without the selected part keeps the named constant's value,
    // which u2 now holds as its own.
    RunResult r = elaborate(delay_file(cell("u2", "(DELAY (ABSOLUTE (IOPATH A Y (::3) (::4))))"), "1ns"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(generics("u2"), "[#(1e+06,2e+06) open]");
    EXPECT_EQ(generics("u3"), "[shared_delay]");
}

// A timescale other than 1, 10 or 100 of a unit, and a delay no TIME can
// hold, are errors at their line; the run writes no design file.
TEST_F(SdfAnnotation, TimescalesAndDelaysOutOfRangeAreRefused) {
    struct Case {
        std::string timescale;
        std::string value;
        std::string message;
    };
    const std::string bad_timescale = "Error SDF invalid timescale on line 3.\n";
    const std::string too_large = "Error SDF delay value out of range on line 5.\n";
    const Case cases[] = {
        {"7ns", "2", bad_timescale},
        {"-1ns", "2", bad_timescale},
        {"0ns", "2", bad_timescale},
        {"1.5 ps", "2", bad_timescale},
        {"1us", "9300000000", too_large},
        {"", "9300000000000000000", "Error SDF delay value out of range on line 4.\n"},
        {"1us", "-9300000000", too_large},
    };
    for (const Case& c : cases) {
        std::string label = c.timescale + " " + c.value;
        RunResult r = elaborate(delay_file(cell("u2", "(DELAY (ABSOLUTE (IOPATH X Y (" + c.value + "))))"), c.timescale));
        EXPECT_EQ(r.exit_code, 1) << label << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << label << "\n" << r.out;
        EXPECT_FALSE(dir.exists("chip.zq")) << label;
    }
}

// The instance paths: from the top architecture, through the dotted path
// of -sdf, and paths that name nothing.
TEST_F(SdfAnnotation, InstancePaths) {
    const std::string u2_delay = "(DELAY (ABSOLUTE (IOPATH A Y (1) (2))))";
    RunResult r = elaborate(delay_file(cell("u_chip.u2", u2_delay)), {}, "chip.sdf");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(generics("u2"), "[#(1,2) open]");

    r = elaborate(delay_file(cell("u_chip/u2", u2_delay)), {}, "chip.sdf");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(generics("u2"), "[#(1,2) open]");

    r = elaborate(delay_file(cell("u_chip.u2.u5", u2_delay) + cell("u2", u2_delay)), {}, "chip.sdf");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Warning C0194: SDF instance u_chip.u2.u5 not found.\n"
                         "Warning C0194: SDF instance u2 not found.\n"),
              std::string::npos)
        << r.out;

    // An INSTANCE without a path annotates nothing.
    r = elaborate(delay_file(cell("", u2_delay)));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(generics("u2"), "[shared_delay open]");

    r = elaborate(delay_file(cell("u2", u2_delay)), {}, "u_chip.nosuch=chip.sdf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error C0195 : SDF instance path u_chip.nosuch not found.\n"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("chip.zq"));
}

// Constructs VITAL cannot take, types that do not match and indexes outside
// a port fail the run: exit code 1 and no design file.
TEST_F(SdfAnnotation, FailuresWriteNoDesign) {
    struct Case {
        std::string entries;
        std::string message;
    };
    const Case cases[] = {
        {"(DELAY (ABSOLUTE (NETDELAY A (1))))", "Error C0193 : NETDELAY is not supported by VITAL 95.\n"},
        {"(DELAY (PATHPULSE A Y (1)))", "Error C0193 : PATHPULSE is not supported by VITAL 95.\n"},
        {"(DELAY (GLOBALPATHPULSE (1) (2)))", "Error C0193 : GLOBALPATHPULSE is not supported by VITAL 95.\n"},
        {"(TIMINGCHECK (SKEWCONTRAINT A (1)))", "Error C0193: TCHK contraint is not supported by VITAL 95.\n"},
        {"(DELAY (ABSOLUTE (IOPATH DBUS[4] Q (1))))", "Error C0191 : tpd_DBUS_Q type does not match SDF file.\n"},
        {"(DELAY (ABSOLUTE (IOPATH DBUS[2:5] Q (1))))", "Error C0191 : tpd_DBUS_Q type does not match SDF file.\n"},
        {"(DELAY (ABSOLUTE (IOPATH DBUS Q (1))))", "Error C0191 : tpd_DBUS_Q type does not match SDF file.\n"},
        {"(DELAY (ABSOLUTE (IOPATH A[0] Y (1))))", "Error C0191 : tpd_A_Y type does not match SDF file.\n"},
        {"(DELAY (ABSOLUTE (IOPATH A Y (1 2))))", "Error SDF syntax error on line 4.\n"
                                                   "    Not expecting [2] skipping input up to [)].\n"},
    };
    for (const Case& c : cases) {
        RunResult r = elaborate(delay_file(cell("u1", c.entries)));
        EXPECT_EQ(r.exit_code, 1) << c.entries << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.entries << "\n" << r.out;
        EXPECT_EQ(r.out.find("loaded."), std::string::npos) << c.entries << "\n" << r.out;
        EXPECT_FALSE(dir.exists("chip.zq")) << c.entries;
    }

    RunResult r = elaborate(delay_file(cell("u1", "")), {}, "u_chip=missing.sdf");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Error C0142 : Could not open SDF file.\n"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("chip.zq"));
}
