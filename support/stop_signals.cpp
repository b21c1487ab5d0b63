/*
 * Installs one handler for the three stop signals, first reading each one's current action so that
 * a signal set to be ignored stays ignored.
 */
#include "stop_signals.h"

#include <csignal>
#include <initializer_list>

void handle_stop_signals(void (*handler)(int), int flags) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction earlier = {};
        if (sigaction(sig, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags;
        sigaction(sig, &action, nullptr);
    }
}
