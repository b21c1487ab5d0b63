// The hooks through which the kernel talks to the program it is linked into.
// The kernel never writes to a console or a window itself: each front end
// (the batch simulator, the interactive simulator, a test) installs one table
// of hooks, and the kernel calls them on the thread that runs it.
#pragma once

#include "front_end_hooks.h"

// The kernel's side of the hooks: each calls the installed front end's.
void sim_print(const char* line);
void sim_error(const char* text);
char* sim_readline();
int sim_display_add(value_history* history, const char* name, simtype_t* type, int hex_view, int trace,
                    int same_lists, const display_slice* slice);
void sim_display_remove(value_history* history);
void sim_select_mark(interface_t* object, int watch);
