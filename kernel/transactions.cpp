#include "transactions.h"

#include <cstdlib>
#include <cstring>

#include "assertions.h"
#include "bucket_bits.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "pool.h"
#include "signal_update.h"

namespace {

transaction_part& state() { return sim_state().scheduler.transactions; }

inline transaction_record*& driver_bucket(const uint8_t* address) {
    return state().driver_table[reinterpret_cast<uintptr_t>(address) & (driver_buckets - 1)];
}

time_node* new_node(sim_time t, transaction_record* last, time_node* parent) {
    time_node* node = state().node_pool.take();
    node->time = t;
    node->last = last;
    node->parent = parent;
    node->left = node->right = nullptr;
    last->node = node;
    return node;
}

void insert_after(transaction_record* before, transaction_record* record) {
    record->list_prev = before;
    record->list_next = before->list_next;
    if (before->list_next) before->list_next->list_prev = record;
    before->list_next = record;
}

// The record becomes the last of the group of `node`.
void join_group(time_node* node, transaction_record* record) {
    insert_after(node->last, record);
    node->last->node = nullptr;
    node->last = record;
    record->node = node;
}

void replace_child(time_node* parent, time_node* old_child, time_node* new_child) {
    if (!parent)
        state().tree_root = new_child;
    else if (parent->left == old_child)
        parent->left = new_child;
    else
        parent->right = new_child;
    if (new_child) new_child->parent = parent;
}

// The record owns a node: hand it to the previous record of the same group,
// or delete the node from the tree.
void remove_time_node(transaction_record* record) {
    time_node* node = record->node;
    record->node = nullptr;
    transaction_record* previous = record->list_prev;
    if (previous && !previous->node) {
        node->last = previous;
        previous->node = node;
        return;
    }
    if (node == state().latest) state().latest = previous ? previous->node : nullptr;
    if (!node->left) {
        replace_child(node->parent, node, node->right);
    } else if (!node->right) {
        replace_child(node->parent, node, node->left);
    } else {
        time_node* successor = node->right;
        while (successor->left) successor = successor->left;
        if (successor != node->right) {
            replace_child(successor->parent, successor, successor->right);
            successor->right = node->right;
            successor->right->parent = successor;
        }
        successor->left = node->left;
        successor->left->parent = successor;
        replace_child(node->parent, node, successor);
    }
    state().node_pool.give(node);
}

// The class of the records for values of `size` bytes (above 4), or
// long_classes when such records are not kept.
uint32_t long_class(int32_t size) {
    uint32_t c = 0;
    while (c < transaction_part::long_classes && (16 << c) < size) ++c;
    return c;
}

// A record's class is that of the size it was made for; a value that is
// smaller (never larger) finds at least the room of its own class.
void recycle_long(transaction_record* record) {
    const uint32_t c = long_class(record->typesize);
    if (c == transaction_part::long_classes) {
        free(record);
        return;
    }
    record->list_next = state().free_long[c];
    state().free_long[c] = record;
}

inline void recycle(transaction_record* record) {
    if (record->typesize <= 4)
        state().small_record_pool.give(record);
    else
        recycle_long(record);
}

// The pending record takes the scheduled value and description of `record`
// (same driver); it keeps its place in the driver chain.
void take_over(transaction_record* pending, const transaction_record* record) {
    memcpy(pending->time, record->time, sizeof pending->time);
    memcpy(pending->step, record->step, sizeof pending->step);
    pending->pass = record->pass;
    pending->model = record->model;
    pending->typesize = record->typesize;
    memcpy(pending->inline_value, record->inline_value, sizeof pending->inline_value);
    pending->value = pending->inline_value;
    pending->flagaddr = record->flagaddr;
    pending->baseflag = record->baseflag;
    pending->resume_addr = record->resume_addr;
    pending->depends = record->depends;
    pending->t_depends = record->t_depends;
}

bool same_value(const transaction_record* x, const uint8_t* value) {
    if (x->typesize == 1) return *x->value == *value;
    return memcmp(x->value, value, static_cast<size_t>(x->typesize)) == 0;
}

bool initialising() { return run_state().init_counter >= 0; }

// A new inertial transaction rejects the driver's zero-delay assignment of
// this cycle (it lies in the rejection interval too) unless that one keeps
// the chain of the new value (`marked`). Such an assignment has its byte
// marked; mostly there is none and no call is made.
inline void reject_zero_delay(const transaction_record* record, bool marked) {
    if (sim_state().scheduler.updates.assigned_bits.test(record->address))
        reject_zero_delay_update(record->address, record->value, is_null_transaction(record), record->typesize, marked);
}

// An older transaction that inertial rejection keeps for a new one of
// `value`: it carries the same value (a null one behind a new null).
bool keeps_value(const transaction_record* x, const uint8_t* value, bool null_value) {
    return is_null_transaction(x) ? null_value : !null_value && same_value(x, value);
}

}  // namespace

