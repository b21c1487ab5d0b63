#include "elab_messages.h"

#include <cstdio>
#include <cstring>

#include "messages.h"

std::string context_text;

void print_elab_message(const char* what, const char* msg) {
    // The elaborator has errors and warnings only: a constraint message of
    // shared code is reported as an error.
    if (strcmp(what, "Constraint") == 0) what = "Error";
    char line[1024];
    if (context_text.empty())
        snprintf(line, sizeof line, "%s %s.", what, msg);
    else
        snprintf(line, sizeof line, "%s : %s %s.", context_text.c_str(), what, msg);
    print_line(line);
}

// The core's report functions count the message and hand it to
// print_elab_message, which the elaborator installs as the printer.
void print_error(const char* msg) { report_error(msg); }
void print_warning(const char* msg) { report_warning(msg); }
