// Assertion, debug and warning reports.
#include "machine/substrate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Turns a failed check into a report on standard error and ends the process with status 1. The
// check macro stores its source name and line in these globals before it tests the condition, and
// report_and_abort reads them back, so a failure function called directly names the last check
// made. Debug and warning lines share the stream but let the program go on.
const char* assert_source_name = "";
int assert_source_line = 0;
const char* assert_module_name = nullptr;
int debug_level = 0;

namespace {
AssertionHandler assertion_handler = nullptr;

// A function-local static is built on first use, so a path can be registered even during static
// initialisation of another source file.
std::vector<std::string>& files_to_remove() {
  static std::vector<std::string> files;
  return files;
}

std::string vformat(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up the list it reads, so it gets a copy and the real pass keeps the
  // original. For "abc" the length is 3, and 4 is passed to leave room for the terminator.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(&text[0], length + 1, format, args);
  return text;
}

[[noreturn]] void report_and_abort(const std::string& message, bool has_message) {
  std::string report = "\n        **** ASSERTION FAILURE ****\n    file `";
  report += assert_source_name ? assert_source_name : "";
  report += "', line " + std::to_string(assert_source_line);
  if (assert_module_name) report += std::string(" (module ") + assert_module_name + ")";
  report += "\n";
  if (has_message) report += message + "\n";
  // A handler that throws skips everything below: nothing is printed or removed, and the paths
  // stay registered. If it returns, the program still ends.
  if (assertion_handler) assertion_handler(message, report);
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  for (const std::string& path : files_to_remove()) std::remove(path.c_str());
  // Like every other failure of the tools: status 1, and no destructors
  // run over the half-changed IR.
  std::fflush(stdout);
  std::_Exit(1);
}
} // namespace

AssertionHandler set_assertion_handler(AssertionHandler handler) {
  AssertionHandler previous = assertion_handler;
  assertion_handler = handler;
  return previous;
}

void remove_on_failure(const std::string& path) {
  auto& files = files_to_remove();
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

void forget_on_failure(const std::string& path) {
  auto& files = files_to_remove();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

void assertion_failure() { report_and_abort("", false); }

void assertion_failure_message(const char* format, ...) {
  // A claim without a message arrives here with an empty format.
  if (!format || !*format) report_and_abort("", false);
  va_list args;
  va_start(args, format);
  std::string message = vformat(format, args);
  va_end(args);
  report_and_abort(message, true);
}

void debug(int level, const char* format, ...) {
  // At the starting level 0, messages of level 0 still print and level 1 is dropped.
  if (level > debug_level) return;
  std::fprintf(stderr, "DEBUG (%d): ", level);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void warn(const char* format, ...) {
  std::fputs("WARNING: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
