// The signals that ask a program to stop: an interrupt from the terminal
// (SIGINT), a request to end (SIGTERM) and the end of the terminal session
// (SIGHUP).
#pragma once

// Installs `handler` with `flags` (sigaction flags) for each of them, except
// one that was ignored when the program started: whoever started it (nohup,
// a background job of a script) chose that it run on, and it does.
void handle_stop_signals(void (*handler)(int), int flags);
