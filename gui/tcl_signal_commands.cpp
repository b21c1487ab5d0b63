// The handle commands (signal_value and the rest), lookup_signal,
// destroy_callback and the `signal` objects that wrap a handle into a
// command with methods.
#include <cstdlib>
#include <cstring>

#include "hierarchy_nodes.h"
#include "signal_access.h"
#include "tcl_commands.h"
#include "tcl_handles.h"

using namespace tcl_command;

namespace {

// The pointer is read at each call and not kept, so it must be set in tcl_commands() before the
// first handle command runs.
signal_access& access() { return *tcl_commands().access; }

// Returns TCL_ERROR so that a command can end with it directly, as destroy_callback does;
// signal_argument drops the value and returns false instead.
int type_error(Tcl_Interp* interp, const char* command, const char* expected, const std::string& received) {
    text_result(interp, std::string("Type error in argument 1 of ") + command + ". Expected " + expected +
                            ", received " + received);
    return TCL_ERROR;
}

// Argument 1 as a signal that the loaded design still has (null for
// "NULL"); false with the type error as the result.
bool signal_argument(Tcl_Interp* interp, const char* command, Tcl_Obj* obj, interface_t** object) {
    const std::string text = word(obj);
    void* pointer = nullptr;
    std::string reported;
    // A word that cannot be read is reported by the text read_handle hands back, a stale handle
    // further down by its whole text.
    if (!read_handle(text, signal_handle_type, &pointer, &reported)) {
        type_error(interp, command, signal_handle_type, reported);
        return false;
    }
    *object = static_cast<interface_t*>(pointer);
    // A well-formed handle can still carry the pointer of a signal that is gone, so this check
    // comes before a command uses it. Null skips the check and counts as success. After a failure
    // here *object is already set, so a caller must go by the return value alone.
    if (*object && !access().live_signal(*object)) {
        type_error(interp, command, signal_handle_type, text);
        return false;
    }
    return true;
}

// The handle commands: the word count, then the signal in argument 1.
#define SIGNAL_COMMAND(name, command, words, usage, body)                                \
    int name(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {          \
        if (!counted(interp, objc, words, usage)) return TCL_ERROR;                      \
        interface_t* object = nullptr;                                                   \
        if (!signal_argument(interp, command, objv[1], &object)) return TCL_ERROR;       \
        body;                                                                            \
    }

// The name of a signal for signal_name and signal_name_get.
int name_result(Tcl_Interp* interp, interface_t* object) {
    // A null signal ends the command with TCL_OK and no name, so a script goes on after the report
    // instead of stopping at a Tcl error.
    if (!object) {
        access().signal_value(nullptr);  // reports the null descriptor
        return TCL_OK;
    }
    return text_result(interp, access().signal_name(object));
}

// The word count includes the command's own name: 2 is the command and its handle, 3 adds a value
// in objv[2]. A body may use interp, objv and object from the macro and must return a Tcl code.
// Commas in a body have to stand inside parentheses, since braces do not keep the preprocessor
// from splitting the argument there. In set_signal_display, 1 selects watch and 0 selects trace.
SIGNAL_COMMAND(signal_name_command, "signal_name", 2, "Wrong # args. signal_name { interface_t * } ",
               return name_result(interp, object))
SIGNAL_COMMAND(signal_name_get_command, "signal_name_get", 2, "Wrong # args. signal_name_get { interface_t * } ",
               return name_result(interp, object))
SIGNAL_COMMAND(signal_name_set_command, "signal_name_set", 3,
               "Wrong # args. signal_name_set { interface_t * } { char * } ", {
                   if (!object) return name_result(interp, object);
                   access().rename_signal(object, word(objv[2]));
                   return text_result(interp, word(objv[2]));
               })
SIGNAL_COMMAND(signal_value_command, "signal_value", 2, "Wrong # args. signal_value { interface_t * } ",
               return text_result(interp, access().signal_value(object)))
SIGNAL_COMMAND(signal_schedule_command, "signal_schedule", 3,
               "Wrong # args. signal_schedule { interface_t * } value ",
               access().signal_schedule(object, word(objv[2]));
               return TCL_OK)
SIGNAL_COMMAND(signal_watch_command, "signal_watch", 2, "Wrong # args. signal_watch { interface_t * } ",
               access().set_signal_display(object, 1, true);
               return TCL_OK)
SIGNAL_COMMAND(signal_trace_command, "signal_trace", 2, "Wrong # args. signal_trace { interface_t * } ",
               access().set_signal_display(object, 0, true);
               return TCL_OK)
SIGNAL_COMMAND(signal_unwatch_command, "signal_unwatch", 2, "Wrong # args. signal_unwatch { interface_t * } ",
               access().set_signal_display(object, 1, false);
               return TCL_OK)
SIGNAL_COMMAND(signal_untrace_command, "signal_untrace", 2, "Wrong # args. signal_untrace { interface_t * } ",
               access().set_signal_display(object, 0, false);
               return TCL_OK)
SIGNAL_COMMAND(signal_event_callback_command, "signal_event_callback", 3,
               "Wrong # args. signal_event_callback { interface_t * } cmd ", {
                   callback_t* callback = access().signal_event_callback(object, interp, word(objv[2]));
                   return text_result(interp, handle_text(callback, callback_handle_type));
               })

int signal_subvalue_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!counted(interp, objc, 3, "Wrong # args. signal_subvalue { interface_t * } no ")) return TCL_ERROR;
    interface_t* object = nullptr;
    if (!signal_argument(interp, "signal_subvalue", objv[1], &object)) return TCL_ERROR;
    int element = 0;
    // The handle was checked first, so with both arguments wrong its error is the one shown. For a
    // word that is not an integer, Tcl leaves its own message as the result.
    if (Tcl_GetIntFromObj(interp, objv[2], &element) != TCL_OK) return TCL_ERROR;
    return text_result(interp, access().signal_subvalue(object, element));
}

