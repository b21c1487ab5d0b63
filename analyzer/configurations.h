// Component declarations, configuration specifications and declarations,
// disconnection specifications, and the map aspects of instances, blocks
// and bindings.
#pragma once
#include <cstdint>

#include "bitset.h"
#include "records.h"

// An aggregate whose present element values are all leaves naming signals:
// the actual of a port associated element by element.
bool is_signal_aggregate(symbol_t* name);
