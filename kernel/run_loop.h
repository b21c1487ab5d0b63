// The simulation cycle: run the processes that are due, update the signals,
// and when nothing is left at the current time, advance to the earliest
// pending timeout or transaction. A run step ends at its stop time, when
// nothing is pending, when the design halts, or when the front end stops it.
#pragma once

#include <atomic>
#include <cstdint>

#include "sim_time.h"

// Records the value histories of watches and traces at each time advance;
// set once at program start by the part that keeps them (it outlives every
// design, so it is not part of the simulation state).
extern void (*record_history_hook)();

// One run step over `duration`; all ones runs until nothing is pending.
void run_kernel(const sim_time* duration);
// Moves to the next pending time and applies or wakes what is due there.
// Returns 1 when time moved.
int advance_time();
// Runs the cycle without running processes until one is ready to run.
void advance_to_next_process();
// The earlier of the first timeout and the first transaction.
void next_event_time(sim_time* time);
// Percentage of the current step already simulated.
int run_progress();
