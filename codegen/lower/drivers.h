#pragma once
// Drivers of multiply driven signals and their resolution. Each process
// (or concurrent assignment) that drives a resolved signal assigns a
// driver signal of its own; the signal's callback procedure, which the
// kernel runs after every transaction on a driver, collects the values of
// the active drivers, resolves them and applies the result at once. A
// signal of an unresolved type with drivers in two processes is an error.
#include <cstdint>

#include "ir_nodes.h"
#include "records.h"

class LowerContext;

// Symbol flag of a signal whose drivers are in different processes.
constexpr uint32_t kMultiplyDriven = 0x200000;
// Signal kind bits of a signal symbol; 0x20 is a register.
constexpr uint32_t kSignalKindMask = 0x30;
constexpr uint32_t kRegisterKind = 0x20;

// The resolution function of a type: the first subtype on the way to the
// base type that names one; null when there is none.
symbol_t* resolution_of(symbol_t* type);

// The name a signal assignment assigns: the name itself, or the name with
// its signal replaced by the driver of the current process (or concurrent
// statement). Reports "C0234 : %s has multiple drivers and is not resolved"
// for an unresolved signal whose parts are driven by two processes.
symbol_t* driver_target(LowerContext& cx, symbol_t* name);

// The dependents list of the unit being lowered: opened before its
// declarations, consumed by `code_dependents` after its statements, which
// makes the callback procedure of every queued signal.
void open_dependents(LowerContext& cx);
void queue_dependent(LowerContext& cx, symbol_t* signal);
void code_dependents(LowerContext& cx);

// The initial value of a driver signal's signal-information block: every
// flags byte active, or at run time only those of the parts its process
// assigns when all of them are static. True when code was appended.
bool init_driver_sinfo(LowerContext& cx, symbol_t* driver);

// Gives every resolved signal whose callback was made the resolution of
// its drivers' initial values as its own initial value (code appended to
// the current procedure, which runs before any process).
void resolve_initial_values(LowerContext& cx);
