// The clean-up every compiler tool runs however it ends: a normal exit, a
// fatal error, running out of memory, an interrupt or a crash. The tools'
// temporary and scratch files (output_file.h) are removed on each path.
#pragma once

#include "messages.h"  // fatal_exit

// Points the out-of-memory path at the file clean-up and installs signal
// handlers: SIGINT, SIGTERM and SIGHUP remove the files and exit with
// 128 + the signal (one ignored by whoever started the tool, as under nohup,
// stays ignored); SIGXFSZ is ignored, so that a write beyond the file-size
// limit fails and is reported; SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT remove them
// and then end the program with the same signal, on an alternate stack so
// that a stack overflow is handled too. A failed new takes the out-of-memory
// path. Called first thing in main.
void install_exit_cleanup();

// Runs the tool's work and gives its exit code. A fatal error, reported
// where it was found, unwinds to here; the tool's clean-up then removes what
// the run leaves (temporary files, an unfinished output) and the exit code is
// 1. An index lock is released on the way, as its holder unwinds.
template <class Work>
int run_or_clean_up(Work&& work, void (*clean_up)()) {
    try {
        return work();
    } catch (const fatal_exit&) {
        clean_up();
        return 1;
    }
}
