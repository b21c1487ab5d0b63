#pragma once
// Signal and variable assignments. A variable assignment stores its value;
// each element of a signal assignment's waveform reaches the kernel either
// through its primed assignment record (no after clause: the transaction
// is for the next delta) or as an event record with its delay.
#include <cstdint>
#include <vector>

#include "ir_nodes.h"
#include "kernel_abi.h"
#include "records.h"
#include "statement_records.h"

class LowerContext;

// Assignment modes.
enum AssignMode {
  kAssignVariable = 17,
  kAssignValueAfter = 26,    // a waveform element with value and after clause
  kAssignValue = 27,         // with value, no after clause
  kAssignNullEvent = 28,     // a null transaction scheduled as an event
  kAssignNullDelta = 29      // a null transaction without after clause
};

// Bits of the model word the kernel reads from an assignment: the kernel's.
using kernel_abi::kModelTransport;
using kernel_abi::kModelZeroDelay;
using kernel_abi::kModelNull;
using kernel_abi::kModelMultiElement;
using kernel_abi::kModelDriver;

// Symbol flag of a driver signal of a resolved signal.
constexpr uint32_t kDriverSignal = 0x4000;

// One assignment of the value (null for a null transaction) to the target
// name, with the delay for an after clause (else null).
void gen_assign(LowerContext& cx, symbol_t* target, int mode, int32_t flags, expr_t* value, expr_t* delay);
// Applies a value to a signal at once, without transaction dependents (a
// resolved value): to the whole signal, or with `element` to one scalar
// of it at the address, whose block is `sinfo` (null when the signal keeps
// none). A time value is given by its address.
void assign_immediately(LowerContext& cx, symbol_t* signal, bool element, Expression* address, Expression* sinfo,
                        Expression* value, bool time_value);
// Stores the value of a scalar expression of the type at the address.
void assign_value(LowerContext& cx, Expression* address, symbol_t* type, expr_t* value);
// Every element of a waveform (a chain of {value, after}) assigned to the
// target; `null_mode` is the mode of a null element without after clause.
// The signals the values read are added to `sensitivity` when given.
void lower_waveform(LowerContext& cx, symbol_t* target, bool transport, stmt_chain_t* waveform, int null_mode,
                    std::vector<symbol_t*>* sensitivity = nullptr);
// A sequential signal assignment statement: every waveform element.
void lower_signal_assignment(LowerContext& cx, stmt_t* statement);
