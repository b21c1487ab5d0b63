// velmor: analyses one VHDL design file into an object file.
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "analyzer.h"
#include "lib_search.h"
#include "messages.h"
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

    read_install_path();
    if (!analyzer_options(argc - 1, argv + 1)) return 1;
    tool_cleanup = analyzer_cleanup;
    try {
        analyzer_init();
        analyzer_compile();
        analyzer_cleanup();
    } catch (const fatal_exit&) {
        // fatal_error has already run the clean-up.
        return 1;
    }
    return error_count > 0 ? 1 : 0;
}
