#pragma once
// Signal descriptors (`_sd_t`): how generated code reaches a signal it
// does not hold itself — a port of a shared body, a signal parameter —
// and the static offsets of named parts of objects that descriptors of
// parts are built from.
#include "ir_nodes.h"
#include "records.h"

class LowerContext;

// The active bit of a driver's flags byte: the driver is connected.
constexpr int kDriverActiveFlags = 8;

// The static byte offset of the part a name denotes within its object: a
// record element by the record's IR layout, an element or slice by its
// static position. A slice has the offset of its first element, so that a
// descriptor over a slice addresses the slice and not its prefix. Reports
// "C0034 : Internal error: calc_address" for a name whose offset is not
// static, and returns the offset found so far.
int calc_address(LowerContext& cx, symbol_t* name, int offset = 0);
// The byte size of the value of the part a name denotes.
int part_size(LowerContext& cx, symbol_t* name);
// Whether `calc_address` of the name is static (reports nothing).
bool is_static_part(symbol_t* name);

// The static initial value of a driver's signal-information block: every
// flags byte of the block of the type (requirement code 1) active.
ValueBlock* sinfo_default_block(LowerContext& cx, symbol_t* type, int* size = nullptr);
