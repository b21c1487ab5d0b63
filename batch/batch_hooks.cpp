// The kernel's hooks on the console: everything goes to standard output, a
// fatal error ends the program with code 1, watches and traces are only
// recorded by the kernel.
#include "batch_hooks.h"

#include <cstdio>
#include <cstdlib>

#include "hooks.h"

namespace {

void batch_print(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
}

void batch_error(const char* text) { printf("Error %s.\n", text); }

void batch_fatal(const char* text) {
    printf("%s.\n", text);
    fflush(stdout);
    exit(1);
}

}  // namespace

void install_batch_hooks() {
    // Input lines are read whole (the default), however long they are.
    front_end_hooks hooks = {};
    hooks.print = batch_print;
    hooks.error = batch_error;
    hooks.fatal = batch_fatal;
    install_front_end_hooks(&hooks);
}