transaction_record* first_transaction() { return state().list_head; }

extern "C" transaction_record* _allocate_event(int32_t size) {
    transaction_record* record;
    if (size <= 4) {
        record = state().small_record_pool.take();
    } else if (const uint32_t c = long_class(size); c < transaction_part::long_classes) {
        record = state().free_long[c];
        if (record)
            state().free_long[c] = record->list_next;
        else
            record = static_cast<transaction_record*>(safe_malloc(transaction_value_offset + (size_t(16) << c)));
    } else {
        record = static_cast<transaction_record*>(safe_malloc(transaction_value_offset + static_cast<size_t>(size)));
    }
    record->node = nullptr;
    record->typesize = size;
    return record;
}

namespace {

// The record joins the group of the latest time.
inline void join_latest_group(transaction_record* record) {
    time_node* latest = state().latest;
    // The earliest group may be the latest too.
    if (state().cursor == latest->last) state().cursor = record;
    join_group(latest, record);
}

// Puts a record into the time-ordered list and the tree as the last of its
// time group, at another time than the latest.
void place_outside_latest_group(transaction_record* record) {
    const sim_time t = time_of(record);
    if (!state().cursor) {
        record->list_prev = record->list_next = nullptr;
        state().list_head = record;
        state().tree_root = state().latest = new_node(t, record, nullptr);
        state().cursor = record;
    } else if (t > state().latest->time) {
        // After the latest time: a new group, whose node is the right child
        // of the latest one, which has none.
        time_node* latest = state().latest;
        insert_after(latest->last, record);
        latest->right = state().latest = new_node(t, record, latest);
    } else if (t == time_of(state().cursor)) {
        join_group(state().cursor->node, record);
        state().cursor = record;
    } else if (t < time_of(state().cursor)) {
        time_node* earliest = state().cursor->node;
        earliest->left = new_node(t, record, earliest);
        record->list_prev = nullptr;
        record->list_next = state().list_head;
        state().list_head->list_prev = record;
        state().list_head = record;
        state().cursor = record;
    } else {
        time_node* parent = nullptr;
        time_node* at = state().tree_root;
        bool went_left = false;
        while (at && at->time != t) {
            parent = at;
            went_left = t < at->time;
            at = went_left ? at->left : at->right;
        }
        if (at) {
            join_group(at, record);
        } else {
            time_node* node = new_node(t, record, parent);
            if (went_left)
                parent->left = node;
            else
                parent->right = node;
            // The group before the new one: the nearest ancestor whose right
            // subtree holds the new node. One exists, the state().cursor's group.
            time_node* child = node;
            time_node* up = parent;
            while (up && up->left == child) {
                child = up;
                up = up->parent;
            }
            insert_after(up->last, record);
        }
    }
}

// Puts a record into the time-ordered list and the tree as the last of its
// time group. Most go into the latest group.
inline void place_in_time_order(transaction_record* record) {
    record->node = nullptr;
    if (state().latest && time_of(record) == state().latest->time)
        join_latest_group(record);
    else
        place_outside_latest_group(record);
}

}  // namespace

