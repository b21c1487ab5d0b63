#pragma once
// Signal attributes of a signal that generated code reaches through a
// descriptor (a signal parameter of a subprogram). The information block is
// the one the descriptor's `sinfo` field points at, laid out for the
// requirement code in its `requirements` field, which is known only at run
// time: every offset into the block is read from the requirement-code tables
// and from the offset tables of the signal's type.
#include "ir_nodes.h"
#include "records.h"

class ExpressionLowerer;

// The information block (a byte pointer) of the part of a descriptor signal
// that a name denotes: the signal itself, a record element, an array
// element; null after an error.
Expression* descriptor_part_block(ExpressionLowerer& x, symbol_t* signal, symbol_t* name);
// Byte offsets within the block of a descriptor signal, by its run-time
// code: of the block of a record element, and of the block of the array
// element at the position (counted from the array's header when
// past_header, else from the first element's block).
Expression* descriptor_record_element_offset(ExpressionLowerer& x, symbol_t* signal, symbol_t* record,
                                             int32_t element_name);
Expression* descriptor_array_element_offset(ExpressionLowerer& x, symbol_t* signal, symbol_t* array,
                                            Expression* position, bool past_header);
// The address of the last-event (or last-activity) time in a block of the
// descriptor signal.
Expression* descriptor_stamp_address(ExpressionLowerer& x, symbol_t* signal, Expression* block, bool last_event);
// 'EVENT (bit 2) or 'ACTIVE (bit 1) of a whole composite signal reached
// through a descriptor: whether any of its scalars has the bit. The
// descriptor of a slice points one array header before the slice's first
// element, where no header of its own is, so the composite's own flags are
// not read. `block` is the signal's block; the result is an int, 0 or 1.
Expression* descriptor_any_flag(ExpressionLowerer& x, symbol_t* signal, Expression* block, int bit);
// The address of the latest last-event (or last-activity) time among the
// scalars of a whole composite signal reached through a descriptor: -1 (no
// time) when none had one.
Expression* descriptor_latest_stamp(ExpressionLowerer& x, symbol_t* signal, Expression* block, bool last_event);
// The same over the scalars of a value of the type laid out from `block`
// (`count` elements of an array type whose count the type does not give,
// else null), for a signal reached through a descriptor or directly.
Expression* scalars_any_flag(ExpressionLowerer& x, symbol_t* signal, Expression* block, symbol_t* type,
                             Expression* count, int bit);
Expression* scalars_latest_stamp(ExpressionLowerer& x, symbol_t* signal, Expression* block, symbol_t* type,
                                 Expression* count, bool last_event);
// A new time temporary holding -1 (no time yet), and the later of it and
// the time at `stamp` (taken) kept in it.
VariableSymbol* no_stamp_yet(ExpressionLowerer& x);
void keep_later_stamp(ExpressionLowerer& x, VariableSymbol* latest, Expression* stamp);
// The last value of the part a name denotes: a scalar's value, the address
// of a TIME, or the address of a temporary filled element by element for a
// record or an array; null after an error.
Expression* descriptor_last_value(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type);
// The last value of a composite part of a signal (reached through a
// descriptor or directly) whose scalars are laid out from `block` (taken)
// as those of a whole value of the type: the address of a temporary.
Expression* composite_last_value(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type,
                                 Expression* block);
// Whether the times at two addresses are the same: an int, 0 or 1.
Expression* same_time(ExpressionLowerer& x, Expression* a, Expression* b);
// A composite part's last value is its whole value before its last event
// (VHDL): the scalars whose last event was then give their last values, the
// others their current ones. Copies the part's current value to the
// destination and returns the address of the latest last-event time among
// its scalars, laid out from `block`. An array of bounds known only at run
// time gives its element count and its current value's address (taken).
Expression* last_value_base(ExpressionLowerer& x, symbol_t* signal, symbol_t* name, symbol_t* type, Expression* block,
                            Expression* destination, Expression* count = nullptr, Expression* current = nullptr);
