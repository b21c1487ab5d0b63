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
// "limit:N" runs the simulator with at most N bytes of address space (where
// the limit can apply to it: not under an emulator).
// A design of several files names, in place of its VHDL file, a list file
// (<name>.files) whose lines each give a library and a VHDL file beside the
// list: the files are analysed in that order, each into its library
// (velmor -O<library>.lib), and the elaborator starts from the object file
// of the last one, or of the one whose line ends in the word "top".

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    std::string address_space;  // bytes of address space the simulator may take, or ""
};

// One design file of a case and the library it is analysed into.
struct DesignFile {
    std::string library, path;  // path relative to the regress directory
    bool top = false;           // the elaborator starts from its object file
};

bool is_file_list(const std::string& source) {
    return source.size() > 6 && source.compare(source.size() - 6, 6, ".files") == 0;
}

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string stem(const std::string& path) {
    std::string base = base_name(path);
    return base.substr(0, base.find_last_of('.'));
}

// The design files of a case in analysis order: the lines of its list file
// (blank lines and '#' comments skipped), or its one VHDL file into work.
std::vector<DesignFile> design_files(const std::string& source) {
    if (!is_file_list(source)) return {{"work", source}};
    const std::string folder = source.find('/') == std::string::npos ? "" : source.substr(0, source.find_last_of('/') + 1);
    std::vector<DesignFile> files;
    std::istringstream lines(read_file(regress_dir + source));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        DesignFile f;
        if (!(words >> f.library) || f.library[0] == '#') continue;
        std::string mark;
        words >> f.path >> mark;
        f.path = folder + f.path;
        f.top = mark == "top";
        files.push_back(f);
    }
    return files;
}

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
            else if (option.rfind("limit:", 0) == 0)
                c.address_space = option.substr(6);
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

// Whether the simulator starts under an address-space limit of `bytes`. A
// machine that emulates 32-bit programs runs the emulator under the limit,
// which reserves more than that for itself before the simulator starts: there
// the limit is left out, and the design's own memory is checked by the
// kernel's tests (the temporary arena's high-water mark of loop_temporaries).
bool address_limit_applies(const std::string& bytes) {
    RunResult r = run_tool("/usr/bin/prlimit", {"--as=" + bytes, tool_path("kv")}, ".");
    return r.out.rfind("usage: kv", 0) == 0;
}

class Regress : public ::testing::TestWithParam<RegressCase> {};

TEST_P(Regress, SimulatesAsExpected) {
    const RegressCase& c = GetParam();
    ScratchDir dir;
    for (const std::string& data : c.data_files) dir.write(data, read_file(regress_dir + data));
    std::vector<std::string> search;
    if (c.vital) {
        ASSERT_EQ(make_ieee_library_with_vital(dir), "");
        search.push_back("-L" + dir.at("ieee"));
    }
    // A single file keeps its object file name design.an and no index.
    const std::vector<DesignFile> files = design_files(c.source);
    std::string top_object = "design.an";
    bool top_marked = false;
    for (const DesignFile& f : files) {
        const std::string file = base_name(f.path);
        dir.write(file, read_file(regress_dir + f.path));
        std::vector<std::string> analysis = search;
        if (is_file_list(c.source)) {
            if (!top_marked) top_object = stem(file) + ".an";
            top_marked = top_marked || f.top;
            analysis.push_back("-O" + f.library + ".lib");
            analysis.push_back(file);
        } else {
            analysis.insert(analysis.end(), {file, top_object});
        }
        ASSERT_TRUE(step("velmor", analysis, dir)) << file;
    }
    std::vector<std::string> elaboration = search;
    elaboration.insert(elaboration.end(), c.elaborator_options.begin(), c.elaborator_options.end());
    for (const std::string& a : {std::string("design.zq"), top_object, c.top}) elaboration.push_back(a);
    ASSERT_TRUE(step("brisken", elaboration, dir));
    std::vector<std::string> generation = c.generator_options;
    for (const char* a : {"design.zq", "design.vx"}) generation.push_back(a);
    ASSERT_TRUE(step("tavex", generation, dir));

    std::vector<std::string> args = c.options;
    args.push_back(c.time);
    args.push_back("design.vx");
    const std::string input = c.standard_input.empty() ? "" : read_file(regress_dir + c.standard_input);
    std::string simulator = tool_path("kv");
    if (!c.address_space.empty() && address_limit_applies(c.address_space)) {
        args.insert(args.begin(), {"--as=" + c.address_space, simulator});
        simulator = "/usr/bin/prlimit";
    }
    RunResult r = run_tool(simulator, args, dir.path(), {}, input);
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
        std::vector<DesignFile> files = design_files(c.source);
        EXPECT_FALSE(files.empty()) << c.name;
        for (const DesignFile& f : files) EXPECT_FALSE(read_file(regress_dir + f.path).empty()) << c.name << ": " << f.path;
        std::vector<std::string> needed = {c.name + ".out"};
        if (!c.standard_input.empty()) needed.push_back(c.standard_input);
        for (const std::string& data : c.data_files) needed.push_back(data);
        for (const std::string& written : c.written_files) needed.push_back(c.name + "." + written);
        for (const std::string& file : needed) EXPECT_TRUE(std::ifstream(regress_dir + file).good()) << c.name << ": " << file;
    }
}

// A run stopped by SIGTERM or SIGINT keeps what it reported and what the
// design wrote: kv flushes them, then ends by the signal. The design blocks
// reading a FIFO, so the test knows when it has reported.
TEST(RegressInterrupt, ReportsAndFilesSurviveTheSignal) {
    for (int signal_number : {SIGTERM, SIGINT}) {
        ScratchDir dir;
        dir.write("interrupted.vhd", read_file(regress_dir + "interrupt/interrupted.vhd"));
        ASSERT_TRUE(step("velmor", {"interrupted.vhd", "design.an"}, dir));
        ASSERT_TRUE(step("brisken", {"design.zq", "design.an", "interrupted"}, dir));
        ASSERT_TRUE(step("tavex", {"design.zq", "design.vx"}, dir));
        ASSERT_EQ(mkfifo(dir.at("gate").c_str(), 0600), 0);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const std::string kv = tool_path("kv");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.path().c_str()) != 0) _exit(127);
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            // The test's own ignored signals are not the user's.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            execl(kv.c_str(), kv.c_str(), "-q", "1ms", "design.vx", (char*)nullptr);
            _exit(127);
        }
        close(out[1]);
        // Opening the FIFO for writing succeeds once kv has opened it.
        int gate = -1;
        int status = 0;
        while ((gate = open(dir.at("gate").c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            ASSERT_EQ(errno, ENXIO);
            ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "kv ended before it opened the gate";
            sched_yield();
        }
        kill(pid, signal_number);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
        close(out[0]);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(gate);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_NE(text.find("before the gate"), std::string::npos) << text;
        EXPECT_EQ(text.find("after the gate"), std::string::npos) << text;
        EXPECT_EQ(dir.read("written.txt"), "kept line\n");
    }
}

}  // namespace
