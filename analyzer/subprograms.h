// Subprogram specifications, declarations and bodies, signatures, package
// declarations and package bodies, and the end-of-unit check that every
// declared subprogram has a body.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "lookup.h"
#include "records.h"
#include "scopes.h"

struct use_t;

void check_unit_completeness(scope_t* scope);

// Declarative regions of the item dispatchers; they choose the duplicate
// message of subprogram declarations.
enum declarative_region { REGION_ENTITY = 0, REGION_BLOCK = 1 };

