#pragma once
// Process procedures and wait statements. A process is one procedure that
// the kernel calls as a coroutine: it saves its frame first, records where
// its suspend trailer and resume header are, and runs its body in an
// endless loop that it leaves only through a wait, which hands the resume
// address, the sensitivity array and the timeout to the kernel and returns.
#include <vector>

#include "ir_nodes.h"
#include "image_format.h"
#include "records.h"
#include "statement_records.h"

class LowerContext;

// Kinds of the source-line marks of the line table: the image's statement
// kinds, which the kernel's stepping and breakpoints read.
using image_format::StatementKind;
using image_format::kStmtPlain;
using image_format::kStmtProcessStart;
using image_format::kStmtReturn;
using image_format::kStmtSubprogramStart;
using image_format::kStmtCall;
using image_format::kStmtWait;
using image_format::kStmtIf;
using image_format::kStmtBranch;
using image_format::kStmtEndIf;
using image_format::kStmtLoopBody;
using image_format::kStmtLoopEnd;

// Flag of a postponed process symbol.
constexpr uint32_t kPostponedProcess = 0x400;
// Flag of a signal reached through a signal descriptor.
constexpr uint32_t kDescriptorSignal = 0x800000;

// The generated name of a process procedure: the process label, or for an
// anonymous process the source file's base name and "_" with the line.
std::string process_procedure_name(LowerContext& cx, symbol_t* process, int32_t file, int line);
// Opens the procedure of a process and leaves its loop body current.
// A process with a sensitivity list is marked as such in its wait
// descriptor: a procedure it calls may not wait.
ProcedureDefinition* begin_process_procedure(LowerContext& cx, symbol_t* process, int32_t file, int line,
                                             bool sensitivity_list = false);
void end_process_procedure(LowerContext& cx);
// The address of a sensitivity array of the signals the names denote.
Expression* gen_wait_list(LowerContext& cx, const std::vector<symbol_t*>& names);
// One wait; any of sensitivity, condition and timeout may be absent.
void lower_wait(LowerContext& cx, int32_t file, int line, list_cell_t* sensitivity, expr_t* condition,
                expr_t* timeout);
// The same with the sensitivity as a vector of names.
void lower_wait_on(LowerContext& cx, int32_t file, int line, const std::vector<symbol_t*>& sensitivity,
                   expr_t* condition, expr_t* timeout);
void lower_process_statement(LowerContext& cx, stmt_t* statement);
// Storage that outlives a wait of the code being lowered: a procedure that
// waits keeps its frame, a process returns to the kernel and keeps only
// its static storage, which for a process of a shared body is each
// instance's own, reached through a pointer reloaded when it resumes.
struct LastingStorage {
  VariableSymbol* variable = nullptr;
  bool through_pointer = false;  // the variable holds the storage's address
};
LastingStorage lasting_storage(LowerContext& cx, QualifiedType* type, int bytes);
// The address of the storage, as a pointer to `type`.
Expression* lasting_address(LowerContext& cx, const LastingStorage& storage, DataType* type);
// Whether the statements hold a wait of their own (not one of a subprogram
// they call).
bool holds_wait(stmt_t* list);
// Whether a call of the subprogram may wait: its body holds a wait or calls
// a procedure that may.
bool may_wait(symbol_t* subprogram);
// The names of a list in list order.
std::vector<symbol_t*> names_of(list_cell_t* list);
// The signals an expression reads, in the order they appear.
std::vector<symbol_t*> signals_read(expr_t* e);
// The same as the longest static prefixes of the names that read them: a
// part of a signal of static position (or an alias of one, as a port of an
// instance may be) stands for itself, another name for its whole signal.
std::vector<symbol_t*> static_prefixes_read(expr_t* e);
