/*
 * Suspends processes and queues them again when a signal or a time wakes them. A wait stores the
 * code address to resume at in the record _thiswait points to, hangs watcher entries on the
 * addresses it depends on and, if timed, puts the record in a list sorted by time. wake_waiters
 * and wake_timeouts then move waiting records to the woken or postponed list, and resume_process
 * runs a code address. Code woken without a process record goes through a separate static list
 * that holds each pair of code and flag once.
 */
#include "process.h"

#include <cstdlib>
#include <cstring>

#include "assertions.h"
#include "hooks.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "pool.h"
#include "process_stack.h"

// The record that the wait entries work on, null while code without a record runs. It lies outside
// the simulation state, so process_part's constructor and destructor both clear it.
process_record* _thiswait = nullptr;
void* _rcontext = nullptr;

namespace {

process_part& state() { return process_state(); }

// Keeps the top watch_point_bits of the 32-bit product, which depend on all the address bits:
// address 4 gives 0x78DDE6C4 before the shift. The result is a reference to the head, so callers
// can link and unlink through it.
inline watch_point*& point_bucket(uint32_t address) {
    return state().point_table[(address * 0x9E3779B1u) >> (32 - watch_point_bits)];
}

watch_point* find_point(uint32_t address) {
    watch_point* point = point_bucket(address);
    while (point && point->address != address) point = point->next;
    return point;
}

watch_point* find_or_add_point(uint32_t address) {
    watch_point*& head = point_bucket(address);
    for (watch_point* point = head; point; point = point->next)
        if (point->address == address) return point;
    watch_point* point = state().point_pool.take();
    // unlink_watcher does not take this bit back when the point goes, so a set bit does not prove
    // that the address is still watched.
    state().watched_bits.set_one(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)));
    point->address = address;
    point->first = nullptr;
    point->next = head;
    head = point;
    return point;
}

// Takes an entry off its address; an address nobody watches any more goes.
void unlink_watcher(watcher_entry* entry) {
    watch_point* point = entry->point;
    if (entry->point_prev)
        entry->point_prev->point_next = entry->point_next;
    else
        point->first = entry->point_next;
    if (entry->point_next) entry->point_next->point_prev = entry->point_prev;
    // A point leaves the table with its last watcher, so a point found there has a first entry;
    // the destructor reads head->first without a test because of this.
    if (point->first) return;
    watch_point** link = &point_bucket(point->address);
    while (*link != point) link = &(*link)->next;
    *link = point->next;
    state().point_pool.give(point);
}

// The head of the list has no timeout_prev, just like a record outside the list, so it is told
// apart by comparing it with timeout_head.
bool in_timeout_list(const process_record* process) {
    return process->timeout_prev != nullptr || state().timeout_head == process;
}

// Puts a woken process on the woken or postponed list; it is no longer
// waiting and leaves the timeout list.
void queue_woken(process_record* process, wake_node* node, int32_t by_timeout) {
    node->code = process->code;
    node->timeout = by_timeout;
    node->process = process;
    if (process->flags & kernel_abi::kWaitPostponed)
        state().postponed_list.push_front(node);
    else
        state().woken_list.push_front(node);
    if (process->flags & kernel_abi::kWaitTimed) remove_timeout(process);
    // With this bit gone wake_waiters passes the record over, which keeps its single embedded wake
    // node from being linked into a list twice.
    process->flags &= ~kernel_abi::kWaitWaiting;
}

// A record freed when woken: its wake runs the code without it.
void wake_and_free(process_record* process, int32_t by_timeout) {
    wake_node* node = take_wake_node();
    // Queuing comes first because it reads the record's code and flags and takes it off the
    // timeout list. The node's process is cleared afterwards, so that the queued wake does not
    // lead to a record already back in the pool. The node comes from the pool since the embedded
    // one goes with the record.
    queue_woken(process, node, by_timeout);
    remove_watchers(process);
    node->process = nullptr;
    give_process_record(process);
}

inline void wake_process(process_record* process, int32_t by_timeout) {
    if (process->flags & kernel_abi::kWaitFreeWoken)
        wake_and_free(process, by_timeout);
    else
        queue_woken(process, &process->wake, by_timeout);
}

// Whether a process's watcher entries are, in order, on the addresses of
// a zero-terminated sensitivity array.
bool same_addresses(const watcher_entry* entry, const uint32_t* depends) {
    for (; entry && *depends; entry = entry->process_next, ++depends)
        if (entry->address != *depends) return false;
    // Both sequences must end together: entries on A and B match the array A, B, 0 but neither A,
    // 0 nor A, B, C, 0.
    return !entry && !*depends;
}

