#pragma once
// The implicit signals of 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION.
// Each attribute name gets a signal of its own, made when the name is
// first lowered. Every signal that is the prefix of such names gets a
// callback procedure in its transaction dependents, which the kernel runs
// after each transaction on the signal: it keeps 'STABLE, 'QUIET and
// 'TRANSACTION up to date. 'DELAYED is a process of its own that assigns
// the prefix's value to its signal with a transport delay.
#include "records.h"

class LowerContext;

// The implicit signal of the attribute name (made and queued on first
// use); null after an error.
symbol_t* implicit_signal(LowerContext& cx, symbol_t* node);
// Makes the block's GUARD signal follow its guard expression: the
// callbacks of the signals it reads assign it the expression's value.
void follow_guard_expression(LowerContext& cx, symbol_t* guard);
// Appends to the callback of `signal` (being made) the code that keeps its
// 'STABLE, 'QUIET and 'TRANSACTION signals and the GUARD signals that read
// it up to date; true when it made any.
bool code_attribute_dependents(LowerContext& cx, symbol_t* signal);
// Generates the 'DELAYED processes and the procedure that gives the
// implicit signals their initial values (run after the units' own
// initialisation). Empties the queue.
void code_implicit_signals(LowerContext& cx);
