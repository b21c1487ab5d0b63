#pragma once
// Ports associated with a part of a signal, in the instance blocks whose
// interface stays in place. Such a port stands for exactly that part (an
// element, a slice, a record element): what the block reads, drives, waits
// on and asks attributes of is those elements of the actual. The formal
// becomes an alias of the part, here, before the design file is written;
// the block's port list keeps a port in its place (the formal as declared,
// with its mode, subtype and default: its checks and the value its drivers
// start from are the port's), and the port's association names the alias.
// The code generator binds the port by that alias and changes no symbol's
// kind.
#include "records.h"
#include "statement_records.h"

// Turns the ports on parts of signals of every instance block in the
// statement list, and in the blocks and generates inside it, into aliases,
// outer blocks first (an inner actual may name an outer port).
void alias_part_ports(stmt_t* statements);