void move_to_front(watcher_entry* entry) {
    // No predecessor means the entry is already first. Past this test another entry is at the
    // front, so point->first can be used without a null check.
    if (!entry->point_prev) return;
    entry->point_prev->point_next = entry->point_next;
    if (entry->point_next) entry->point_next->point_prev = entry->point_prev;
    watch_point* point = entry->point;
    entry->point_prev = nullptr;
    entry->point_next = point->first;
    point->first->point_prev = entry;
    point->first = entry;
}

}  // namespace

process_record* take_process_record() {
    process_record* process = state().process_pool.take();
    // Pool records keep old contents, and the rest of the code reads zero as no watchers, no
    // timeout links, no flags and no saved heap block.
    memset(process, 0, sizeof *process);
    return process;
}

// Releases the saved heap block but touches no list: the record must already be off its watched
// addresses and the timeout list, or those would point into a reused record.
void give_process_record(process_record* process) {
    free(process->heap_save);
    process->heap_save = nullptr;
    process->heap_save_size = 0;
    state().process_pool.give(process);
}

wake_node* take_wake_node() { return state().wake_pool.take(); }
void give_pool_wake_node(wake_node* node) { state().wake_pool.give(node); }

void resume_process(uint32_t code) {
    run_state().current_code_address.store(code, std::memory_order_relaxed);
    // Code woken without a record skips this and leaves the saved stack words and _rcontext as
    // they were.
    if (process_record* process = _thiswait) {
        set_kernel_word(kernel_abi::kKtSavedStackSize, process->saved_size);
        set_kernel_word(kernel_abi::kKtSavedStackPointer, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(process->saved_stack)));
        _rcontext = process->context;
    }
    run_on_process_stack(code);
    _thiswait = nullptr;
}

void remove_watchers(process_record* process) {
    watcher_entry* entry = process->watchers;
    while (entry) {
        // Read before the entry is given back, because the pool threads its free list through a
        // field of the record.
        watcher_entry* next = entry->process_next;
        unlink_watcher(entry);
        state().watcher_pool.give(entry);
        entry = next;
    }
    process->watchers = nullptr;
}

void set_watchers(process_record* process) {
    // A process whose sensitivity array is filled at run time (an instance
    // of a shared body) sets its watchers at every wait, mostly to the same
    // addresses: its entries then only move to the front of their
    // addresses, where new ones would go, instead of being remade.
    if (process->watchers && process->depends && same_addresses(process->watchers, process->depends)) {
        for (watcher_entry* entry = process->watchers; entry; entry = entry->process_next) move_to_front(entry);
        return;
    }
    remove_watchers(process);
    if (!process->depends) return;
    // Appending at the tail keeps the entries in array order, which same_addresses needs at the
    // next wait. An address listed twice gets two entries on one point; the process is still woken
    // once, as its waiting bit is cleared by the first.
    watcher_entry** tail = &process->watchers;
    for (const uint32_t* a = process->depends; *a; ++a) {
        watcher_entry* entry = state().watcher_pool.take();
        entry->address = *a;
        entry->process = process;
        entry->process_next = nullptr;
        watch_point* point = find_or_add_point(*a);
        entry->point = point;
        entry->point_prev = nullptr;
        entry->point_next = point->first;
        if (point->first) point->first->point_prev = entry;
        point->first = entry;
        *tail = entry;
        tail = &entry->process_next;
    }
}

void remove_timeout(process_record* process) {
    if (!in_timeout_list(process)) return;
    if (process->timeout_prev)
        process->timeout_prev->timeout_next = process->timeout_next;
    else
        state().timeout_head = process->timeout_next;
    if (process->timeout_next) process->timeout_next->timeout_prev = process->timeout_prev;
    process->timeout_prev = process->timeout_next = nullptr;
    process->flags &= ~kernel_abi::kWaitTimed;
}

void insert_timeout(process_record* process) {
    if (process->flags & kernel_abi::kWaitTimed) {
        // A record is in the list once: a re-armed wait moves it.
        if (in_timeout_list(process)) {
            remove_timeout(process);
            // remove_timeout clears the timed bit along with the links, so it has to be set again
            // for the new place in the list.
            process->flags |= kernel_abi::kWaitTimed;
        }
        const sim_time t = load_time(process->time);
        process_record* before = nullptr;
        process_record* at = state().timeout_head;
        // Stops at the first time not below t, so a record goes ahead of those with an equal time:
        // a new 10 put into 5, 10, 20 lands between 5 and the old 10.
        while (at && load_time(at->time) < t) {
            before = at;
            at = at->timeout_next;
        }
        process->timeout_prev = before;
        process->timeout_next = at;
        if (before)
            before->timeout_next = process;
        else
            state().timeout_head = process;
        if (at) at->timeout_prev = process;
    }
    process->flags |= kernel_abi::kWaitWaiting;
}

