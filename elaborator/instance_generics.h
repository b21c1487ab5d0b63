#pragma once
// The one owner of the value of every generic of an instance block whose
// interface stays in place (the block is not flattened: the default mode,
// -D1, -D0). Each formal generic is settled here, once, before the design
// file is written:
// - a static actual (or a static default, when the generic is left open),
//   of any type, becomes the generic's value: the generic stays a generic
//   and its payload holds the value, with the subtype it takes for this
//   instance;
// - any other actual makes it a run-time generic: a read-only variable of
//   the block, declared before the block's own declarations, whose initial
//   value is the actual expression.
// The code generator reads the result and decides nothing more about it.
#include "records.h"
#include "statement_records.h"

// Visits every instance block in the statement list that keeps its
// interface (not a shared body, not one lowered elsewhere), and the blocks
// and generates inside it, outer blocks first.
void each_interface_block(stmt_t* statements, void (*visit)(symbol_t* block));
// Settles the generics of every instance block in the statement list and
// in the blocks and generates inside it, outer blocks first (an actual may
// read a generic of a block around it).
void settle_instance_generics(stmt_t* statements);
// Settles the generics of one block; false (after a counted error) when a
// generic can neither take a static value nor become a run-time generic.
bool settle_block_generics(symbol_t* block);
