#include "run_tool.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "spawn_server.h"

std::string tool_path(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

std::string find_on_path(const std::string& program) {
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return "";
}

namespace {

// A temporary file outside the program's working directory, so that the
// files a test finds there are only the ones the program left. Close-on-exec,
// so programs that other threads start at the same time do not inherit it.
struct TempFile {
    std::string path;
    int fd = -1;
    TempFile() {
        char tmpl[] = "/tmp/kqrun.XXXXXX";
        fd = mkostemp(tmpl, O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        path = tmpl;
    }
    ~TempFile() {
        if (fd >= 0) close(fd);
        unlink(path.c_str());
    }
};

// The inherited environment with `changes` applied: an entry with a value
// sets the variable, one with an empty value removes it.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) result.push_back(entry);
    }
    for (auto& [name, value] : changes)
        if (!value.empty()) result.push_back(name + "=" + value);
    return result;
}

// The one-minute load average, as the kernel reports it.
std::string load_average() {
    std::string text = read_file("/proc/loadavg");
    return text.substr(0, text.find(' '));
}

// What a running program is doing: its state letter (R running or waiting
// for a processor, S or D waiting for something) and the seconds of processor
// time that it and the programs it started (its process group) have used. A
// program stuck on a lock sleeps and uses none; one starved by a loaded
// machine is runnable. A script that waits for the program it started
// sleeps while that program works, so the whole group is counted.
void read_process_state(pid_t pid, RunResult& r) {
    double ticks = 0;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = read_file("/proc/" + name + "/stat");
        size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos) continue;
        // Fields from the third on: state, parent, process group, ...
        std::istringstream fields(stat.substr(after_name + 2));
        std::vector<std::string> field(1, "");
        for (std::string f; field.size() < 16 && fields >> f;) field.push_back(f);
        if (field.size() < 16 || std::atol(field[3].c_str()) != pid) continue;
        if (std::atol(name.c_str()) == pid) r.state_at_timeout = field[1];
        ticks += std::atof(field[12].c_str()) + std::atof(field[13].c_str());
    }
    r.processor_seconds_at_timeout = ticks / sysconf(_SC_CLK_TCK);
}

}  // namespace

// Programs are started by a helper process with a single thread (see
// spawn_server.h): forking from this process, whose test threads may hold
// locks, could leave the child stuck before it runs the program.
RunResult run_tool(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::map<std::string, std::string>& env,
                   const std::string& stdin_text, int timeout_seconds) {
    TempFile out, err, in;
    if (write(in.fd, stdin_text.data(), stdin_text.size()) != (ssize_t)stdin_text.size())
        throw std::runtime_error("cannot write stdin file");
    lseek(in.fd, 0, SEEK_SET);

    SpawnRequest request;
    request.program = program;
    request.argv.push_back(program);
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.envp = environment_with(env);
    request.cwd = cwd;
    request.stdin_fd = in.fd;
    request.stdout_fd = out.fd;
    request.stderr_fd = err.fd;

    RunResult r;
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    SpawnedProgram child;
    if (!spawn_server_start(request, child)) throw std::runtime_error("the helper that starts programs has gone");
    if (child.pid <= 0) {
        // The program could not be started (no such file, no such directory):
        // reported like a shell does, as exit code 127.
        r.exit_code = 127;
        r.err = std::string("cannot start ") + program + ": " + strerror(child.start_error) + "\n";
        return r;
    }

    int status = 0;
    if (!spawn_server_wait(child, timeout_seconds, status)) {
        r.load_at_timeout = load_average();
        read_process_state(child.pid, r);
        kill(-child.pid, SIGKILL);  // its whole process group
        spawn_server_wait(child, -1, status);
        r.timed_out = true;
    }
    r.elapsed_seconds = elapsed();
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = read_file(out.path);
    r.err = read_file(err.path);
    return r;
}

std::string abnormal_end(const RunResult& r) {
    if (r.timed_out) {
        char text[160];
        snprintf(text, sizeof text, "hung: killed after %.1f s, %.1f s of processor time, state %s (load average %s)",
                 r.elapsed_seconds, r.processor_seconds_at_timeout, r.state_at_timeout.c_str(),
                 r.load_at_timeout.c_str());
        return text;
    }
    if (r.signal != 0) return "crashed with signal " + std::to_string(r.signal);
    return "";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}
