#pragma once
// Subprogram procedures, calls and return. Every VHDL function and
// procedure with a body becomes one IR procedure whose parameters say how
// each formal is passed (by value, by reference, as an element pointer or
// as a signal descriptor); a procedure call statement becomes an IR call
// of that procedure, of a kernel entry for the predefined procedures, or
// of the address a foreign subprogram resolves to.
#include <vector>

#include "design_lowering.h"
#include "ir_nodes.h"
#include "records.h"
#include "statement_records.h"

class LowerContext;

// The hooks the design lowering calls for subprogram declarations and bodies.
SubprogramLowering subprogram_hooks();

// The IR procedure of a subprogram, with its parameters, appended to the
// design file block; not begun. Records it in `cx.objects()`.
ProcedureDefinition* make_procedure(LowerContext& cx, symbol_t* subprogram);
// Lowers the body of a subprogram into its procedure; predefined
// subprograms have none.
void lower_subprogram_body(LowerContext& cx, symbol_t* subprogram);

// Procedure call and return statements; false for any other statement.
bool lower_subprogram_statement(LowerContext& cx, stmt_t* statement);
void lower_call_statement(LowerContext& cx, stmt_t* statement);
void lower_return(LowerContext& cx, stmt_t* statement);

// The signals an actual association passes to an in or inout formal of a
// concurrent procedure call (names as the wait lowering takes them).
std::vector<symbol_t*> add_wait_signals(LowerContext& cx, symbol_t* association);

// The callee of a predefined subprogram (negative signature key): the
// kernel entry that carries it, reached through its kernel-table word;
// null when the key names no kernel entry.
Expression* predefined_callee(LowerContext& cx, int key);
// The name of that kernel entry, or null.
const char* predefined_entry(int key);
// The signal descriptor passed for a signal actual (a name) of a signal
// formal of the type and mode (1 in, 2 out, 3 inout); null after an
// internal error.
Expression* signal_descriptor_actual(LowerContext& cx, symbol_t* name, symbol_t* formal_type, int mode);
// Opens a declared file object at run time; true when code was appended.
bool open_file_object(LowerContext& cx, symbol_t* file);
