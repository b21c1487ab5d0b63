// The operations behind the simulator's Tcl commands: a hierarchy cursor
// with slash-separated paths, signal lookup, values as text, scheduling a
// value, watch and trace switching, runs and the time, and event callbacks.
// Errors are not Tcl errors: they go to the console transcript and the
// operation gives an empty text or no object.
//
// Objects and callbacks reach scripts as handles that a script can forge or
// keep past a reload; each is honoured only while it is in the registry of
// live objects of the loaded design.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct interface_t;
struct process_record;
class design_session;

// What the operations show outside the transcript.
class signal_access_view {
public:
    virtual ~signal_access_view() = default;
    // One line "Error: <text>" in the console transcript.
    virtual void report_error(const std::string& text) = 0;
    // A watch (kind 1) or trace (kind 0) started or stopped: the windows
    // showing them are redrawn and the selection mark of the object's full
    // name follows.
    virtual void display_changed(const std::string& /*full_name*/, int /*kind*/, bool /*on*/) {}
};

// An event callback: the script that runs at every event of a signal, in
// the interpreter that asked for it.
struct callback_t {
    void* interp;
    std::string script;
    process_record* process;
};

// Evaluates a callback's script on the GUI thread; its integer result
// keeps the callback (non-zero) or ends it (0, or a failed script).
using callback_evaluator = int32_t (*)(callback_t* callback);

// Runs a callback's script through the evaluator; called on the GUI thread.
int32_t run_event_callback(void* record);

class signal_access {
public:
    signal_access(design_session& session, signal_access_view& view) : session_(session), view_(view) {}

    // The hierarchy cursor.
    std::string ls();
    std::string lsblock();
    std::string pwd();
    std::string cd(const std::string& path);

    // Path lookup ("Signal not found" is reported); null when none.
    interface_t* lookup_signal(const std::string& path);
    std::string value(const std::string& path);
    std::string subvalue(const std::string& path, int element);
    void schedule(const std::string& path, const std::string& value);
    // addtrace, rmtrace (kind 0), addwatch, rmwatch (kind 1) by path.
    void display(const std::string& path, int kind, bool on);

    // The handle forms; a null object reports "Null signal descriptor".
    std::string signal_value(interface_t* object);
    std::string signal_subvalue(interface_t* object, int element);
    void signal_schedule(interface_t* object, const std::string& value);
    void set_signal_display(interface_t* object, int kind, bool on);
    callback_t* signal_event_callback(interface_t* object, void* interp, const std::string& script);
    void destroy_callback(callback_t* callback);

    // Runs for the duration text; the time reached, "" when refused.
    std::string simfor(const std::string& duration);
    std::string get_time();
    void stop_sim();

    // Registries of what handles may name.
    bool live_signal(const interface_t* object) const { return object && signals_.count(object) != 0; }
    bool live_callback(const callback_t* callback) const { return callback && callbacks_.count(callback) != 0; }
    // The name scripts see for an object, and its replacement. The kernel's
    // own name stays (it owns that text, and the selection map points at it).
    std::string signal_name(const interface_t* object) const;
    void rename_signal(const interface_t* object, const std::string& name);

    // Before the design is unloaded: every callback is freed while the
    // kernel still knows it, and every handle becomes stale.
    void forget_design();

    static void set_callback_evaluator(callback_evaluator evaluator);

private:
    bool check_cursor();
    interface_t* walk(const std::string& path);
    interface_t* find(const std::string& path);
    interface_t* hand_out(interface_t* object);
    std::string refusal(bool need_idle) const;
    // Why an operation cannot use the object, or "".
    std::string object_refusal(const interface_t* object, bool need_idle) const;
    // Reports the refusal; true when there is none.
    bool usable(const interface_t* object, bool need_idle);

    design_session& session_;
    signal_access_view& view_;
    // The cursor: the blocks entered below the pseudo root, innermost last,
    // for the hierarchy whose head it was made for.
    interface_t* cursor_head_ = nullptr;
    std::vector<interface_t*> cursor_;
    std::set<const interface_t*> signals_;
    std::map<const callback_t*, std::unique_ptr<callback_t>> callbacks_;
    std::map<const interface_t*, std::string> names_;
};
