// tavex: turns one elaborated design file into one design image.
#include "design_lowering.h"
#include "driver.h"
#include "exit_cleanup.h"
#include "ir_fatal.h"
#include "machine/substrate.h"
#include "messages.h"
#include "output_file.h"
#include "records.h"
#include "suif_env.h"

int main(int argc, char** argv) {
    install_exit_cleanup();

    // An internal check of the IR ends the program; the scratch files and
    // the unfinished image go first.
    set_ir_fatal_handler([](const std::string&) { remove_tracked_files(); });
    set_assertion_handler([](const std::string&, const std::string&) { remove_tracked_files(); });
    // The IR environment exists before anything registers in it.
    set_suif_env(new SuifEnv());
    install_cg_variant();
    reset_cg_state();
    design_lowering = lower_elaborated_design;
    try {
        if (cg_options(argc - 1, argv + 1)) {
            cg_init();
            cg_run();
        }
        cg_cleanup();
    } catch (const fatal_exit&) {
        cg_cleanup();
        return 1;
    }
    return cg_exit_code();
}
