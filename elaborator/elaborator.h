// Settings and run state of the elaborator, shared by its driver and the
// elaboration steps.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "object_header.h"  // vhdl93
#include "output_file.h"
#include "tool_profile.h"

// Options (set only while the command line is parsed).
extern int32_t unit_detail;        // -D<n>; 2 by default
extern int32_t unit_detail_auto;   // 0 after -D: no automatic switch to 1
extern int32_t delay_select;       // -min 1, -avg 2, -max 3
extern int32_t opt_sdf;            // -sdf
extern std::string sdf_file_name;       // -sdf [path=]file
extern std::string sdf_instance_path;   // empty unless -sdf path=file
extern int32_t opt_fs, opt_fn, opt_fb, opt_rr, opt_ul, opt_si, opt_sr, opt_oa, opt_ss;
extern int32_t reduce_static;      // 0 after -nrs
extern int32_t optimize;           // 0 after -O0

// Run state.
extern std::string source_file_name;     // the name the top object file holds
extern std::string output_name;          // the output file name as given
extern std::string top_entity_name;
extern std::string top_architecture_name;
extern bool has_architecture_name;
extern std::string object_file_argument; // the object file name as given
extern std::string object_file_name;     // with the default extension
extern std::string object_file_path;     // where it was found along the library search
extern FILE* object_file_stream;         // the top object file, after its header
extern output_file_t design_output;      // the elaborated design file being written

const char* const elab_usage_line =
    "usage: brisken [options] <output> <library/object filename> <entity> [architecture]";

// Sets every option and run state back to its default (a run, or a test).
void reset_elab_options();
// Parses the arguments after the program name, opens the top object file
// and creates the output file. 1 on success, 0 on failure.
int elab_options(int count, char** args);
void elab_init();
void elab_run();
// Closes what the driver holds; the output of a failed run is removed.
void elab_cleanup();
// Exit code of the run: 1 when it did not produce its output.
int elab_exit_code();

// The elaborator's profile of the shared core library: messages,
// identifier table, scopes and lookup.
tool_profile_t elab_profile();
// Puts the elaborator's profile into effect. Done once, before anything
// else.
void install_elab_variant();

// Steps of later stages, called by the driver.
// Elaborates the design below the top unit; false when elaboration failed.
bool elaborate_design(const char* entity, const char* architecture);
// Writes the elaborated design into design_output.stream, ending in its
// check (design_file_check.h).
void write_output();
// Enters the names of the VITAL support.
void init_vital_names();
