#include "signal_update.h"

#include <cstdlib>
#include <cstring>

#include "bucket_bits.h"
#include "hierarchy.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "process.h"
#include "simtypes.h"
#include "text_schedule.h"
#include "transactions.h"

update_record* _primed_assign = nullptr;

namespace {

update_part& state() { return sim_state().scheduler.updates; }

inline update_record*& hash_bucket(const uint8_t* address) {
    return state().update_hash[reinterpret_cast<uintptr_t>(address) & (update_hash_buckets - 1)];
}

active_block* new_active_block(active_block* previous) {
    active_block* block = static_cast<active_block*>(safe_malloc(sizeof(active_block)));
    block->count = 0;
    block->previous = previous;
    return block;
}

void list_active(uint8_t* flags) {
    if (state().active_current->count == active_block_entries)
        state().active_current = new_active_block(state().active_current);
    state().active_current->flags[state().active_current->count++] = flags;
}

void make_first_block(uint32_t capacity) {
    state().first_block = static_cast<update_record*>(safe_malloc(sizeof(update_record) * capacity));
    state().first_capacity = capacity;
    state().update_count = 0;
    state().longest_whole = 0;
    _primed_assign = state().first_block;
}

void free_update_blocks() {
    free(state().first_block);
    state().first_block = nullptr;
    while (state().overflow_first) {
        overflow_block* next = state().overflow_first->next;
        free(state().overflow_first);
        state().overflow_first = next;
    }
    state().overflow_current = nullptr;
}

// The size class of a whole record's value buffer of `length` bytes, or
// value_classes when it is too long to be kept.
uint32_t value_class(int32_t length) {
    uint32_t c = 0;
    while (c < update_part::value_classes && (8 << c) < length) ++c;
    return c;
}

uint8_t* take_value_buffer(int32_t length) {
    const uint32_t c = value_class(length);
    if (c == update_part::value_classes) return static_cast<uint8_t*>(safe_malloc(static_cast<size_t>(length)));
    uint8_t*& head = state().free_values[c];
    if (!head) return static_cast<uint8_t*>(safe_malloc(size_t(8) << c));
    uint8_t* buffer = head;
    memcpy(&head, buffer, sizeof head);
    return buffer;
}

void give_value_buffer(uint8_t* buffer, int32_t length) {
    const uint32_t c = value_class(length);
    if (c == update_part::value_classes) {
        free(buffer);
        return;
    }
    uint8_t*& head = state().free_values[c];
    memcpy(buffer, &head, sizeof head);
    head = buffer;
}

// Makes the record after the accepted ones current.
void advance_primed_record() {
    ++state().update_count;
    if (state().update_count < state().first_capacity) {
        _primed_assign = &state().first_block[state().update_count];
        return;
    }
    const uint32_t index = (state().update_count - state().first_capacity) % update_block_records;
    if (index == 0) {
        overflow_block* next = state().overflow_current ? state().overflow_current->next : state().overflow_first;
        if (!next) {
            next = static_cast<overflow_block*>(safe_malloc(sizeof(overflow_block)));
            next->next = nullptr;
            if (state().overflow_current)
                state().overflow_current->next = next;
            else
                state().overflow_first = next;
        }
        state().overflow_current = next;
    }
    _primed_assign = &state().overflow_current->records[index];
}

inline uint8_t flag_bits(const uint8_t* flags) { return is_absent(flags) || !flags ? 0 : *flags; }

// Most values are one byte (an element of a vector): compared and copied
// without a library call.
inline bool differs(const uint8_t* value, const uint8_t* address, size_t n) {
    return n == 1 ? *value != *address : memcmp(value, address, n) != 0;
}

inline void copy_value(uint8_t* address, const uint8_t* value, size_t n) {
    if (n == 1)
        *address = *value;
    else
        memcpy(address, value, n);
}

// An event on `address` wakes its waiters; an address that never had one
// (most elements of vectors) costs one bit test and no call.
inline void wake(const uint8_t* address) {
    if (process_state().watched_bits.test(address))
        wake_waiters(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

// The value of an assignment or transaction reaches its signal. Returns
// whether it was an event. `base_driver_bit` also keeps the driver bit of
// the base signal's flags byte.
bool apply_value(int32_t model, int32_t size, const uint8_t* value, uint8_t* address, uint8_t* flags,
                 uint8_t* base, uint8_t* address2, const uint32_t* depends, bool base_driver_bit) {
    const int32_t kind = model & (kernel_abi::kModelNull | kernel_abi::kModelDriver);
    const size_t n = static_cast<size_t>(size);
    bool event;
    if (kind == 0)
        event = differs(value, address, n);
    else if (kind == kernel_abi::kModelDriver)
        event = differs(value, address, n) || !(flag_bits(flags) & kernel_abi::kSignalDriverOn);
    else
        event = flag_bits(flags) & kernel_abi::kSignalDriverOn;

    const int32_t code = kernel_abi::model_requirement(model);
    if (code) update_requirements(code, flags, event, address, size);

    if (event) {
        if (kind == 0) {
            copy_value(address, value, n);
        } else if (kind == kernel_abi::kModelDriver) {
            *flags |= kernel_abi::kSignalDriverOn;
            copy_value(address, value, n);
            if (base_driver_bit && !is_absent(base)) *base |= kernel_abi::kSignalDriverOn;
        } else {
            *flags &= ~kernel_abi::kSignalDriverOn;
            if (base_driver_bit && !is_absent(base)) *base &= ~kernel_abi::kSignalDriverOn;
        }
    }
    if (!is_absent(base) && base && (code & 3)) update_requirements(code & 3, base, event, nullptr, 0);
    if (event) {
        wake(address);
        if (!is_absent(address2)) wake(address2);
        add_static_wakes(depends);
    }
    return event;
}

void apply_update(update_record* r) {
    apply_value(r->model, r->typesize, r->value, r->address, r->flagaddr, r->baseflag, r->address2, r->depends,
                true);
}

// A zero-delay assignment of a whole byte array (a signal, or a part of one
// such as a vector element of an array of vectors) is one update record of
// the cycle, marked by the model bit kModelWholeArray: the array's value
// address, its length as size, a copy of the value, the first element's
// block as flag address, the base signal's block and value address as for
// its elements, and the stride of the element blocks in `dummy`. It stands
// for the records its elements would have had and is applied element by
// element in their order. An element assignment to the array later in the
// cycle writes its byte into the copy (the last assignment wins per
// element); a whole assignment that finds element records of its bytes in
// the cycle, or a whole record that shares only some bytes with it, is
// taken element by element.
inline bool is_whole(const update_record* r) { return r->model & kernel_abi::kModelWholeArray; }

// The record of one element (or of a scalar signal) in this cycle.
update_record* find_element_update(const uint8_t* address) {
    for (update_record* r = hash_bucket(address); r; r = r->hash_next)
        if (r->address == address && !is_whole(r)) return r;
    return nullptr;
}

// The buckets of the bytes [from, to), in order, for the first bucket
// that holds a record; `to` when none does. Most are empty.
const uint8_t* next_filled(const uint8_t* from, const uint8_t* to) {
    uintptr_t at = reinterpret_cast<uintptr_t>(from);
    const uintptr_t end = reinterpret_cast<uintptr_t>(to);
    while (at < end && !state().update_hash[at & (update_hash_buckets - 1)]) ++at;
    return reinterpret_cast<const uint8_t*>(at);
}

// The whole record that starts at `start` and reaches `address`.
update_record* whole_from(const uint8_t* start, const uint8_t* address) {
    for (update_record* r = hash_bucket(start); r; r = r->hash_next)
        if (r->address == start && is_whole(r) && start + r->typesize > address) return r;
    return nullptr;
}

// The whole record that holds the byte at `address` and starts before
// `from`: the bytes from its start on are all marked, and it starts at most
// the longest length before `address`.
update_record* whole_before(const uint8_t* from, const uint8_t* address) {
    for (const uint8_t* start = from - 1; start > address - state().longest_whole && state().assigned_bits.test(start); --start)
        if (update_record* r = whole_from(start, address)) return r;
    return nullptr;
}

// The whole record that holds the byte at `address`.
update_record* find_whole(const uint8_t* address) {
    if (update_record* r = whole_from(address, address)) return r;
    return whole_before(address, address);
}

// Whether the bytes [address, address + length) have element records in
// this cycle, or share bytes with a whole record other than one of exactly
// these bytes; that one, when there is one, goes to *exact.
bool taken_apart(const uint8_t* address, int32_t length, update_record** exact) {
    *exact = nullptr;
    if (!state().assigned_bits.any(address, static_cast<uint32_t>(length))) return false;
    if (state().longest_whole && whole_before(address, address)) return true;
    const uint8_t* end = address + length;
    for (const uint8_t* at = next_filled(address, end); at < end; at = next_filled(at + 1, end)) {
        for (update_record* r = hash_bucket(at); r; r = r->hash_next) {
            if (r->address != at) continue;
            if (!is_whole(r) || at != address || r->typesize != length) return true;
            *exact = r;
        }
    }
    return false;
}

// The record element `i` of a whole record stands for.
void element_of_whole(const update_record* whole, int32_t i, update_record* element) {
    element->model = whole->model & ~kernel_abi::kModelWholeArray;
    element->typesize = 1;
    element->address = whole->address + i;
    element->flagaddr = whole->flagaddr ? whole->flagaddr + whole->dummy * i : nullptr;
    element->baseflag = whole->baseflag;
    element->address2 = whole->address2;
    element->dummy = whole->value[i];
    element->value = reinterpret_cast<uint8_t*>(&element->dummy);
    element->depends = whole->depends;
}

// `r` joins the cycle's records, and the next record becomes the primed
// one.
void add_to_cycle(update_record* r) {
    update_record*& bucket = hash_bucket(r->address);
    r->hash_next = bucket;
    bucket = r;
    state().assigned_bits.set(r->address, static_cast<uint32_t>(is_whole(r) ? r->typesize : 1));
    advance_primed_record();
}

// An element assignment the whole record cannot take (another kind of
// transaction): the whole record becomes one record per element, the first
// in its place (under the same key). The primed record is kept.
void split_whole(update_record* whole) {
    const update_record primed = *_primed_assign;
    const update_record copy = *whole;
    element_of_whole(&copy, 0, whole);
    whole->hash_next = copy.hash_next;
    for (int32_t i = 1; i < copy.typesize; ++i) {
        update_record* element = _primed_assign;
        element_of_whole(&copy, i, element);
        add_to_cycle(element);
    }
    give_value_buffer(copy.value, copy.typesize);
    *_primed_assign = primed;
}

// The element assignment went into a whole record of its array in this
// cycle; false when there is none.
bool join_whole(const update_record* r) {
    if (!state().longest_whole || is_absent(r->address2) || !state().assigned_bits.test(r->address)) return false;
    update_record* whole = find_whole(r->address);
    if (!whole) return false;
    const int32_t kind = kernel_abi::kModelNull | kernel_abi::kModelDriver | kernel_abi::kModelRequirementMask;
    if (r->typesize != 1 || (r->model & kind) != (whole->model & kind)) {
        split_whole(whole);
        return false;
    }
    whole->value[r->address - whole->address] = static_cast<uint8_t>(r->dummy);
    return true;
}

}  // namespace

void update_requirements(int32_t code, uint8_t* block, bool event, const uint8_t* old, int32_t size) {
    const sim_time now = current_time();
    const size_t n = static_cast<size_t>(size);
    switch (code) {
    case 1:
    case 5:
        list_active(block);
        block[0] |= kernel_abi::kSignalActive | (event ? kernel_abi::kSignalEvent : 0);
        // VHDL's LAST_VALUE is the value before the last event: a
        // transaction that changes nothing keeps it.
        if (code == 5 && event) memcpy(block + (n <= 1 ? 1 : 4), old, n);
        break;
    case 2:
    case 6:
        store_time(block, now);
        if (event) store_time(block + 8, now);
        if (code == 6 && event) memcpy(block + 16, old, n);
        break;
    case 3:
    case 7:
        list_active(block);
        block[0] |= kernel_abi::kSignalActive | (event ? kernel_abi::kSignalEvent : 0);
        store_time(block + 4, now);
        if (event) store_time(block + 12, now);
        if (code == 7 && event) memcpy(block + 20, old, n);
        break;
    case 4:
        if (event) memcpy(block, old, n);
        break;
    default:
        break;
    }
}

void clear_active_flags() {
    for (active_block* block = state().active_current; block; block = block->previous)
        for (uint32_t i = 0; i < block->count; ++i) *block->flags[i] &= ~(kernel_abi::kSignalActive | kernel_abi::kSignalEvent);
    while (state().active_current->previous) {
        active_block* previous = state().active_current->previous;
        free(state().active_current);
        state().active_current = previous;
    }
    state().active_current->count = 0;
}

extern "C" void _quick_schedule_4_0(const uint32_t* t_depends) {
    if (join_whole(_primed_assign)) {
        cancel_driver(_primed_assign->address);
        add_static_wakes(t_depends);
        return;
    }
    update_record* r = _primed_assign;
    update_record* record = find_element_update(r->address);
    if (record) {
        // The last assignment of the cycle wins; the primed record stays
        // free for the next one.
        if (record->typesize > 4) free(record->value);
        record->model = r->model;
        record->typesize = r->typesize;
        record->dummy = r->dummy;
    } else {
        record = r;
        add_to_cycle(record);
    }
    cancel_driver(record->address);
    record->value = reinterpret_cast<uint8_t*>(&record->dummy);
    add_static_wakes(t_depends);
}

extern "C" void _quick_schedule_array(int32_t model, uint8_t* address, const uint8_t* value, int32_t length,
                                      uint8_t* element_blocks, int32_t stride, uint8_t* base_block, uint8_t* base,
                                      const uint32_t* t_depends) {
    const bool blocks = kernel_abi::model_requirement(model) != 0;
    update_record* whole = nullptr;
    if (length <= 4 || taken_apart(address, length, &whole)) {
        // Element by element, as separate assignments.
        for (int32_t i = 0; i < length; ++i) {
            update_record* r = _primed_assign;
            r->model = model;
            r->typesize = 1;
            r->dummy = value[i];
            r->address = address + i;
            r->flagaddr = blocks ? element_blocks + stride * i : nullptr;
            r->baseflag = blocks ? base_block : absent_address();
            r->address2 = base;
            r->depends = nullptr;
            _quick_schedule_4_0(t_depends);
        }
        return;
    }
    if (!whole) {
        whole = _primed_assign;
        whole->model = model | kernel_abi::kModelWholeArray;
        whole->typesize = length;
        whole->address = address;
        whole->flagaddr = blocks ? element_blocks : nullptr;
        whole->baseflag = blocks ? base_block : absent_address();
        whole->address2 = base;
        whole->value = take_value_buffer(length);
        whole->dummy = stride;
        whole->depends = nullptr;
        add_to_cycle(whole);
        if (length > state().longest_whole) state().longest_whole = length;
    }
    // The last assignment of the cycle wins.
    memcpy(whole->value, value, static_cast<size_t>(length));
    cancel_drivers(address, length);
    add_static_wakes(t_depends);
}

extern "C" void _assign_immediately(const uint32_t* t_depends) {
    update_record* r = _primed_assign;
    cancel_driver(r->address);
    if (r->typesize < 5) r->value = reinterpret_cast<uint8_t*>(&r->dummy);
    apply_value(r->model, r->typesize, r->value, r->address, r->flagaddr, r->baseflag, r->address2, r->depends,
                false);
    add_static_wakes(t_depends);
    if (r->typesize > 4) {
        free(r->value);
        r->value = nullptr;
    }
}

namespace {

// The update phase's way with a whole record: each element as its own
// record would be applied (in order), and the base signal's block, driver
// bit and waiters, which every element's record would name, once for all.
void apply_whole(update_record* w) {
    const bool driver = w->model & kernel_abi::kModelDriver;
    const int32_t code = kernel_abi::model_requirement(w->model);
    bool any = false;
    if (!driver && !code) {
        // Neither driver bits nor signal-information blocks: an event is a
        // byte that differs.
        uint8_t* address = w->address;
        const uint8_t* values = w->value;
        for (int32_t i = 0; i < w->typesize; ++i) {
            if (values[i] == address[i]) continue;
            address[i] = values[i];
            wake(address + i);
            if (!any && !is_absent(w->address2)) wake(w->address2);
            any = true;
        }
        return;
    }
    for (int32_t i = 0; i < w->typesize; ++i) {
        uint8_t* address = w->address + i;
        uint8_t* flags = w->flagaddr ? w->flagaddr + w->dummy * i : nullptr;
        const uint8_t value = w->value[i];
        const bool event = value != *address || (driver && !(flag_bits(flags) & kernel_abi::kSignalDriverOn));
        if (code) update_requirements(code, flags, event, address, 1);
        if (!event) continue;
        if (driver) *flags |= kernel_abi::kSignalDriverOn;
        *address = value;
        wake(address);
        // Waking the base signal's waiters again would find none.
        if (!any && !is_absent(w->address2)) wake(w->address2);
        any = true;
    }
    uint8_t* base = w->baseflag;
    if (is_absent(base) || !base) return;
    if (driver && any) *base |= kernel_abi::kSignalDriverOn;
    if (code & 3) update_requirements(code & 3, base, any, nullptr, 0);
}

// A record of the cycle to `visit`: a whole record to `visit_whole`, or
// without one as the records of its elements, in order.
void take_update(update_record* r, void (*visit)(update_record*), void (*visit_whole)(update_record*)) {
    hash_bucket(r->address) = nullptr;
    state().assigned_bits.clear(r->address, static_cast<uint32_t>(is_whole(r) ? r->typesize : 1));
    if (r->model & kernel_abi::kModelRejected) {
        // Rejected by an inertial assignment later in the cycle.
    } else if (is_whole(r)) {
        if (visit_whole) {
            visit_whole(r);
        } else {
            update_record element;
            for (int32_t i = 0; i < r->typesize; ++i) {
                element_of_whole(r, i, &element);
                visit(&element);
            }
        }
    } else {
        visit(r);
    }
    if (is_whole(r))
        give_value_buffer(r->value, r->typesize);
    else if (r->typesize > 4)
        free(r->value);
}

}  // namespace

void take_updates(void (*visit)(update_record*), void (*visit_whole)(update_record*)) {
    uint32_t done = 0;
    for (uint32_t i = 0; i < state().update_count && i < state().first_capacity; ++i, ++done) take_update(&state().first_block[i], visit, visit_whole);
    for (overflow_block* block = state().overflow_first; block && done < state().update_count; block = block->next) {
        for (uint32_t i = 0; i < update_block_records && done < state().update_count; ++i, ++done)
            take_update(&block->records[i], visit, visit_whole);
    }
    if (state().update_count > state().first_capacity) {
        // Next time the whole cycle fits the first block.
        const uint32_t capacity =
            (state().update_count + update_block_records - 1) / update_block_records * update_block_records;
        free_update_blocks();
        make_first_block(capacity);
    }
    state().update_count = 0;
    state().longest_whole = 0;
    _primed_assign = state().first_block;
}

size_t pending_update_count() { return state().update_count; }

void reject_zero_delay_update(const uint8_t* address, const uint8_t* value, bool null_value, int32_t size,
                              bool marked) {
    // A byte without a record of this cycle, the common case, has its bit
    // clear.
    if (!state().assigned_bits.test(address)) return;
    update_record* r = find_element_update(address);
    if (!r && state().longest_whole) {
        // An element of a whole array's update: a kept element stays in the
        // whole record, a rejected one needs a record of its own.
        update_record* whole = find_whole(address);
        if (!whole) return;
        if (marked && !null_value && !(whole->model & kernel_abi::kModelNull) && size == 1 &&
            whole->value[address - whole->address] == *value)
            return;
        split_whole(whole);
        r = find_element_update(address);
    }
    if (!r || (r->model & kernel_abi::kModelRejected)) return;
    const bool null_update = r->model & kernel_abi::kModelNull;
    bool same = marked && null_update == null_value;
    if (same && !null_value) same = r->typesize == size && size <= 4 && memcmp(&r->dummy, value, static_cast<size_t>(size)) == 0;
    if (!same) r->model |= kernel_abi::kModelRejected;
}

void update_signals() { take_updates(apply_update, apply_whole); }

// Any transaction: its value through apply_value; a periodic one falls due
// again one period later. Kept apart from the one-byte path below, which
// then needs none of its stack.
void apply_any_transaction(transaction_record* x) {
    apply_value(x->model, x->typesize, x->value, x->address, x->flagaddr, x->baseflag,
                                   x->resume_addr, x->depends, true);
    add_static_wakes(x->t_depends);
    if ((x->model & kernel_abi::kModelPeriodic) && load_time(x->step) != 0) {
        transaction_record* again = _allocate_event(4);
        memcpy(again, x, sizeof(transaction_record));
        again->value = again->inline_value;
        store_time(again->time, time_of(x) + load_time(x->step));
        insert_transaction(again, nullptr);
    }
}

void apply_transaction(transaction_record* x) {
    constexpr int32_t plain_byte_excludes = kernel_abi::kModelNull | kernel_abi::kModelDriver |
                                            kernel_abi::kModelRequirementMask | kernel_abi::kModelPeriodic;
    if (x->typesize != 1 || (x->model & plain_byte_excludes)) {
        apply_any_transaction(x);
        return;
    }
    // A one-byte value (a bit, a std_logic, an element) with no driver bit,
    // no signal-information block to keep and no period: what apply_value
    // does comes down to this.
    if (*x->value != *x->address) {
        *x->address = *x->value;
        wake(x->address);
        if (!is_absent(x->resume_addr)) wake(x->resume_addr);
        add_static_wakes(x->depends);
    }
    add_static_wakes(x->t_depends);
}

void schedule_signal_value(const signal_target& target, sim_time delay, sim_time period, uint32_t value) {
    transaction_record* r = _allocate_event(4);
    r->model = kernel_abi::kModelTransport | (target.requirement_code << 16);
    store_time(r->step, period);
    if (period) r->model |= kernel_abi::kModelPeriodic;
    const sim_time now = current_time();
    store_time(r->time, delay > time_never - now ? time_never : now + delay);
    r->typesize = target.size;
    if (target.size == 1)
        r->inline_value[0] = static_cast<uint8_t>(value);
    else
        memcpy(r->inline_value, &value, 4);
    r->value = r->inline_value;
    r->address = target.address;
    r->flagaddr = target.flagaddr;
    r->baseflag = target.baseflag;
    r->resume_addr = target.address2;
    r->depends = target.depends;
    r->t_depends = target.t_depends;
    insert_transaction(r, nullptr);
}

signal_target signal_target_of(const interface_t* node) {
    const object_info_t* info = node->info;
    signal_target target;
    target.address = reinterpret_cast<uint8_t*>(info->value_address);
    target.size = static_cast<int32_t>(value_size(info->type, target.address));
    target.flagaddr = reinterpret_cast<uint8_t*>(info->sinfo_address);
    target.baseflag = reinterpret_cast<uint8_t*>(info->base_flag_address);
    target.address2 = reinterpret_cast<uint8_t*>(info->second_value_address);
    target.depends = reinterpret_cast<const uint32_t*>(info->related1);
    target.t_depends = reinterpret_cast<const uint32_t*>(info->related2);
    target.requirement_code = static_cast<int32_t>(info->requirement);
    return target;
}

bool schedule_stimulus(const interface_t* node, const char* time_text, const char* period_text, uint32_t value) {
    sim_time delay = 0;
    if (!parse_time(time_text, &delay)) return false;
    sim_time period = 0;
    if (period_text) {
        // A period of 0 would fall due again at the same time for ever.
        if (!parse_time(period_text, &period) || period == 0) return false;
    }
    schedule_signal_value(signal_target_of(node), delay, period, value);
    return true;
}

void force_scalar(interface_t* node, const sim_time* delay, const forced_scalar& scalar) {
    const signal_target target = signal_target_of(node);
    transaction_record* r = _allocate_event(static_cast<int32_t>(scalar.size));
    store_time(r->time, *delay);
    store_time(r->step, 0);
    r->model = kernel_abi::kModelTransport | (target.requirement_code << kernel_abi::kModelRequirementShift);
    r->typesize = static_cast<int32_t>(scalar.size);
    memcpy(r->inline_value, scalar.value, scalar.size);
    r->address = static_cast<uint8_t*>(scalar.address);
    r->flagaddr = scalar.flags_address ? static_cast<uint8_t*>(scalar.flags_address) : target.flagaddr;
    r->baseflag = target.baseflag;
    r->resume_addr = target.address2;
    r->depends = target.depends;
    r->t_depends = target.t_depends;
    _schedule_4_x(r);
}

update_part::update_part() {
    first_block = static_cast<update_record*>(safe_malloc(sizeof(update_record) * update_block_records));
    first_capacity = update_block_records;
    _primed_assign = first_block;
    active_current = new_active_block(nullptr);
}

// Pending updates give back their value copies, then the blocks go.
update_part::~update_part() {
    take_updates([](update_record*) {}, [](update_record*) {});
    free_update_blocks();
    for (uint8_t* head : free_values) {
        while (head) {
            uint8_t* next;
            memcpy(&next, head, sizeof next);
            free(head);
            head = next;
        }
    }
    while (active_current) {
        active_block* previous = active_current->previous;
        free(active_current);
        active_current = previous;
    }
    _primed_assign = nullptr;
}
