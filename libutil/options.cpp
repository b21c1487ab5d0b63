/*
 * Checks the command line and fills the request, printing the usage line or the reason when it
 * refuses.
 */
#include <cstring>

#include "library_utility.h"
#include "messages.h"

static const char usage_line[] = "usage: shelvar [-d] <library file> <object file>";

bool libutil_options(int count, char** args, libutil_request_t* request) {
    if (count < 2 || count > 3) {
        print_line(usage_line);
        return false;
    }
    print_line("VHDL library utility v1.1");
    // The option, if any, comes first and is exactly -d.
    int first = 0;
    if (args[0][0] == '-') {
        if (strcmp(args[0], "-d") != 0) {
            print_line("Invalid option");
            return false;
        }
        request->remove_only = true;
        first = 1;
    }
    // The count test above lets through three plain arguments, and -d with a single one after it;
    // both are turned away here.
    if (count - first != 2) {
        print_line(usage_line);
        return false;
    }
    request->index_argument = args[first];
    request->object_argument = args[first + 1];
    return true;
}