void insert_transaction(transaction_record* record, transaction_record* predecessor) {
    place_in_time_order(record);
    transaction_record*& bucket = driver_bucket(record->address);
    if (predecessor) {
        record->driver_prev = predecessor;
        record->driver_next = predecessor->driver_next;
        if (predecessor->driver_next) predecessor->driver_next->driver_prev = record;
        predecessor->driver_next = record;
    } else {
        record->driver_prev = nullptr;
        record->driver_next = bucket;
        if (bucket) bucket->driver_prev = record;
        bucket = record;
        state().filled_drivers.set_one(record->address);
    }
}

namespace {

inline void unlink_from_driver_chain(transaction_record* record) {
    if (record->driver_prev) {
        record->driver_prev->driver_next = record->driver_next;
    } else {
        driver_bucket(record->address) = record->driver_next;
        if (!record->driver_next) state().filled_drivers.clear_one(record->address);
    }
    if (record->driver_next) record->driver_next->driver_prev = record->driver_prev;
}

// Takes the earliest time group (from the list head to the cursor) out of
// the list and the tree at once and returns its first record; its records
// stay linked to each other and to their driver chains.
transaction_record* detach_earliest_group() {
    transaction_record* first = state().list_head;
    transaction_record* last = state().cursor;
    time_node* node = last->node;
    last->node = nullptr;
    if (node == state().latest) state().latest = nullptr;
    // The earliest node is the tree's minimum: it has no left child.
    replace_child(node->parent, node, node->right);
    state().node_pool.give(node);
    state().list_head = last->list_next;
    last->list_next = nullptr;
    if (state().list_head) {
        state().list_head->list_prev = nullptr;
        time_node* earliest = state().tree_root;
        while (earliest->left) earliest = earliest->left;
        state().cursor = earliest->last;
    } else {
        state().cursor = nullptr;
    }
    return first;
}

// Takes a record out of the time-ordered list and the tree; it stays in its
// driver chain.
void take_out_of_time_order(transaction_record* record) {
    if (record->node) remove_time_node(record);
    if (record == state().cursor) {
        if (record->list_prev) {
            state().cursor = record->list_prev;
        } else {
            state().cursor = record->list_next;
            while (state().cursor && !state().cursor->node) state().cursor = state().cursor->list_next;
        }
    }
    if (record->list_prev)
        record->list_prev->list_next = record->list_next;
    else
        state().list_head = record->list_next;
    if (record->list_next) record->list_next->list_prev = record->list_prev;
}

}  // namespace

void remove_transaction(transaction_record* record) {
    take_out_of_time_order(record);
    unlink_from_driver_chain(record);
    recycle(record);
}

void cancel_driver(const uint8_t* address) {
    transaction_record* x = driver_bucket(address);
    while (x) {
        transaction_record* next = x->driver_next;
        if (x->address == address) remove_transaction(x);
        x = next;
    }
}

void cancel_drivers(const uint8_t* address, int32_t count) {
    if (!state().filled_drivers.any(address, static_cast<uint32_t>(count))) return;
    for (int32_t i = 0; i < count; ++i)
        if (driver_bucket(address + i)) cancel_driver(address + i);
}

transaction_record* preempt_transport(const uint8_t* address, sim_time time) {
    transaction_record* before = nullptr;
    transaction_record* x = driver_bucket(address);
    while (x) {
        transaction_record* next = x->driver_next;
        if (x->address == address) {
            if (time_of(x) < time)
                before = x;
            else
                remove_transaction(x);
        }
        x = next;
    }
    return before;
}

transaction_record* preempt_inertial(const uint8_t* address, const uint8_t* value, bool null_value,
                                     transaction_record* predecessor, bool* marked) {
    if (marked) *marked = true;
    if (!predecessor) return nullptr;
    const sim_time now = current_time();
    // Marking runs back from the new transaction over the driver's older
    // ones (all of them in the pulse rejection interval): an older
    // transaction stays while it and every one after it carry the new value
    // (a null one stays behind a new null). From the first that does not,
    // every older one goes. During the initialisation those due now stay:
    // they make the driver's initial value. In a run every transaction due
    // now has been applied before the processes run, so one due now is a
    // zero-delay assignment of this cycle and is rejected like the others.
    const bool during_init = initialising();
    transaction_record* result = nullptr;
    bool marking = true;
    for (transaction_record* x = predecessor, *before; x; x = before) {
        before = x->driver_prev;
        if (x->address != address) continue;
        if (marking) marking = keeps_value(x, value, null_value);
        if (marking || (during_init && time_of(x) == now)) {
            if (!result) result = x;
        } else {
            remove_transaction(x);
        }
    }
    if (marked) *marked = marking;
    return result;
}

