#pragma once
// The assembler's outputs and what it needs from the code generator's
// front end: the code temporary file, the line temporary file, fixups and
// relocations, error reports and the design-object records that receive
// image addresses.
#include <cstdint>
#include <cstdio>
#include <string>

#include "ir_nodes.h"

namespace asm386 {

// Services of the front end. Every hook may be left null; the defaults
// report to standard error and record nothing.
struct FrontEndHooks {
  void (*fatal_error)(const char* message) = nullptr;
  void (*fixup_reloc)(uint32_t offset) = nullptr;
  void (*fixup_import)(int kind, uint32_t offset) = nullptr;
  void (*add_reloc)(uint32_t offset, Symbol* symbol, bool absolute) = nullptr;
  // The payload words of the design object whose identity is `id`, or null.
  uint32_t* (*design_object)(uint32_t id) = nullptr;
  void (*append_stmt)(Statement* statement) = nullptr;
};

void set_front_end_hooks(const FrontEndHooks& hooks);
const FrontEndHooks& front_end_hooks();

// Reports through the front end (counted, the run goes on).
void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// With -g: line records go to the line temporary file.
void set_debug_lines(bool enabled);

// Opens the code temporary file at `code_path` (and the line temporary file
// at `debug_path` with -g), writes the 256 filler bytes of the kernel table
// and binds the runtime entries reached through the table in `file_set`.
// A file that cannot be created or written is reported under
// `reported_name`, the output the two files become part of (under their own
// paths when it is null): a user knows that name, not the temporary one.
void asm_begin(const char* code_path, const char* debug_path, FileSetBlock* file_set,
               const char* reported_name = nullptr);
void asm_end();

// Appends bytes to the code temporary file.
void write_code(const void* bytes, size_t count);
void write_zeros(size_t count);
long code_file_length();

// Stores an image address back into the design object that a generated
// symbol name denotes.
void sym_address_back(Symbol* symbol, int offset);

// One line record for an instruction that carries a "sloc" note.
void debug_line(Instr* instr, int offset);

// Source positions on IR objects ("sloc").
class SlocNote;
void set_sloc(AnnotableObject* object, int line, int kind, int file_id);
// The source position a "sloc" note gives; false when the object has none.
bool get_sloc(const AnnotableObject* object, int* line, int* kind, int* file_id);

// A unique temporary file name made from `directory` and `stem`; the file
// exists (empty) on return. Empty on failure.
std::string make_scratch_file(const std::string& directory, const std::string& stem);

}  // namespace asm386
