// velmor: analyses one VHDL design file into an object file.
#include <cstdlib>

#include "analyzer.h"
#include "exit_cleanup.h"
#include "lib_search.h"
#include "messages.h"
#include "records.h"
#include "tool_profile.h"

// Runs one analysis. The exit cleanup is installed before any other step; the status is 1 for
// rejected options or reported errors, and 0 for a clean run or a help request.
int main(int argc, char** argv) {
    install_exit_cleanup();

    use_tool_profile(tool_profile_t());
    read_install_path();
    if (!analyzer_options(argc - 1, argv + 1)) return analyzer_run().help_shown ? 0 : 1;
    return run_or_clean_up(
        [] {
            analyzer_init();
            analyzer_compile();
            analyzer_cleanup();
            return error_count > 0 ? 1 : 0;
        },
        analyzer_cleanup);
}