int lookup_signal_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!counted(interp, objc, 2, "Wrong # args. lookup_signal name ")) return TCL_ERROR;
    // The handle text carries the type that signal_argument asks for, so a script can pass the
    // result straight to signal_value and the other handle commands.
    return text_result(interp, handle_text(access().lookup_signal(word(objv[1])), signal_handle_type));
}

int destroy_callback_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (!counted(interp, objc, 2, "Wrong # args. destroy_callback cb ")) return TCL_ERROR;
    const std::string text = word(objv[1]);
    void* pointer = nullptr;
    std::string reported;
    if (!read_handle(text, callback_handle_type, &pointer, &reported))
        return type_error(interp, "destroy_callback", callback_handle_type, reported);
    // A callback of an earlier design, or one already destroyed, is no
    // longer a callback.
    auto* callback = static_cast<callback_t*>(pointer);
    // The pointer comes from script text, so it has to be checked before it is used. Null skips
    // the check and is passed on.
    if (callback && !access().live_callback(callback))
        return type_error(interp, "destroy_callback", callback_handle_type, text);
    access().destroy_callback(callback);
    return TCL_OK;
}

// Evaluates a callback's script without disturbing the result of the
// command that is running when the event comes.
int32_t evaluate_callback(callback_t* callback) {
    auto* interp = static_cast<Tcl_Interp*>(callback->interp);
    // The saved state is released by the restore below, so no early return may come between the
    // two. The restore also replaces any error text the script leaves.
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    int32_t keep = 0;
    // "return 1" ends the script with TCL_RETURN: a result, not a failure.
    int code = Tcl_Eval(interp, callback->script.c_str());
    // The result has to be read before the restore replaces it. "return 1" gives 1; a result such
    // as "yes", which atoi cannot read, gives 0, and so does a script that fails.
    if (code == TCL_OK || code == TCL_RETURN) keep = atoi(Tcl_GetStringResult(interp));
    Tcl_RestoreInterpState(interp, saved);
    return keep;
}

