/*
 * Keeps a linked list of watch records in the session state, each with its own copy of the last
 * value and a chain of time-stamped values handed to the front end's display. A record is built in
 * a fixed order: address and size, last value, history, display, and last the list. record_history
 * then compares the memory at each address with the last value and stores what changed. Stopping a
 * record lets the display go of the chain before the chain is freed. restart_kwatches rebuilds the
 * records from their names and kinds, so that addresses and types are looked up anew.
 */
#include "watches.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "kernel_init.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "run_loop.h"
#include "setup_file.h"
#include "simtypes.h"
#include "simulation_state.h"

namespace {

constexpr char hex_suffix[] = ".hex";
constexpr size_t hex_suffix_length = sizeof hex_suffix - 1;

// What the kernel reads of a cell port: the pin state of the cell engine.
struct cell_pin_state {
    uint8_t value;
    uint8_t pending_value;
    uint32_t cell_time;  // one unit is 1000 femtoseconds
};

watch_record*& first_record() { return sim_state().session.first_watch; }

// The cell time of a port as a simulation time.
sim_time port_time(const watch_record* r) {
    // The cast comes before the multiplication, so the product is formed in sim_time and not in 32
    // bits: a cell time of 5 gives 5000 femtoseconds.
    return sim_time(reinterpret_cast<const cell_pin_state*>(r->address)->cell_time) * 1000;
}

value_history* new_entry(sim_time time, const uint8_t* value, uint32_t size) {
    value_history* e = static_cast<value_history*>(safe_malloc(sizeof(value_history)));
    e->time = time;
    e->value = nullptr;
    e->next = nullptr;
    if (value) {
        e->value = static_cast<uint8_t*>(safe_malloc(size ? size : 1));
        memcpy(e->value, value, size);
    }
    return e;
}

// The head and the first entry, holding the last value and stamped with the
// record's current time once the kernel runs.
void start_history(watch_record* r) {
    sim_time first_time = 0;
    if (run_state().kernel_running) first_time = r->flags & watch_cell_port ? port_time(r) : current_time();
    // The head is a placeholder without a value, so the chain handed to the display keeps the same
    // start and head->next is the first real entry.
    r->head = new_entry(0, nullptr, 0);
    r->tail = new_entry(first_time, r->last_value, r->size);
    r->head->next = r->tail;
}

void append_record(watch_record* r) {
    // Walking the links rather than the records lets an empty list take the same path. The new
    // record's next must already be null, which the memset in new_record provides.
    watch_record** at = &first_record();
    while (*at) at = &(*at)->next;
    *at = r;
}

watch_record* new_record(const std::string& name, uint32_t flags) {
    watch_record* r = static_cast<watch_record*>(safe_malloc(sizeof(watch_record)));
    memset(r, 0, sizeof *r);
    r->name = save_string(name.c_str());
    r->flags = flags;
    return r;
}

// The value at the record's address as it is recorded.
void read_current(const watch_record* r, uint8_t* out) {
    if (r->flags & watch_cell_port) {
        // The one-byte state is widened to fill the four bytes that a cell port's record has as
        // its size, so out needs room for four.
        uint32_t byte = reinterpret_cast<const cell_pin_state*>(r->address)->value;
        memcpy(out, &byte, 4);
    } else if (r->flags & watch_hex_view) {
        uint32_t packed = hex_value(r->type, reinterpret_cast<const void*>(r->address));
        memcpy(out, &packed, 4);
    } else {
        memcpy(out, reinterpret_cast<const void*>(r->address), r->size);
    }
}

// Leaves the history alone: restart_kwatches frees the histories in a pass of its own before it
// gets here.
void free_record(watch_record* r) {
    free(r->last_value);
    free(r->name);
    free(r);
}

void stop_record(watch_record* r) {
    sim_display_remove(r->head);
    free_value_history(r->head);
    free_record(r);
}

}  // namespace

watch_record* watch_list() { return first_record(); }

uint32_t hex_value(simtype_t* type, const void* address) {
    const uint32_t n = element_count(type, address);
    const uint8_t* bytes = static_cast<const uint8_t*>(array_data(type, address));
    uint32_t result = 0;
    // Each step shifts by one bit and adds the next element, so the elements 1, 0, 1 give 1, 2 and
    // then 5.
    for (uint32_t i = 0; i < n; ++i) result = (result << 1) + bytes[i];
    return result;
}

