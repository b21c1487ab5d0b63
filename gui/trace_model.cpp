/*
 * Keeps the trace and watch lists and the selection marks, and connects them to the kernel's
 * hooks. The hooks forward to the single model returned by displays(), whose changing methods take
 * the history lock themselves. That lock is a plain std::mutex, so a caller already holding it
 * must not call them.
 */
#include "trace_model.h"

#include <algorithm>
#include <cmath>


int display_model::add(value_history* history, const char* name, simtype_t* type, int hex_view, int trace,
                       int same_lists, const display_slice* slice) {
    // The entry is built before the lock is taken, so only the insertion holds up the other
    // thread.
    std::unique_ptr<display_entry> entry =
        make_display_entry(history, name, type, hex_view != 0, static_cast<uint32_t>(same_lists), slice);
    if (!entry) return 1;
    std::lock_guard<std::mutex> guard(lock());
    display_list& list = trace ? traces_ : watches_;
    list.insert(list.begin(), std::move(entry));
    return 1;
}

int display_model::remove(value_history* history) {
    std::lock_guard<std::mutex> guard(lock());
    int removed = 0;
    // The loop value is also the mark's list number: 0 for traces, 1 for watches.
    for (int watch = 0; watch < 2; ++watch) {
        display_list& list = watch ? watches_ : traces_;
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->history != history) {
                ++it;
                continue;
            }
            // The object shown is no longer selected for this list.
            const std::string path = (*it)->name + ((*it)->has(display_hex_view) ? ".hex" : "");
            // The path is a copy made before the erase below destroys the entry. A hex entry named
            // "a.b" clears the mark "a.b.hex".
            marks_.erase({path, watch});
            it = list.erase(it);
            removed = 1;
        }
    }
    return removed;
}

void display_model::select_mark(const interface_t* object, int watch) {
    if (!object || !object->path_name) return;
    std::lock_guard<std::mutex> guard(lock());
    marks_.insert({object->path_name, watch ? 1 : 0});
}

// Unlike select_mark, this needs a non-null object; one without a path name counts as unmarked.
bool display_model::marked(const interface_t* object, int watch) const {
    return object->path_name && marks_.count({object->path_name, watch ? 1 : 0}) > 0;
}

void display_model::clear() {
    std::lock_guard<std::mutex> guard(lock());
    traces_.clear();
    watches_.clear();
    marks_.clear();
}

void display_model::clear_marks() {
    std::lock_guard<std::mutex> guard(lock());
    marks_.clear();
}

// Takes no lock: save_trace_command calls it with the lock held, and locking again would deadlock.
std::vector<std::string> display_model::trace_names() const {
    std::vector<std::string> names;
    for (auto& e : traces_) names.push_back(e->name);
    return names;
}

display_model& displays() {
    static display_model model;
    return model;
}

void set_display_hooks(front_end_hooks& hooks) {
    hooks.display_add = [](value_history* history, const char* name, simtype_t* type, int hex_view, int trace,
                           int same_lists, const display_slice* slice) {
        return displays().add(history, name, type, hex_view, trace, same_lists, slice);
    };
    hooks.display_remove = [](value_history* history) { displays().remove(history); };
    hooks.select_mark = [](interface_t* object, int watch) {
        displays().select_mark(object, watch);
        // select_mark has released the lock by now, so the callback may take it.
        if (displays().on_select_mark) displays().on_select_mark(object, watch);
    };
}

time_unit range_unit(double femtoseconds) {
    // 1500000 has seven digits and gives "ns". Three digits already give "ps", so 100 fs is
    // labelled as 0.1 ps. Values below 1 give "fs", and the limit of 400 ends the loop for
    // infinity, which division never makes smaller.
    int digits = 0;
    for (double v = std::floor(femtoseconds); v >= 1 && digits < 400; v /= 10) ++digits;
    if (digits > 14) return {"sec", 15};
    if (digits > 11) return {"ms", 12};
    if (digits > 8) return {"us", 9};
    if (digits > 5) return {"ns", 6};
    if (digits > 2) return {"ps", 3};
    return {"fs", 0};
}
