// The analyzer's code streams. Statements are written while the design file
// is parsed, but they belong behind the symbol records in the object file,
// which are complete only at the end. So the code stream is collected in the
// main code file, and the body of each design unit one level deeper in a
// nested code file that is appended to the main one when the unit ends.
// Both are scratch files with unique names (in $TMPDIR when it is set, else
// in the current directory) and are removed on every exit path.
#pragma once
#include <cstdint>
#include <cstdio>

#include "binary_records.h"  // code_file, the current code stream

struct scope_t;

// The main code file, null while none is open.
FILE* main_code_file();
// Number of nested code files open.
int32_t nest_level();

// Creates the main code file and makes it the current code stream.
void open_code_file();
// Makes the main code file the current code stream.
void use_main_code_file();
// Creates a nested code file and makes it the current code stream.
void open_nested_code_file();
// Ends the innermost nested code file: runs end_of_unit_check on `scope`
// (when not null) while the main code file is current, and appends the file to the main code file, which becomes
// the current code stream.
void close_nested_code_file(scope_t* scope, void (*end_of_unit_check)(scope_t* scope));
// Ends the code stream with the tag 29 and appends it to the object file.
void copy_code_into_object();
// Closes and removes every code file; for the clean-up.
void discard_code_files();
