// Libraries and use clauses: which libraries a design unit names, where
// their object files are (a library index file, or a one-file library), the
// loading of those files when their units are needed, and the use clauses
// that make declarations visible and are remembered in the context list of
// the design unit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bitset.h"
#include "object_writer.h"  // context_item_word
#include "records.h"
#include "scopes.h"

// One design unit listed by a library index for an object file.
struct library_unit_t {
    int32_t name;    // identifier id of the unit's name
    char kind;       // 'E', 'A', 'C', 'P'; 0 for an old-form index line
    int32_t entity;  // architectures: identifier id of the entity's name; else 0
};

// One object file of a library.
struct library_object_t {
    int32_t object_id = 0;  // id of the path under which the file was found, or
                            // the library's own name id for a one-file library
    int32_t loaded = 0;     // 1 once the file has been loaded
    bool one_file = false;  // a one-file library: holds every unit
    std::vector<library_unit_t> units;  // the units the index lists for the file
    library_object_t* next = nullptr;
};

// One library known to the current design unit. The words are laid out so
// that a library list stored in a unit's payload reads as a context chain
// without units (word 3 none, word 4 the next record).
struct library_t {
    int32_t number;            // object number, when written as a context item
    int32_t id;                // identifier id of the library's logical name
    library_object_t* objects; // empty when no index and no one-file library was found
    symbol_t* unused;          // always null
    library_t* next;
    scope_t* scope;            // the units of the object files loaded so far
};
static_assert(offsetof(library_t, unused) == CONTEXT_UNIT * sizeof(word_t), "word 3 names no unit");
static_assert(offsetof(library_t, next) == CONTEXT_NEXT * sizeof(word_t), "word 4 links the list");

// One cell of a context list: a use clause that has been applied. The words
// are those of a context item of the object file (the package is the unit
// used, word 3; the next cell is word 4).
struct use_t {
    int32_t number;      // object number in an object file
    scope_t* scope;      // the declarations made visible
    symbol_t* symbol;    // the unit whose declarations are visible, or none
    symbol_t* package;   // the package the use clause names, or none
    use_t* next;
};
static_assert(offsetof(use_t, package) == CONTEXT_UNIT * sizeof(word_t), "package is the context item's unit");
static_assert(offsetof(use_t, next) == CONTEXT_NEXT * sizeof(word_t), "next is the context item's link");

// The unit `name` of a library symbol, loaded on demand; null when the
// symbol is no library or the library has no such unit.
symbol_t* load_unit_of(symbol_t* library, int32_t name);
// Every unit of a library symbol, for `use lib.all`.
void load_whole_library(symbol_t* library);
void clear_library_lists_now();

library_t* open_library(int32_t name);
// Reads an index file (opened in binary mode) into a list of object files;
// sets bit 0 of the library symbol's flags.
library_object_t* read_library_index(FILE* f, symbol_t* library);
// Loads every object file of the library; 0 when the current unit does not
// know the library.
int load_library(int32_t name);
// Loads the object file that holds the unit, from the given library or (for
// -1) from the first library of the unit that lists it. Returns the
// library's id, or 0 when no library lists the unit.
int32_t load_library_unit(int32_t library, int32_t unit);
// Loads the object file that holds architecture `architecture` of entity
// `entity` in the library (an architecture is named within its entity).
// Returns the library's id, or 0 when the library does not list it.
int32_t load_library_architecture(int32_t library, int32_t entity, int32_t architecture);

// Architecture `architecture` of `entity` in the library, loaded through
// the library's index when it is not loaded yet (an entity aspect
// `entity work.e(a)` whose architecture was analysed from another file).
// Null when the library does not hold it.
symbol_t* library_architecture(int32_t library, symbol_t* entity, int32_t architecture);

use_t* apply_use_clause(symbol_t* name);
int add_use_clause(int32_t library, int32_t unit);
symbol_t* use_work_unit(int32_t unit);
void add_unit_to_context(symbol_t* unit);
void reapply_context(use_t* list);
// Appends a use cell at the end of a context list.
void append_use(use_t** list, use_t* cells);

library_t* unit_library_list();
// Appends copies of the records at the end of unit_libraries.
void append_unit_library(library_t* records);

// The scope of the library with this id among the current unit's
// libraries, or null.
scope_t* library_scope(int32_t name);
