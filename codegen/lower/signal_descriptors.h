#pragma once
// Signal descriptors (`_sd_t`): how generated code reaches a signal it
// does not hold itself — a port of a shared body, a signal parameter —
// and the static offsets of named parts of objects that descriptors of
// parts are built from.
#include <unordered_map>

#include "ir_nodes.h"
#include "object_names.h"
#include "records.h"

class LowerContext;

// The static descriptors the lowering made: each signal's own (its value,
// block and dependents, no base), and the count that names the
// descriptors of parts built at run time. The context owns one
// (cx.descriptors()).
class DescriptorTable {
public:
  // The signal's own descriptor, or null before it is made.
  VariableSymbol* own(symbol_t* signal) const;
  void set_own(symbol_t* signal, VariableSymbol* descriptor);
  // The number of the next run-time descriptor of a part ("_sub_sd%d").
  int next_part_number();

private:
  std::unordered_map<symbol_t*, VariableSymbol*> own_;
  int part_count_ = 0;
};

// The active bit of a driver's flags byte: the driver is connected.
constexpr int kDriverActiveFlags = 8;

// Bit of a descriptor's requirements word above the requirement code, set
// in a procedure call's descriptor of a driver of a resolved signal: an
// assignment through the signal parameter connects the driver again after
// a null transaction. Shifted right by 4 it is the model word's driver bit.
constexpr int32_t kDescriptorDriver = 0x100;
constexpr int32_t kDescriptorCodeMask = 0x7;
// The requirements word of a procedure call's descriptor of the signal.
int32_t descriptor_requirements(symbol_t* signal);

// The static byte offset of the part a name denotes within its object: a
// record element by the record's IR layout, an element or slice by its
// static position. A slice has the offset of its first element, so that a
// descriptor over a slice addresses the slice and not its prefix. Reports
// "C0034 : Internal error: calc_address" for a name whose offset is not
// static, and returns the offset found so far.
int calc_address(LowerContext& cx, symbol_t* name, int offset = 0);
// The byte size of the value of the part a name denotes.
int part_size(LowerContext& cx, symbol_t* name);
// Whether the part a name denotes has a static position within its
// object (calc_address and part_size give it): is_static_part, with
// indexes and slice bounds that fold now (folded_bound) as well.
bool has_static_position(symbol_t* name);
// The longest prefix of the name that has a static position: the name
// itself when it has one; of o(j) with j a loop index, o (through an alias,
// the part of the actual the alias names); at worst the whole object.
symbol_t* static_position_prefix(symbol_t* name);
// The position of a static slice's left element in its prefix's index
// range (counted from the left bound) and its length (never negative);
// false when the slice is not static.
bool slice_position(symbol_t* slice, int32_t* position, int32_t* length);

// The static initial value of a driver's signal-information block: every
// flags byte of the block of the type (requirement code 1) active.
ValueBlock* sinfo_default_block(LowerContext& cx, symbol_t* type, int* size = nullptr);

// The static initial value of a signal's information block when its code
// keeps time stamps: every last-activity and last-event time -1, which no
// activity leaves there, so that the time since is TIME'HIGH until the
// first one; null (all zero) for other codes.
ValueBlock* sinfo_initial_block(LowerContext& cx, symbol_t* type, int code);

// Gives every descriptor of the signal its value: its own statically (the
// signal's addresses, no base), the views of the whole signal that ports
// and parameters made by stores at the current place.
void init_signal_descriptors(LowerContext& cx, symbol_t* signal);
// The address of the descriptor of a port view V onto the actual name N:
// the signal's own when N is the signal and V is N, else a descriptor of
// the part N denotes, statically filled (value and block addresses of the
// part, the signal's block and value as its base).
Expression* get_sd(LowerContext& cx, symbol_t* view, symbol_t* actual);
// The address of the descriptor passed for the signal actual N of a
// signal parameter; a view of a part is filled at the current place.
Expression* get_param_sd(LowerContext& cx, symbol_t* actual, symbol_t* formal_type, symbol_t* actual_type);
// Inside a subprogram: the descriptor passed on for an actual that is a
// signal parameter or a part of one — the incoming descriptor itself for a
// whole parameter of the same shape, else a local "_sub_sd%d" filled from
// the incoming one.
Expression* get_sub_sd(LowerContext& cx, symbol_t* actual, symbol_t* formal_type, symbol_t* actual_type);
