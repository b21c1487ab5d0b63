// The design image writer: the fixups and relocations the assembler hands
// over, the initialisation lists collected from the design, and the file
// itself, built in memory and written in one piece.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver.h"
#include "ir_nodes.h"
#include "records.h"

struct scope_t;

// Fixups kept in memory while the assembler runs.
void fixup_reloc(uint32_t offset);
void fixup_import(int kind, uint32_t offset);
void add_reloc(uint32_t offset, Symbol* symbol, bool absolute);
void reset_fixups();

// Starts and ends the assembler on the driver's scratch files, with the
// fixups and image addresses going to the writer.
void begin_assembly();
void end_assembly();

// The lowering records the processes that run with a context (a block of a
// shared body holds its context variable in its IR slot).
void add_context_process(symbol_t* process, Symbol* context);
// Processes that run a procedure (another's or their own) with a data
// record of their own.
void note_shared_process_code(const std::vector<lowered_design_t::shared_code_t>& shared);
// Walks a declaration list for the processes to run at initialisation.
void collect_init_lists(scope_t* declarations);

// Writes the whole image to `out` (errors are reported and counted).
void write_image(FILE* out, const char* design_name);

// The image bytes with the relocations applied: `code` as the assembler
// wrote it. False (with the error reported) when a relocation lies outside
// the image or overlaps another.
bool apply_relocations(std::vector<uint8_t>& code);
