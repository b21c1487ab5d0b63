#pragma once
// Bodies for the copies of subprograms that a copied declaration list
// declares: an instance's copy of an architecture (and each block of a
// generate) calls its own copies of the subprograms declared in it, whose
// bodies read that instance's generics, signals and path.
#include "scopes.h"

enum class CopiedBodyPlace {
    kUnitList,   // while instances are placed: found by the calls of phase 2
    kBodyLists,  // after phase 2: written with the design's other bodies
};

// For each subprogram declared in the list (in its processes, blocks and
// subprograms too) that has a body and a copy, a copy of the body put at
// the place given. Runs while the list's declarations are marked for
// copying (deeply, so that subprograms are copied).
void copy_subprogram_bodies(scope_t* decls, CopiedBodyPlace place);
// The bodies of the subprograms the list declares (in its processes,
// blocks and subprograms too) leave the body lists: the list's copies
// replaced it in the design.
void unlist_declared_bodies(scope_t* decls);
