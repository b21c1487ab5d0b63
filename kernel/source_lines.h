// The line table of a design image built for debugging: code addresses of
// the loaded image mapped to source lines and back, grouped by source file.
// An entry's address is the end of its statement's code; the statement runs
// from the previous entry's address up to its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class image_reader;

struct line_entry {
    uint32_t address;  // absolute, in the loaded image
    int32_t line;
    uint8_t kind;  // image_format::StatementKind
};

// How the statements of a group nest, found once when the table is read so
// that planning a step looks each up instead of walking the entries: a step
// then costs the same at any place of a file of any length. Each vector has
// an element per entry; "none" is the number of entries.
struct line_nesting {
    std::vector<uint32_t> loop_head;       // a loop end's process start or loop body
    std::vector<uint32_t> loop_end;        // a process start's or loop body's loop end
    std::vector<uint32_t> if_end;          // an if's end (the end of the if itself)
    std::vector<uint32_t> enclosing_if;    // a branch's if
    std::vector<uint32_t> next_branch;     // an if's first branch, a branch's next of its if
    std::vector<uint32_t> next_body_start; // the first subprogram start at or after the entry
};

struct line_file_group {
    uint32_t file_id;  // name table id of the source file
    std::vector<line_entry> entries;  // in table order, addresses ascending
    uint32_t lowest = 0, highest = 0;
    line_nesting nesting;
};

// Reads the line table record of the image being initialised, replacing the
// table of any design before. A table whose offsets fall outside the image
// ends the initialisation.
void read_line_table(image_reader& in);
// Forgets the table (the design is being unloaded).
void clear_line_table();

bool has_line_table();
const std::vector<line_file_group>& line_groups();

// A malloc'ed array of the names of the source files that have entries (the
// texts belong to the name table); *count gets their number.
const char** source_file_list(int* count);

// The entry that covers a code address: the group and index, as the source
// position of the address is found. False when no group is near enough.
bool find_line_entry(uint32_t address, const line_file_group** group, size_t* index);

// The source position of a code address: its line, file name and entry kind.
bool code_to_line(uint32_t address, int32_t* line, const char** file, int* kind);

// The code address where a breakpoint on "file:line" goes: the start of the
// first statement with code at or after that line. -1 (all ones) when the
// file is unknown or no line at or after it has code; *found_line gets the
// line of the statement chosen.
uint32_t position_to_address(const char* position, int32_t* found_line);
