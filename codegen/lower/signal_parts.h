#pragma once
// The part of a signal that a target name denotes: the whole signal, a
// record element, an array element or a slice, through aliases, reached
// directly or through a signal descriptor. An assignment needs the
// address of the part's value and of the part's signal-information block;
// both are the signal's own addresses plus the part's offset, static where
// the indexes are static and computed at run time otherwise.
#include "ir_nodes.h"
#include "records.h"

class LowerContext;
class ExpressionLowerer;

struct SignalPart {
  symbol_t* signal = nullptr;   // the base signal
  symbol_t* type = nullptr;     // the part's VHDL type
  Expression* address = nullptr;  // char pointer to the part's value
  Expression* sinfo = nullptr;    // char pointer to the part's block; null when the signal keeps none
  // The element count of a slice whose type gives none (its range is not
  // static, or the name has no subtype of its own); else null.
  Expression* count = nullptr;
  // A slice's block is its first element's: the elements' blocks follow
  // it without the header of an array of their own.
  bool sinfo_at_first_element = false;
  // The `_uvect_t` of a formal whose bounds come with its value, for the
  // positions of its elements; else null.
  Expression* bounds = nullptr;
};

// The part the name denotes; false (after an error) when the name is not
// a part of a signal that the lowering can address.
bool signal_part(LowerContext& cx, ExpressionLowerer& ex, symbol_t* name, SignalPart* part);
// The byte offset of a record element's value, from the record's IR
// layout; -1 when the record has no such element.
int record_field_offset(LowerContext& cx, symbol_t* record, int32_t element);
// The VHDL type of a signal name's value (aliases without a subtype of
// their own have the type of the name they stand for).
symbol_t* signal_name_type(symbol_t* name);
// The address of the signal's own signal-information block as a char
// pointer: its variable, or the `sinfo` field of its descriptor; null
// when it keeps none.
Expression* signal_sinfo_address(LowerContext& cx, symbol_t* signal);
// A pointer to the signal's descriptor (the signal's variable holds it).
Expression* descriptor_pointer(LowerContext& cx, symbol_t* signal);
// A field of the signal's descriptor, loaded.
Expression* descriptor_field(LowerContext& cx, symbol_t* signal, const char* field);
// The row-major position of the element an indexed name denotes, or of
// the first element of a slice, in an array whose bounds come with its
// value (`bounds`, left to the caller); null after an error.
Expression* run_time_position(LowerContext& cx, ExpressionLowerer& ex, Expression* bounds, symbol_t* array,
                              symbol_t* name, Expression** slice_length);