namespace {

// The driver's only pending transaction when the new one `record` removes
// it: transport preemption (it is due at or after the new one) or inertial
// rejection (an earlier one of another value, not kept as an initial
// value). The new one would then go to the end of its time group with no
// transaction of its driver before it; instead the pending record takes it
// over. `marked` tells, as preempt_inertial does, whether the older
// transactions all stayed. Both values have room in their records.
transaction_record* replaced_pending(const transaction_record* record, bool inertial, bool* marked) {
    if (record->typesize > 4) return nullptr;
    transaction_record* found = nullptr;
    for (transaction_record* x = driver_bucket(record->address); x; x = x->driver_next) {
        if (x->address != record->address) continue;
        if (found) return nullptr;
        found = x;
    }
    if (!found || found->typesize > 4) return nullptr;
    if (time_of(found) >= time_of(record)) {
        *marked = true;
        return found;
    }
    if (!inertial || keeps_value(found, record->value, is_null_transaction(record)) ||
        (initialising() && time_of(found) == current_time()))
        return nullptr;
    *marked = false;
    return found;
}

// A record whose time changed from `old_time` takes the place that a new
// one of its time would take: the end of its time group. Alone in its group
// with no other group between the two times, only its time node changes.
void move_in_time_order(transaction_record* record, sim_time old_time) {
    const sim_time t = time_of(record);
    if (time_node* node = record->node) {
        if (t == old_time) return;
        const transaction_record* before = record->list_prev;
        const transaction_record* after = record->list_next;
        if ((!before || (before->node && time_of(before) < t)) && (!after || t < time_of(after))) {
            node->time = t;
            return;
        }
    }
    take_out_of_time_order(record);
    place_in_time_order(record);
}

}  // namespace

extern "C" void _schedule_4_x(transaction_record* record) {
    record->value = record->inline_value;
    const sim_time now = current_time();
    const sim_time delay = time_of(record);
    // A negative delay is an error of the design; taken as a time it would
    // lie past the end of time, and the value would silently never come.
    if (static_cast<int64_t>(delay) < 0) {
        recycle(record);
        fail_design("Negative delay in a signal assignment");
        return;
    }
    store_time(record->time, delay > time_never - now ? time_never : now + delay);
    const bool inertial = !(record->model & (kernel_abi::kModelTransport | kernel_abi::kModelMultiElement));
    if (!driver_bucket(record->address)) {
        // No driver of this bucket has anything pending (mostly a scalar
        // whose last transaction was just applied): nothing to preempt, the
        // record heads its driver chain.
        if (inertial) reject_zero_delay(record, true);
        insert_transaction(record, nullptr);
        return;
    }
    bool marked;
    if (transaction_record* pending = replaced_pending(record, inertial, &marked)) {
        const sim_time old_time = time_of(pending);
        take_over(pending, record);
        move_in_time_order(pending, old_time);
        if (inertial) reject_zero_delay(pending, marked);
        recycle(record);
        return;
    }
    transaction_record* predecessor = preempt_transport(record->address, time_of(record));
    if (inertial) {
        predecessor = preempt_inertial(record->address, record->value, is_null_transaction(record), predecessor, &marked);
        reject_zero_delay(record, marked);
    }
    insert_transaction(record, predecessor);
}

