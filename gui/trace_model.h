// The trace list and the watch list: the display entries that the kernel
// announces through its display hooks when it starts recording an object,
// newest first, and the selection marks that the setup file's watch and
// trace lines set. The trace window, the watch window and the writers read
// the lists on the GUI thread; the hooks may run on the kernel thread, so
// both sides hold the model's lock, which is also the lock under which the
// kernel appends to the histories the entries show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display_entry.h"
#include "simulator.h"

struct front_end_hooks;
struct interface_t;

using display_list = std::vector<std::unique_ptr<display_entry>>;

class display_model {
public:
    // Builds the entry and puts it at the head of the trace list (trace 1)
    // or the watch list. Returns 1, also when the type cannot be shown and
    // nothing is added.
    int add(value_history* history, const char* name, simtype_t* type, int hex_view, int trace, int same_lists,
            const display_slice* slice);
    // Removes every entry of both lists that shows this history, and clears
    // the selection marks of what it showed; 1 when one was removed.
    int remove(value_history* history);
    // Marks an object as watched (watch 1) or traced (0) in the selection.
    void select_mark(const interface_t* object, int watch);
    bool marked(const interface_t* object, int watch) const;
    // Runs after select_mark: the hierarchy browser's map follows it.
    std::function<void(const interface_t*, int)> on_select_mark;
    // Empties both lists and the marks.
    void clear();
    // Forgets the marks: the objects they name are about to be unloaded.
    void clear_marks();

    const display_list& traces() const { return traces_; }
    const display_list& watches() const { return watches_; }
    // The trace entries' names, newest first.
    std::vector<std::string> trace_names() const;
    // The kernel's history lock: the kernel thread holds it while it appends
    // to the histories the entries show.
    std::mutex& lock() { return simulator::instance().history_lock(); }

private:
    display_list traces_;
    display_list watches_;
    // By path name: the marks outlive the hierarchy of a reloaded design.
    std::set<std::pair<std::string, int>> marks_;
};

// The model the interactive simulator's hooks fill.
display_model& displays();
// Points the table's three display hooks at displays().
void set_display_hooks(front_end_hooks& hooks);

// The unit of a span of femtoseconds for labels: "sec" (15), "ms" (12),
// "us" (9), "ns" (6), "ps" (3) or "fs" (0) by the digits of its integer part.
struct time_unit {
    const char* name;
    int exponent;
};
time_unit range_unit(double femtoseconds);
