// kv: loads a design image, initialises it, runs it for the given time (and
// on to the end with '!'), and exits with 0, or 1 when the design halted or
// anything went wrong.
#include <cstdio>

#include "batch_hooks.h"
#include "batch_options.h"
#include "simulator.h"

int main(int argc, char** argv) {
    install_batch_hooks();
    install_interrupt_flush();
    simulator& sim = simulator::instance();
    sim.start_up();
    batch_options options;
    if (!parse_batch_options(argc, argv, &options)) {
        flush_standard_output();
        return 1;
    }
    simulation_options settings;
    settings.severity_threshold = options.severity_threshold;
    settings.vital_checks_disabled = options.vital_checks_disabled;
    settings.print_time = options.print_time;
    sim.set_options(settings);

    sim.load(options.image_name.c_str());
    sim.initialise(options.setup_name.empty() ? nullptr : options.setup_name.c_str(), false);
    if (sim.state() == kernel_abi::kStateHalted) sim_fatal("Halted");
    sim.run(options.run_time);
    // A halted design stays halted: running it on would only hide the halt.
    if (options.run_to_end && sim.state() != kernel_abi::kStateHalted) sim.run(time_never);
    sim.close_design_files();
    if (!sim.dump_file_name().empty()) sim.write_dump_file(sim.dump_file_name().c_str());
    if (sim.state() == kernel_abi::kStateHalted) sim_fatal("Halted");
    if (!flush_standard_output()) return 1;
    // Errors in the setup file or its stimulus files were reported as they
    // came; a scripted run still has to see that not all was applied.
    return sim.setup_error_count() ? 1 : 0;
}
