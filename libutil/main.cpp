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
    return run_or_clean_up(
        [&] {
            int code = libutil_run(request);
            libutil_cleanup();
            return code;
        },
        libutil_cleanup);
}
