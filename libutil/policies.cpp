#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library_utility.h"
#include "lib_search.h"
#include "messages.h"

// Counted messages read "Error <msg>.": the utility names no source line.
static void print_libutil_message(const char* what, const char* msg) {
    if (strcmp(what, "Constraint") == 0) what = "Error";
    char line[1024];
    snprintf(line, sizeof line, "%s %s.", what, msg);
    print_line(line);
}

void install_libutil_policies() {
    message_printer = print_libutil_message;
    // A fatal error prints its message alone; it still ends the run, so a
    // damaged object file is never read on and the index is left as it was.
    fatal_reports_abort = false;
    // Object files are found as named or along VHDLPATH; the utility reads
    // no registry values, so there is no installation-directory fallback.
    const char* path = getenv("VHDLPATH");
    search_path_option = path && *path ? path : nullptr;
    search_path_from_registry = false;
    install_directory = nullptr;
}
