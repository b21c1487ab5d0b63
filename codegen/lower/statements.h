#pragma once
// Statement lowering: the dispatcher that walks a statement list, the
// source-line marks every statement leaves, and the sequential statements
// (assertion, report, variable assignment, if, case, loops, next, exit,
// null, generate). Signal assignments, calls, returns, blocks and
// instances go to the lowering that owns them.
#include "records.h"
#include "statement_records.h"

class LowerContext;

// Lowers every statement of a list (a head node whose next is the first).
void gen_statement_part(LowerContext& cx, stmt_t* list);
