#pragma once
// The addresses a wait watches for one name of its sensitivity. The kernel
// wakes a waiter on the address a transaction assigns and on the base
// address of the signal it belongs to; a composite signal is assigned
// scalar by scalar. So a whole signal is watched at its own address, and a
// composite part of one (a slice, a record element, a port that stands for
// such a part) at the address of every scalar in it: watching the signal
// would wake on events of the other elements, watching the first scalar
// would miss the rest.
#include <utility>
#include <vector>

#include "ir_nodes.h"
#include "records.h"

class LowerContext;

// Appends the addresses watched for the name; null after an error.
void wait_addresses(LowerContext& cx, symbol_t* name, std::vector<Expression*>* addresses);

// A part whose first scalar lies at the start of its signal (s(0) of
// s(0 to 7)) shares its address with the whole signal, so the kernel wakes
// a wait on it after every event of the signal; so may a port of a shared
// body, whose actual may be such a part. A wait whose list holds
// such a part keeps a copy of the value of every name of the list while it
// waits, and on waking goes back to waiting when none of them changed.
struct WaitSnapshot {
  std::vector<std::pair<symbol_t*, VariableSymbol*>> copies;  // name, its copy
  std::vector<int> sizes;                                      // bytes of each
  bool through_pointer = false;  // each copy's variable holds its address
};
// The copies a wait on the names needs; empty when no name shares the
// address of its signal, or when a name's value has no static size (the
// wait then wakes as the kernel wakes it).
WaitSnapshot wait_snapshot(LowerContext& cx, const std::vector<symbol_t*>& names);
// Stores the present values into the copies (before the wait suspends).
void save_snapshot(LowerContext& cx, const WaitSnapshot& snapshot);
// A condition true when every name still has the value of its copy: the
// wait woke for an event of another part of a signal. Null for no copies.
Expression* unchanged_since(LowerContext& cx, const WaitSnapshot& snapshot);
