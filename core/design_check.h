#pragma once
// The check of an elaborated design as the code generator reads it, before
// anything is lowered: every symbol declared in the design's regions has
// the payload its kind calls for. A symbol that does not comes from a
// damaged design file (a kind changed without its payload, a value record
// of an unknown kind); lowering it would read its words as something else.
#include "records.h"

// Reports the first fault as an invalid design file (C0179), naming the
// file, the symbol and the region it is declared in; false when there was
// any.
bool check_design(const char* file, symbol_t* package, symbol_t* entity, symbol_t* architecture);
