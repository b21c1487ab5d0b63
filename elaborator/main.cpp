// brisken: elaborates a design below its top entity and architecture into
// an elaborated design file.
#include "elab_evaluation.h"
#include "elaborator.h"
#include "exit_cleanup.h"
#include "lib_search.h"
#include "messages.h"
#include "output_file.h"
#include "records.h"

int main(int argc, char** argv) {
    install_exit_cleanup();

    install_elab_variant();
    read_install_path();
    return run_or_clean_up(
        [&] {
            try {
                if (elab_options(argc - 1, argv + 1)) {
                    elab_init();
                    elab_run();
                }
                elab_cleanup();
            } catch (const evaluation_abandoned&) {
                // An evaluation abandoned where nothing expects it: a fault
                // of the elaborator, reported as one, not a crash.
                fatal_error("C0034 : Internal error: abandon_evaluation");
            }
            return elab_exit_code();
        },
        elab_cleanup);
}
