#pragma once
// 'EVENT, 'ACTIVE, 'LAST_EVENT and 'LAST_ACTIVE of a composite part of a
// signal: a slice, or an array or record element that is itself an array
// or a record. Such a part has no flags or times of its own (a slice has
// no header at all, and only a whole signal's header is kept up to date),
// so the attributes are read from every one of its scalars.
#include "ir_nodes.h"
#include "records.h"

class ExpressionLowerer;

// The scalars of a composite part: the block they are laid out from (an
// array's header position, as for a whole array), the part's type, and the
// element count where the type does not give it (else null).
struct CompositePart {
  Expression* block = nullptr;
  symbol_t* type = nullptr;
  Expression* count = nullptr;
};

// Whether the prefix of a signal attribute is such a part of the signal;
// false for a whole signal (through aliases) and for a scalar part. After
// an error it is a part with a null block.
bool composite_part(ExpressionLowerer& x, symbol_t* prefix, CompositePart* part);
