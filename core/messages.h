// Diagnostics of the compiler tools: one line per message on standard
// output, error and warning counts, and the fatal exit.
#pragma once
#include <cstdint>

extern int32_t error_count;
extern int32_t warning_count;
// Path of the source file being analysed; null before one is known.
extern const char* current_source_name;

// A place in the source file being analysed.
struct source_position {
    int32_t line;
};

// Scratch buffer for callers that format a message before reporting it.
enum { MESSAGE_BUFFER_SIZE = 4096 };
extern char message_buffer[MESSAGE_BUFFER_SIZE];
// Formats into message_buffer (cut at its size) and returns it.
const char* format_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Counted messages at a place in the source file: in the analyzer they read
// "file(line): Error text"; other tools print them their own way.
void report_error(source_position at, const char* msg);
void report_constraint(source_position at, const char* msg);
void report_warning(source_position at, const char* msg);
// Reports the message, then "Aborting compile", and unwinds to the tool's
// main (as fatal_exit), which cleans up and exits with code 1
// (run_or_clean_up in exit_cleanup.h).
[[noreturn]] void fatal_error(source_position at, const char* msg);

// The same for code that knows no place of its own (core's checks, the
// other tools): in the analyzer they stand where the analyzer says it is
// (the reader's line for errors, the last accepted token's for constraint
// messages and warnings).
void report_error(const char* msg);
void report_constraint(const char* msg);
void report_warning(const char* msg);
[[noreturn]] void fatal_error(const char* msg);

// The same with a second line, "  <detail>", printed right after the
// message's own: a message whose text is fixed ("C0179 : Invalid object
// file") names the file and the reason there, so that whoever matches the
// fixed text still finds it whole on its line.
void report_error(const char* msg, const char* detail);
[[noreturn]] void fatal_error(const char* msg, const char* detail);

// Thrown by fatal_error; caught only by a tool's main.
struct fatal_exit {};

// False in a tool whose fatal error reports only its message: no "Aborting
// compile" line, though the error still unwinds.
extern bool fatal_reports_abort;

// A tool whose counted messages take another form than "file(line): Error
// text" installs its printer here; `what` is "Error", "Warning" or
// "Constraint". Null keeps the analyzer's form.
extern void (*message_printer)(const char* what, const char* msg);

// Prints one line (cut at 1024 characters) on standard output.
void print_line(const char* text);
