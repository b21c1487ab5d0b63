// The tools' exit clean-up: however a tool ends, by a stop signal or a
// crash (a stack overflow included), its temporary and scratch files go.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "exit_cleanup.h"
#include "output_file.h"
#include "scratch_dir.h"

namespace {

// Recurses until the stack overflows; the volatile buffer keeps every frame.
volatile bool keep_going = true;
int overflow_stack(int n) {
    volatile char frame[1024];
    frame[0] = (char)n;
    if (!keep_going) return frame[0];
    return overflow_stack(n + 1) + frame[0];
}

enum class Ending { stop_signal, segfault, stack_overflow, abort_call };

// Runs a child that creates an output and a scratch file, then ends as
// asked; returns its wait status.
int run_child(const ScratchDir& dir, Ending ending) {
    pid_t pid = fork();
    if (pid == 0) {
        install_exit_cleanup();
        output_file_t out;
        char scratch[1024];
        if (!open_output_file(&out, dir.at("result.an").c_str()) ||
            !create_scratch_file(dir.path().c_str(), "$$code$$.an.", scratch, sizeof scratch))
            _exit(2);
        switch (ending) {
        case Ending::stop_signal: raise(SIGTERM); break;
        case Ending::segfault: raise(SIGSEGV); break;
        case Ending::stack_overflow: overflow_stack(0); break;
        case Ending::abort_call: abort();
        }
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(ExitCleanup, EveryEndingRemovesTheTemporaryFiles) {
    struct Case {
        const char* what;
        Ending ending;
        int exit_code;   // for a stop signal
        int signal;      // for a crash, which still ends by its signal
    };
    const Case cases[] = {
        {"SIGTERM", Ending::stop_signal, 128 + SIGTERM, 0},
        {"SIGSEGV", Ending::segfault, 0, SIGSEGV},
        {"stack overflow", Ending::stack_overflow, 0, SIGSEGV},
        {"abort", Ending::abort_call, 0, SIGABRT},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        int status = run_child(dir, c.ending);
        if (c.signal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.what << " status " << status;
            EXPECT_EQ(WTERMSIG(status), c.signal) << c.what;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.what;
            EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.what;
        }
        EXPECT_TRUE(dir.files().empty()) << c.what;
    }
}

int clean_ups = 0;

// A fatal error ends the tool's work with its clean-up and exit code 1; a
// work that ends by itself gives its own code and cleans up on its own.
TEST(ExitCleanup, RunOrCleanUpCleansUpAfterAFatalErrorOnly) {
    struct Case {
        const char* what;
        bool fatal;
        int work_code;
        int exit_code, clean_ups;
    };
    const Case cases[] = {
        {"fatal error", true, 0, 1, 1},
        {"success", false, 0, 0, 0},
        {"errors", false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        clean_ups = 0;
        testing::internal::CaptureStdout();
        int code = run_or_clean_up(
            [&] {
                if (c.fatal) fatal_error("C0034 : Internal error: test");
                return c.work_code;
            },
            [] { ++clean_ups; });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.exit_code) << c.what;
        EXPECT_EQ(clean_ups, c.clean_ups) << c.what;
    }
}

}  // namespace
