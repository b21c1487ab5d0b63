#include "tcl_shell.h"

#include <tcl.h>

#include <cstdio>
#include <unistd.h>

#include "design_session.h"
#include "tcl_commands.h"
#include "tcl_output.h"

namespace {

// Tcl's exit ends the program at once with the script's code: the window
// library is not torn down from inside a Tcl command.
void exit_now(ClientData code) {
    fflush(stdout);
    fflush(stderr);
    _exit(static_cast<int>(reinterpret_cast<intptr_t>(code)));
}

void print_error(const std::string& text) {
    printf("Error: %s\n", text.c_str());
    fflush(stdout);
}

}  // namespace

tcl_shell::tcl_shell(design_session& session) : access_(session, *this), transcript_(print_error) {
    Tcl_FindExecutable(nullptr);
    install_tcl_output();
    tcl_commands().access = &access_;
    create();
}

tcl_shell::~tcl_shell() {
    Tcl_DeleteInterp(interp_);
    tcl_commands().access = nullptr;
}

void tcl_shell::create() {
    interp_ = Tcl_CreateInterp();
    // Without the script library the interpreter still runs the commands.
    Tcl_Init(interp_);
    Tcl_SetExitProc(exit_now);
    Kv_Init(interp_);
}

void tcl_shell::restart() {
    tcl_commands().refresh_handlers.clear();
    Tcl_DeleteInterp(interp_);
    create();
}

void tcl_shell::refresh() { run_refresh_handlers(interp_); }

bool tcl_shell::source(const std::string& path, std::string* error) {
    if (Tcl_EvalFile(interp_, path.c_str()) == TCL_OK) return true;
    if (error) *error = Tcl_GetStringResult(interp_);
    return false;
}

std::string tcl_shell::eval(const std::string& command, bool* ok) {
    *ok = Tcl_Eval(interp_, command.c_str()) == TCL_OK;
    return Tcl_GetStringResult(interp_);
}

void tcl_shell::report_error(const std::string& text) { transcript_(text); }

void tcl_shell::display_changed(const std::string& full_name, int kind, bool on) {
    if (on_display_changed) on_display_changed(full_name, kind, on);
}
