/*
 * Runs a discrete-event engine over cell records, each of which sits in a time slot, on the active
 * list or in neither. run_engine evaluates the active records, then makes the earliest slot the
 * next active list, until no slot is left or the limit is reached. A changed output goes through
 * its fan-out list: a target with a VHDL signal gets a transaction, another goes to schedule_pin,
 * which stores a pending change on the pin and queues the record. Changes that must wait behind an
 * earlier pending one are held in pin_events, sorted by time. init_qn_sim loads the library and
 * sets the time scale that later runs use.
 */
#include "cell_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "assertions.h"
#include "composite_values.h"
#include "file_search.h"
#include "foreign_calls.h"
#include "hierarchy.h"
#include "hooks.h"
#include "image_loader.h"
#include "kernel_abi.h"
#include "kernel_state.h"
#include "run_loop.h"
#include "transactions.h"

namespace {

using init_routine = void (*)(uint32_t, uint32_t, int32_t, void (*)(int32_t, const char*));

cell_part& state() { return sim_state().cells; }
cell_engine& engine() { return sim_state().cells.engine; }

const uint32_t no_dependents[] = {0};
// All ones, not null, fills the address fields that a transaction made here does not use.
uint8_t* const absent = reinterpret_cast<uint8_t*>(~uintptr_t(0));

// Each library reads the time from its own word, the lib_now export, so a change of engine time
// has to be written to every loaded library before its cells are evaluated.
void store_now(uint32_t time) {
    for (auto& [number, l] : state().libraries) *l.now = time;
}

// A record on the active list is marked with this time.
constexpr uint32_t kActiveMark = kNoCellTime - 1;

// Takes a record out of its time slot or the active list.
void unlink_from_slot(cell_record* r) {
    // A record in no list has nothing to undo, so callers may unlink without checking first.
    if (r->scheduled == kNoCellTime) return;
    cell_record** head = &engine().active;
    auto it = engine().slots.end();
    // For an active record `it` stays at end(), which keeps the erase below from touching any
    // slot.
    if (r->scheduled != kActiveMark) {
        it = engine().slots.find(r->scheduled);
        head = it != engine().slots.end() ? &it->second : nullptr;
    }
    // Only the first record of a list has no predecessor, so in that case the list head itself has
    // to move on.
    if (r->slot_prev)
        r->slot_prev->slot_next = r->slot_next;
    else if (head)
        *head = r->slot_next;
    if (r->slot_next) r->slot_next->slot_prev = r->slot_prev;
    // An empty slot must not stay behind: run_engine takes the first slot as the next due time and
    // would stop or advance there for nothing.
    if (it != engine().slots.end() && !it->second) engine().slots.erase(it);
    r->slot_prev = r->slot_next = nullptr;
    r->scheduled = kNoCellTime;
}

// The record must be in no list, because its single pair of links is overwritten here without a
// look at the old neighbours.
void push_active(cell_record* r) {
    r->slot_prev = nullptr;
    r->slot_next = engine().active;
    if (engine().active) engine().active->slot_prev = r;
    engine().active = r;
    r->scheduled = kActiveMark;
}

// Creates the slot when the time is new. Like push_active it needs an unlinked record, and it
// inserts at the head, so records of one time are evaluated last in, first out.
void put_in_slot(cell_record* r, uint32_t time) {
    cell_record*& head = engine().slots[time];
    r->slot_prev = nullptr;
    r->slot_next = head;
    if (head) head->slot_prev = r;
    head = r;
    r->scheduled = time;
}

// A VHDL transaction of an output's value on the signal a record drives,
// at the simulation time that the engine time stands for.
void drive_vhdl_signal(cell_record* target, const cell_pin& output) {
    // The one-byte pin value is widened to the four bytes that the transaction carries. The delay
    // counts from the start of the current run: engine time 1250 in a run from 1000 gives 250,
    // which is then multiplied by the scale.
    const int32_t value = output.value;
    transaction_record* r = _allocate_event(4);
    const double delay = static_cast<double>(engine().engine_time - engine().run_start) * engine().scale;
    store_time(r->time, static_cast<sim_time>(delay));
    store_time(r->step, 0);
    r->model = kernel_abi::kModelTransport;
    r->typesize = 4;
    memcpy(r->inline_value, &value, 4);
    r->address = target->vhdl_signal;
    r->flagaddr = r->baseflag = r->resume_addr = absent;
    r->depends = r->t_depends = no_dependents;
    _schedule_4_x(r);
}

// The fan-out list of output `output`: past the lists of the outputs before it.
const int32_t* fanout_list(const cell_record* r, int32_t output) {
    // A list takes one count word and two words per target. If output 0 has two targets, the list
    // of output 1 starts at word 1 + 2 * 2 = 5.
    const int32_t* list = r->fanout;
    for (int32_t o = 0; o < output; ++o) list += 1 + 2 * list[0];
    return list;
}

void schedule_output(cell_record* r, int32_t output) {
    const int32_t* list = fanout_list(r, output);
    for (int32_t k = 0; k < list[0]; ++k) {
        cell_record* target = reinterpret_cast<cell_record*>(static_cast<uintptr_t>(list[1 + 2 * k]));
        const int32_t pin = list[2 + 2 * k];
        if (target->vhdl_signal)
            drive_vhdl_signal(target, r->pins[output]);
        else
            schedule_pin(&r->pins[output], engine().engine_time, target, pin);
    }
}

// Drains the list from its head, so a record activated during an evaluation is also evaluated
// before time moves on.
void evaluate_active() {
    while (cell_record* r = engine().active) {
        // Taken off first, so that fan-out reaching this same record can queue it again;
        // schedule_pin does not queue a record that is still marked active.
        unlink_from_slot(r);
        const int32_t next = r->evaluate(r->arguments[0], r->arguments[1], r->arguments[2]);
        // The wake-up is stored before the fan-out runs. schedule_pin can then compare against it
        // and move the record earlier, while the opposite order could link the record into two
        // slots.
        if (next != -1) put_in_slot(r, static_cast<uint32_t>(next));
        for (int32_t o = 0; o < r->outputs; ++o) {
            if (!(r->pins[o].flags & kPinChanged)) continue;
            r->pins[o].flags &= static_cast<uint8_t>(~kPinChanged);
            schedule_output(r, o);
        }
    }
}

void deliver_pin_events(uint32_t until) {
    while (!engine().pin_events.empty() && engine().pin_events.front().time <= until) {
        const pin_event e = engine().pin_events.front();
        engine().pin_events.pop_front();
        // A change to the value that the pin already has is dropped and wakes nobody.
        if (e.value == e.pin->value) continue;
        e.pin->pending = e.value;
        e.pin->pending_time = e.time;
        // The record only ever moves to an earlier slot; one that is due by then anyway stays
        // where it is.
        if (e.record->scheduled == kNoCellTime || e.record->scheduled > e.time) {
            unlink_from_slot(e.record);
            put_in_slot(e.record, e.time);
        }
    }
}

// Returns the time of the first slot at or after `limit`, which stays queued for a later run, or
// -1 when no slot is left. Records activated between runs are evaluated first, at `start`.
int32_t run_engine(uint32_t start, uint32_t limit) {
    engine().run_start = engine().engine_time = start;
    store_now(start);
    for (;;) {
        evaluate_active();
        // Pin events due by the earliest slot become pending changes first.
        while (!engine().pin_events.empty() &&
               (engine().slots.empty() || engine().pin_events.front().time <= engine().slots.begin()->first))
            deliver_pin_events(engine().pin_events.front().time);
        if (engine().slots.empty()) return -1;
        const uint32_t next = engine().slots.begin()->first;
        if (next >= limit) return static_cast<int32_t>(next);
        cell_record* records = engine().slots.begin()->second;
        // The whole list changes hands: the slot goes, and the new mark tells unlink_from_slot to
        // look for the head in `active`. That list is empty here, since evaluate_active has
        // drained it, so the assignment loses no record.
        engine().slots.erase(engine().slots.begin());
        // Called only when time really moves, and before the new time is stored, so the hook still
        // sees the old one.
        if (next != engine().engine_time && record_history_hook) record_history_hook();
        engine().engine_time = next;
        store_now(next);
        for (cell_record* r = records; r; r = r->slot_next) r->scheduled = kActiveMark;
        engine().active = records;
    }
}

[[noreturn]] void fail(const char* text) {
    // The static copy keeps the text alive beyond the caller's buffer, which may be a local one as
    // in library_number.
    static std::string message;
    message = text;
    sim_fatal(message.c_str());
}

// Loads a library on first use and finds it in the map afterwards. The entry is made only once
// both required exports are found.
cell_library& library_number(int32_t number) {
    auto found = state().libraries.find(number);
    if (found != state().libraries.end()) return found->second;
    char name[32];
    snprintf(name, sizeof name, "qnl%d.dll", number);
    char message[64];
    snprintf(message, sizeof message, "S0032 : cannot open shared library qnl%d", number);
    shared_library* library = load_shared_library(name);
    if (!library) fail(message);
    uint32_t* now = static_cast<uint32_t*>(library_symbol(library, "lib_now"));
    if (!now || !library_symbol(library, "init_qn_lib")) fail("S0001 : Internal error: init_qn_sim");
    return state().libraries[number] = {library, now};
}

}  // namespace