int add_kwatch(interface_t* node, int watch) {
    object_info_t* info = node->info;
    if (info->flags & image_format::kFlagCellPort) return add_cell_watch(node->path_name, info->value_address, watch);
    uint32_t flags = 0;
    if ((info->flags & image_format::kFlagHexView) && !node->has_range) flags |= watch_hex_view;
    if (!watch) flags |= watch_trace;
    if (info->related1 == info->related2) flags |= watch_same_lists;
    std::string name = node->path_name;
    watch_record* r = new_record(name, flags);
    r->type = resolve_simtype(info->type);
    if (flags & watch_hex_view) {
        // The record keeps the plain path; restart_kwatches appends the suffix again before it
        // looks the node up.
        if (name.size() >= hex_suffix_length) r->name[name.size() - hex_suffix_length] = 0;
        r->size = 4;
        r->address = info->second_value_address;
    } else {
        const bool array = is_array_type(r->type) && node->first_child;
        r->address = array ? node->first_child->info->second_value_address : info->value_address;
        // value_size is given the value's address, so the address must be chosen first.
        r->size = value_size(r->type, reinterpret_cast<const void*>(r->address));
    }
    r->last_value = static_cast<uint8_t*>(safe_malloc(r->size ? r->size : 1));
    read_current(r, r->last_value);
    start_history(r);
    // Both bounds are inclusive: offset 4 and length 8 give 4 to 11.
    display_slice slice = {node->slice_offset, node->slice_offset + node->slice_length - 1};
    sim_display_add(r->head, r->name, info->type, flags & watch_hex_view ? 1 : 0, flags & watch_trace ? 1 : 0,
                    flags & watch_same_lists ? 1 : 0, node->has_range ? &slice : nullptr);
    append_record(r);
    return 1;
}

int add_cell_watch(const char* name, uintptr_t port, int watch) {
    watch_record* r = new_record(name, watch ? uint32_t(watch_cell_port) : uint32_t(watch_cell_port | watch_trace));
    r->address = port;
    r->size = 4;
    r->last_value = static_cast<uint8_t*>(safe_malloc(4));
    // The pin state is not read here, so a pin that is not zero shows up as a change at the first
    // record_history call after time 0.
    memset(r->last_value, 0, 4);
    start_history(r);
    // The front end shows a cell port without a type of its own.
    sim_display_add(r->head, r->name, nullptr, 0, watch ? 0 : 1, 0, nullptr);
    append_record(r);
    return 1;
}

void remove_kwatch(const char* name, int watch) {
    const uint32_t trace = watch ? 0u : uint32_t(watch_trace);
    for (watch_record** at = &first_record(); *at; at = &(*at)->next) {
        watch_record* r = *at;
        if ((r->flags & watch_trace) == trace && strcmp(r->name, name) == 0) {
            *at = r->next;
            stop_record(r);
            return;
        }
    }
}

void clear_kwatches() {
    while (first_record()) {
        watch_record* r = first_record();
        first_record() = r->next;
        stop_record(r);
    }
}

void restart_kwatches() {
    // The list is detached first, because add_kwatch appends the new records to the same list
    // while the old ones are still being walked.
    watch_record* old = first_record();
    first_record() = nullptr;
    for (watch_record* r = old; r; r = r->next) {
        sim_display_remove(r->head);
        free_value_history(r->head);
    }
    while (old) {
        watch_record* r = old;
        old = r->next;
        std::string path = r->name;
        if (r->flags & watch_hex_view) path += hex_suffix;
        interface_t* node = lookup_path(path.c_str(), nullptr);
        if (!node) sim_fatal("S0001 : Internal error: restart_kwatches");
        add_kwatch(node, r->flags & watch_trace ? 0 : 1);
        free_record(r);
    }
}

std::mutex& history_lock() {
    static std::mutex lock;
    return lock;
}

void record_history() {
    const sim_time now = current_time();
    std::lock_guard<std::mutex> guard(history_lock());
    if (now == 0) {
        // Only refresh: the values after initialisation replace those taken
        // when the watches were made.
        for (watch_record* r = first_record(); r; r = r->next) {
            value_history* first = r->head->next;
            if (first->time == 0 && !(r->flags & watch_cell_port)) read_current(r, r->last_value);
            memcpy(first->value, r->last_value, r->size);
        }
        return;
    }
    // Values of up to four bytes, which include hex views and cell ports, are compared without a
    // heap allocation.
    uint8_t small[4];
    for (watch_record* r = first_record(); r; r = r->next) {
        uint8_t* current = r->size <= sizeof small ? small : static_cast<uint8_t*>(safe_malloc(r->size));
        read_current(r, current);
        if (memcmp(current, r->last_value, r->size) != 0) {
            memcpy(r->last_value, current, r->size);
            const sim_time at = r->flags & watch_cell_port ? port_time(r) : now;
            // A trace grows by one entry per change, while a watch overwrites its single entry.
            // Values 0, 1, 1 at times 0, 10, 20 leave a trace with entries at 0 and 10, and a
            // watch with the value 1 at time 10.
            if (r->flags & watch_trace) {
                value_history* e = new_entry(at, r->last_value, r->size);
                r->tail->next = e;
                r->tail = e;
            } else {
                memcpy(r->tail->value, r->last_value, r->size);
                r->tail->time = at;
            }
        }
        if (current != small) free(current);
    }
}

void free_value_history(value_history* head) {
    while (head) {
        value_history* next = head->next;
        // free ignores the null value of the head, so the placeholder needs no special case.
        free(head->value);
        free(head);
        head = next;
    }
}

void register_watch_services() {
    record_history_hook = record_history;
    setup_file_reader = read_startup_file;
}

// The displays of the front end are told nothing here: they let go of a
// watch before its state does (clear_kwatches, restart_kwatches).
session_part::~session_part() {
    while (first_watch) {
        watch_record* r = first_watch;
        first_watch = r->next;
        free_value_history(r->head);
        free_record(r);
    }
}
