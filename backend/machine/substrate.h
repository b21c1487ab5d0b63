#pragma once
// Reporting of the back end: fatal assertions that name the source file
// and line of the check, debug lines gated by one process-wide level, and
// warnings. Everything goes to standard error.
#include <string>

// The source name and line of the check being made, and a module name
// (always none in this program).
extern const char* assert_source_name;
extern int assert_source_line;
extern const char* assert_module_name;

// The process-wide debug level (0 at start).
extern int debug_level;

// Called with the message (empty for a check without one) and the whole
// report just before the program ends. A test installs one that throws,
// so that a table of failing checks runs in one process.
using AssertionHandler = void (*)(const std::string& message, const std::string& report);
AssertionHandler set_assertion_handler(AssertionHandler handler);

// Files that a failed check removes before the program ends: outputs and
// temporary files still being written, so that no half-written file
// survives. Forgetting a path that was never registered does nothing.
void remove_on_failure(const std::string& path);
void forget_on_failure(const std::string& path);

// Prints the report without a message, removes the registered files and
// ends the program with exit status 1.
[[noreturn]] void assertion_failure();
// The same with the formatted message (none when the format is empty).
[[noreturn]] void assertion_failure_message(const char* format, ...);

// claim (condition, format, ...): the check of every back-end file. Each
// source file defines `assert_source` with its name ("machine/opnd").
#define claim(condition, ...) claim_at(__LINE__, condition, __VA_ARGS__)

// claim_at (line, condition, format, ...): a check whose report names a
// fixed line instead of the line it stands on, for checks whose reported
// line numbers are part of a translation's documented behaviour.
#define claim_at(line, condition, ...)                          \
  do {                                                          \
    assert_source_name = assert_source;                         \
    assert_source_line = line;                                  \
    assert_module_name = nullptr;                               \
    if (!(condition)) assertion_failure_message("" __VA_ARGS__); \
  } while (0)

void debug(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
