/*
 * Implements the Tcl commands through which scripts drive and inspect the simulation. A command
 * procedure checks its word count, converts its arguments, calls the signal access object or a
 * vector conversion, and leaves any text as the interpreter's result. The procedures share the
 * state behind tcl_commands(), whose access pointer must be set before a command that uses it
 * runs. Kv_Init registers the procedures, and run_refresh_handlers evaluates the scripts that
 * insert_refresh_handler has collected.
 */
#include "tcl_commands.h"

#include "signal_access.h"
#include "signal_conversions.h"

namespace tcl_command {

// The count includes the command's own name, so a command with one argument passes 2. The length
// -1 makes Tcl read the usage text up to its terminating null.
bool counted(Tcl_Interp* interp, int objc, int words, const char* usage) {
    if (objc == words) return true;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(usage, -1));
    return false;
}

// Returns TCL_OK so that a command can end with this call.
int text_result(Tcl_Interp* interp, const std::string& text) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_OK;
}

// Returns a copy, because the characters belong to the Tcl object and may go when it changes.
std::string word(Tcl_Obj* obj) {
    int length = 0;
    const char* text = Tcl_GetStringFromObj(obj, &length);
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace tcl_command

using namespace tcl_command;

// Made on first use and shared by all callers, which is why the commands are registered without
// client data.
tcl_command_state& tcl_commands() {
    static tcl_command_state state;
    return state;
}

namespace {

// Requires that access has been set; the commands do not test it.
signal_access& access() { return *tcl_commands().access; }

// The commands with no argument but the usage text's.
#define NO_ARGUMENTS(name, usage, body)                                                     \
    int name(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const[]) {                  \
        if (!counted(interp, objc, 1, usage)) return TCL_ERROR;                             \
        body;                                                                               \
    }
// The commands that take one text.
#define ONE_TEXT(name, usage, body)                                                         \
    int name(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {             \
        if (!counted(interp, objc, 2, usage)) return TCL_ERROR;                             \
        const std::string arg = word(objv[1]);                                              \
        body;                                                                               \
    }

// The last macro argument is pasted in as the end of the procedure and may use interp and, in
// ONE_TEXT, arg. It has to return a Tcl code, and a comma outside parentheses would split it into
// two macro arguments. In the display calls below, 0 stands for the trace commands and 1 for the
// watch commands, and the flag says whether the name is added or removed.
ONE_TEXT(simfor_command, "Wrong # args. simfor duration ", return text_result(interp, access().simfor(arg)))
NO_ARGUMENTS(get_time_command, "Wrong # args. get_time ", return text_result(interp, access().get_time()))
ONE_TEXT(insert_refresh_handler_command, "Wrong # args. insert_refresh_handler command ", {
    auto& handlers = tcl_commands().refresh_handlers;
    handlers.insert(handlers.begin(), arg);
    return TCL_OK;
})
ONE_TEXT(vec_str_command, "Wrong # args. vec_str vector ", return text_result(interp, vec_str(arg)))
ONE_TEXT(vec_int_command, "Wrong # args. vec_int vector ", return text_result(interp, vec_int(arg)))
ONE_TEXT(vec_uint_command, "Wrong # args. vec_uint vector ", return text_result(interp, vec_uint(arg)))
ONE_TEXT(str_vec_command, "Wrong # args. str_vec str ", return text_result(interp, str_vec(arg)))
NO_ARGUMENTS(stop_sim_command, "Wrong # args. stop_sim ", access().stop_sim(); return TCL_OK)
NO_ARGUMENTS(ls_command, "Wrong # args. ls ", return text_result(interp, access().ls()))
NO_ARGUMENTS(lsblock_command, "Wrong # args. lsblock ", return text_result(interp, access().lsblock()))
ONE_TEXT(cd_command, "Wrong # args. cd dir ", return text_result(interp, access().cd(arg)))
NO_ARGUMENTS(pwd_command, "Wrong # args. pwd ", return text_result(interp, access().pwd()))
ONE_TEXT(value_command, "Wrong # args. value name ", return text_result(interp, access().value(arg)))
ONE_TEXT(addtrace_command, "Wrong # args. addtrace name ", access().display(arg, 0, true); return TCL_OK)
ONE_TEXT(rmtrace_command, "Wrong # args. rmtrace name ", access().display(arg, 0, false); return TCL_OK)
ONE_TEXT(addwatch_command, "Wrong # args. addwatch name ", access().display(arg, 1, true); return TCL_OK)
ONE_TEXT(rmwatch_command, "Wrong # args. rmwatch name ", access().display(arg, 1, false); return TCL_OK)

// uint_vec and int_vec: a number and a length.
int bit_vector_command(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, bool is_signed) {
    if (!counted(interp, objc, 3, usage)) return TCL_ERROR;
    int length = 0;
    // On failure Tcl has already put its own message into the result, so only the code is
    // returned.
    if (Tcl_GetIntFromObj(interp, objv[2], &length) != TCL_OK) return TCL_ERROR;
    // The number travels on as text; only the length has to fit an int.
    const std::string number = word(objv[1]);
    return text_result(interp, is_signed ? int_vec(number, length) : uint_vec(number, length));
}

int uint_vec_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    return bit_vector_command(interp, objc, objv, "Wrong # args. uint_vec str len ", false);
}

int int_vec_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    return bit_vector_command(interp, objc, objv, "Wrong # args. int_vec str len ", true);
}

int subvalue_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!counted(interp, objc, 3, "Wrong # args. subvalue name no ")) return TCL_ERROR;
    int element = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &element) != TCL_OK) return TCL_ERROR;
    return text_result(interp, access().subvalue(word(objv[1]), element));
}