// ---- signal objects

const char* const method_list =
    "{ cget configure name value subvalue schedule watch trace unwatch untrace event_callback }";

// The data of one object command. It keeps the text and not the pointer, so each forwarded method
// goes through signal_argument again, and an object that outlives its signal answers with a type
// error.
struct signal_object {
    std::string handle;  // as the constructor was given it
};

int error_result(Tcl_Interp* interp, const std::string& text) {
    text_result(interp, text);
    return TCL_ERROR;
}

// Runs a handle command with the object's handle in place of the method word.
int forward(Tcl_Interp* interp, Tcl_ObjCmdProc* proc, const char* command, const signal_object& object, int objc,
            Tcl_Obj* const objv[]) {
    // Words 0 and 1 of the call, the object and the method, are replaced: for an object s with
    // handle H, "s schedule 1" becomes signal_schedule, H, 1.
    std::vector<Tcl_Obj*> words;
    words.push_back(Tcl_NewStringObj(command, -1));
    words.push_back(Tcl_NewStringObj(object.handle.c_str(), -1));
    for (int i = 2; i < objc; ++i) words.push_back(objv[i]);
    // New Tcl objects start with a reference count of 0, so they are held during the call and
    // freed by the matching release after it. The caller's own words just get their former count
    // back.
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    int code = proc(nullptr, interp, static_cast<int>(words.size()), words.data());
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    return code;
}

// Two characters are the least that tell the methods apart: "c" fits both configure and cget, "co"
// and "cg" only one. A longer word such as "configured" does not match.
bool abbreviates(const std::string& method, const char* full) {
    return method.size() >= 2 && strncmp(full, method.c_str(), method.size()) == 0 && method.size() <= strlen(full);
}

int configure(Tcl_Interp* interp, const signal_object& object, int objc, Tcl_Obj* const objv[]) {
    // Counts the words after the object and the method: "s configure -name clk" has 2. None, or a
    // name without its value, gives the usage text.
    const int options = objc - 2;
    if (options == 0 || options % 2 != 0) return error_result(interp, "{ -name  }");
    // Pairs take effect as they are read, so an invalid option later in the list leaves the
    // renames before it in place.
    for (int i = 2; i < objc; i += 2) {
        if (word(objv[i]) != "-name") return error_result(interp, "Invalid configure option. Must be { -name  }");
        // forward skips the first two words, so the new name must stand at index 2, whichever pair
        // it came from.
        Tcl_Obj* const pair[] = {objv[0], objv[1], objv[i + 1]};
        int code = forward(interp, signal_name_set_command, "signal_name_set", object, 3, pair);
        if (code != TCL_OK) return code;
    }
    return TCL_OK;
}

int cget(Tcl_Interp* interp, const signal_object& object, int objc, Tcl_Obj* const objv[]) {
    if (objc != 3) return error_result(interp, "{ -this -name  }");
    const std::string option = word(objv[2]);
    // The count of 2 keeps the option word from being passed on, as signal_name_get takes only the
    // handle.
    if (option == "-name") return forward(interp, signal_name_get_command, "signal_name_get", object, 2, objv);
    if (option == "-this") return text_result(interp, object.handle);
    return error_result(interp, "Invalid cget option. Must be { -this -name  }");
}

