#include "exit_cleanup.h"

#include <new>

#include <csignal>
#include <initializer_list>
#include <unistd.h>

#include "output_file.h"
#include "records.h"
#include "stop_signals.h"

namespace {

// Large enough for the handler, which only unlinks files.
enum { ALTERNATE_STACK_SIZE = 64 * 1024 };
alignas(16) char alternate_stack[ALTERNATE_STACK_SIZE];

void on_stop_signal(int sig) {
    remove_tracked_files();
    _exit(128 + sig);
}

// The default action runs once the handler returns (SA_RESETHAND), so the
// program still ends by the signal, core dump included.
void on_crash_signal(int sig) {
    remove_tracked_files();
    signal(sig, SIG_DFL);
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void install_exit_cleanup() {
    out_of_memory_cleanup = remove_tracked_files;
    // The IR and the back end allocate with new: running out there is the
    // same message and clean-up as anywhere else, not an abort.
    std::set_new_handler(out_of_memory);
    handle_stop_signals(on_stop_signal, 0);
    // A write past the file-size limit (ulimit -f) fails with EFBIG and is
    // reported as any other failed write, instead of ending the tool
    // without a word and with its temporary files left behind.
    signal(SIGXFSZ, SIG_IGN);

    stack_t stack = {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    int flags = SA_RESETHAND | SA_NODEFER;
    if (sigaltstack(&stack, nullptr) == 0) flags |= SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, on_crash_signal, flags);
}
