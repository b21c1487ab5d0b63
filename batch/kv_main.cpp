// kv: loads a design image, initialises it, runs it for the given time (and
// on to the end with '!'), and exits with 0, or 1 when the design halted or
// anything went wrong.
#include <cstdio>

#include "assertions.h"
#include "batch_hooks.h"
#include "batch_options.h"
#include "dump_file.h"
#include "file_objects.h"
#include "file_search.h"
#include "hooks.h"
#include "image_loader.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "run_loop.h"
#include "setup_file.h"

int main(int argc, char** argv) {
    install_batch_hooks();
    install_interrupt_flush();
    get_install_path();
    batch_options options;
    if (!parse_batch_options(argc, argv, &options)) return 1;
    sim_options().severity_threshold = options.severity_threshold;
    sim_options().vital_checks_disabled = options.vital_checks_disabled;
    sim_options().print_time = options.print_time;
    init_tmpmem();

    register_scheduler_imports();
    load_bin(options.image_name.c_str());
    init_kernel(options.setup_name.empty() ? nullptr : options.setup_name.c_str(), 0);
    if (run_state().kernel_state == kernel_abi::kStateHalted) sim_fatal("Halted");
    run_kernel(&options.run_time);
    // A halted design stays halted: running it on would only hide the halt.
    if (options.run_to_end && run_state().kernel_state != kernel_abi::kStateHalted) {
        const sim_time forever = time_never;
        run_kernel(&forever);
    }
    close_design_files();
    if (!sim_state().setup.dump_file_name.empty()) write_dump_file(sim_state().setup.dump_file_name.c_str());
    if (run_state().kernel_state == kernel_abi::kStateHalted) sim_fatal("Halted");
    fflush(stdout);
    // Errors in the setup file or its stimulus files were reported as they
    // came; a scripted run still has to see that not all was applied.
    return sim_state().setup.setup_error_count ? 1 : 0;
}