// Absolute time of a timeout; one past the largest time never comes.
static sim_time timeout_at(sim_time delay) {
    const sim_time now = current_time();
    // Comparing with the time left avoids an overflowing sum. At time 100 a delay of time_never -
    // 100 gives exactly time_never, and a longer one is held there.
    return delay > time_never - now ? time_never : now + delay;
}

// A timeout clause of a negative time is an error of the design: the
// process would otherwise never resume.
static void check_wait_delay(sim_time delay) {
    if (static_cast<int64_t>(delay) < 0) fail_design("Wait for a negative time");
}

void _do_std_wait(uint32_t address, const uint32_t* depends, const uint32_t* timeout) {
    if (timeout) check_wait_delay(load_time(timeout));
    process_record* process = _thiswait;
    process->code = address;
    // The arrays are compared by pointer, not by content, so a process that waits again on the
    // same array keeps its watcher entries and their places.
    if (process->depends != depends) {
        process->depends = depends;
        set_watchers(process);
    }
    if (!timeout) {
        process->flags = (process->flags & ~kernel_abi::kWaitTimed) | kernel_abi::kWaitWaiting;
        return;
    }
    process->flags |= kernel_abi::kWaitTimed;
    store_time(process->time, timeout_at(load_time(timeout)));
    insert_timeout(process);
}

// Continues a wait with the addresses and the absolute time already in the record; the time is not
// counted again from now. A wait of 10 begun at 100, woken by a signal at 104 and continued here
// still times out at 110.
void _cont_wait(uint32_t address, int32_t timed) {
    process_record* process = _thiswait;
    process->code = address;
    if (!timed) {
        process->flags = (process->flags & ~kernel_abi::kWaitTimed) | kernel_abi::kWaitWaiting;
        return;
    }
    process->flags |= kernel_abi::kWaitTimed;
    insert_timeout(process);
}

// On entry process->time holds a delay, with time_never for no timeout, and a timed wait
// overwrites it with the absolute time. The delay must therefore be stored afresh before each
// call. The resume address is not set here, so the record must already carry it.
void _set_wait() {
    process_record* process = _thiswait;
    const uint32_t* depends = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtSensitivity)));
    if (process->depends != depends || !process->watchers) {
        process->depends = depends;
        set_watchers(process);
    }
    if (load_time(process->time) == time_never) {
        process->flags = (process->flags & ~kernel_abi::kWaitTimed) | kernel_abi::kWaitWaiting;
    } else {
        check_wait_delay(load_time(process->time));
        process->flags |= kernel_abi::kWaitTimed;
        store_time(process->time, timeout_at(load_time(process->time)));
        insert_timeout(process);
    }
    _thiswait = nullptr;
}

void wake_waiters(uint32_t address) {
    watch_point* point = find_point(address);
    if (!point) return;
    watcher_entry* entry = point->first;
    while (entry) {
        watcher_entry* next = entry->point_next;
        process_record* process = entry->process;
        if (process->flags & kernel_abi::kWaitWaiting) {
            // Read before waking, since a record freed when woken can no longer be asked.
            const bool freed = process->flags & kernel_abi::kWaitFreeWoken;
            wake_process(process, 0);
            if (freed) {
                // A freed process took its watcher entries with it, perhaps
                // the next one and the point too: start the address again
                // (woken ones are skipped).
                point = find_point(address);
                next = point ? point->first : nullptr;
            }
        }
        entry = next;
    }
}

// The list is sorted, so the walk ends at the first time still to come. With previous_time 10 and
// now 20, timeouts at 10 and 20 are woken, one at 25 stops the walk, and one at 5 is passed over
// and stays listed.
void wake_timeouts() {
    const sim_time now = current_time();
    process_record* process = state().timeout_head;
    while (process) {
        const sim_time t = load_time(process->time);
        if (t > now) break;
        // Waking unlinks the record and may give it back, so its successor is fetched first.
        process_record* next = process->timeout_next;
        if (t >= run_state().previous_time) wake_process(process, 1);
        process = next;
    }
}

sim_time first_timeout() { return state().timeout_head ? load_time(state().timeout_head->time) : time_never; }

