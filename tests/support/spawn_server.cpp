#include "spawn_server.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The test process's end of the socket to the helper; -1 when there is none.
int server_socket = -1;

// A request travels as one datagram: NUL-terminated strings (program,
// working directory, argument count, the arguments, then the environment)
// with the three standard descriptors and the write end of a status pipe
// attached. Replies go down the status pipe: first the pid and start error,
// then, when the program ends, its wait status.
constexpr int kAttachedFds = 4;
constexpr size_t kMaxRequest = 1 << 20;

struct StartReply {
    int32_t pid;
    int32_t error;
};

void write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the test process gave up waiting
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// Reads exactly `size` bytes; false at end of file or on error.
bool read_all(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts one program as the request asks and sends its pid (or the reason
// it could not start) down the status pipe.
void start_program(const std::vector<std::string>& fields, const int fds[kAttachedFds],
                   std::map<pid_t, int>& running) {
    int status_fd = fds[3];
    StartReply reply{0, EINVAL};
    size_t argc = fields.size() >= 3 ? std::strtoul(fields[2].c_str(), nullptr, 10) : 0;
    if (fields.size() >= 3 + argc) {
        std::vector<std::string> args(fields.begin() + 3, fields.begin() + 3 + static_cast<long>(argc));
        std::vector<std::string> env(fields.begin() + 3 + static_cast<long>(argc), fields.end());
        std::vector<char*> argv = pointers_to(args);
        std::vector<char*> envp = pointers_to(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[2], 2);
        posix_spawn_file_actions_addchdir_np(&actions, fields[1].c_str());
        // A process group of its own, so that a program killed after its time
        // takes the programs it started (an X server, a helper) with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = 0;
        reply.error = posix_spawn(&pid, fields[0].c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (reply.error == 0) reply.pid = pid;
    }
    for (int i = 0; i < 3; ++i) close(fds[i]);
    write_all(status_fd, &reply, sizeof reply);
    if (reply.pid > 0)
        running[reply.pid] = status_fd;
    else
        close(status_fd);
}

// Receives one request; false when the test process has gone.
bool receive_request(int sock, std::vector<char>& buffer, std::map<pid_t, int>& running) {
    iovec iov{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kAttachedFds)];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0) return errno == EINTR;
    if (n == 0) return false;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    if (!c || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(sizeof(int) * kAttachedFds)) return true;
    int fds[kAttachedFds];
    memcpy(fds, CMSG_DATA(c), sizeof fds);
    std::vector<std::string> fields;
    size_t begin = 0;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
        if (buffer[i] == '\0') {
            fields.emplace_back(buffer.data() + begin, i - begin);
            begin = i + 1;
        }
    start_program(fields, fds, running);
    return true;
}

// Sends the wait status of every program that has ended.
void reap(std::map<pid_t, int>& running, bool block) {
    for (;;) {
        int status = 0;
        pid_t pid = waitpid(-1, &status, block && !running.empty() ? 0 : WNOHANG);
        if (pid <= 0) return;
        auto found = running.find(pid);
        if (found == running.end()) continue;
        int32_t word = status;
        write_all(found->second, &word, sizeof word);
        close(found->second);
        running.erase(found);
    }
}

[[noreturn]] void serve(int sock) {
    signal(SIGPIPE, SIG_IGN);  // a test that gave up must not end the helper
    std::vector<char> buffer(kMaxRequest);
    std::map<pid_t, int> running;
    for (;;) {
        pollfd p{sock, POLLIN, 0};
        // While programs run, wake often to report the ones that ended.
        int ready = poll(&p, 1, running.empty() ? -1 : 2);
        reap(running, false);
        if (ready > 0 && !receive_request(sock, buffer, running)) {
            for (auto& [pid, fd] : running) kill(pid, SIGKILL);
            reap(running, true);
            _exit(0);
        }
    }
}

// Forks the helper while the test process starts, before any test thread.
struct HelperStarter {
    HelperStarter() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            // Hold no pipe of whoever runs the tests open after they end.
            int null_fd = open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3 && null_fd >= 0; ++fd) dup2(null_fd, fd);
            if (null_fd > 2) close(null_fd);
            serve(ends[1]);
        }
        close(ends[1]);
        if (pid < 0)
            close(ends[0]);
        else
            server_socket = ends[0];
    }
} helper_starter;

}  // namespace

bool spawn_server_available() { return server_socket >= 0; }

bool spawn_server_start(const SpawnRequest& request, SpawnedProgram& program) {
    if (server_socket < 0) return false;
    std::string text;
    auto add = [&](const std::string& s) { text.append(s).push_back('\0'); };
    add(request.program);
    add(request.cwd);
    add(std::to_string(request.argv.size()));
    for (auto& a : request.argv) add(a);
    for (auto& e : request.envp) add(e);
    if (text.size() > kMaxRequest) {
        program.start_error = E2BIG;
        return true;
    }
    int status_pipe[2];
    if (pipe2(status_pipe, O_CLOEXEC) != 0) return false;
    int fds[kAttachedFds] = {request.stdin_fd, request.stdout_fd, request.stderr_fd, status_pipe[1]};
    iovec iov{text.data(), text.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t sent;
    do sent = sendmsg(server_socket, &msg, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    close(status_pipe[1]);
    StartReply reply{};
    if (sent < 0 || !read_all(status_pipe[0], &reply, sizeof reply)) {
        close(status_pipe[0]);
        return false;
    }
    program.pid = reply.pid;
    program.start_error = reply.error;
    if (reply.pid > 0)
        program.status_fd = status_pipe[0];
    else
        close(status_pipe[0]);
    return true;
}

bool spawn_server_wait(SpawnedProgram& program, double timeout_seconds, int& status) {
    pollfd p{program.status_fd, POLLIN, 0};
    int ready;
    int milliseconds = timeout_seconds < 0 ? -1 : static_cast<int>(timeout_seconds * 1000);
    do ready = poll(&p, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) return false;
    int32_t word = 0;
    // A helper that vanished reports no status: seen as a kill.
    status = read_all(program.status_fd, &word, sizeof word) ? word : SIGKILL;
    close(program.status_fd);
    program.status_fd = -1;
    return true;
}
