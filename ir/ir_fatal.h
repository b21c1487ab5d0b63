#pragma once
// Internal checks of the IR end the run: the message and a line end go to
// standard output and the program exits with status 1. A tool that must
// clean up first (or a test that wants to look at the message) installs a
// handler; a handler that returns still ends the program.
#include <string>

using IrFatalHandler = void (*)(const std::string& message);

// Installs a handler and returns the previous one; null restores the default.
IrFatalHandler set_ir_fatal_handler(IrFatalHandler handler);

// The context argument is ignored (callers mostly pass null).
[[noreturn]] void ir_fatal_error(const void* context, const std::string& message);

// The messages of the node model's checks, shared by every container.
extern const char* const msg_invalid_index;        // "Invalid index value"
extern const char* const msg_index_too_large;      // "Index too large"
extern const char* const msg_lookup_failed;        // "Looking up a non-existant value"
extern const char* const msg_no_virtual_field;     // "trying to access virtual field with no implementation"
extern const char* const msg_assertion_failed;     // "assertion failed"
// "Index %d too largen" with the position in place of %d.
std::string msg_insert_index_too_large(long position);
