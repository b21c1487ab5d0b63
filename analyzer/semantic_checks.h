// Checks that the parser runs on finished constructs: the modes of actuals
// against their formals, selected, indexed and slice names, the prefixes and
// parameters of the predefined attributes, and small type and name
// predicates that several parsers share.
#pragma once
#include <cstdint>

#include "records.h"

int slice_in_range(symbol_t* slice);
int value_in_range(symbol_t* subtype, int32_t value);
int same_array_lengths(symbol_t* a, symbol_t* b);
int no_null_index_range(symbol_t* type);
int has_unconstrained_part(symbol_t* type);
int is_resolved_type(symbol_t* type);
int is_formal_name(symbol_t* name);
int enum_has_literal(symbol_t* type, int32_t name);

