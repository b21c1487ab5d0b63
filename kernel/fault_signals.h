// Faults of generated code: a memory fault, an integer division by zero or
// a process that runs off its stack ends the running kernel entry through
// its recovery point with an error message, instead of killing the program.
#pragma once

// Prepares the calling thread to run generated code: fault handlers with a
// signal stack of their own, and the x87 unit at 53-bit precision rounding
// to nearest. Every kernel entry that runs generated code calls it.
void prepare_generated_code_thread();

// The message for a fault, by signal number, code and faulting address.
const char* fault_message(int signal_number, int code, const void* address);
