#include "tcl_shell.h"

#include <tcl.h>

#include <cstdio>
#include <unistd.h>

#include "design_session.h"
#include "image_loader.h"
#include "kernel_state.h"
#include "sim_time.h"

namespace {

// The session the commands act on: one interpreter per program.
design_session* session = nullptr;

// Operation errors go to the transcript, not to Tcl: the command succeeds.
void transcript_error(const char* text) { printf("Error: %s\n", text); fflush(stdout); }

bool usage(Tcl_Interp* interp, int objc, int words, const char* text) {
    if (objc == words) return true;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    return false;
}

int simfor_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!usage(interp, objc, 2, "Wrong # args. simfor duration ")) return TCL_ERROR;
    std::string refusal = state_text(image_base() != nullptr, session->busy(), kernel_state);
    if (!refusal.empty()) {
        transcript_error(refusal.c_str());
        return TCL_OK;
    }
    sim_time duration = 0;
    if (!parse_time(Tcl_GetString(objv[1]), &duration)) duration = 0;
    session->run_for(duration);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(tcl_time_text(current_time()).c_str(), -1));
    return TCL_OK;
}

int get_time_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const[]) {
    if (!usage(interp, objc, 1, "Wrong # args. get_time ")) return TCL_ERROR;
    if (!image_base()) {
        transcript_error("Simulator is not loaded");
        return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(tcl_time_text(current_time()).c_str(), -1));
    return TCL_OK;
}

// Tcl's exit ends the program at once with the script's code: the window
// library is not torn down from inside a Tcl command.
void exit_now(ClientData code) {
    fflush(stdout);
    fflush(stderr);
    _exit(static_cast<int>(reinterpret_cast<intptr_t>(code)));
}

}  // namespace

extern "C" int Kv_Init(Tcl_Interp* interp) {
    if (!interp) return TCL_ERROR;
    Tcl_CreateObjCommand(interp, "simfor", simfor_command, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "get_time", get_time_command, nullptr, nullptr);
    return TCL_OK;
}

tcl_shell::tcl_shell(design_session& design) {
    session = &design;
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
    // Without the script library the interpreter still runs the commands.
    Tcl_Init(interp_);
    Tcl_SetExitProc(exit_now);
    Kv_Init(interp_);
}

tcl_shell::~tcl_shell() {
    Tcl_DeleteInterp(interp_);
    session = nullptr;
}

bool tcl_shell::source(const std::string& path, std::string* error) {
    if (Tcl_EvalFile(interp_, path.c_str()) == TCL_OK) return true;
    if (error) *error = Tcl_GetStringResult(interp_);
    return false;
}

std::string tcl_shell::eval(const std::string& command, bool* ok) {
    *ok = Tcl_Eval(interp_, command.c_str()) == TCL_OK;
    return Tcl_GetStringResult(interp_);
}
