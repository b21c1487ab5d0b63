// Concurrent statements of architectures, blocks and generate statements:
// processes with their declarative parts, and the concurrent assertions,
// procedure calls and signal assignments. A process writes its own
// statements; a concurrent assertion or procedure call is written as a
// process whose sensitivity list holds the signals it reads; a conditional
// or selected signal assignment is written as its own record, which later
// tools turn into a process.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

void concurrent_statement(set_t* follow);
void concurrent_statement_list(set_t* follow);
// label: the label's id, or -1 (or 0) for none. 1 when no top-level
// statement of the process is a signal assignment.
int process_statement(int32_t label, set_t* follow);
bool process_declarative_item(int32_t wait_allowed, set_t* follow);
// label: the label's id, or 0, -1 or 126 for none.
// `label_line`: the line of the label, 0 when the statement has none.
void concurrent_assertion(int32_t label, int32_t label_line, set_t* follow);
void concurrent_signal_assignment(int32_t label, symbol_t* target, set_t* follow);
void conditional_signal_assignment(symbol_t* target, set_t* follow);
void selected_signal_assignment(set_t* follow);
int32_t assignment_options(symbol_t* target, set_t* follow);
void conditional_waveforms(symbol_t* target, set_t* follow);
void selected_waveforms(symbol_t* selector_type, symbol_t* target, set_t* follow);
// The signals that a concurrent procedure call reads through its in and
// inout parameters.
list_cell_t* call_sensitivity(list_cell_t* formals, list_cell_t* actuals);
void add_wait_signals(symbol_t* association, list_cell_t** list);

// The concurrent statements the entity and architecture parsers call. The
// process form returns 1 when a top-level statement of the process is a
// signal assignment. The call form gets the procedure's identifier when
// that has already been read (else 0) with the label's id (else 0).
int process_assigning_signals(int32_t label, set_t* follow);
void concurrent_procedure_call(int32_t label, int32_t name, set_t* follow);

