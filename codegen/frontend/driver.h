// The code generator's driver: the command line, the start-up order, the
// run (read, lower, generate, write), the scratch files and the clean-up.
// Errors are counted and the run goes on; every later stage runs only while
// no error has been counted, and the image is never left behind after one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "output_file.h"
#include "records.h"

struct stmt_t;
class Symbol;

const char* const cg_usage_line = "usage: tavex [options] <binary> <output>";

// One entry of the code-unit list: a unit or subprogram body and its
// statements (none for packages), newest first.
struct code_unit_t {
    symbol_t* unit;
    stmt_t* statements;
    code_unit_t* next;
};

struct cg_state_t {
    bool readable_names = false;  // -n, also set by -d
    bool verbose = false;         // -d: whole-file pipeline, listing, list trace
    bool line_table = false;      // -g
    std::string library_path;     // the text after -L
    bool has_library_path = false;
    std::string input_name;       // as extended with the default extension
    FILE* input = nullptr;
    std::string output_path;
    std::string listing_path;     // the output name with the extension "vo"
    output_file_t output;         // the image, renamed into place on success
    output_file_t listing;        // -d: the listing, put in place with the image
    std::string scratch_dir;      // where the scratch files go
    std::string code_records_path;  // records the lowering appends; never read
    FILE* code_records = nullptr;
    std::string code_path;        // the assembler's image bytes
    std::string debug_path;       // the assembler's line records (-g)
    code_unit_t* code_units = nullptr;
    int32_t label_counter = 0;    // shared with the lowering's labels
    int32_t block_counter = 1;
};
extern cg_state_t cg;

// Sets every option and run state back to its default.
void reset_cg_state();
// Parses the arguments after the program name and opens the input and the
// output; 1 when both are open, else 0 after printing the reason.
int cg_options(int count, char** args);
void cg_init();
void cg_run();
// Closes and removes the scratch files and the image's temporary file; the
// output name keeps what it held unless the run succeeded.
void cg_cleanup();
// Reports a failed write of a file with its cause, as
// "C0144 : Error writing file <path>: No space left on device".
void report_file_write_error(const char* path, int cause);
// 1 when an error was counted or the command line failed, else 0.
int cg_exit_code();

// What the lowering leaves for the image writer besides the design's own
// symbols: the initialisation procedures of the units and the processes it
// made for concurrent statements, each run once at initialisation.
struct lowered_design_t {
    std::vector<symbol_t*> init_processes;
    std::vector<symbol_t*> context_processes;
    // Processes that run the procedure of another (or their own) with a
    // data record of their own.
    struct shared_code_t {
        symbol_t* process;
        symbol_t* code_of;
        Symbol* data;
    };
    std::vector<shared_code_t> shared_code;
};
// The design lowering, installed by the program (the lowering library
// builds on this one). Given the package "global", the top entity and the
// top architecture; errors are reported and counted.
using design_lowering_t = lowered_design_t (*)(symbol_t* global, symbol_t* entity, symbol_t* architecture);
extern design_lowering_t design_lowering;

// Switches the shared compiler library to the code generator's variant
// (the elaborator's names and scopes, the code generator's messages).
void install_cg_variant();

// The statement whose source position messages name; null outside
// lowering. Set by the lowering.
extern stmt_t* current_statement;
// The design file while it is read: its messages name it.
extern std::string design_file_being_read;
// The lowering found in the design file what the elaborator never writes
// (a kind, a missing range or subprogram): the message of a damaged design
// file, naming it, and the run ends (fatal_exit).
[[noreturn]] void damaged_design_file();

// Removes everything up to and including the last '/' or '\'.
void strip_dir(std::string& text);
// The entry of the code-unit list whose unit is the symbol, or null.
code_unit_t* find_code_unit(symbol_t* unit);
const char* get_target_name();
