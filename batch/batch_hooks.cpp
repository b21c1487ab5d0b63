// The kernel's hooks on the console: everything goes to standard output, a
// fatal error ends the program with code 1, watches and traces are only
// recorded by the kernel.
#include "batch_hooks.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output_file.h"
#include "simulator.h"
#include "stop_signals.h"

namespace {

// The cause of the first failed write to standard output; 0 while every
// write went through. The stream's own error flag does not keep it, and
// the data of a failed write is dropped, so a later flush cannot tell.
int standard_output_failure = 0;

ssize_t write_standard_output(void*, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(1, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (standard_output_failure == 0) standard_output_failure = n < 0 ? errno : EIO;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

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
    flush_standard_output();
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

bool flush_standard_output() {
    fflush(stdout);
    if (standard_output_failure == 0 && !ferror(stdout)) return true;
    // Standard output cannot carry the message: it goes to standard error.
    fprintf(stderr, "kv: cannot write standard output: %s\n",
            strerror(standard_output_failure ? standard_output_failure : EIO));
    return false;
}

void install_batch_hooks() {
    // Standard output gets its buffer now, so that printing never needs the
    // heap (see batch_fatal); a terminal still sees whole lines.
    // Its writes go through write_standard_output, which keeps the cause of
    // a failure.
    static char output_buffer[BUFSIZ];
    cookie_io_functions_t io = {};
    io.write = write_standard_output;
    if (FILE* out = fopencookie(nullptr, "w", io)) {
        fflush(stdout);
        stdout = out;
    }
    setvbuf(stdout, output_buffer, isatty(1) ? _IOLBF : _IOFBF, sizeof output_buffer);
    // Input lines come from the kernel's default reader: whole, up to the
    // longest line a design may read.
    front_end_hooks hooks = {};
    hooks.print = batch_print;
    hooks.error = batch_error;
    hooks.fatal = batch_fatal;
    install_front_end_hooks(&hooks);
}

void install_interrupt_flush() { handle_stop_signals(on_interrupt, SA_ONSTACK); }
