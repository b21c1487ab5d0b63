// Runs a built program of the suite as a user would, and captures the result.
#pragma once
#include <map>
#include <string>
#include <vector>

struct RunResult {
    int exit_code = -1;     // -1 when the program did not exit normally
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timed_out = false;  // killed after the time allowed
    double elapsed_seconds = 0;
    std::string load_at_timeout;  // the machine's load average when it was killed
    // What it and the programs in its process group had used of the processor by then.
    double processor_seconds_at_timeout = -1;
    std::string state_at_timeout;  // R runnable (starved or busy), S or D waiting
    std::string out;        // standard output
    std::string err;        // standard error
};

// Absolute path of a program in the build's bin directory.
std::string tool_path(const std::string& name);

// Absolute path of a program found along PATH, or "" when there is none.
std::string find_on_path(const std::string& program);

// Runs `program` with `args` in directory `cwd`. `env` entries are added to
// (or, with an empty value, removed from) the inherited environment. The
// program is killed after `timeout_seconds`, with every program it started
// that stayed in its process group.
RunResult run_tool(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd,
                   const std::map<std::string, std::string>& env = {},
                   const std::string& stdin_text = "", int timeout_seconds = 120);

// "" when the program exited by itself; otherwise what ended it: "hung: killed
// after ... s, ... s of processor time, state X (load average ...)" or "crashed with signal N".
std::string abnormal_end(const RunResult& r);

// Splits output into lines without their line ends.
std::vector<std::string> lines_of(const std::string& text);
