/*
 * Gives scripts access to the signals of the loaded design: walking the hierarchy like a directory
 * tree, reading and scheduling values, starting displays and attaching event callbacks. A path
 * goes through find, which tries walk from the cursor and then the kernel's lookup; the object
 * found goes to the signal_ methods, which check it again before use. Most errors are reported to
 * view_, while cd and the path-based value readers return some of theirs as text. The cursor,
 * callbacks and renames hold pointers into the design, so forget_design must run before the kernel
 * recycles it.
 */
#include "signal_access.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "design_session.h"
#include "image_format.h"
#include "kernel_abi.h"
#include "kernel_thread.h"
#include "selection_map.h"
#include "simulator.h"

namespace {

callback_evaluator evaluator = nullptr;

simulator& sim() { return simulator::instance(); }

// Callers test has_name first, since strrchr needs a non-null path. "top.u1.clk" gives "clk", and
// a path without a dot is returned whole.
const char* last_segment(const interface_t* node) {
    const char* dot = strrchr(node->path_name, '.');
    return dot ? dot + 1 : node->path_name;
}

bool has_name(const interface_t* node) { return node->path_name && node->path_name[0]; }

// The child of `parent` (null: the pseudo root) whose last name segment is
// `name`, ignoring case.
interface_t* child_named(interface_t* parent, const std::string& name) {
    for (interface_t* c = parent ? parent->first_child : sim().top(); c; c = c->next_sibling)
        if (has_name(c) && strcasecmp(last_segment(c), name.c_str()) == 0) return c;
    return nullptr;
}

// "/top/u1" gives "top" and "u1"; "/" gives one empty part, and "top/" ends with one. Callers stop
// at the first empty part, so "top//u1" gets no further than "top".
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = path[0] == '/' ? 1 : 0;
    for (;;) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Where an object's value is read: an array's from its first element.
const void* value_address(const interface_t* object) {
    const object_info_t* info = object->info;
    // The element's second_value_address is used just when the type is an array and the first
    // child carries info; otherwise the object's own value_address serves.
    const bool array = sim().is_array(sim().resolve(info->type)) && object->first_child &&
                       object->first_child->info;
    return reinterpret_cast<const void*>(array ? object->first_child->info->second_value_address
                                               : info->value_address);
}

// The kernel's value texts with the commas between elements as blanks.
std::string spaced(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == ',') c = ' ';
    return out;
}

// Called by the kernel at every event of a callback's signal, on the thread
// that runs the kernel; the script runs on the GUI thread, which owns the
// interpreter.
__attribute__((force_align_arg_pointer)) int32_t callback_routine(int32_t argument) {
    // The kernel passes back one 32-bit integer, in which signal_event_callback packed the
    // record's address; this works only while addresses fit in 32 bits.
    void* record = reinterpret_cast<void*>(static_cast<intptr_t>(argument));
    if (kernel_thread* kernel = kernel_thread::on_kernel_thread()) return kernel->callback_from_kernel(record);
    return run_event_callback(record);
}

}  // namespace

int32_t run_event_callback(void* record) {
    return evaluator ? evaluator(static_cast<callback_t*>(record)) : 0;
}

void signal_access::set_callback_evaluator(callback_evaluator e) { evaluator = e; }

// The first condition that applies gives the message. Reading a value needs just a loaded design;
// need_idle also rules out a running simulator and an interrupted session, for calls that change
// what the kernel holds.
std::string signal_access::refusal(bool need_idle) const {
    if (!sim().loaded()) return "Simulator is not loaded";
    if (!need_idle) return "";
    if (session_.busy() || sim().state() == kernel_abi::kStateRunning) return "Simulator is busy";
    if (session_.interrupted()) return "Simulation is defunct";
    return "";
}

// Has to run before the cursor is used. A changed top node means another design is loaded, so the
// old path, whose pointers belong to the former one, is dropped and the user is back at the pseudo
// root.
bool signal_access::check_cursor() {
    if (cursor_head_ == sim().top() && sim().loaded()) return true;
    if (!sim().loaded()) {
        view_.report_error("Simulator is not loaded");
        return false;
    }
    cursor_head_ = sim().top();
    cursor_.clear();
    return true;
}

