// The stack on which every process procedure runs, and the switch that
// lets a process suspend at a wait and resume later where it stopped.
//
// Processes run on one dedicated stack whose top never moves, so the frame
// pointer of a process procedure (the base frame B) is the same on every
// run, from whatever depth or thread the kernel resumes it. A wait inside a
// subprogram copies the stack between the subprogram and B into the
// process record; resuming copies it back to the very same addresses, so
// pointers into those frames (by-reference arguments, times passed by
// address) stay valid.
#pragma once

#include <cstdint>

extern "C" {

// The words the assembly routines and generated code share with the kernel.
// Generated code reaches `saved_sp` and `frame_size` through their import
// kinds; the routines below reach every field by its fixed offset.
struct coroutine_words {
    uint32_t saved_sp;        // K: esp stored by the process's frame-save sequence
    uint32_t frame_size;      // F: bytes of locals of the running process procedure
    uint32_t base_frame;      // B: frame pointer of every process procedure
    uint32_t stack_top;       // the top of the process stack
    uint32_t kernel_sp;       // the kernel's esp while a process runs
    uint32_t suspend_frame;   // frame pointer of the wait entry that saves the stack
    uint32_t resume_address;  // scratch of the resume routine
};
extern coroutine_words coroutine_state;

// Calls `code` with no arguments on the process stack and returns when it
// returns (the process suspended, ended, or the static wake is done).
void run_on_process_stack(uint32_t code);

// Ends the process running on the process stack where it is; the kernel
// goes on as if the process procedure had returned. Called with nothing of
// the kernel's own on the process stack that needs unwinding.
[[noreturn]] void abandon_process();

// Wait inside a subprogram: saves the stack, then waits like _do_std_wait.
void _do_sp_wait(uint32_t address, const uint32_t* depends, const uint32_t* timeout);
// Called by a subprogram right after _do_sp_wait: leaves the process
// procedure through its trailer, keeping the saved frames.
void _subprogram_suspend();
// Entered from a process's resume tail with the resume address in eax:
// restores the saved frames and jumps into the waiting subprogram.
void resume_call();

// Saves the stack between the suspend frame and B into the current process
// (`argument_bytes` are the wait entry's arguments, left out of the copy).
void save_stack(uint32_t argument_bytes);
// Copies the saved frames of the current process back below B; called by
// resume_call with esp already at the bottom of the restored region.
void restore_stack();
}

// Bytes of the process stack, not counting the guard page below it.
constexpr uint32_t process_stack_bytes = 8u << 20;

// Maps the process stack once per program (it is never freed).
void init_process_stack();
// True when `address` lies in the guard page below the process stack.
bool in_process_stack_guard(uintptr_t address);
// True when `address` lies in the process stack (a process is running).
bool on_process_stack(uintptr_t address);
// A run-time check of the design failed and the design halts: a process
// must not go on with the value that failed, so the running process ends
// here. Returns when no process is running.
void leave_failed_process();
// The address of the call instruction in design code through which the
// running kernel routine was entered, found by walking the kernel's frame
// chain up to the first return address in the design's code; 0 when no
// process is running or none is found.
uint32_t design_call_site();
// Reached from _do_sp_wait when a procedure called by a process with a
// sensitivity list, or by a function, waits: the design halts and the
// process ends.
extern "C" void wait_not_allowed();
