// The batch simulator's front-end hooks.
#pragma once

void install_batch_hooks();

// Flushes standard output; when it cannot be written (a full disk, a closed
// pipe) says so on standard error and returns false, so that kv ends with
// exit code 1 rather than silently losing its output.
bool flush_standard_output();

// A run stopped by SIGINT, SIGTERM or SIGHUP keeps what it reported: the
// output and the design's files are flushed, then the signal takes its
// usual course (the exit status tells which signal ended the run). A signal
// ignored by whoever started kv stays ignored.
void install_interrupt_flush();
