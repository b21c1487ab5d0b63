// The batch simulator's front-end hooks.
#pragma once

void install_batch_hooks();

// A run stopped by SIGINT, SIGTERM or SIGHUP keeps what it reported: the
// output and the design's files are flushed, then the signal takes its
// usual course (the exit status tells which signal ended the run).
void install_interrupt_flush();
