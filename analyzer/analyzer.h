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

// The run's command line and files.
struct AnalyzerRun {
    int32_t port_init_rule = 1;          // 0 after -n...: no port-map initialisation rule
    int32_t verbose_unbound = 0;         // 1 after -v
    std::string index_file_name;         // -O
    std::vector<std::string> vl_names;   // -vl
    std::string source_argument;         // the source file name as typed
    std::string source_path;             // where the source was found
    FILE* source_stream = nullptr;
    std::string object_file_name;        // absolute output name
    output_file_t object_output;         // the object file being written
    bool help_shown = false;             // --help: the options were listed, nothing else done
};

AnalyzerRun& analyzer_run();

int analyzer_options(int count, char** args);
void analyzer_init();
void analyzer_compile();
void analyzer_cleanup();

// Writes the identifier table, the library-level scope and the code stream
// into the object file; false when this build cannot write them yet.
bool write_object_body();
