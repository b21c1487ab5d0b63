// Faults of generated code. The design's own faults (a division by zero, a
// null access, a process that runs off its stack) are reported as the
// design's errors: the design halts and the process ends there. Any other
// fault ends the running kernel entry through its recovery point with an
// internal error, instead of killing the program.
#pragma once

#include <cstdint>

// Prepares the calling thread to run generated code: fault handlers with a
// signal stack of their own, and the x87 unit at 53-bit precision rounding
// to nearest. Every kernel entry that runs generated code calls it.
void prepare_generated_code_thread();

// The design's own error that a fault stands for, by signal number, code,
// faulting address and the stack pointer at the fault: a stack overflow of
// the process stack, or a division by zero or null access made while a
// process runs. Null for any other fault, which is the kernel's.
const char* design_fault(int signal_number, int code, const void* address, uint32_t stack_pointer);

// The message for a fault, by signal number, code and faulting address.
const char* fault_message(int signal_number, int code, const void* address);
