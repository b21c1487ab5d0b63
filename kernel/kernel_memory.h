// Kernel memory: checked heap allocation for data that lives as long as the
// design, and the temporary arena that holds the composite values generated
// code makes while evaluating expressions. Fixed-size record pools are in
// pool.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes requested through safe_malloc so far.
uint64_t allocated_byte_count();

// n bytes from the heap, never null; 0 bytes gives null. When the heap
// refuses, prints the size and ends the kernel entry with "Out of memory".
void* safe_malloc(size_t n);

// A copy of text made with safe_malloc.
char* save_string(const char* text);

// Ends the kernel entry with "Out of memory" (after a refused allocation).
[[noreturn]] void fatal_out_of_memory();

// Entries of generated code, reached through the kernel table.
extern "C" {
// Heap storage for generated code (allocators, copies of arguments, large
// temporaries): null when the heap refuses it or the size is negative.
// Generated code tests the block and reports the refusal through _halt,
// which names the statement whether or not the image has a line table.
void* _getmem(int32_t n);
void _freemem(void* p);
// VHDL DEALLOCATE: releases the designated object and nulls the access value.
void _deallocate(void** access_value);
// Memory valid until the next reset_tmpmem.
void* _tmpmem(int32_t n);
// The arena's current position, for a later _tmprelease: a loop takes it
// before its first iteration and gives back each iteration's temporaries.
void* _tmpmark();
// Gives back every temporary made after `mark`. A mark that no longer lies
// in the arena's used part (the arena was reset since, at a wait inside the
// loop) gives back nothing.
void _tmprelease(void* mark);
}

// Size of an arena block; larger requests get a block of their own size.
constexpr size_t tmpmem_block_size = 8192;

// Makes the arena's first block; each front end calls it once at start-up.
void init_tmpmem();
// Releases every temporary value: called after each pass over the run list.
void reset_tmpmem();
// Number of blocks in the arena's chain (the first one included).
size_t tmpmem_block_count();
// The most bytes the arena's blocks ever held together: a design whose loops
// give back their temporaries keeps it small however long they run.
size_t tmpmem_peak_bytes();
