// brisken: elaborates a design below its top entity and architecture into
// an elaborated design file.
#include <csignal>
#include <unistd.h>

#include "elaborator.h"
#include "lib_search.h"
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

    install_elab_variant();
    tool_cleanup = elab_cleanup;
    read_install_path();
    try {
        if (elab_options(argc - 1, argv + 1)) {
            elab_init();
            elab_run();
        }
        elab_cleanup();
    } catch (const fatal_exit&) {
        // fatal_error has already run the clean-up.
        return 1;
    }
    return elab_exit_code();
}
