// Statement lists in and out of files: the elaborator's reader of the code
// stream of an object file (unit sections into unit nodes, statement
// records into statement lists) and the writer of statement lists into the
// elaborated design file. The reader also reads the code stream of an
// elaborated design file back, for the tools that take that file as input.
//
// The two files differ only in the position of a statement record. An
// object file holds one int, the bare line. The elaborated design file
// holds two ints, the identifier id of the source file name and then the
// line, so that neither wraps however many names and lines a design has.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"
#include "statement_records.h"

struct unit_node;

// The layout of the code stream being read.
enum stmt_layout { LAYOUT_OBJECT_FILE = 0, LAYOUT_DESIGN_FILE = 1 };
extern int32_t stmt_read_layout;

// The file id that read_stmt gives each statement of an object file.
extern int32_t statement_file_id;
// Component instantiations read since read_units started its code stream.
extern int32_t instantiation_count;

// Reads unit sections up to the end tag from object_stream and appends the
// new unit nodes (newest first) to the end of the unit list.
void read_units();
// Reads one statement list from object_stream. A process, block, subprogram
// or instance operand whose symbol is of another kind (a damaged file) is
// the fatal "C0179 : Invalid object file" naming the file.
stmt_t* read_stmt();
// Reverses the declaration lists of the processes declared in the scope.
void reverse_body_lists(scope_t* scope);
// Reverses a declaration list in place.
void reverse_decls(scope_t* scope);

// Writes a statement list to code_file in the elaborated design file's
// layout; statements of kinds 14, 21 and 30 are left out.
void dump_stmt(stmt_t* list);
// Calls mark_refs on every symbol the statement list names, so that each
// has its record before the end of the object records.
void mark_stmt_refs(stmt_t* list);

// Reads the code stream of an elaborated design file (after its end record)
// into unit nodes, newest first, without touching the unit list.
unit_node* read_design_units();
