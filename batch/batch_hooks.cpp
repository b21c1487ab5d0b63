// The kernel's hooks on the console: everything goes to standard output, a
// fatal error ends the program with code 1, watches and traces are only
// recorded by the kernel.
#include "batch_hooks.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "output_file.h"
#include "simulator.h"

namespace {

void batch_print(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
}

void batch_error(const char* text) { printf("Error %s.\n", text); }

// A fatal error can follow a fault of generated code that left the heap
// damaged: the message goes out through the buffer kv set up at start, the
// design's files are flushed, and the program ends without the exit
// handlers, which would free (and trip over) that heap.
void batch_fatal(const char* text) {
    printf("%s.\n", text);
    simulator::instance().flush_design_files();
    remove_tracked_files();
    _exit(1);
}

void on_interrupt(int signal_number) {
    simulator::instance().flush_design_files();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void install_batch_hooks() {
    // Standard output gets its buffer now, so that printing never needs the
    // heap (see batch_fatal); a terminal still sees whole lines.
    static char output_buffer[BUFSIZ];
    setvbuf(stdout, output_buffer, isatty(1) ? _IOLBF : _IOFBF, sizeof output_buffer);
    // Input lines are read whole (the default), however long they are.
    front_end_hooks hooks = {};
    hooks.print = batch_print;
    hooks.error = batch_error;
    hooks.fatal = batch_fatal;
    install_front_end_hooks(&hooks);
}

void install_interrupt_flush() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        action.sa_handler = on_interrupt;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // An interrupt ignored by whoever started kv stays ignored.
        struct sigaction earlier = {};
        sigaction(signal_number, nullptr, &earlier);
        if (earlier.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
}