std::string signal_access::ls() {
    if (!check_cursor()) return "";
    std::string out;
    interface_t* block = cursor_.empty() ? nullptr : cursor_.back();
    for (interface_t* c = block ? block->first_child : sim().top(); c; c = c->next_sibling) {
        if (!has_name(c)) continue;
        out += last_segment(c);
        // A block with children is listed as "u1/", another object with children as "bus+", and a
        // leaf as "clk".
        if (c->first_child) out += c->kind == interface_block ? "/" : "+";
        out += '\n';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::string signal_access::lsblock() {
    if (!check_cursor()) return "";
    std::string out;
    interface_t* block = cursor_.empty() ? nullptr : cursor_.back();
    for (interface_t* c = block ? block->first_child : sim().top(); c; c = c->next_sibling)
        if (has_name(c) && c->kind == interface_block && c->first_child) out += std::string(last_segment(c)) + "/\n";
    if (!out.empty()) out.pop_back();
    return out;
}

std::string signal_access::pwd() {
    if (!check_cursor()) return "";
    if (cursor_.empty()) return "/";
    // Kernel paths are dotted: "top.u1" becomes "/top/u1".
    std::string path = cursor_.back()->path_name;
    for (char& c : path)
        if (c == '.') c = '/';
    return "/" + path;
}

std::string signal_access::cd(const std::string& path) {
    if (!check_cursor()) return "";
    // Saved so that a path failing half way leaves the cursor where it was, not at the last part
    // that matched.
    std::vector<interface_t*> before = cursor_;
    if (!path.empty() && path[0] == '/') cursor_.clear();
    for (const std::string& part : components(path.empty() ? "." : path)) {
        if (part.empty()) break;
        if (part == ".") continue;
        if (part == "..") {
            // At the pseudo root there is nothing to leave.
            if (!cursor_.empty()) cursor_.pop_back();
            continue;
        }
        interface_t* child = child_named(cursor_.empty() ? nullptr : cursor_.back(), part);
        std::string error;
        if (!child) error = "invalid path (at " + part + ")";
        else if (!child->first_child) error = part + " is not a block or array";
        if (!error.empty()) {
            cursor_ = before;
            return error;
        }
        cursor_.push_back(child);
    }
    return pwd();
}

// Works on a copy of the cursor, so looking up a signal does not move it. The result is null for
// an unknown part and also when the path ends at the pseudo root, which has no node of its own.
interface_t* signal_access::walk(const std::string& path) {
    if (path.empty()) return nullptr;
    std::vector<interface_t*> at = path[0] == '/' ? std::vector<interface_t*>() : cursor_;
    interface_t* reached = nullptr;
    std::vector<std::string> parts = components(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) break;
        if (part == ".") {
            reached = at.empty() ? nullptr : at.back();
            continue;
        }
        if (part == "..") {
            if (!at.empty()) at.pop_back();
            reached = at.empty() ? nullptr : at.back();
            continue;
        }
        interface_t* child = child_named(at.empty() ? nullptr : at.back(), part);
        if (!child) return nullptr;
        // A component followed by a slash names an object with children.
        if (i + 1 < parts.size() && !child->first_child) return nullptr;
        at.push_back(child);
        reached = child;
    }
    return reached;
}

// Objects given to the caller are noted in signals_ until forget_design empties it; null passes
// through unrecorded.
interface_t* signal_access::hand_out(interface_t* object) {
    if (object) signals_.insert(object);
    return object;
}

interface_t* signal_access::find(const std::string& path) {
    if (!check_cursor()) return nullptr;
    interface_t* found = walk(path);
    if (!found) {
        const char* text = path.c_str();
        // The kernel's own lookup: dotted and indexed names, any case.
        run_with_recovery_point([&] { found = sim().lookup(text); });
    }
    return hand_out(found);
}

interface_t* signal_access::lookup_signal(const std::string& path) {
    interface_t* found = find(path);
    // With no design loaded, find has already reported that, so a second message is avoided.
    if (!found && sim().loaded()) view_.report_error("Signal not found");
    return found;
}

// Order matters: the null test comes before object->info is read, and both come after the check
// that a design is loaded.
std::string signal_access::object_refusal(const interface_t* object, bool need_idle) const {
    std::string why = refusal(need_idle);
    if (why.empty() && !object) why = "Null signal descriptor";
    if (why.empty() && !object->info) why = std::string(object->path_name) + " is not a signal";
    return why;
}

bool signal_access::usable(const interface_t* object, bool need_idle) {
    std::string why = object_refusal(object, need_idle);
    if (why.empty()) return true;
    view_.report_error(why);
    return false;
}

std::string signal_access::signal_value(interface_t* object) {
    if (!usable(object, false)) return "";
    // Stays null if the kernel call does not complete, and spaced turns null into an empty string.
    const char* text = nullptr;
    run_with_recovery_point([&] { text = sim().value_text(object->info->type, value_address(object)); });
    return spaced(text);
}

std::string signal_access::signal_subvalue(interface_t* object, int element) {
    if (!usable(object, false)) return "";
    const char* text = nullptr;
    // While this is zero the range check below is skipped. With 16 elements, element 16 is
    // reported as outside 0 to 15.
    uint32_t count = 0;
    run_with_recovery_point([&] {
        text = sim().element_text(object->info->type, value_address(object), static_cast<uint32_t>(element));
        count = sim().element_count(object->info->type, value_address(object));
    });
    // The element number is a position, not the VHDL index: a user who
    // gave an index of a range such as (15 downto 0) learns how it counts.
    if (count > 0 && (element < 0 || static_cast<uint32_t>(element) >= count))
        view_.report_error("subvalue: element " + std::to_string(element) +
                           " is out of range: elements are counted from 0 at the left end, whatever the index "
                           "range (0 to " +
                           std::to_string(count - 1) + " here)");
    return spaced(text);
}

std::string signal_access::value(const std::string& path) {
    interface_t* object = find(path);
    // An unloaded design has already been reported by find, so the returned text is empty then.
    if (!object) return sim().loaded() ? path + " not found" : "";
    return signal_value(object);
}

std::string signal_access::subvalue(const std::string& path, int element) {
    interface_t* object = find(path);
    if (!object) return sim().loaded() ? path + " not found" : "";
    return signal_subvalue(object, element);
}

void signal_access::signal_schedule(interface_t* object, const std::string& value) {
    std::string why = object_refusal(object, true);
    if (why.empty()) {
        const char* text = value.c_str();
        // Stays false when the kernel rejects the text or the call does not complete; either way
        // the value is reported as invalid.
        bool scheduled = false;
        const sim_time now = 0;
        run_with_recovery_point([&] { scheduled = sim().schedule(object, text, now); });
        if (!scheduled) why = "Invalid value " + value;
    }
    if (!why.empty()) view_.report_error(why);
}

void signal_access::schedule(const std::string& path, const std::string& value) {
    interface_t* object = find(path);
    if (!object) {
        if (sim().loaded()) view_.report_error(path + " not found");
        return;
    }
    signal_schedule(object, value);
}

void signal_access::set_signal_display(interface_t* object, int kind, bool on) {
    if (!usable(object, true)) return;
    std::string name = recording_name(object);
    const char* text = name.c_str();
    run_with_recovery_point([&] {
        if (on) sim().add_watch(object, kind);
        else sim().remove_watch(text, kind);
    });
    view_.display_changed(object->path_name, kind, on);
}

void signal_access::display(const std::string& path, int kind, bool on) {
    interface_t* object = find(path);
    if (!object) {
        if (sim().loaded()) view_.report_error(path + " not found");
        return;
    }
    interface_t* shown = object;
    // An object without info is passed on unchanged, and set_signal_display then reports that it
    // is not a signal.
    if (object->info) run_with_recovery_point([&] { shown = sim().hex_view_of(object); });
    set_signal_display(hand_out(shown), kind, on);
}

callback_t* signal_access::signal_event_callback(interface_t* object, void* interp, const std::string& script) {
    std::string why = refusal(false);
    const int32_t state = sim().state();
    // Stricter than refusal(true): the state must be ready, halted or complete, since a process is
    // about to be added to the kernel.
    if (why.empty() && (session_.busy() || (state != kernel_abi::kStateReady && state != kernel_abi::kStateHalted &&
                                            state != kernel_abi::kStateComplete)))
        why = state_text(true, session_.busy(), state);
    if (why.empty() && session_.interrupted()) why = "Simulation is defunct";
    if (why.empty()) why = object_refusal(object, false);
    if (!why.empty()) {
        view_.report_error(why);
        return nullptr;
    }
    // Owned locally until the kernel has accepted it, so that a failed registration frees it on
    // return. Its address goes to the kernel as the argument, which is why the record lives on the
    // heap and must not move.
    auto record = std::make_unique<callback_t>(callback_t{interp, script, nullptr});
    callback_t* callback = record.get();
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value_address(object)));
    const int32_t argument = static_cast<int32_t>(reinterpret_cast<intptr_t>(callback));
    process_record* process = nullptr;
    run_with_recovery_point([&] { process = sim().add_event_callback(callback_routine, argument, address); });
    if (!process) return nullptr;
    callback->process = process;
    // From here callbacks_ owns the record, and the pointer returned is the caller's handle for
    // destroy_callback.
    callbacks_[callback] = std::move(record);
    return callback;
}

