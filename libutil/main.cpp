// shelvar: adds the design units of an object file to a library index file,
// or removes them with -d.
#include "exit_cleanup.h"
#include "library_utility.h"
#include "messages.h"
#include "output_file.h"
#include "records.h"

int main(int argc, char** argv) {
    install_exit_cleanup();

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
