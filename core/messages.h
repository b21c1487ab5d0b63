// Diagnostics of the compiler tools: one line per message on standard
// output, error and warning counts, and the fatal exit.
#pragma once
#include <cstdint>

extern int32_t error_count;
extern int32_t warning_count;
// Path of the source file being analysed; null before one is known.
extern const char* current_source_name;
extern int32_t reader_line;   // line of the source reader
extern int32_t token_line;    // line of the token last accepted

// Scratch buffer for callers that format a message before reporting it.
enum { MESSAGE_BUFFER_SIZE = 4096 };
extern char message_buffer[MESSAGE_BUFFER_SIZE];
// Formats into message_buffer (cut at its size) and returns it.
const char* format_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void report_error(const char* msg);
void report_constraint(const char* msg);
void report_warning(const char* msg);
// Reports the message, then "Aborting compile", runs the tool's clean-up and
// unwinds to the tool's main (as fatal_exit), which exits with code 1.
[[noreturn]] void fatal_error(const char* msg);
void abort_compile();

// Thrown by fatal_error; caught only by a tool's main.
struct fatal_exit {};

// False in a tool whose fatal error reports only its message: no "Aborting
// compile" line, though the clean-up still runs and the error still unwinds.
extern bool fatal_reports_abort;

// The tool's clean-up, run by abort_compile.
extern void (*tool_cleanup)();

// A tool whose counted messages take another form than "file(line): Error
// text" installs its printer here; `what` is "Error", "Warning" or
// "Constraint". Null keeps the analyzer's form.
extern void (*message_printer)(const char* what, const char* msg);

// Prints one line (cut at 1024 characters) on standard output.
void print_line(const char* text);