void signal_access::destroy_callback(callback_t* callback) {
    std::string why = refusal(true);
    if (why.empty() && !callback) why = "Null callback descriptor";
    if (!why.empty()) {
        view_.report_error(why);
        return;
    }
    // An unknown handle is dropped here, before anything is read through it.
    auto it = callbacks_.find(callback);
    if (it == callbacks_.end()) return;
    process_record* process = callback->process;
    // The kernel lets go of the process first; erasing then frees the record whose address that
    // process carries.
    run_with_recovery_point([&] { sim().remove_event_callback(process); });
    callbacks_.erase(it);
}

std::string signal_access::simfor(const std::string& duration) {
    std::string why = state_text(sim().loaded(), session_.busy(), sim().state());
    if (!why.empty()) {
        view_.report_error(why);
        return "";
    }
    sim_time t = 0;
    // A duration that cannot be parsed is run as time 0.
    if (!simulator::parse_time(duration.c_str(), &t)) t = 0;
    session_.run_for(t);
    return tcl_time_text(sim().now());
}

std::string signal_access::get_time() {
    if (!sim().loaded()) {
        view_.report_error("Simulator is not loaded");
        return "";
    }
    return tcl_time_text(sim().now());
}

void signal_access::stop_sim() {
    if (sim().loaded() && (session_.busy() || sim().state() == kernel_abi::kStateRunning)) sim().stop();
    else view_.report_error("Simulator is not running");
}

// A name given by rename_signal wins; the object's own path_name is left untouched.
std::string signal_access::signal_name(const interface_t* object) const {
    auto it = names_.find(object);
    return it != names_.end() ? it->second : object->path_name;
}

void signal_access::rename_signal(const interface_t* object, const std::string& name) { names_[object] = name; }

void signal_access::forget_design() {
    // The kernel still knows the callback processes: they are freed the
    // kernel's way before an initialisation recycles them.
    for (auto& entry : callbacks_) {
        process_record* process = entry.second->process;
        run_with_recovery_point([&] { sim().remove_event_callback(process); });
    }
    // The records go only after the loop, as the processes removed there carried their addresses.
    callbacks_.clear();
    signals_.clear();
    names_.clear();
    cursor_.clear();
    // With a null head, the next check_cursor takes up the new design's top even if it lies at the
    // same address as the old one.
    cursor_head_ = nullptr;
}
