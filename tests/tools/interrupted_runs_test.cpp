// The compiler tools stopped in the middle of a run: by a stop signal
// (SIGINT, SIGTERM, SIGHUP), or by a file-size limit (ulimit -f) reached
// while they write. A signal that whoever started the tool ignored (nohup,
// a background job of a script) stays ignored and the run completes. Any
// other stop leaves no temporary file behind, and what the output names
// held before stays whole: the old files, or all the new ones of one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"

namespace {

struct Ending {
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;
};

// Runs a tool in `dir` with `ignored` ignored from the start, sending it
// each of `sent` over and over, from when `ready` holds until it ends; with
// `file_limit` bytes as the largest file it may write (0: no limit).
Ending run_stopped(const ScratchDir& dir, const std::vector<std::string>& command, const std::vector<int>& ignored,
                   const std::vector<int>& sent, const std::function<bool()>& ready = [] { return true; },
                   rlim_t file_limit = 0) {
    std::string log = dir.at(".run.log");
    // Closed by the exec: the signals go to the tool, not to the child
    // still setting up.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return Ending();
    pid_t pid = fork();
    if (pid == 0) {
        close(started[0]);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
        for (int sig : ignored) signal(sig, SIG_IGN);
        if (file_limit) {
            struct rlimit limit = {file_limit, file_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        std::string program = tool_path(command[0]);
        argv.push_back(const_cast<char*>(program.c_str()));
        for (size_t i = 1; i < command.size(); ++i) argv.push_back(const_cast<char*>(command[i].c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(started[1]);
    char byte;
    while (read(started[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(started[0]);
    int status = 0;
    for (int polls = 0;; ++polls) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (polls > 60000) kill(pid, SIGKILL);  // ten minutes: hung
        if (ready())
            for (int sig : sent) kill(pid, sig);
        usleep(10000);
    }
    Ending e;
    if (WIFEXITED(status)) e.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    e.out = read_file(log);
    unlink(log.c_str());
    return e;
}

const std::string source = read_file(std::string(TESTS_SOURCE_DIR) + "/tools/fixtures/many_units.vhd");

// The inputs of every tool, made once: the source, its object file, the
// design file and the image.
struct Inputs {
    std::map<std::string, std::string> files;
    Inputs() {
        ScratchDir dir;
        dir.write("many_units.vhd", source);
        run_tool(tool_path("velmor"), {"many_units.vhd"}, dir.path());
        run_tool(tool_path("brisken"), {"many_units.zq", "many_units.an", "many_units"}, dir.path());
        run_tool(tool_path("tavex"), {"-d", "many_units.zq", "many_units.vx"}, dir.path());
        for (const char* name : {"many_units.vhd", "many_units.an", "many_units.zq", "many_units.vx", "many_units.vo"})
            files[name] = dir.exists(name) ? dir.read(name) : "";
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// A run of each tool, with the files it reads and the outputs it writes.
struct ToolRun {
    const char* what;
    std::vector<std::string> command;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::string failed_write;  // how the tool reports a failed write (a full disk)
};

const std::vector<ToolRun>& tool_runs() {
    static const std::vector<ToolRun> runs = {
        {"velmor", {"velmor", "many_units.vhd", "out.an"}, {"many_units.vhd"}, {"out.an"},
         "Error C0144 : Error writing object file\n  out.an: File too large\n"},
        {"velmor -O", {"velmor", "-Owork.lib", "many_units.vhd", "out.an"}, {"many_units.vhd"}, {"out.an", "work.lib"},
         "Error C0144 : Error writing object file\n  out.an: File too large\n"},
        {"brisken", {"brisken", "out.zq", "many_units.an", "many_units"}, {"many_units.an"}, {"out.zq"},
         "Error C0144 : Error writing object file.\n  out.zq: File too large\n"},
        {"tavex", {"tavex", "many_units.zq", "out.vx"}, {"many_units.zq"}, {"out.vx"},
         "Error C0144 : Error writing file out.vx: File too large\n"},
        {"tavex -d", {"tavex", "-d", "many_units.zq", "out.vx"}, {"many_units.zq"}, {"out.vx", "out.vo"},
         "Error C0144 : Error writing file out.vo: File too large\n"},
        // With a line table: its scratch file too.
        {"tavex -g", {"tavex", "-g", "many_units.zq", "out.vx"}, {"many_units.zq"}, {"out.vx"},
         "Error C0144 : Error writing file out.vx: File too large\n"},
        {"shelvar", {"shelvar", "work", "many_units"}, {"many_units.an"}, {"work.lib"},
         "work.lib: File too large\nError writing library file.\n"},
    };
    return runs;
}

// What the outputs held before the run: the files of an earlier run of the
// same kind; no index.
std::map<std::string, std::string> earlier_outputs(const ScratchDir& dir, const ToolRun& run) {
    std::map<std::string, std::string> earlier;
    for (const std::string& name : run.writes) {
        std::string ext = name.substr(name.find('.'));
        earlier[name] = ext == ".lib" ? "" : inputs().files.at("many_units" + ext);
        if (!earlier[name].empty()) dir.write(name, earlier[name]);
    }
    return earlier;
}

void set_up(const ScratchDir& dir, const ToolRun& run) {
    for (const std::string& name : run.reads) dir.write(name, inputs().files.at(name));
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TEST(InterruptedRuns, IgnoredStopSignalsStayIgnored) {
    for (const ToolRun& run : tool_runs()) {
        ScratchDir dir;
        set_up(dir, run);
        Ending e = run_stopped(dir, run.command, {SIGHUP, SIGINT}, {SIGHUP, SIGINT});
        EXPECT_EQ(e.signal, 0) << run.what;
        EXPECT_EQ(e.exit_code, 0) << run.what << "\n" << e.out;
        for (const std::string& name : run.writes) EXPECT_TRUE(dir.exists(name)) << run.what << " " << name;
    }
}

// Each output is the one of the earlier run or of this one; all of them
// are of the same run.
void expect_whole_outputs(const ScratchDir& dir, const ToolRun& run, const std::map<std::string, std::string>& earlier,
                          bool may_be_new) {
    std::vector<std::string> expected = run.reads;
    int old_ones = 0, new_ones = 0;
    for (const std::string& name : run.writes) {
        if (!dir.exists(name)) continue;
        expected.push_back(name);
        if (dir.read(name) == earlier.at(name)) {
            ++old_ones;
        } else {
            ++new_ones;
        }
    }
    EXPECT_EQ(dir.files(), sorted(expected)) << run.what << ": files left behind";
    if (!may_be_new) {
        EXPECT_EQ(new_ones, 0) << run.what;
    }
    EXPECT_TRUE(old_ones == 0 || new_ones == 0) << run.what << ": outputs of two runs";
}

TEST(InterruptedRuns, StopSignalLeavesNoTemporaryFiles) {
    for (const ToolRun& run : tool_runs()) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            ScratchDir dir;
            set_up(dir, run);
            auto earlier = earlier_outputs(dir, run);
            // The signal comes while the tool writes: once a file that is
            // neither an input nor an output is there.
            std::vector<std::string> known = sorted(run.reads);
            for (const std::string& name : run.writes)
                if (dir.exists(name)) known.push_back(name);
            known = sorted(known);
            auto writing = [&] {
                for (const std::string& name : dir.files())
                    if (name != ".run.log" && !std::binary_search(known.begin(), known.end(), name)) return true;
                return false;
            };
            Ending e = run_stopped(dir, run.command, {}, {sig}, writing);
            SCOPED_TRACE(std::string(run.what) + " signal " + std::to_string(sig));
            // Stopped (by its handler, or by the signal itself before the
            // handler was in place), or done before the signal came.
            EXPECT_TRUE(e.exit_code == 128 + sig || e.signal == sig || e.exit_code == 0) << e.exit_code << e.out;
            expect_whole_outputs(dir, run, earlier, e.exit_code == 0);
        }
    }
}

// A write beyond the file-size limit is reported as a failed write, as a
// full disk is (with the output and the cause where the tool names them);
// exit code 1.
TEST(InterruptedRuns, FileSizeLimitIsReportedAsAFailedWrite) {
    for (const ToolRun& run : tool_runs()) {
        ScratchDir dir;
        set_up(dir, run);
        auto earlier = earlier_outputs(dir, run);
        Ending e = run_stopped(dir, run.command, {}, {}, [] { return true; }, 2048);
        SCOPED_TRACE(run.what);
        EXPECT_EQ(e.signal, 0);
        EXPECT_EQ(e.exit_code, 1) << e.out;
        EXPECT_NE(e.out.find(run.failed_write), std::string::npos) << e.out;
        expect_whole_outputs(dir, run, earlier, false);
    }
}

}  // namespace
