// Entity declarations and architecture bodies: their symbols, unit tags and
// scopes, the generic and port clauses, the declarative-item dispatchers of
// entities and architectures, the entity statement part, and the port-map
// initialisation rule.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

struct RegionFrame;
struct use_t;

// An anonymous STRING constant holding the name's text.
symbol_t* new_name_constant(int32_t name);
