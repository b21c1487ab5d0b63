// Breakpoints in the loaded image: a planted breakpoint replaces five bytes
// of code with a call to trap_BP, which stops the running process with its
// registers, flags, x87 state and stack kept aside and returns control to
// the front end. The run loop resumes the process through a trampoline that
// runs the displaced instructions out of line. One patch table keyed by
// address serves the user's breakpoints and the follow breakpoints of a
// source step, so two breakpoints on one address share one patch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct process_record;

// A process stopped at a breakpoint.
struct stopped_process {
    uint32_t address = 0;  // the patched address where it stopped
    uint32_t sp = 0;       // its stack pointer below the saved context
    std::vector<uint8_t> stack;  // copy of the process stack from sp up
    process_record* process = nullptr;
    void* context = nullptr;
    uint32_t saved_sp = 0, frame_size = 0;  // coroutine words of its procedure
    uint32_t saved_stack_size = 0, saved_stack_pointer = 0, timeout = 0;  // kernel words

    // A word of its stack as it was when it stopped; false outside it.
    bool read_word(uint32_t address, uint32_t* word) const;
    uint32_t frame_pointer() const;  // ebp
};

// 1 and the breakpoint's name ("file:line") in `out`, or 0 and "error:-1"
// when the position has no code or its code cannot take a breakpoint.
int add_breakpoint(const char* position, char* out, size_t out_size);
// 1 when a user breakpoint of that name existed (its code is restored).
int remove_breakpoint(const char* name);
bool find_breakpoint(const char* name);

// "file:line" where execution will continue (the line negated for entries
// of kind 4), or "error:-1".
void current_position(char* out, size_t out_size);

// One source step, into calls or over them: runs the kernel on the
// caller's thread until the process reaches its next statement.
void step_source(int into);

bool stopped_at_breakpoint();
const stopped_process* stopped_state();
// The name of the breakpoint hit last, or "".
const char* last_breakpoint_hit();
// Run by the run loop before anything else runs: continues the stopped
// process where it stopped.
void resume_from_breakpoint();

// Follow breakpoints of a step. Planting refuses addresses outside the
// image's code, overlapping another patch, or whose instructions cannot be
// moved to the trampoline.
bool plant_follow_breakpoint(uint32_t address, int32_t line, const char* file);
void remove_follow_breakpoints();
// The follow breakpoints planted, oldest first, as (address, name).
std::vector<std::pair<uint32_t, std::string>> follow_breakpoint_list();

// Bytes of the image's code as the design has them, without patches.
void read_original_code(uint32_t address, uint8_t* out, size_t n);

// After an initialisation: with the restart flag the user's breakpoints are
// planted again where their names lead in the new code; without it they
// are dropped.
void replant_user_breakpoints(int restart);

extern "C" void trap_BP();
