// Sequential statements: the statements of processes and subprogram bodies
// and the nested statement lists of if, case and loop statements. Each is
// checked while it is parsed and written as its statement record into the
// current code stream. Headers are written whatever happens, so the nesting
// of the stream stays intact; the fields that come from parsed expressions
// only while no error has been counted (a compile with errors writes no
// object file).
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

// Parses statements while the token can start one; 1 when none of the
// top-level statements is a signal assignment.
int statement_list(int32_t wait_allowed, set_t* follow);
// One statement; 0 for a signal assignment, else 1.
int parse_statement(int32_t wait_allowed, set_t* follow);

void wait_statement(set_t* follow);
// The names of a sensitivity list, the last one first.
list_cell_t* sensitivity_list(set_t* follow);
// `label_line`: the line of the statement's label, 0 when it has none.
void assertion_statement(int concurrent, int32_t label_line, set_t* follow);
void report_statement(int32_t label_line, set_t* follow);
void if_statement(int32_t wait_allowed, set_t* follow);
void case_statement(int32_t wait_allowed, set_t* follow);
void loop_statement(int32_t label, int32_t wait_allowed, set_t* follow);
void next_statement(set_t* follow);
void exit_statement(set_t* follow);
void return_statement(set_t* follow);
void null_statement(set_t* follow);

symbol_t* parse_target(set_t* follow);
void check_target(symbol_t* target);
void signal_assignment(symbol_t* target, set_t* follow);
void variable_assignment(symbol_t* target, set_t* follow);
void parse_waveform(symbol_t* target, set_t* follow);
// A procedure call of `subprogram` (a subprogram, or a call node already
// resolved by the name parser). `region` is the region of an expanded name
// or null. A concurrent call is written as a process of its own.
void procedure_call(symbol_t* region, symbol_t* subprogram, set_t* follow, int concurrent);
expr_t* boolean_condition(set_t* follow);

// `reject ... inertial` and `inertial` after `<=`: the reject clause is not
// supported and is reported and skipped; `inertial` is the default.
void delay_mechanism_93(set_t* follow);

