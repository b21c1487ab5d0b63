// Simulation end to end. Each line of cases.txt names a case, its VHDL file,
// the top entity, the run time, the exit code expected of the batch
// simulator and its options; the file <case>.out holds what the simulator
// must print. A case runs the whole chain in a scratch directory of its own.
// Options that are not the simulator's: "elab:-x" passes -x to the
// elaborator, "gen:-x" passes -x to the code generator, "stdin:f" gives the file f as the simulator's standard input,
// "data:f" copies the file f into the directory before the run, and
// "writes:f" compares the file f that the run writes with <case>.f.
// "ieee:vital" analyses the VITAL packages into a copy of the IEEE library
// and gives it to the analyzer and the elaborator.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vital_library.h"

namespace {

const std::string regress_dir = std::string(TESTS_SOURCE_DIR) + "/regress/";

struct RegressCase {
    std::string name, source, top, time;
    int exit_code = 0;
    std::vector<std::string> options;
    std::vector<std::string> elaborator_options;
    std::vector<std::string> generator_options;
    std::string standard_input;
    std::vector<std::string> data_files, written_files;
    bool vital = false;
};

// Test listings name a case by its name alone.
void PrintTo(const RegressCase& c, std::ostream* out) { *out << c.name; }

// The cases in file order; a line starting with '#' and an empty line are
// skipped.
std::vector<RegressCase> read_cases() {
    std::vector<RegressCase> cases;
    std::ifstream in(regress_dir + "cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        RegressCase c;
        if (!(words >> c.name) || c.name[0] == '#') continue;
        words >> c.source >> c.top >> c.time >> c.exit_code;
        for (std::string option; words >> option;) {
            if (option.rfind("elab:", 0) == 0)
                c.elaborator_options.push_back(option.substr(5));
            else if (option.rfind("gen:", 0) == 0)
                c.generator_options.push_back(option.substr(4));
            else if (option.rfind("stdin:", 0) == 0)
                c.standard_input = option.substr(6);
            else if (option.rfind("data:", 0) == 0)
                c.data_files.push_back(option.substr(5));
            else if (option.rfind("writes:", 0) == 0)
                c.written_files.push_back(option.substr(7));
            else if (option == "ieee:vital")
                c.vital = true;
            else
                c.options.push_back(option);
        }
        cases.push_back(c);
    }
    return cases;
}

// One step of the chain, which must succeed.
::testing::AssertionResult step(const std::string& tool, const std::vector<std::string>& args, const ScratchDir& dir) {
    RunResult r = run_tool(tool_path(tool), args, dir.path());
    if (r.exit_code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << tool << " failed (" << r.exit_code << abnormal_end(r) << "):\n" << r.out
                                         << r.err;
}

class Regress : public ::testing::TestWithParam<RegressCase> {};

TEST_P(Regress, SimulatesAsExpected) {
    const RegressCase& c = GetParam();
    ScratchDir dir;
    dir.write(c.source, read_file(regress_dir + c.source));
    for (const std::string& data : c.data_files) dir.write(data, read_file(regress_dir + data));
    std::vector<std::string> analysis = {c.source, "design.an"};
    std::vector<std::string> elaboration = c.elaborator_options;
    if (c.vital) {
        ASSERT_EQ(make_ieee_library_with_vital(dir), "");
        analysis.insert(analysis.begin(), "-L" + dir.at("ieee"));
        elaboration.insert(elaboration.begin(), "-L" + dir.at("ieee"));
    }
    ASSERT_TRUE(step("velmor", analysis, dir));
    for (const std::string& a : {std::string("design.zq"), std::string("design.an"), c.top}) elaboration.push_back(a);
    ASSERT_TRUE(step("brisken", elaboration, dir));
    std::vector<std::string> generation = c.generator_options;
    for (const char* a : {"design.zq", "design.vx"}) generation.push_back(a);
    ASSERT_TRUE(step("tavex", generation, dir));

    std::vector<std::string> args = c.options;
    args.push_back(c.time);
    args.push_back("design.vx");
    const std::string input = c.standard_input.empty() ? "" : read_file(regress_dir + c.standard_input);
    RunResult r = run_tool(tool_path("kv"), args, dir.path(), {}, input);
    EXPECT_EQ(abnormal_end(r), "");
    EXPECT_EQ(r.out, read_file(regress_dir + c.name + ".out"));
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    for (const std::string& written : c.written_files) {
        ASSERT_TRUE(dir.exists(written)) << written;
        EXPECT_EQ(dir.read(written), read_file(regress_dir + c.name + "." + written)) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Regress, ::testing::ValuesIn(read_cases()),
                         [](const ::testing::TestParamInfo<RegressCase>& info) { return info.param.name; });

// The list itself: every case has its source and its expected output.
TEST(RegressList, EveryCaseHasItsFiles) {
    std::vector<RegressCase> cases = read_cases();
    EXPECT_FALSE(cases.empty());
    for (const RegressCase& c : cases) {
        EXPECT_FALSE(read_file(regress_dir + c.source).empty()) << c.name;
        std::vector<std::string> needed = {c.name + ".out"};
        if (!c.standard_input.empty()) needed.push_back(c.standard_input);
        for (const std::string& data : c.data_files) needed.push_back(data);
        for (const std::string& written : c.written_files) needed.push_back(c.name + "." + written);
        for (const std::string& file : needed) EXPECT_TRUE(std::ifstream(regress_dir + file).good()) << c.name << ": " << file;
    }
}

}  // namespace
