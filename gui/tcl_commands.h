// The simulator's Tcl command set: `Kv_Init` registers it in an
// interpreter. The commands count and convert their arguments, read and
// write handles and set results; what they do to the simulation is the
// signal access API's.
#pragma once

#include <string>
#include <vector>

#include <tcl.h>

class signal_access;

// What the commands act on; one interpreter at a time uses it.
struct tcl_command_state {
    signal_access* access = nullptr;
    // Scripts run after every run, newest first.
    std::vector<std::string> refresh_handlers;
    bool refreshing = false;
};
tcl_command_state& tcl_commands();

// Registers the commands; TCL_OK, or TCL_ERROR for a null interpreter.
extern "C" int Kv_Init(Tcl_Interp* interp);

// Evaluates every refresh handler, newest first; results and errors are
// ignored. A handler that runs the simulation does not set them off again.
void run_refresh_handlers(Tcl_Interp* interp);

// The helpers the command procedures share.
namespace tcl_command {
// True when the word count is right; otherwise the usage text is the result.
bool counted(Tcl_Interp* interp, int objc, int words, const char* usage);
int text_result(Tcl_Interp* interp, const std::string& text);
std::string word(Tcl_Obj* obj);
}  // namespace tcl_command

// The handle commands and the `signal` object constructor.
void register_signal_commands(Tcl_Interp* interp);
