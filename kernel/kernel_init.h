// Initialisation of a loaded design: the kernel table bound to the kernel's
// routines, every scheduler structure emptied, and every process and signal
// initialisation entry run once, so that the design stands ready at time 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

struct transaction_record;

// A routine for a kernel table word that the kernel binds at every
// initialisation. Parts of the kernel register theirs before a design is
// initialised; a word with none is bound to a routine that reports it.
void register_kernel_entry(uint32_t offset, void* routine);

// Binds the import kinds that the scheduler serves (the current process,
// the primed assignment, the wait and scheduling entries, the coroutine
// words); the front end calls it once before it loads a design.
void register_scheduler_imports();

// Writes the kernel table of the design whose image starts at `base`.
void bind_kernel_table(uint32_t* base);

// Starts the scheduler over: its part of the simulation state is built
// anew, releasing what a previous run left.
void reset_scheduler();

// Reads the next dword of the initialisation lists; false at end of file.
using dword_reader = std::function<bool(int32_t*)>;

// Runs every initialisation entry once, with the scheduling words of the
// kernel table leading to initial_driver. Entries are image offsets of code
// in [code_low, code_high) relative to the kernel table.
void init_pass(const dword_reader& next, uint32_t code_low, uint32_t code_high, uint32_t data_high);

// The scheduling routine of the initialisation pass.
extern "C" void initial_driver(transaction_record* record);

// Decides the first cycle phase after the pass and makes the state ready.
void finish_initialisation();

// Starts the whole simulation state over (the design goes with it), before
// the front end unloads the image.
void detach_design();

// Interprets a setup file after initialisation; set once at program start
// by the part that reads them, so it is not part of the simulation state.
extern void (*setup_file_reader)(const char* name, int restart);

// The whole initialisation of the loaded image, with an optional setup file.
void init_kernel(const char* setup, int restart);