// Takes over the node: it is queued, or given back at once if the same code and flag are already
// listed. The shift drops the two low address bits, so codes 0x1004 and 0x1008 fall in
// neighbouring buckets. The mask needs static_wake_buckets to be a power of two.
void add_static_wake(wake_node* node) {
    const uint32_t bucket = (node->code >> 2) & (static_wake_buckets - 1);
    for (static_wake_entry* e = state().static_wake_table[bucket]; e; e = e->next) {
        if (e->code == node->code && e->flag == node->timeout) {
            give_wake_node(node);
            return;
        }
    }
    if (state().current_chunk->used == static_wake_chunk_entries) {
        // A full chunk is followed by another rather than enlarged, because the hash table points
        // straight at entries, which must not move.
        static_wake_chunk* chunk = static_cast<static_wake_chunk*>(safe_malloc(sizeof(static_wake_chunk)));
        chunk->used = 0;
        chunk->previous = state().current_chunk;
        state().current_chunk = chunk;
    }
    static_wake_entry* entry = &state().current_chunk->entries[state().current_chunk->used++];
    // A bucket is noted when it gets its first entry, so it is noted once per round and
    // clear_static_wakes resets just those in use. Its index must fit in 16 bits.
    if (!state().static_wake_table[bucket])
        state().used_buckets[state().used_bucket_count++] = static_cast<uint16_t>(bucket);
    entry->code = node->code;
    entry->flag = node->timeout;
    entry->next = state().static_wake_table[bucket];
    state().static_wake_table[bucket] = entry;
    state().static_wake_list.push_front(node);
}

void queue_static_wakes(const uint32_t* list) {
    for (; *list; ++list) {
        const uint32_t code = *list;
        // Tested before the code range, so that the marker is passed over even when it lies
        // outside the design's code.
        if (code == sim_state().table.skipped_dependent) continue;
        // Only the design's code may run: anything else in a dependents
        // list is data, and calling it would crash the simulator.
        if (code < state().code_low || code >= state().code_high) sim_fatal("S0001 : Internal error: add_static_wake");
        wake_node* node = take_wake_node();
        node->code = code;
        node->timeout = 0;
        node->process = nullptr;
        add_static_wake(node);
    }
}

// Empties the duplicate check for the next round, keeping the oldest chunk for reuse. The list
// head is merely dropped, so the nodes must have been taken over or given back beforehand;
// otherwise they stay lost until the pool goes.
void clear_static_wakes() {
    for (uint32_t i = 0; i < state().used_bucket_count; ++i)
        state().static_wake_table[state().used_buckets[i]] = nullptr;
    state().used_bucket_count = 0;
    while (state().current_chunk->previous) {
        static_wake_chunk* previous = state().current_chunk->previous;
        free(state().current_chunk);
        state().current_chunk = previous;
    }
    state().current_chunk->used = 0;
    state().static_wake_list.first = nullptr;
}

// Searches through the address of each link, so that removing the first node needs no special
// case. The static list is left out: the nodes queue_static_wakes puts there carry no process.
void drop_wakes(const process_record* process) {
    for (wake_list* list : {&state().run_list, &state().woken_list, &state().postponed_list}) {
        for (wake_node** link = &list->first; *link;) {
            wake_node* node = *link;
            if (node->process == process) {
                *link = node->next;
                give_wake_node(node);
            } else {
                link = &node->next;
            }
        }
    }
}

// The wait entries change only the timed and waiting bits, so this mark lasts through later waits
// and keeps sending the record to the postponed list.
void mark_postponed() {
    if (_thiswait) _thiswait->flags |= kernel_abi::kWaitPostponed;
}

// The range includes code_low and excludes code_high, the same bounds that queue_static_wakes
// enforces.
bool in_design_code(uint32_t address) { return address >= state().code_low && address < state().code_high; }

void set_code_range(uint32_t low, uint32_t high) {
    state().code_low = low;
    state().code_high = high;
}

process_part::process_part() {
    // One chunk exists from the start, since add_static_wake and clear_static_wakes use
    // current_chunk without a null test.
    current_chunk = static_cast<static_wake_chunk*>(safe_malloc(sizeof(static_wake_chunk)));
    current_chunk->used = 0;
    current_chunk->previous = nullptr;
    _thiswait = nullptr;
    _rcontext = nullptr;
}

// Processes still held give back what they saved; the pools free the records.
process_part::~process_part() {
    for (wake_list* list : {&state().run_list, &state().static_wake_list, &state().woken_list,
                            &state().postponed_list}) {
        while (wake_node* node = list->pop_front()) {
            process_record* process = node->process;
            give_wake_node(node);
            // A queued record may still have watchers or a timeout. It is then left to the loops
            // below, which take it off those lists; giving it back here as well would put it in
            // the pool twice.
            if (process && !process->watchers && !in_timeout_list(process)) give_process_record(process);
        }
    }
    while (process_record* process = timeout_head) {
        remove_timeout(process);
        // Taking the watchers off here keeps the loop over the points from meeting the same record
        // again.
        remove_watchers(process);
        give_process_record(process);
    }
    for (watch_point*& head : point_table) {
        while (head) {
            process_record* process = head->first->process;
            // Drops at least head->first, and the point itself once its last watcher is gone, so
            // head moves on and the loop ends.
            remove_watchers(process);
            give_process_record(process);
        }
    }
    clear_static_wakes();
    free(current_chunk);
    _thiswait = nullptr;
    _rcontext = nullptr;
}
