#pragma once
// The implicit signals of 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION.
// Each attribute name gets a signal of its own, made when the name is
// first lowered. Every signal that is the prefix of such names gets a
// callback procedure in its transaction dependents, which the kernel runs
// after each transaction on the signal: it keeps 'STABLE, 'QUIET and
// 'TRANSACTION up to date. 'STABLE and 'QUIET turn TRUE again in a
// callback of their own; the implicit signals of those three are updated
// where their prefix is. 'DELAYED is a process of its own that assigns the
// prefix's value to its signal with a transport delay.
#include <vector>

#include "records.h"

class LowerContext;

// The implicit signals made so far, in the order made, and the GUARD
// signals that follow their expressions. The context owns one
// (cx.implicit_signals()).
class ImplicitSignalTable {
public:
  struct Implicit {
    symbol_t* node;    // the attribute name
    symbol_t* signal;  // its implicit signal
  };
  struct Guard {
    symbol_t* read;                // a signal its expression reads
    symbol_t* guard;               // the GUARD signal of a block, or a signal that follows an expression
    std::vector<symbol_t*> parts;  // the static prefixes of the signal read
    expr_t* value;                 // the expression followed; null for the signal's own default
  };

  void add_implicit(symbol_t* node, symbol_t* signal);
  const std::vector<Implicit>& implicits() const { return implicits_; }
  // The implicit signals queued so far; the queue starts again empty.
  std::vector<Implicit> take_implicits();
  // The guard's expression (`value`, else its default) reads this part of the signal.
  void add_guard_read(symbol_t* signal, symbol_t* guard, symbol_t* part, expr_t* value = nullptr);
  const std::vector<Guard>& guards() const { return guards_; }

private:
  std::vector<Implicit> implicits_;
  std::vector<Guard> guards_;
};

// The implicit signal of the attribute name (made and queued on first
// use); null after an error.
symbol_t* implicit_signal(LowerContext& cx, symbol_t* node);
// The same attribute name of another prefix, with no implicit signal made yet.
symbol_t* attribute_of_prefix(symbol_t* node, symbol_t* prefix);
// The implicit signal of the same attribute of another prefix (an
// instance's own signal for an object of a shared body).
symbol_t* implicit_signal_of(LowerContext& cx, symbol_t* node, symbol_t* prefix);
// Makes the block's GUARD signal follow its guard expression: the
// callbacks of the signals it reads assign it the expression's value.
void follow_guard_expression(LowerContext& cx, symbol_t* guard);
// The same for a signal that follows another expression than its default
// (the actual an out port's converted value gives).
void follow_expression(LowerContext& cx, symbol_t* follower, expr_t* expression);
// Appends to the callback of `signal` (being made) the code that keeps its
// 'STABLE, 'QUIET and 'TRANSACTION signals and the GUARD signals that read
// it up to date; true when it made any.
bool code_attribute_dependents(LowerContext& cx, symbol_t* signal);
// Generates the 'DELAYED processes and the procedure that gives the
// implicit signals their initial values (run after the units' own
// initialisation). Empties the queue.
void code_implicit_signals(LowerContext& cx);