int object_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    const signal_object& object = *static_cast<signal_object*>(data);
    if (objc < 2)
        return error_result(interp, "signal methods : { cget configure name value subvalue schedule watch trace "
                                    "unwatch untrace event_callback  }");
    const std::string method = word(objv[1]);
    // Only these two may be shortened; the methods in the table must match in full, so "val" is
    // invalid.
    if (abbreviates(method, "configure")) return configure(interp, object, objc, objv);
    if (abbreviates(method, "cget")) return cget(interp, object, objc, objv);
    const struct {
        const char* method;
        const char* command;
        Tcl_ObjCmdProc* proc;
    } methods[] = {
        {"name", "signal_name", signal_name_command},
        {"value", "signal_value", signal_value_command},
        {"subvalue", "signal_subvalue", signal_subvalue_command},
        {"schedule", "signal_schedule", signal_schedule_command},
        {"watch", "signal_watch", signal_watch_command},
        {"trace", "signal_trace", signal_trace_command},
        {"unwatch", "signal_unwatch", signal_unwatch_command},
        {"untrace", "signal_untrace", signal_untrace_command},
        {"event_callback", "signal_event_callback", signal_event_callback_command},
    };
    // The forwarded command checks the word count itself: "s value 1" reaches signal_value as
    // three words and fails with that command's usage text.
    for (const auto& m : methods)
        if (method == m.method) return forward(interp, m.proc, m.command, object, objc, objv);
    return error_result(interp, std::string("Invalid Method. Must be ") + method_list);
}

// Tcl calls this when the object command is deleted, also when its interpreter goes, which frees
// what signal_command allocated.
void delete_object(ClientData data) { delete static_cast<signal_object*>(data); }

int signal_command(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    std::string name;
    int handle_at = 0;
    // Two forms are taken, "signal -this H" and "signal NAME -this H"; handle_at is the index of
    // H, 2 or 3. The word -args is refused as a name.
    if (objc >= 2 && word(objv[1]) == "-this") {
        handle_at = 2;
    } else if (objc >= 3 && word(objv[1]) != "-args" && word(objv[2]) == "-this") {
        handle_at = 3;
        name = word(objv[1]);
    } else {
        return error_result(interp, "No constructor available.");
    }
    if (objc <= handle_at) return error_result(interp, "wrong # args.");
    const std::string handle = word(objv[handle_at]);
    // An unnamed object is called by its handle text, so a second one for the same handle is
    // refused below while the first exists.
    if (name.empty()) name = handle;
    void* pointer = nullptr;
    std::string reported;
    // A null handle is accepted and makes an object, whose methods then treat it as the handle
    // commands do.
    if (!read_handle(handle, signal_handle_type, &pointer, &reported) ||
        (pointer && !access().live_signal(static_cast<interface_t*>(pointer))))
        return error_result(interp, "Type error. not a signal object.");
    Tcl_CmdInfo info;
    // Tcl_CreateObjCommand would replace a command of the same name, built-in ones included, so
    // the name has to be free.
    if (Tcl_GetCommandInfo(interp, name.c_str(), &info)) return error_result(interp, "Object name already exists!");
    Tcl_CreateObjCommand(interp, name.c_str(), object_command, new signal_object{handle}, delete_object);
    return text_result(interp, name);
}

}  // namespace

// Commands belong to one interpreter, so a fresh interpreter needs this call before it runs
// scripts that use them.
void register_signal_commands(Tcl_Interp* interp) {
    const struct {
        const char* name;
        Tcl_ObjCmdProc* proc;
    } commands[] = {
        {"lookup_signal", lookup_signal_command},
        {"destroy_callback", destroy_callback_command},
        {"signal_name_set", signal_name_set_command},
        {"signal_name_get", signal_name_get_command},
        {"signal_name", signal_name_command},
        {"signal_value", signal_value_command},
        {"signal_subvalue", signal_subvalue_command},
        {"signal_schedule", signal_schedule_command},
        {"signal_watch", signal_watch_command},
        {"signal_trace", signal_trace_command},
        {"signal_unwatch", signal_unwatch_command},
        {"signal_untrace", signal_untrace_command},
        {"signal_event_callback", signal_event_callback_command},
        {"signal", signal_command},
    };
    // The handlers ignore their client data, which also lets forward call them directly with
    // nullptr.
    for (const auto& c : commands) Tcl_CreateObjCommand(interp, c.name, c.proc, nullptr, nullptr);
    // The evaluator is set for the class, not for one interpreter; it can serve several because
    // evaluate_callback takes the interpreter from the callback.
    signal_access::set_callback_evaluator(evaluate_callback);
}
