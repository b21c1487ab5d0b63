#include "hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text_lines.h"

namespace {

void default_print(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void default_error(const char* text) {
    printf("Error %s.\n", text);
    fflush(stdout);
}

void default_fatal(const char* text) {
    printf("%s.\n", text);
    fflush(stdout);
}

// Reads one line with its line end, of any length a design's line may have
// (and a line end after it); at the end of input an empty text.
char* default_readline() {
    const std::string line = read_line_within(stdin, longest_text_line + 2);
    char* copy = static_cast<char*>(malloc(line.size() + 1));
    if (copy) memcpy(copy, line.c_str(), line.size() + 1);
    return copy;
}

int default_display_add(value_history*, const char*, simtype_t*, int, int, int, const display_slice*) {
    return 1;
}

void default_display_remove(value_history*) {}

void default_select_mark(interface_t*, int) {}

const front_end_hooks default_hooks = {default_print,       default_error,          default_fatal,
                                       default_readline,    default_display_add,    default_display_remove,
                                       default_select_mark};

// The front end installs its hooks once; they outlive every design.
front_end_hooks hooks = default_hooks;

thread_local recovery_point* innermost_point = nullptr;

}  // namespace

void install_front_end_hooks(const front_end_hooks* installed) {
    hooks = installed ? *installed : default_hooks;
    // A partly filled table keeps the defaults where it leaves gaps.
    if (!hooks.print) hooks.print = default_print;
    if (!hooks.error) hooks.error = default_error;
    if (!hooks.fatal) hooks.fatal = default_fatal;
    if (!hooks.readline) hooks.readline = default_readline;
    if (!hooks.display_add) hooks.display_add = default_display_add;
    if (!hooks.display_remove) hooks.display_remove = default_display_remove;
    if (!hooks.select_mark) hooks.select_mark = default_select_mark;
}

void sim_print(const char* line) { hooks.print(line); }

void sim_error(const char* text) { hooks.error(text); }

void sim_fatal(const char* text) {
    hooks.fatal(text);
    recovery_point* point = innermost_point;
    if (!point) {
        // Nothing on this thread to return to: a jump would land in a frame
        // that has already returned, so the process ends here.
        fprintf(stderr, "%s.\n", text);
        abort();
    }
    point->message_ = text;
    // Points nested inside the target die with the jump.
    innermost_point = point;
    siglongjmp(point->buffer, 1);
}

char* sim_readline() {
    char* line = hooks.readline();
    if (!line) {
        line = static_cast<char*>(malloc(1));
        if (!line) sim_fatal("S0004 : Out of memory");
        line[0] = 0;
    }
    return line;
}

int sim_display_add(value_history* history, const char* name, simtype_t* type, int hex_view, int trace,
                    int same_lists, const display_slice* slice) {
    return hooks.display_add(history, name, type, hex_view, trace, same_lists, slice);
}

void sim_display_remove(value_history* history) { hooks.display_remove(history); }

void sim_select_mark(interface_t* object, int watch) { hooks.select_mark(object, watch); }

recovery_point::recovery_point() : outer_(innermost_point) { innermost_point = this; }

recovery_point::~recovery_point() { innermost_point = outer_; }

recovery_point* recovery_point::current() { return innermost_point; }
