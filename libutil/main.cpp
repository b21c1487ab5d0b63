// shelvar: adds the design units of an object file to a library index file,
// or removes them with -d.
#include <csignal>
#include <unistd.h>

#include "library_utility.h"
#include "messages.h"
#include "output_file.h"
#include "records.h"

static void on_signal(int sig) {
    remove_tracked_files();
    _exit(128 + sig);
}

int main(int argc, char** argv) {
    out_of_memory_cleanup = remove_tracked_files;
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    signal(SIGHUP, on_signal);

    install_libutil_policies();
    libutil_request_t request;
    if (!libutil_options(argc - 1, argv + 1, &request)) return 1;
    tool_cleanup = libutil_cleanup;
    int code;
    try {
        code = libutil_run(request);
    } catch (const fatal_exit&) {
        // fatal_error has already run the clean-up.
        return 1;
    }
    libutil_cleanup();
    return code;
}
