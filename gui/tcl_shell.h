// The Tcl interpreter of the interactive simulator. It lives on the GUI
// thread and is called only there; the simulator's commands go through the
// design session, which sends runs to the kernel thread.
#pragma once

#include <string>

struct Tcl_Interp;
class design_session;

// Registers the simulator's commands in an interpreter; TCL_OK, or
// TCL_ERROR for a null interpreter.
extern "C" int Kv_Init(Tcl_Interp* interp);

class tcl_shell {
public:
    explicit tcl_shell(design_session& session);
    ~tcl_shell();
    tcl_shell(const tcl_shell&) = delete;
    tcl_shell& operator=(const tcl_shell&) = delete;

    // Sources a script; false with the error text in *error when it fails.
    bool source(const std::string& path, std::string* error);
    // Evaluates a command; its result, or the error text with *ok false.
    std::string eval(const std::string& command, bool* ok);

private:
    Tcl_Interp* interp_;
};