extern "C" void _schedule_delayed(int32_t model, int32_t size, uint8_t* address, uint8_t* flagaddr,
                                  const void* value) {
    uint8_t* baseflag = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtSavedStackSize)));
    uint8_t* address2 = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtSavedStackPointer)));
    const uint32_t* depends = reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtSensitivity)));
    const uint32_t* t_depends =
        reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(get_kernel_word(kernel_abi::kKtTransactionDepends)));
    const bool null_value = model & kernel_abi::kModelNull;

    if ((model & kernel_abi::kModelZeroDelay) && size < 5) {
        update_record* r = _primed_assign;
        r->typesize = null_value ? 0 : size;
        r->dummy = 0;
        if (!null_value) {
            if (size == 1)
                r->dummy = *static_cast<const uint8_t*>(value);
            else
                memcpy(&r->dummy, value, static_cast<size_t>(size));
        }
        r->model = model;
        r->address = address;
        r->flagaddr = flagaddr;
        r->baseflag = baseflag;
        r->address2 = address2;
        r->depends = depends;
        _quick_schedule_4_0(t_depends);
        return;
    }
    transaction_record* r = _allocate_event(size);
    memcpy(r->time, kernel_word_at(kernel_abi::kKtDelay), 8);
    store_time(r->step, 0);
    r->model = model;
    r->typesize = size;
    r->address = address;
    r->flagaddr = flagaddr;
    if (!null_value) memcpy(r->inline_value, value, static_cast<size_t>(size));
    r->baseflag = baseflag;
    r->resume_addr = address2;
    r->depends = depends;
    r->t_depends = t_depends;
    _schedule_4_x(r);
}

extern "C" void _quick_non_event(uint8_t* address) { cancel_driver(address); }

// What is due now is the earliest time group whole: it leaves the queue at
// once, and each record then only leaves its driver chain after it was
// applied, in the group's order. A transaction scheduled while the group
// is applied (the next period of a stimulus) goes into the queue as usual;
// one due now too forms a new earliest group, applied in its turn.
void apply_due_transactions() {
    const sim_time now = current_time();
    while (state().list_head && time_of(state().list_head) == now) {
        transaction_record* due = detach_earliest_group();
        while (due) {
            transaction_record* next = due->list_next;
            apply_transaction(due);
            unlink_from_driver_chain(due);
            recycle(due);
            due = next;
        }
    }
}

// Pending transactions give back what they hold; the pools free the records.
transaction_part::~transaction_part() {
    while (list_head) remove_transaction(list_head);
    for (transaction_record* head : free_long) {
        while (head) {
            transaction_record* next = head->list_next;
            free(head);
            head = next;
        }
    }
}

namespace {

// In-order walk of the tree: each node's time rises, its parent link is
// right and its record points back at it. Returns the node count, or -1.
long check_subtree(const time_node* node, const time_node* parent, sim_time* last, bool* first) {
    if (!node) return 0;
    if (node->parent != parent) return -1;
    long left = check_subtree(node->left, node, last, first);
    if (left < 0) return -1;
    if (!*first && node->time <= *last) return -1;
    if (!node->last || node->last->node != node || time_of(node->last) != node->time) return -1;
    *first = false;
    *last = node->time;
    long right = check_subtree(node->right, node, last, first);
    return right < 0 ? -1 : left + 1 + right;
}

}  // namespace

bool transaction_queue_consistent() {
    long groups = 0;
    const transaction_record* previous = nullptr;
    for (const transaction_record* r = state().list_head; r; r = r->list_next) {
        if (r->list_prev != previous) return false;
        if (previous && time_of(previous) > time_of(r)) return false;
        // The last record of each group owns a node, the others none.
        const bool group_end = !r->list_next || time_of(r->list_next) != time_of(r);
        if (group_end != (r->node != nullptr)) return false;
        if (group_end) ++groups;
        previous = r;
    }
    sim_time last = 0;
    bool first = true;
    if (check_subtree(state().tree_root, nullptr, &last, &first) != groups) return false;
    if (!state().list_head) return state().cursor == nullptr && state().tree_root == nullptr && state().latest == nullptr;
    if (!previous->node || state().latest != previous->node) return false;
    if (!state().cursor || !state().cursor->node || state().cursor->node->left ||
        time_of(state().cursor) != time_of(state().list_head))
        return false;
    return true;
}
