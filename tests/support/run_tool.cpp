#include "run_tool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_dir.h"

std::string tool_path(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

namespace {

// A temporary file outside the program's working directory, so that the
// files a test finds there are only the ones the program left.
struct TempFile {
    std::string path;
    int fd = -1;
    TempFile() {
        char tmpl[] = "/tmp/kqrun.XXXXXX";
        fd = mkstemp(tmpl);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        path = tmpl;
    }
    ~TempFile() {
        if (fd >= 0) close(fd);
        unlink(path.c_str());
    }
};

}  // namespace

RunResult run_tool(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::map<std::string, std::string>& env,
                   const std::string& stdin_text, int timeout_seconds) {
    TempFile out, err, in;
    if (write(in.fd, stdin_text.data(), stdin_text.size()) != (ssize_t)stdin_text.size())
        throw std::runtime_error("cannot write stdin file");
    lseek(in.fd, 0, SEEK_SET);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in.fd, 0);
        dup2(out.fd, 1);
        dup2(err.fd, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    RunResult r;
    int status = 0;
    time_t start = time(nullptr);
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (time(nullptr) - start > timeout_seconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        usleep(2000);
    }
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = read_file(out.path);
    r.err = read_file(err.path);
    return r;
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
