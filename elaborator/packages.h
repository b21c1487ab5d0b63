// The packages a design uses: one record per processed package holding its
// objects, ordered so that a package stands after every package that uses
// it, and their objects collected into the global unit.
#pragma once
#include <cstdint>

#include "records.h"
#include "scopes.h"

struct package_record_t {
    int32_t mark;                // pass mark of order_packages
    symbol_t* package;
    decl_link_t* objects;        // variables, constants, signals and files
    package_record_t* previous;
    package_record_t* next;
};

// Most recently processed package first.
extern package_record_t* package_list;

// The anonymous entity whose declaration list becomes package "global";
// made by the elaboration phases.
extern symbol_t* global_unit;

// The loaded package that a context item's unit stands for (a unit that an
// object file holds as a copy of a package of another file), or null: the
// symbol of the unit list's package of that name and library.
symbol_t* loaded_package(symbol_t* unit);
// What order_packages uses to find it; a test may put another finder here.
extern symbol_t* (*loaded_package_of)(symbol_t* unit);

// Makes the package's record (its objects in the reverse of their list
// order) and puts it at the head of the package list.
void record_package_objects(symbol_t* package);
// Orders the package list so that a package stands after every package
// that uses it.
void order_packages();
// order_packages, then appends each package's objects, in list order, to
// the end of the global unit's declaration list.
void collect_package_objects();
// Empties the package list.
void clear_package_list();

// Processes a package the design uses: walks its declarations in phase 1,
// processes the packages it uses, adds its types, attributes and foreign
// subprograms to the global unit and records its objects.
void process_package(symbol_t* package);
// For each context item (linked from `first`) naming a package other than
// STANDARD and TEXTIO: notes the reference to its file, queues the package
// when it is not loaded, and processes it when it is loaded and was not yet.
void process_use_list(word_t* first);
// Processes the loaded packages of the current library that are queued,
// and removes their entries from the queue. Returns 1.
int process_pending_packages();