// Sets no result on success: Tcl clears the result before it calls a command, so the script gets
// an empty string.
int schedule_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!counted(interp, objc, 3, "Wrong # args. schedule name value ")) return TCL_ERROR;
    access().schedule(word(objv[1]), word(objv[2]));
    return TCL_OK;
}

}  // namespace

void run_refresh_handlers(Tcl_Interp* interp) {
    tcl_command_state& state = tcl_commands();
    // A handler that runs the simulation can lead back here. The flag makes that inner call return
    // at once instead of recursing without end.
    if (!interp || state.refreshing) return;
    state.refreshing = true;
    // A handler may add handlers: the list is copied first.
    std::vector<std::string> handlers = state.refresh_handlers;
    // New scripts go to the front of the list, so this order is newest first. A failing script
    // does not stop the ones after it, and a script added during the loop first runs at the next
    // refresh.
    for (const std::string& script : handlers) Tcl_Eval(interp, script.c_str());
    state.refreshing = false;
}

// Can be called again for the same interpreter: the second call finds tcl_cd and renames nothing,
// so the simulator's own cd is not moved over Tcl's saved one.
extern "C" int Kv_Init(Tcl_Interp* interp) {
    if (!interp) return TCL_ERROR;
    // The hierarchy cursor takes the names cd and pwd; Tcl's own stay
    // reachable for scripts that need the working directory.
    Tcl_Eval(interp, "if {[info commands tcl_cd] eq {}} {rename cd tcl_cd; rename pwd tcl_pwd}");
    // Drops whatever the renaming left as the result, an error text included.
    Tcl_ResetResult(interp);
    // A new command needs its procedure above and an entry here.
    const struct {
        const char* name;
        Tcl_ObjCmdProc* proc;
    } commands[] = {
        {"simfor", simfor_command},     {"get_time", get_time_command},
        {"insert_refresh_handler", insert_refresh_handler_command},
        {"vec_str", vec_str_command},   {"vec_int", vec_int_command},
        {"vec_uint", vec_uint_command}, {"str_vec", str_vec_command},
        {"uint_vec", uint_vec_command}, {"int_vec", int_vec_command},
        {"stop_sim", stop_sim_command}, {"ls", ls_command},
        {"lsblock", lsblock_command},   {"cd", cd_command},
        {"pwd", pwd_command},           {"value", value_command},
        {"subvalue", subvalue_command}, {"schedule", schedule_command},
        {"addtrace", addtrace_command}, {"rmtrace", rmtrace_command},
        {"addwatch", addwatch_command}, {"rmwatch", rmwatch_command},
    };
    // Has to come after the renaming, because creating a command replaces one of the same name,
    // and Tcl's cd and pwd would be lost.
    for (const auto& c : commands) Tcl_CreateObjCommand(interp, c.name, c.proc, nullptr, nullptr);
    register_signal_commands(interp);
    return TCL_OK;
}
