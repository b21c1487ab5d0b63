// The simulation cycle: run the processes that are due, update the signals,
// and when nothing is left at the current time, advance to the earliest
// pending timeout or transaction. A run step ends at its stop time, when
// nothing is pending, when the design halts, or when the front end stops it.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel_state.h"

// 1: the run list holds dependents procedures; 2: woken or postponed
// processes; 3: update the signals and, when nothing is due, advance time.
extern int32_t cycle_phase;
// The current time at the end of the previous step (or initialisation).
extern sim_time reached_time;
// Read by the front end for the progress of a step, on another thread.
extern std::atomic<sim_time> stop_time;
extern std::atomic<sim_time> run_start_time;
// 1 from the first run step on; 0 after initialisation.
extern int32_t kernel_running;
// Source stepping: stops the step after every process run.
extern bool step_flag;
// Batch option -V: print the time at every advance.
extern bool print_time_flag;
// Receives "Simulation complete".
extern char kernel_message[256];

// Records the value histories of watches and traces at each time advance;
// set by the part that keeps them.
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

// Empties the cycle state for a new initialisation.
void reset_run_loop();
