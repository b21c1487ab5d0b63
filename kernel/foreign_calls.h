// Foreign subprograms: a subprogram whose body lives in a shared library (or
// is linked into the simulator) is reached through _foreign_thunk, which
// finds the function on the first call and rewrites the calling site so
// that later calls load its address directly. The cache of loaded shared
// libraries serves the cell libraries too.
#pragma once

#include <cstdint>

struct shared_library;

extern "C" {
// Called by a 5-byte relative call in generated code with the foreign
// foreign attribute text ("dll:file?symbol" or "linked:symbol", `length` characters,
// no NUL needed). Returns the function's address, and turns the call site
// into "mov eax, address". Every failure is fatal for the run.
void* _foreign_thunk(int32_t length, const char* text);
}

// The cache entry of a shared library, loaded on first request along the
// kernel's file search ("X.dll" is loaded as "X.so"); null when it cannot be
// loaded. A name is loaded once however often it is asked for.
shared_library* load_shared_library(const char* name);
// The address of an exported symbol of a loaded library, or null.
void* library_symbol(shared_library* library, const char* name);
// A function linked into the simulator under that name: this build links
// none, so always null.
void* find_linked_symbol(const char* name);
// How many libraries the cache holds.
int shared_library_count();

// Binds _foreign_thunk to its import kind; the front end's registration of
// the scheduler imports calls it.
void register_foreign_call_imports();
