// Reading the elaborated design file: the identifier table, the unit table
// and the object records through the compiler library's object reader,
// the code stream through the elaborator's statement reader, then the
// code-unit list and the signal usage flags. Every count, id and length is
// checked against the file; a damaged file is one error naming the file.
#pragma once
#include <cstdio>

#include "records.h"

struct design_roots_t {
    bool read = false;         // the whole file was read
    bool valid = false;        // package, entity and architecture, in that order
                               // (a file read whole always has them)
    symbol_t* package = nullptr;
    symbol_t* entity = nullptr;
    symbol_t* architecture = nullptr;
};

// The id of "stdlogic", the name the std_logic library goes by: names of
// its object file in the design file are read as this name.
extern int32_t std_logic_library_id;

// Reads the whole file (the error, when there is one, is reported and
// counted) and fills cg.code_units.
design_roots_t read_design(FILE* file, const char* name);
