// Interface lists (generics, ports, parameters), association lists,
// attribute declarations and specifications, and alias declarations.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

// Entity class code of the class keyword of an `attribute ... of` clause; -1
// when the token is none.
int32_t entity_class_code(int32_t token_code);

