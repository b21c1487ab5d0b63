// Signal usage flags: what the generated code must keep for each signal
// (a flags byte, time stamps, a last value), whether its value is read,
// and whether one or several processes drive it. Set on the signal
// symbols from the statements of the design before anything is lowered.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel_abi.h"
#include "records.h"

struct code_unit_t;

// The bits are those of the shared interface (kernel_abi::SignalUsageFlag).

// The requirement code of a signal: bits 17 to 19 of its flags.
inline int32_t requirement_code(const symbol_t* s) { return kernel_abi::usage_requirement(s->flags); }

// The process whose statements are being noted; null outside processes.
extern symbol_t* usage_process;

// Whether the function is the standard resolution of std_logic_1164, which
// gives a single driver's own value.
bool is_standard_resolution(symbol_t* function);

// Whether more than one process drives the resolved signal (a signal of
// a resolution of the design's own is marked multiply driven with one).
bool has_several_drivers(const symbol_t* signal);

// The names by which a process (or, outside processes, a concurrent
// statement) assigns parts of a resolved signal or reads its driving
// value, as noted; null when it names none.
const std::vector<symbol_t*>* driven_names(const symbol_t* signal, const void* owner);

void note_attribute(symbol_t* attribute_name);
// `disconnects`: the assignment may carry a null transaction.
void mark_driver(symbol_t* name, bool disconnects = false);
void note_call(symbol_t* subprogram, list_cell_t* associations);
// `shared`: the formals are the ports of a body shared by instances.
void note_port_map(list_cell_t* formals, list_cell_t* associations, bool shared = false);

// Notes every statement of every code unit, in list order.
void note_design_usage(code_unit_t* units);
