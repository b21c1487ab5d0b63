// Precompiled cell libraries: a numbered shared library ("qnl%d.dll", loaded
// as "qnl%d.so") evaluates a netlist of cells in its own time base of
// picoseconds. The kernel connects an instance's ports to the hierarchy,
// loads the library, and runs a small event engine over evaluation records
// that the image holds; outputs that drive VHDL signals become transactions.
// Each library number is loaded and used on its own.
#pragma once

#include <cstdint>

struct array_object;
struct cell_record;

// State of one pin of a cell. Bit 1 of `flags` on an output says that the
// cell changed it and its fan-out is due; the engine clears it once the
// fan-out is scheduled. On a source pin, bits 0 and 1 choose the delay.
struct cell_pin {
    uint8_t value;
    uint8_t pending;
    uint8_t flags;
    uint8_t reserved;
    uint32_t pending_time;  // all ones when nothing is pending
};
static_assert(sizeof(cell_pin) == 8, "a pin state is two words");

constexpr uint32_t kNoCellTime = ~uint32_t(0);
constexpr uint8_t kPinChanged = 0x2;

// The cell evaluation routine of the library: its three arguments are the
// record's; it takes the pending changes of its pins that are due and
// returns its next wake-up cell time (covering the changes still pending),
// or -1 for none.
using cell_routine = int32_t (*)(int32_t, int32_t, int32_t);

// One evaluation record, laid out by the image; the per-output fan-out
// lists follow it: for each output a count, then (target record, pin
// index) pairs.
struct cell_record {
    cell_routine evaluate;
    int32_t arguments[3];
    cell_pin* pins;             // outputs first
    int32_t outputs;
    const uint32_t* delays;     // two per pin: first and second
    uint8_t* vhdl_signal;       // value address of the VHDL signal driven, or null
    uint32_t scheduled;         // cell time of its slot, kNoCellTime when in none
    cell_record* slot_prev;
    cell_record* slot_next;
    int32_t fanout[1];
};
static_assert(sizeof(cell_record) == 48, "evaluation record layout");

extern "C" {
// Import kind 5: the record leaves its time slot for the head of the active list.
void cell_activate(cell_record* record);
// Import kind 6: schedules the fan-out of one output.
void cell_fanout(cell_record* record, int32_t output);
// Import kind 8: initialises one cell instance.
void init_qn_sim(const array_object* path, int32_t ports, uint32_t scale_low, uint32_t scale_high, int32_t number,
                 const char* port_names, uint8_t* first_port);
// Import kind 9: a change of a source pin reaches a pin of the target record.
void schedule_pin(const cell_pin* source, uint32_t source_time, cell_record* target, int32_t pin);
// Import kind 10: an export of the loaded libraries, or null.
void* cell_export(const char* name);
// Import kind 11: runs the engine from cell time 0; the next event time or -1.
int32_t cell_start();
// Import kind 12: runs the engine from *start; the next event time or -1.
int32_t cell_run(const uint32_t* start);
}

// The engine's cell time.
uint32_t cell_engine_time();
// Binds import kinds 5, 6 and 8 to 12.
void register_cell_library_imports();
