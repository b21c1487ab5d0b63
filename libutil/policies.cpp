#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library_utility.h"
#include "lib_search.h"
#include "messages.h"
#include "tool_profile.h"

// Counted messages read "Error <msg>.": the utility names no source line.
static void print_libutil_message(const char* what, const char* msg) {
    if (strcmp(what, "Constraint") == 0) what = "Error";
    char line[1024];
    snprintf(line, sizeof line, "%s %s.", what, msg);
    print_line(line);
}

void install_libutil_policies() {
    tool_profile_t profile;
    profile.message_printer = print_libutil_message;
    // A fatal error prints its message alone; it still ends the run, so a
    // damaged object file is never read on and the index is left as it was.
    profile.fatal_reports_abort = false;
    // Object files are found as named or along VHDLPATH; the utility reads
    // no registry values, so there is no installation-directory fallback.
    profile.search_path_from_registry = false;
    use_tool_profile(profile);
    const char* path = getenv("VHDLPATH");
    search_path_option = path && *path ? path : nullptr;
    install_directory = nullptr;
}
