// tavex: turns one elaborated design file into one design image.
#include <pthread.h>
#include <signal.h>

#include "design_lowering.h"
#include "driver.h"
#include "exit_cleanup.h"
#include "ir_fatal.h"
#include "machine/substrate.h"
#include "messages.h"
#include "output_file.h"
#include "records.h"
#include "suif_env.h"

namespace {

// The lowering and the passes walk expression trees recursively; an array
// of many thousand elements (or a damaged bound in a design file) nests
// them that deep. The run gets a stack of its own, far larger than the
// main thread's, and that stack its own signal stack for the clean-up.
constexpr size_t run_stack_bytes = size_t(256) << 20;

struct run_arguments {
    int argc;
    char** argv;
    int exit_code;
};

int run(int argc, char** argv);

void* run_thread(void* p) {
    static char signal_stack[64 * 1024];
    stack_t alternate = {};
    alternate.ss_sp = signal_stack;
    alternate.ss_size = sizeof signal_stack;
    sigaltstack(&alternate, nullptr);
    auto* a = static_cast<run_arguments*>(p);
    a->exit_code = run(a->argc, a->argv);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    install_exit_cleanup();
    run_arguments arguments = {argc, argv, 1};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, run_stack_bytes) == 0 &&
        pthread_create(&thread, &attributes, run_thread, &arguments) == 0) {
        // An interrupt is the run thread's to take: it holds the signal
        // while it makes and tracks a file, which it could not do if this
        // waiting thread took the signal meanwhile.
        stop_signals_held waiting;
        pthread_join(thread, nullptr);
        return arguments.exit_code;
    }
    // No room for the large stack: the run takes the main thread's.
    return run(argc, argv);
}

namespace {

int run(int argc, char** argv) {
    // An internal check of the IR ends the program; the scratch files and
    // the unfinished image go first.
    set_ir_fatal_handler([](const std::string&) { remove_tracked_files(); });
    set_assertion_handler([](const std::string&, const std::string&) { remove_tracked_files(); });
    // The IR environment exists before anything registers in it.
    set_suif_env(new SuifEnv());
    install_cg_variant();
    reset_cg_state();
    design_lowering = lower_elaborated_design;
    return run_or_clean_up(
        [&] {
            if (cg_options(argc - 1, argv + 1)) {
                cg_init();
                cg_run();
            }
            cg_cleanup();
            return cg_exit_code();
        },
        cg_cleanup);
}

}  // namespace
