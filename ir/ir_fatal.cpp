/*
 * Ends the run when an internal check fails, after giving an installed handler the message. The
 * setter and the failure path share one process-wide handler pointer, which is read at the moment
 * of failure.
 */
#include "ir_fatal.h"

#include <cstdio>
#include <cstdlib>

const char* const msg_invalid_index = "Invalid index value";
const char* const msg_index_too_large = "Index too large";
const char* const msg_lookup_failed = "Looking up a non-existant value";
const char* const msg_no_virtual_field = "trying to access virtual field with no implementation";
const char* const msg_assertion_failed = "assertion failed";

std::string msg_insert_index_too_large(long position) {
  // The text is the system's own, trailing "n" included.
  return "Index " + std::to_string(position) + " too largen";
}

namespace {
IrFatalHandler current_handler = nullptr;
}

IrFatalHandler set_ir_fatal_handler(IrFatalHandler handler) {
  IrFatalHandler previous = current_handler;
  current_handler = handler;
  return previous;
}

void ir_fatal_error(const void*, const std::string& message) {
  // Runs before any output, so a handler that leaves by throwing skips both the printing and the
  // exit.
  if (current_handler) current_handler(message);
  std::fputs(message.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::exit(1);
}
