#pragma once
// Global data layout: every variable of a file block gets an image address
// after the kernel table (or just before its procedure's code) and its
// initial bytes in the code temporary file. Then the built-in templates
// follow the data.
#include "ir_nodes.h"

namespace asm386 {

// Image offset of the next data byte; 256 after asm_begin.
extern int g_data_counter;
// Image offset of the end of the current file block's data.
extern int g_data_size;

void layout_globals(FileBlock* file_block);
void alloc_sym_table_all(SymbolTable* table);
int alloc_sym_table_at(int offset, SymbolTable* table);
void alloc_sym_table(VariableSymbol* variable, bool skip_if_laid_out);
// Writes a value block at bit `offset` of the current variable; returns the
// bit offset after it.
long dump_init_block(long offset, ValueBlock* block);
// Lays down one template: its entry symbol gets the location counter.
void emit_builtin(Symbol* entry, const unsigned char* bytes, int length);

}  // namespace asm386
