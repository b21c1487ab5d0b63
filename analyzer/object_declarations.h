// Type marks, subtype indications and subtype declarations, and the
// declarations of constants, signals, variables and files.
#pragma once
#include <cstdint>
#include <vector>

#include "bitset.h"
#include "parse_routines.h"
#include "records.h"

symbol_t* declare_pending(const pending_name& name, int32_t kind);
// Declares the names of the list as `kind`; the list holds them in reverse
// source order.
list_cell_t* declare_identifiers(const std::vector<pending_name>& names, int32_t kind);

// True for the kinds that denote a type.
bool denotes_type(const symbol_t* s);

