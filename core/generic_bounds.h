#pragma once
// Bounds that read generics: once the generics of an instance hold their
// values (the elaborator settles them), such a bound folds to a number.
// This is the one rule for such bounds after settling: the elaborator and
// the code generator both fold them here. (Before settling, while an
// instance is expanded, the elaborator's static_type gives a block's own
// declarations static bounds from the enclosing generic maps.)
#include <cstdint>

#include "records.h"

struct range_t;

// The integer value of an expression that folds with the discrete values
// the generics it reads hold, when it does.
bool folded_bound(expr_t* e, int32_t* out);
// A range: itself when its bounds are static, else a copy with bounds
// that fold now; null when they do not.
range_t* folded_range(range_t* range);
// An array type whose index ranges are expressions that fold now (the
// generics of an instance have their values): a copy with those bounds;
// null otherwise.
symbol_t* folded_array_type(symbol_t* type);