// Also fine for a record that is active already: it moves to the head of the list.
extern "C" void cell_activate(cell_record* record) {
    unlink_from_slot(record);
    push_active(record);
}

// Does for a library what schedule_output does for the engine, except that targets driving a VHDL
// signal are passed over and the changed flag is left as it is.
extern "C" void cell_fanout(cell_record* record, int32_t output) {
    const int32_t* list = fanout_list(record, output);
    for (int32_t k = 0; k < list[0]; ++k) {
        cell_record* target = reinterpret_cast<cell_record*>(static_cast<uintptr_t>(list[1 + 2 * k]));
        if (!target->vhdl_signal) schedule_pin(&record->pins[output], engine().engine_time, target, list[2 + 2 * k]);
    }
}

extern "C" void init_qn_sim(const array_object* path, int32_t ports, uint32_t scale_low, uint32_t scale_high,
                            int32_t number, const char* port_names, uint8_t* first_port) {
    char* text = array_to_cstr(path);
    const size_t length = strlen(text);
    // The path's first character and its last four are not part of it.
    if (length < 5) {
        // Freed here because fail does not return.
        free(text);
        fail("S0001 : Internal error: load_qn_interface");
    }
    const std::string block(text + 1, length - 5);
    free(text);
    load_qn_interface(block.c_str(), ports, port_names, reinterpret_cast<uintptr_t>(first_port), 1);
    cell_library& l = library_number(number);
    // cell_export searches the library of the latest instance first.
    state().current_number = number;
    reinterpret_cast<init_routine>(library_symbol(l.library, "init_qn_lib"))(
        scale_low, scale_high, sim_options().vital_checks_disabled ? 1 : 0, &vital_report);
    // The scale arrives as the two halves of a double's bits: low 0 with high 0x3FF00000 is 1.0.
    // It is stored after the renewal so that it lands in the new engine.
    const uint64_t bits = scale_low | (uint64_t(scale_high) << 32);
    renew(engine());
    store_now(0);
    memcpy(&engine().scale, &bits, sizeof engine().scale);
}

