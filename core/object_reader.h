// Reading an object file back into symbol tables: the header check, the
// map from the file's identifier ids to this tool's, the table of objects
// by their object number, and the unit table and object records up to the
// end record 60. The code stream behind it is read afterwards by the caller
// under the same maps.
//
// Every count, length, object number and identifier id is checked against
// the file. A damaged file ends in a fatal error (which unwinds): the reader
// never goes on after a failure, and never reads or writes out of range.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "binary_records.h"
#include "nesting_limit.h"
#include "records.h"
#include "scopes.h"

// While 0, units and symbols whose stored library id is 0 take
// current_library as their library id. 1 by default.
extern int32_t map_libraries;

// object_file_being_read, the name of the object file being read (set by
// open_object_file), is declared with the binary records that name it in
// their read errors.

// Opens the file along the library search and checks its header; reads the
// source name into `source_name`. Null when the file is not found (no
// message), or after a counted error: "C0179 : Invalid object file" with
// "<name>: not an object file" on the next line (bad magic or short header)
// or "<name>: damaged or written by another version" (source name),
// "C0180 : Incompatible object file %s
// (recompile with new version)", "C0181 : Can not load VHDL'93 object file
// in VHDL'87 mode".
FILE* open_object_file(const char* name, std::string* source_name);

// Reads sections 3 to 7 from object_stream. Returns the unit list: a scope
// with one declaration link per unit, in the reverse of the file order.
scope_t* load_object_file();

// Reads the record with the given code (the code already read).
void read_object(int32_t code);
int32_t map_name(int32_t file_id);
void build_name_map();
void free_object_maps();
[[noreturn]] void overwrite(int32_t number);

// The object registered under a number of the file, for readers of the
// code stream: a symbol for a tag-0 operand. Fatal "C0179 : Invalid object
// file" when the number is out of range, was never defined, or names an
// object that is not a symbol.
symbol_t* object_symbol(int32_t number);

// invalid_object_file() (binary_records.h) is the fatal error of every
// damaged file.

// Deepest nesting of expressions and names a reader follows
// (OPERAND_DEPTH_LIMIT); a deeper one is taken as a damaged file rather than
// risking the stack.
