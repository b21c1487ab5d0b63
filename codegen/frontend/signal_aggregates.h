#pragma once
// A port associated element by element (`s(3) => hi, s(2 downto 0) => lo`)
// is an alias of the aggregate of its actuals: the same signal as they are,
// so its signal attributes are made of theirs.
#include <vector>

#include "records.h"

// The aggregate of signal names that the prefix of a signal attribute
// stands for (through aliases), or null.
symbol_t* aggregate_of_signals(symbol_t* prefix);
// The signal names of such an aggregate, in its order.
std::vector<symbol_t*> aggregate_parts(symbol_t* aggregate);