extern "C" void schedule_pin(const cell_pin* source, uint32_t source_time, cell_record* target, int32_t pin) {
    // Pin 3, for example, has its delays in words 6 and 7. With delays 5 and 8, source flag bits
    // 10 choose 8 and bits 11 choose 5; with bit 1 clear the target pin's present value decides, 2
    // for 5 and 3 for 8, and other values take the smaller, 5.
    const uint32_t first = target->delays[2 * pin], second = target->delays[2 * pin + 1];
    uint32_t delay;
    if (source->flags & 0x2)
        delay = (source->flags & 0x3) == 2 ? second : first;
    else if (target->pins[pin].value == 2)
        delay = first;
    else if (target->pins[pin].value == 3)
        delay = second;
    else
        delay = first < second ? first : second;
    const uint32_t time = source_time + delay;
    cell_pin& p = target->pins[pin];
    // An earlier pending change must not be lost, so the new one waits in the queue. A pending
    // change at the same or a later time is replaced instead, and at engine time 0 replacement is
    // the rule throughout.
    if (p.pending_time != kNoCellTime && p.pending_time < time && engine().engine_time != 0) {
        // Goes behind events of equal time, which keeps them in the order they were made.
        auto at = engine().pin_events.begin();
        while (at != engine().pin_events.end() && at->time <= time) ++at;
        engine().pin_events.insert(at, {time, source->value, &p, target});
        return;
    }
    p.pending = source->value;
    p.pending_time = time;
    // A record about to be evaluated now sees the change among its pins.
    if (target->scheduled == kActiveMark) return;
    // Already due no later than this change; the wake-up time its evaluation returns covers what
    // is still pending.
    if (target->scheduled != kNoCellTime && target->scheduled <= time) return;
    unlink_from_slot(target);
    put_in_slot(target, time);
}

// When several libraries export the same name, the one of the latest instance wins.
extern "C" void* cell_export(const char* name) {
    auto current = state().libraries.find(state().current_number);
    if (current != state().libraries.end())
        if (void* symbol = library_symbol(current->second.library, name)) return symbol;
    for (auto& [number, l] : state().libraries)
        if (void* symbol = library_symbol(l.library, name)) return symbol;
    return nullptr;
}

// With limit 1 only the slots at time 0 are run; a record waiting at 5 stays queued and 5 is
// returned.
extern "C" int32_t cell_start() { return run_engine(0, 1); }

extern "C" int32_t cell_run(const uint32_t* start) {
    sim_time next;
    next_event_time(&next);
    // The limit is exclusive, hence the added one: a next event at 2500 gives 2 + 1 = 3, so slots
    // up to cell time 2 are run.
    const uint32_t limit = static_cast<uint32_t>(next / 1000) + 1;
    return run_engine(*start, limit);
}

uint32_t cell_engine_time() { return engine().engine_time; }

// The records live in the image: they are taken off the engine's queues.
cell_engine::~cell_engine() {
    while (!slots.empty()) unlink_from_slot(slots.begin()->second);
    while (active) unlink_from_slot(active);
}

// The map of libraries still exists while this body runs, so their time words can be set back to
// zero.
cell_part::~cell_part() { store_now(0); }

void register_cell_library_imports() {
    using namespace kernel_abi;
    set_import_binding(kImportCellActivate, reinterpret_cast<void*>(&cell_activate));
    set_import_binding(kImportCellFanout, reinterpret_cast<void*>(&cell_fanout));
    set_import_binding(kImportCellInit, reinterpret_cast<void*>(&init_qn_sim));
    set_import_binding(kImportCellSchedulePin, reinterpret_cast<void*>(&schedule_pin));
    set_import_binding(kImportCellExport, reinterpret_cast<void*>(&cell_export));
    set_import_binding(kImportCellStart, reinterpret_cast<void*>(&cell_start));
    set_import_binding(kImportCellRun, reinterpret_cast<void*>(&cell_run));
}
