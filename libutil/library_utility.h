// The library utility shelvar: keeps a library index file (.lib) in step
// with the design units of one object file (.an).
//
//   shelvar [-d] <library file> <object file>
//
// Without -d it removes the object file's entries from the index and adds
// one entry per design unit of the file; with -d it only removes them.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "lib_index.h"

// What the command line asks for.
struct libutil_request_t {
    bool remove_only = false;     // -d
    std::string index_argument;   // the library file as given
    std::string object_argument;  // the object file as given
};

// Reads the arguments (without the program name), printing the usage line,
// the banner and "Invalid option" as they apply. False when the run must
// end here with exit code 1.
bool libutil_options(int count, char** args, libutil_request_t* request);

// Opens the object file named by the argument: first with the extension
// "o" added when it has none, then with "an". The name that opened goes
// into `name`. Null when neither opens (or passes the header check).
FILE* open_object_argument(const std::string& argument, std::string* name);

// Reads the open object file and returns its design units as the index
// needs them, in the order of the reader's unit list. Sets up the reader's
// memory, identifier table, scopes and predefined environment first. A
// damaged file ends in a fatal error.
std::vector<lib_unit_t> read_object_units(FILE* object);

// The absolute path under which the object file is found along the search;
// fatal "writing library file" when it cannot be formed.
std::string object_index_path(const std::string& name);

// The whole run after the command line; returns the exit code. A fatal
// error unwinds out of it.
int libutil_run(const libutil_request_t& request);

// Closes the object file and removes any temporary file; run on every exit.
void libutil_cleanup();

// Puts the tool's profile into effect: its message form ("Error <msg>."), its fatal policy and its
// file search (the VHDLPATH directories, no registry values).
void install_libutil_policies();
