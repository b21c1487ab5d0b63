// Settings and run state of the analyzer, shared by its driver and parser.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_records.h"  // object_stream
#include "bitset.h"
#include "object_header.h"  // vhdl93
#include "output_file.h"

enum { ANALYZER_NAME_MAX = 1023, ANALYZER_MAX_VL_NAMES = 50 };

// Options.
extern int32_t port_init_rule;    // 0 after -n...: no port-map initialisation rule
extern int32_t verbose_unbound;   // 1 after -v
extern std::string index_file_name;            // -O
extern std::vector<std::string> vl_names;      // -vl

// Run state.
extern std::string source_argument;   // the source file name as typed
extern std::string source_path;       // where the source was found
extern FILE* source_stream;
extern std::string object_file_name;  // absolute output name
extern output_file_t object_output;   // the object file being written
extern int32_t current_library_id;
extern int32_t index_library_id;
extern int32_t toc_id, toc_v_id, roc_id, roc_v_id;

int analyzer_options(int count, char** args);
void analyzer_init();
void analyzer_compile();
void analyzer_cleanup();

// The design-file rule: parses the whole source file.
void parse_design_file(set_t* follow);
// Writes the identifier table, the library-level scope and the code stream
// into the object file; false when this build cannot write them yet.
bool write_object_body();
