// Planning of one source step: from the line table and the statement kinds,
// a follow breakpoint on every place where the stopped process can next
// reach a new statement (a branch, a loop head, the code after a loop, the
// caller, a callee when stepping into).
#pragma once

#include <cstdint>

struct stopped_process;

// True when at least one follow breakpoint was planted. `stack` is the
// stopped process, or null when the step starts at a wait's resumption; a
// return step without it is fatal.
bool set_follow_BPs(bool into, uint32_t address, const stopped_process* stack);

// The line-table entries and nesting links that planning the last step
// read: a handful for a plain statement, a few more per branch of an if or
// case, whatever the length of the file.
uint32_t step_planning_reads();
