#pragma once
// Turns the IR's fatal errors into exceptions for the length of a scope, so
// that a table of cases can look at each exact message in one process.
#include <functional>
#include <string>

#include "ir_fatal.h"

struct IrFatal {
  std::string message;
};

inline void throw_ir_fatal(const std::string& message) { throw IrFatal{message}; }

class CatchIrFatal {
public:
  CatchIrFatal() : previous_(set_ir_fatal_handler(throw_ir_fatal)) {}
  ~CatchIrFatal() { set_ir_fatal_handler(previous_); }

private:
  IrFatalHandler previous_;
};

// The message of the fatal error that `action` ends in, or "<no error>".
inline std::string fatal_message(const std::function<void()>& action) {
  CatchIrFatal catcher;
  try {
    action();
  } catch (const IrFatal& fatal) {
    return fatal.message;
  }
  return "<no error>";
}
