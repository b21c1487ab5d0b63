// Block statements with their guard, generic and port headers, and generate
// statements. Blocks and generates write records that enclose the records
// of their concurrent statements.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"
#include "scopes.h"

// An entity of the working library, for default bindings.
symbol_t* load_work_entity(int32_t name);
