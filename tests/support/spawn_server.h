// Starts programs for a test process from a helper process that has a single
// thread. The helper is forked while the test process starts, before any
// test thread exists; afterwards threads hand it their requests over a
// socket. Forking from a process with many threads can leave the child stuck
// on a lock another thread held (seen under the i386 emulator, whose own
// fork handling takes such locks): the helper never has a second thread.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct SpawnRequest {
    std::string program;
    std::vector<std::string> argv;  // argv[0] included
    std::vector<std::string> envp;  // the whole environment, NAME=value
    std::string cwd;
    int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
};

// A program the helper started. `pid` is its process id (0 when it could
// not be started; then `start_error` holds the errno).
struct SpawnedProgram {
    pid_t pid = 0;
    int start_error = 0;
    int status_fd = -1;  // readable when the program has ended
};

// True when the helper runs (it is started with the test process).
bool spawn_server_available();

// Asks the helper to start the program. False when the helper is gone.
bool spawn_server_start(const SpawnRequest& request, SpawnedProgram& program);

// Waits up to `timeout_seconds` (for ever when negative) for the program to end; true with its wait
// status when it ended, false on time-out (the program still runs).
bool spawn_server_wait(SpawnedProgram& program, double timeout_seconds, int& status);
