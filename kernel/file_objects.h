// The file objects of VHDL designs: the file table with the two standard
// text files, opening and closing (VHDL-87 declarations and VHDL-93
// FILE_OPEN/FILE_CLOSE), and binary READ, WRITE and ENDFILE by element type.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "string_value.h"

struct simtype_t;

enum file_mode : int32_t { kFileAppendDefault = 0, kFileRead = 1, kFileWrite = 2, kFileAppend = 3 };

// Identifiers of the two standard records.
constexpr int32_t std_input_id = 0;
constexpr int32_t std_output_id = 1;

// The mode-word bit of _open_file that only declares the file.
constexpr int32_t declare_only = 0x10;

struct file_record {
    int32_t id;
    char* name;  // null for the standard files
    int32_t mode;
    simtype_t* type;     // the element type, or null
    std::string header;  // the type description read or written
    FILE* stream;
    bool open;
    bool standard;
    long end_position;  // size when opened for reading or appending; -1 for a stream without one
    file_record* next;
};

// The record of an identifier, or null.
file_record* find_file(int32_t id);
// True when a file (not a standard one) has been read to its end.
bool at_end_of_file(file_record* r);
// A file operation of the design failed: the text, followed by the source
// position of the call when the image has a line table (the call's return
// address in generated code, else the design's call found on the stack),
// is reported, the design halts and the running process ends there.
void file_operation_failed(const std::string& text, const void* return_address);
// The next line of standard input, read ahead by ENDFILE or read now
// through the front end: a heap text the caller frees, empty (without even a
// line end) at the end of input.
char* next_std_input_line();

// Whether the record's mode lets the design read (or write) it; when not, the
// error is reported at the caller as file_operation_failed does.
enum class file_use { reading, writing };
bool file_allows(file_record* r, file_use use, const void* return_address);

// The error text of a file that refused its data; cause is an errno value.
std::string write_failure_text(const char* name, int cause);

// Writes bytes to the record's file; a refused write (a full disk, a file
// size limit) is reported at the caller and the file is closed.
bool write_file_bytes(file_record* r, const void* bytes, size_t n, const void* return_address);

// Closes every file the design opened (its written data reaches the disk)
// and flushes standard output: the end of a run. Data that could not be
// written is reported and halts the design.
void close_design_files();
// Writes out what the design's open files and standard output hold in
// their buffers, closing nothing: for a run that is being interrupted.
void flush_design_files();

extern "C" {
int32_t _open_file(const string_value* name, int32_t mode_word, const string_value* type_name);
int32_t _close_file(int32_t id);
void _read1(int32_t id, void* destination);
void _read2(int32_t id, void* destination, int32_t* length);
void _write(int32_t id, const void* value);
int32_t _endfile(int32_t id);
void _closefile93(int32_t id);
void _openfile93a(int32_t id, const string_value* name, int32_t kind);
// The status is a FILE_OPEN_STATUS variable: one byte.
void _openfile93b(uint8_t* status, int32_t id, const string_value* name, int32_t kind);
}

// Binds the file words of the kernel table and sets up the standard files.
void register_file_entries();
